// Lets a test under Wine hand its requests to a stand-in for AviUtl with GCMZDrops
// (sequora_standin_editor.exe, built from standin_editor.cpp beside the test programs) and read
// back what the stand-in received. Only one editor at a time can own the extension's names,
// so a test starts its own, and the next test can start another only once the first is gone.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sequora::test {

namespace standin_detail {

inline constexpr ULONGLONG kPatience = 10000;

inline std::string Utf8(const std::wstring& text) {
  if (text.empty())
    return {};
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

// Quoted so that CommandLineToArgvW gives the word back unchanged, backslashes before quotes
// included.
inline std::wstring Quote(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t unit : word) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(unit == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted.push_back(unit);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

inline bool NameExists(bool mutex) {
  const HANDLE handle = mutex ? OpenMutexW(SYNCHRONIZE, FALSE, L"GCMZDropsMutex")
                              : OpenFileMappingW(FILE_MAP_READ, FALSE, L"GCMZDrops");
  if (!handle)
    return false;
  CloseHandle(handle);
  return true;
}

// The mutex is there and the block's window belongs to this process: a stale editor that is
// still going away cannot pass for the new one.
inline bool OwnsNames(DWORD process) {
  if (!NameExists(true))
    return false;
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"GCMZDrops");
  if (!mapping)
    return false;
  DWORD owner = 0;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4)) {
    std::uint32_t value = 0;
    std::copy_n(static_cast<const unsigned char*>(view), 4,
                reinterpret_cast<unsigned char*>(&value));
    UnmapViewOfFile(view);
    // Shared handles widen with their sign, as Windows does.
    const auto window =
        reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
    GetWindowThreadProcessId(window, &owner);
  }
  CloseHandle(mapping);
  return owner == process;
}

}  // namespace standin_detail

// A running stand-in; ending it (Stop or the destructor) frees the extension's names again.
struct StandInEditor {
  PROCESS_INFORMATION process{};

  StandInEditor() = default;
  ~StandInEditor() { Stop(); }
  StandInEditor(const StandInEditor&) = delete;
  StandInEditor& operator=(const StandInEditor&) = delete;
  StandInEditor(StandInEditor&& other) noexcept : process(std::exchange(other.process, {})) {}
  StandInEditor& operator=(StandInEditor&& other) noexcept {
    if (this != &other) {
      Stop();
      process = std::exchange(other.process, {});
    }
    return *this;
  }

  // Ends the process and waits (up to 10 s) until its mutex and block are gone. A handle the
  // test itself still holds keeps them alive, so close those first.
  void Stop() {
    if (!process.hProcess)
      return;
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, static_cast<DWORD>(standin_detail::kPatience));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = {};
    const ULONGLONG start = GetTickCount64();
    while ((standin_detail::NameExists(true) || standin_detail::NameExists(false)) &&
           GetTickCount64() - start < standin_detail::kPatience)
      Sleep(10);
  }
};

// Starts sequora_standin_editor.exe from the folder of the running program with these
// arguments (see standin_editor.cpp) and waits up to 10 s until its mutex exists, when its
// window and block are ready too. Throws std::runtime_error when another editor owns the
// names already, when the program cannot start, ends first (a bad argument) or is too slow.
inline std::unique_ptr<StandInEditor> StartStandInEditor(const std::vector<std::wstring>& args) {
  if (standin_detail::NameExists(true) || standin_detail::NameExists(false))
    throw std::runtime_error("another editor owns the GCMZDrops names already");
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  const std::filesystem::path program =
      std::filesystem::path(self).parent_path() / L"sequora_standin_editor.exe";
  std::wstring command = standin_detail::Quote(program.wstring());
  for (const auto& arg : args)
    command += L" " + standin_detail::Quote(arg);

  auto editor = std::make_unique<StandInEditor>();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &editor->process)) {
    editor->process = {};
    throw std::runtime_error("could not start " + standin_detail::Utf8(program.wstring()) + " (" +
                             std::to_string(GetLastError()) + ")");
  }
  const ULONGLONG start = GetTickCount64();
  while (!standin_detail::OwnsNames(editor->process.dwProcessId)) {
    if (WaitForSingleObject(editor->process.hProcess, 10) == WAIT_OBJECT_0) {
      DWORD status = 0;
      GetExitCodeProcess(editor->process.hProcess, &status);
      throw std::runtime_error("the stand-in editor ended with status " + std::to_string(status) +
                               " before its mutex appeared");
    }
    if (GetTickCount64() - start > standin_detail::kPatience)
      throw std::runtime_error("the stand-in editor's mutex did not appear within 10 s");
  }
  return editor;
}

// A file of an accepted request that AviUtl2's extension would not insert (API 3 only):
// its place in the request (from 0) and the reason (not-drive-rooted, dot-dot, too-long).
struct RecordedRejection {
  std::size_t file = 0;
  std::string reason;
  bool operator==(const RecordedRejection&) const = default;
};

// One WM_COPYDATA the stand-in received: its number (from 1), dwData, the payload byte for
// byte, and wParam (the sender's window) in lowercase hex without 0x.
struct RecordedRequest {
  int number = 0;
  unsigned kind = 0;
  std::string bytes;
  std::string senderHex;
  std::vector<RecordedRejection> rejected;
};

// What the stand-in started with --record DIR has recorded so far, in the order received;
// nothing when it recorded nothing. Throws std::runtime_error on a record it did not write.
inline std::vector<RecordedRequest> ReadRecordedRequests(const std::filesystem::path& dir) {
  std::ifstream lines(dir / L"requests.txt", std::ios::binary);
  std::vector<RecordedRequest> requests;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty())
      continue;
    std::istringstream words(line);
    int number = 0;
    std::string second;
    if (!(words >> number >> second))
      throw std::runtime_error("an unreadable record line: " + line);
    if (second == "rejected") {
      RecordedRejection rejection;
      const auto request = std::find_if(requests.begin(), requests.end(),
                                        [&](const auto& r) { return r.number == number; });
      if (!(words >> rejection.reason >> rejection.file) || request == requests.end())
        throw std::runtime_error("an unreadable record line: " + line);
      request->rejected.push_back(std::move(rejection));
      continue;
    }
    RecordedRequest request;
    request.number = number;
    std::size_t size = 0;
    if (!(std::istringstream(second) >> request.kind) || !(words >> size >> request.senderHex))
      throw std::runtime_error("an unreadable record line: " + line);
    std::ifstream payload(dir / (L"request-" + std::to_wstring(number) + L".bin"),
                          std::ios::binary);
    std::ostringstream bytes;
    bytes << payload.rdbuf();
    request.bytes = bytes.str();
    if (request.bytes.size() != size)
      throw std::runtime_error("request " + std::to_string(number) + " recorded " +
                               std::to_string(size) + " bytes, its payload file holds " +
                               std::to_string(request.bytes.size()));
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace sequora::test
