// Plays a running AviUtl / AviUtl2 with the GCMZDrops extension for the tests of "send to the
// running editor": it owns the extension's three named objects (the mutex GCMZDropsMutex, the
// shared block GCMZDrops and the message-only window of class GCMZDropsAPI), fills the block
// as the chosen API version lays it out, and answers WM_COPYDATA requests as the extension
// does. Nothing of the real extension can run here, so what a test learns about our sender
// rests on this program behaving as the extension's documentation says and no better.
//
// Every request can be recorded for the test to read back (--record DIR):
//   DIR/requests.txt   one line per request, "<n> <dwData> <cbData> <wParam>" (n from 1,
//                      dwData and cbData in decimal, wParam in lowercase hex without 0x), and
//                      "<n> rejected <reason> <index>" for each file of an accepted API 3
//                      request that AviUtl2's extension would refuse to insert (reason:
//                      not-drive-rooted, dot-dot or too-long; index from 0 in the request)
//   DIR/request-<n>.bin  the request's payload, byte for byte
// The payload file is written before its line, and both before the answer, so that whoever
// sees a line finds its payload, and a request answered too late is recorded all the same.
//
// Tests start it through standin_editor.h. Exit status: 0 after --lifetime or WM_CLOSE, 2 for
// a bad command line, 3 when another editor already owns the names, 1 for other failures.
#include <windows.h>
//
#include <shellapi.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standin_editor.h"

namespace {

constexpr wchar_t kMutexName[] = L"GCMZDropsMutex";
constexpr wchar_t kMappingName[] = L"GCMZDrops";
constexpr wchar_t kWindowClass[] = L"GCMZDropsAPI";
constexpr UINT_PTR kLifetimeTimer = 1;

// The block of each API version: 0 ends after AudioCh, 1 after ProjectPath, 2 after Flags,
// 3 after GCMZVer.
constexpr std::size_t kBlockSizes[] = {28, 552, 556, 564};
constexpr std::size_t kProjectPathUnits = 260;

// AviUtl2's extension gives up on longer paths.
constexpr std::size_t kLongestPath = 1024;

constexpr const char* kUsage =
    "usage: sequora_standin_editor [options]\n"
    "  --api N               API version 0, 1, 2 or 3 (3: GCMZDrops2 in AviUtl2)     [3]\n"
    "  --size WxH            the open project's video size                    [1920x1080]\n"
    "  --no-project          no project is open: Width and Height 0, no ProjectPath\n"
    "  --rate R --scale S    frame rate R/S                                      [30/1]\n"
    "  --audio RATE          sample rate in Hz (always 2 channels)               [48000]\n"
    "  --project PATH        the open project's file                             [none]\n"
    "  --flags N             Flags (API 2 and 3)                                     [0]\n"
    "  --aviutl-version N    AviUtlVer (API 3)                                 [2002401]\n"
    "  --gcmz-version N      GCMZVer (API 3)                                         [1]\n"
    "  --answer accept|refuse  refuse: every request is answered FALSE         [accept]\n"
    "  --delay MS            wait this long before answering a request               [0]\n"
    "  --record DIR          record every request in DIR (requests.txt, request-N.bin)\n"
    "  --hold-mutex          own the mutex from the start and never release it\n"
    "  --lifetime MS         exit after this long                               [120000]\n";

struct Settings {
  int api = 3;
  std::int32_t width = 1920;
  std::int32_t height = 1080;
  bool noProject = false;
  std::int32_t videoRate = 30;
  std::int32_t videoScale = 1;
  std::int32_t audioRate = 48000;
  std::wstring project;
  std::uint32_t flags = 0;
  std::optional<std::uint32_t> aviutlVersion;
  std::uint32_t gcmzVersion = 1;
  bool refuse = false;
  DWORD delay = 0;
  std::filesystem::path record;
  bool holdMutex = false;
  DWORD lifetime = 120000;
};

// The window procedure has no other way to reach them.
Settings settings;
int requestsSeen = 0;

using sequora::test::standin_detail::Utf8;

std::wstring Utf16(const std::string& text) {
  if (text.empty())
    return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
  return wide;
}

// A whole decimal number with an optional sign, nothing around it. Saturates far beyond any
// value checked here, so a huge number is still seen as out of range.
std::optional<long long> Decimal(const std::wstring& text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
    negative = text[at++] == L'-';
  if (at == text.size())
    return std::nullopt;
  long long value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < L'0' || text[at] > L'9')
      return std::nullopt;
    value = std::min(value * 10 + (text[at] - L'0'), 1'000'000'000'000LL);
  }
  return negative ? -value : value;
}

