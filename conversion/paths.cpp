#include "conversion/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sequora {

namespace fs = std::filesystem;

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

namespace {

std::string Quoted(const fs::path& path) {
  return "「" + PathToUtf8(path) + "」";
}

std::string SystemReason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

std::FILE* OpenForReading(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

// Exclusive creation, so that a name taken by another process is never overwritten.
std::FILE* CreateExclusively(const fs::path& path) {
#ifdef _WIN32
  // msvcrt.dll, the C runtime of mingw-w64 programs, predates the "x" of "wbx" and would
  // open an existing name instead of failing.
  int descriptor = -1;
  const errno_t error =
      _wsopen_s(&descriptor, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  std::FILE* file = _wfdopen(descriptor, L"wb");
  if (file == nullptr) {
    const int reason = errno;
    _close(descriptor);
    _wremove(path.c_str());
    errno = reason;
  }
  return file;
#else
  return std::fopen(path.c_str(), "wbx");
#endif
}

bool FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0)
    return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

#ifdef _WIN32
// The system's own text for an error, in the user's language, as UTF-8.
std::string WindowsReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", length);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
    wide.pop_back();
  if (wide.empty())
    return "Windows error " + std::to_string(error);
  return PathToUtf8(fs::path(wide));
}
#endif

// Renames from over to in one step; the system's reason when that fails, empty otherwise.
std::string RenameOver(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  // The C++ libraries differ here (libstdc++ allows a copy instead of a rename, and neither
  // waits for the disk), so the one call that replaces atomically is made directly.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return WindowsReason(GetLastError());
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec ? ec.message() : std::string();
#endif
}

// Where the bytes must land: a symbolic link is followed to the file it names, so that
// the link survives and its target is replaced.
fs::path ResolveLinks(fs::path target) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec)))
      return target;
    fs::path next = fs::read_symlink(target, ec);
    if (ec)
      return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  throw std::runtime_error("出力先のシンボリックリンクが循環しています: " + Quoted(target));
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, std::string_view what) {
  const std::string name = std::string(what) + Quoted(path);
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status))
    throw std::runtime_error(name + "が見つかりません");
  if (fs::is_directory(status))
    throw std::runtime_error(name + "はフォルダです");
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) {
    throw std::runtime_error(name + "を開けません: " + SystemReason(errno));
  }
  std::string bytes;
  std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
  if (!ec && size > 0)
    bytes.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed)
    throw std::runtime_error(name + "を読めません: " + SystemReason(error));
  return bytes;
}

void ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes,
                           std::string_view what) {
  const std::string name(what);
  const fs::path target = ResolveLinks(requested);
  std::error_code ec;
  fs::file_status status = fs::status(target, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && !fs::is_regular_file(status)) {
    throw std::runtime_error(name + Quoted(requested) + "は通常のファイルではありません");
  }
  fs::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error(name + "のフォルダ" + Quoted(folder) + "がありません");
  }

  std::random_device random;
  fs::path temporary;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
    temporary = folder / PathFromUtf8("." + PathToUtf8(target.filename()) + "." +
                                      std::to_string(random()) + ".tmp");
    file = CreateExclusively(temporary);
    openError = errno;
    if (file == nullptr && openError != EEXIST)
      break;
  }
  if (file == nullptr) {
    throw std::runtime_error(name + Quoted(requested) +
                             "に書き込めません: " + SystemReason(openError));
  }

  auto fail = [&](const std::string& reason) {
    if (file != nullptr)
      std::fclose(file);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error(name + Quoted(requested) + "に書き込めません: " + reason);
  };

  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    fail(SystemReason(errno));
  }
  if (!FlushToDisk(file))
    fail(SystemReason(errno));
  std::FILE* closing = file;
  file = nullptr;
  if (std::fclose(closing) != 0)
    fail(SystemReason(errno));

#ifndef _WIN32
  // A replaced file keeps the permissions it had. Windows keeps only a read-only flag, and a
  // read-only temporary file could not be removed if the rename then failed.
  if (exists)
    fs::permissions(temporary, status.permissions(), ec);
#endif
  if (const std::string reason = RenameOver(temporary, target); !reason.empty())
    fail(reason);
}

}  // namespace sequora