bool ParseInt32(const std::wstring& text, std::int32_t& value) {
  const auto parsed = Decimal(text);
  if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX)
    return false;
  value = static_cast<std::int32_t>(*parsed);
  return true;
}

bool ParseUint32(const std::wstring& text, std::uint32_t& value) {
  const auto parsed = Decimal(text);
  if (!parsed || *parsed < 0 || *parsed > UINT32_MAX)
    return false;
  value = static_cast<std::uint32_t>(*parsed);
  return true;
}

bool ParseArguments(int count, wchar_t** args) {
  bool sized = false;
  for (int i = 1; i < count; ++i) {
    const std::wstring option = args[i];
    if (option == L"--no-project") {
      settings.noProject = true;
      continue;
    }
    if (option == L"--hold-mutex") {
      settings.holdMutex = true;
      continue;
    }
    if (i + 1 >= count) {
      std::fprintf(stderr, "%s needs a value, or is not an option\n", Utf8(option).c_str());
      return false;
    }
    const std::wstring value = args[++i];
    bool good = true;
    std::uint32_t number = 0;
    if (option == L"--api") {
      good = ParseUint32(value, number) && number <= 3;
      settings.api = static_cast<int>(number);
    } else if (option == L"--size") {
      const auto x = value.find_first_of(L"xX");
      good = x != std::wstring::npos && ParseInt32(value.substr(0, x), settings.width) &&
             ParseInt32(value.substr(x + 1), settings.height);
      sized = true;
    } else if (option == L"--rate") {
      good = ParseInt32(value, settings.videoRate);
    } else if (option == L"--scale") {
      good = ParseInt32(value, settings.videoScale);
    } else if (option == L"--audio") {
      good = ParseInt32(value, settings.audioRate);
    } else if (option == L"--project") {
      settings.project = value;
    } else if (option == L"--flags") {
      good = ParseUint32(value, settings.flags);
    } else if (option == L"--aviutl-version") {
      good = ParseUint32(value, number);
      settings.aviutlVersion = number;
    } else if (option == L"--gcmz-version") {
      good = ParseUint32(value, settings.gcmzVersion);
    } else if (option == L"--answer") {
      good = value == L"accept" || value == L"refuse";
      settings.refuse = value == L"refuse";
    } else if (option == L"--delay") {
      good = ParseUint32(value, number);
      settings.delay = number;
    } else if (option == L"--record") {
      settings.record = value;
    } else if (option == L"--lifetime") {
      good = ParseUint32(value, number);
      settings.lifetime = number;
    } else {
      std::fprintf(stderr, "unknown option %s\n", Utf8(option).c_str());
      return false;
    }
    if (!good) {
      std::fprintf(stderr, "bad value for %s: %s\n", Utf8(option).c_str(), Utf8(value).c_str());
      return false;
    }
  }
  // A project that is not open has neither a size nor a file; a test asking for both has
  // mixed up its arguments.
  if (settings.noProject && (sized || !settings.project.empty())) {
    std::fprintf(stderr, "--no-project cannot go with --size or --project\n");
    return false;
  }
  return true;
}

void Put32(std::vector<unsigned char>& block, std::size_t offset, std::uint32_t value) {
  for (std::size_t byte = 0; byte < 4; ++byte)
    block[offset + byte] = static_cast<unsigned char>(value >> (8 * byte));
}

void PutInt32(std::vector<unsigned char>& block, std::size_t offset, std::int32_t value) {
  Put32(block, offset, static_cast<std::uint32_t>(value));
}

// Laid out byte by byte rather than as a struct, so that no padding or alignment can creep
// between the fields.
std::vector<unsigned char> Block(HWND window) {
  const int api = settings.api;
  std::vector<unsigned char> block(kBlockSizes[api], 0);
  // Window handles are 32-bit values in 64-bit Windows too; that is what lets the block
  // carry one to callers of either kind.
  Put32(block, 0, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
  PutInt32(block, 4, settings.noProject ? 0 : settings.width);
  PutInt32(block, 8, settings.noProject ? 0 : settings.height);
  PutInt32(block, 12, settings.videoRate);
  PutInt32(block, 16, settings.videoScale);
  PutInt32(block, 20, settings.audioRate);
  PutInt32(block, 24, 2);
  if (api >= 1) {
    PutInt32(block, 28, api);
    const std::wstring path = settings.noProject ? std::wstring() : settings.project;
    const std::size_t units = std::min(path.size(), kProjectPathUnits - 1);
    for (std::size_t unit = 0; unit < units; ++unit) {
      const auto code = static_cast<std::uint16_t>(path[unit]);
      block[32 + 2 * unit] = static_cast<unsigned char>(code & 0xff);
      block[32 + 2 * unit + 1] = static_cast<unsigned char>(code >> 8);
    }
  }
  if (api >= 2)
    Put32(block, 552, settings.flags);
  if (api >= 3) {
    Put32(block, 556, settings.aviutlVersion.value_or(2002401));
    Put32(block, 560, settings.gcmzVersion);
  }
  return block;
}

bool WriteBytes(const std::filesystem::path& path, const wchar_t* mode, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), mode);
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

void Record(const std::string& line) {
  if (settings.record.empty())
    return;
  if (!WriteBytes(settings.record / L"requests.txt", L"ab", line + "\n"))
    std::fprintf(stderr, "could not record \"%s\"\n", line.c_str());
}

void RecordRequest(int number, const COPYDATASTRUCT& data, WPARAM sender,
                   const std::string& bytes) {
  if (settings.record.empty())
    return;
  const auto payload = settings.record / (L"request-" + std::to_wstring(number) + L".bin");
  if (!WriteBytes(payload, L"wb", bytes))
    std::fprintf(stderr, "could not write the payload of request %d\n", number);
  char line[128];
  std::snprintf(line, sizeof line, "%d %llu %lu %llx", number,
                static_cast<unsigned long long>(data.dwData), data.cbData,
                static_cast<unsigned long long>(sender));
  Record(line);
}

// What the extension makes of a request: whether it takes it, why not, and the files.
struct Reading {
  std::string malformed;  // empty when well-formed
  std::vector<std::wstring> files;
};

Reading Malformed(std::string why) {
  return {std::move(why), {}};
}

bool LayerInRange(long long layer) {
  return layer >= -100 && layer <= 100;
}

// UTF-16: layer, frame advance, then the files, each ended by NUL. Empty fields at the end are
// taken as terminators (one NUL or two, as multi-strings end); inside they are files. The
// layer is held to the same rules as kind 1's, which the documentation gives for both.
Reading ReadLegacy(const std::string& bytes) {
  if (bytes.size() % 2 != 0)
    return Malformed("an odd number of bytes is no UTF-16");
  std::wstring text(bytes.size() / 2, L'\0');
  std::memcpy(text.data(), bytes.data(), bytes.size());
  std::vector<std::wstring> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(L'\0', start)) != std::wstring::npos; start = end + 1)
    fields.push_back(text.substr(start, end - start));
  fields.push_back(text.substr(start));
  while (!fields.empty() && fields.back().empty())
    fields.pop_back();
  if (fields.size() < 3)
    return Malformed("fewer than three fields");
  const auto layer = Decimal(fields[0]);
  if (!layer || *layer == 0 || !LayerInRange(*layer))
    return Malformed("layer missing, 0 or beyond 100");
  const auto advance = Decimal(fields[1]);
  if (!advance || *advance < 0)
    return Malformed("frame advance not a number of 0 or more");
  if (fields.size() - 2 > 100)
    return Malformed("more than 100 files");
  return {{}, std::vector<std::wstring>(fields.begin() + 2, fields.end())};
}

// A JSON integer only: 1.0, "1" and true are not layers.
std::optional<long long> Integer(const nlohmann::json& value) {
  if (value.is_number_unsigned())
    return static_cast<long long>(
        std::min(value.get<std::uint64_t>(), std::uint64_t{1'000'000'000'000}));
  if (value.is_number_integer())
    return value.get<std::int64_t>();
  return std::nullopt;
}

Reading ReadJson(ULONG_PTR kind, const std::string& bytes) {
  // nlohmann/json stops at a NUL byte as at the end of a C string; JSON text has none, so a
  // payload with one (a terminator sent along, say) is more than the JSON.
  if (bytes.find('\0') != std::string::npos)
    return Malformed("a NUL byte after or inside the JSON");
  const auto request = nlohmann::json::parse(bytes, nullptr, false);
  if (request.is_discarded())
    return Malformed("not JSON in UTF-8");
  if (!request.is_object())
    return Malformed("not a JSON object");
  if (kind == 1) {
    if (!request.contains("layer"))
      return Malformed("no layer");
    const auto layer = Integer(request["layer"]);
    if (!layer || *layer == 0 || !LayerInRange(*layer))
      return Malformed("layer not an integer, 0 or beyond 100");
  } else if (request.contains("layer")) {
    const auto layer = Integer(request["layer"]);
    if (!layer || !LayerInRange(*layer))
      return Malformed("layer not an integer or beyond 100");
  }
  if (request.contains("frameAdvance")) {
    const auto advance = Integer(request["frameAdvance"]);
    if (!advance || *advance < 0)
      return Malformed("frameAdvance not an integer of 0 or more");
  }
  if (kind == 2 && request.contains("margin")) {
    const auto margin = Integer(request["margin"]);
    if (!margin || *margin < -1)
      return Malformed("margin not an integer of -1 or more");
  }
  if (!request.contains("files"))
    return Malformed("no files");
  const auto& files = request["files"];
  if (!files.is_array() || files.empty() || files.size() > 100)
    return Malformed("files not an array of 1 to 100");
  Reading reading;
  for (const auto& file : files) {
    if (!file.is_string())
      return Malformed("a file that is not a string");
    reading.files.push_back(Utf16(file.get<std::string>()));
  }
  return reading;
}

Reading Read(ULONG_PTR kind, const std::string& bytes) {
  // Kind 0 is every version's, kind 1 came with API 1, kind 2 is AviUtl2's alone.
  if (kind == 0)
    return ReadLegacy(bytes);
  if ((kind == 1 && settings.api >= 1) || (kind == 2 && settings.api == 3))
    return ReadJson(kind, bytes);
  return Malformed("a kind this API version does not take");
}

// Why AviUtl2's extension would not insert this file, if it would not.
std::optional<std::string> Rejection(const std::wstring& path) {
  if (path.size() > kLongestPath)
    return "too-long";
  const bool letter = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') ||
                                           (path[0] >= L'a' && path[0] <= L'z'));
  if (!letter || path[1] != L':' || path[2] != L'\\')
    return "not-drive-rooted";
  if (path.find(L"..") != std::wstring::npos)
    return "dot-dot";
  return std::nullopt;
}

LRESULT Answer(WPARAM sender, const COPYDATASTRUCT& data) {
  const int number = ++requestsSeen;
  const std::string bytes = data.lpData && data.cbData
                                ? std::string(static_cast<const char*>(data.lpData), data.cbData)
                                : std::string();
  RecordRequest(number, data, sender, bytes);
  const Reading reading = Read(data.dwData, bytes);
  const bool accepted = reading.malformed.empty() && !settings.refuse;
  if (!reading.malformed.empty())
    std::fprintf(stderr, "request %d is malformed: %s\n", number, reading.malformed.c_str());
  // AviUtl2 tells of files it will not insert only in its log; the caller hears TRUE.
  if (accepted && settings.api == 3) {
    for (std::size_t index = 0; index < reading.files.size(); ++index) {
      if (const auto why = Rejection(reading.files[index]))
        Record(std::to_string(number) + " rejected " + *why + " " + std::to_string(index));
    }
  }
  // The extension inserts the objects before it returns, which can take the caller's whole
  // timeout; the sleep plays that.
  if (settings.delay > 0)
    Sleep(settings.delay);
  return accepted ? TRUE : FALSE;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      return Answer(wParam, *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_TIMER:
      if (wParam == kLifetimeTimer)
        DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A fresh record for each run: request numbers start again at 1.
bool PrepareRecord() {
  if (settings.record.empty())
    return true;
  std::error_code error;
  std::filesystem::create_directories(settings.record, error);
  return !error && WriteBytes(settings.record / L"requests.txt", L"wb", {});
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || !ParseArguments(count, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  LocalFree(args);
  if (!PrepareRecord()) {
    std::fprintf(stderr, "could not prepare the record folder %s\n",
                 Utf8(settings.record.wstring()).c_str());
    return 1;
  }

  // Whoever finds the mutex must find the window and the block ready, so the mutex comes last.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass)) {
    std::fprintf(stderr, "could not register the window class (%lu)\n", GetLastError());
    return 1;
  }
  const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr);
  if (!window) {
    std::fprintf(stderr, "could not create the API window (%lu)\n", GetLastError());
    return 1;
  }

  const std::vector<unsigned char> block = Block(window);
  const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(block.size()), kMappingName);
  if (!mapping) {
    std::fprintf(stderr, "could not create the shared block (%lu)\n", GetLastError());
    return 1;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "another editor owns GCMZDrops already\n");
    return 3;
  }
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, block.size());
  if (!view) {
    std::fprintf(stderr, "could not map the shared block (%lu)\n", GetLastError());
    return 1;
  }
  std::memcpy(view, block.data(), block.size());

  // Owned from its creation on, so that no reader slips in before it is taken.
  const HANDLE mutex = CreateMutexW(nullptr, settings.holdMutex ? TRUE : FALSE, kMutexName);
  if (!mutex) {
    std::fprintf(stderr, "could not create the mutex (%lu)\n", GetLastError());
    return 1;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "another editor owns GCMZDropsMutex already\n");
    return 3;
  }

  SetTimer(window, kLifetimeTimer, settings.lifetime, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(mutex);
  return static_cast<int>(message.wParam);
}
