#include "conversion/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

#include "conversion/messages.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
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

std::string ResolveFrom(const std::filesystem::path& folder, const std::string& path) {
  if (path.empty() || folder.empty())
    return path;
  const std::filesystem::path given = PathFromUtf8(path);
  return given.is_absolute() ? path : PathToUtf8(folder / given);
}

namespace {

std::string Quoted(const fs::path& path) {
  return texts::Quoted(PathToUtf8(path));
}

std::string SystemReason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The end of a message about a file that was to be read and is something else.
std::string NotARegularFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return std::string(texts::kIsFolder);
    case fs::file_type::fifo:
      return std::string(texts::kIsFifo);
    case fs::file_type::character:
    case fs::file_type::block:
      return std::string(texts::kIsDevice);
    case fs::file_type::socket:
      return std::string(texts::kIsSocket);
    default:
      return std::string(texts::kIsNotRegular);
  }
}

// Exclusive creation, so that a name taken by another process is never overwritten. A
// descriptor, not a FILE: the object file is written in large pieces that a stream's buffer
// would only copy once more.
int CreateExclusively(const fs::path& path) {
#ifdef _WIN32
  // msvcrt.dll, the C runtime of mingw-w64 programs, predates the "x" of "wbx", so the
  // exclusive creation is asked of _wsopen_s.
  int descriptor = -1;
  const errno_t error =
      _wsopen_s(&descriptor, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return descriptor;
#else
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666);
#endif
}

// Writes all of bytes; false with errno set when the system takes no more (a full disk).
bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    // _write takes an unsigned int count.
    const unsigned piece =
        static_cast<unsigned>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    const int written = _write(descriptor, bytes.data(), piece);
#else
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
#endif
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool FlushToDisk(int descriptor) {
#ifdef _WIN32
  return _commit(descriptor) == 0;
#else
  return fsync(descriptor) == 0;
#endif
}

bool Close(int descriptor) {
#ifdef _WIN32
  return _close(descriptor) == 0;
#else
  return close(descriptor) == 0;
#endif
}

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
  throw std::runtime_error(texts::LinkLoop(PathToUtf8(target)));
}

// What tells one file from every other on the machine.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of a regular file, links followed; nothing for a folder, a device or what
// cannot be found.
std::optional<FileIdentity> IdentityOf(const fs::path& path) {
#ifdef _WIN32
  // No access rights asked, so that neither a file held open elsewhere nor its permissions
  // stand in the way. Without the backup flag a folder does not open at all.
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(handle, &info) != 0 &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(handle);
  if (!known)
    return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
#else
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
#endif
}

}  // namespace

#ifdef _WIN32
// The system's own text for an error, in the user's language, as UTF-8.
std::string WindowsReason(unsigned long error) {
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

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.empty() || b.empty())
    return false;
  const std::optional<FileIdentity> first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

std::FILE* OpenFileForReading(const std::filesystem::path& path, std::string_view what) {
  const std::string name = std::string(what) + Quoted(path);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status))
    throw std::runtime_error(texts::NotFound(name));
  // Checked before opening: opening a device may already do something (a tape rewinds).
  if (!fs::is_regular_file(status))
    throw std::runtime_error(name + NotARegularFile(status.type()));

#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr)
    throw std::runtime_error(texts::CannotOpen(name, SystemReason(errno)));
  struct _stat64 opened {};
  const bool regular =
      _fstat64(_fileno(file), &opened) == 0 && (opened.st_mode & _S_IFMT) == _S_IFREG;
#else
  // Without O_NONBLOCK, opening a FIFO that was put in the file's place after the check would
  // wait for a writer; what was opened is checked again.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    throw std::runtime_error(texts::CannotOpen(name, SystemReason(errno)));
  struct stat opened {};
  const bool regular = fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
  std::FILE* file = nullptr;
  if (regular) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file = fdopen(descriptor, "rb");
    if (file == nullptr) {
      const int error = errno;
      close(descriptor);
      throw std::runtime_error(texts::CannotOpen(name, SystemReason(error)));
    }
  } else {
    close(descriptor);
  }
#endif
  if (!regular) {
    if (file != nullptr)
      std::fclose(file);
    throw std::runtime_error(name + NotARegularFile(fs::status(path, ec).type()));
  }
  return file;
}

namespace {

// Small enough to stay in the processor's cache while the piece is walked.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, std::string_view what) {
  std::string bytes;
  bool reserved = false;
  ReadFileInPieces(path, what, [&](std::string_view piece) {
    if (!reserved) {
      // The size is known only once the file is open; a file that grows is still read whole.
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(path, ec);
      if (!ec && size > piece.size())
        bytes.reserve(static_cast<std::size_t>(size));
      reserved = true;
    }
    bytes.append(piece);
  });
  return bytes;
}

void ReadFileInPieces(const std::filesystem::path& path, std::string_view what,
                      const std::function<void(std::string_view piece)>& onPiece) {
  const std::string name = std::string(what) + Quoted(path);
  struct Input {
    std::FILE* file;
    ~Input() { std::fclose(file); }
  } input{OpenFileForReading(path, what)};
  // Read straight into a buffer of the piece size: the C library then passes each read to the
  // system whole, without a copy through the stream's own buffer.
  std::setvbuf(input.file, nullptr, _IONBF, 0);
  const std::unique_ptr<char[]> buffer(new char[kPieceSize]);
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kPieceSize, input.file);
    if (got > 0)
      onPiece(std::string_view(buffer.get(), got));
    if (got < kPieceSize)
      break;
  }
  if (std::ferror(input.file) != 0)
    throw std::runtime_error(texts::CannotRead(name, SystemReason(errno)));
}

namespace {

// Where a replacement of requested lands, and what stops it before anything is created.
struct ReplacementTarget {
  fs::path target;
  fs::path folder;
  bool existed = false;
  fs::perms permissions = fs::perms::unknown;
  std::optional<std::string> failure;
};

// what names the file in messages, as in FileReplacement.
ReplacementTarget FindReplacementTarget(const fs::path& requested, const std::string& what) {
  ReplacementTarget found;
  try {
    found.target = ResolveLinks(requested);
  } catch (const std::runtime_error& e) {
    found.failure = e.what();
    return found;
  }
  std::error_code ec;
  fs::file_status status = fs::status(found.target, ec);
  found.existed = !ec && fs::exists(status);
  if (found.existed && !fs::is_regular_file(status)) {
    found.failure = what + Quoted(requested) + std::string(texts::kIsNotRegular);
    return found;
  }
  found.permissions = status.permissions();
  found.folder = found.target.parent_path();
  if (found.folder.empty())
    found.folder = ".";
  if (!fs::is_directory(found.folder, ec))
    found.failure = texts::NoFolder(what, PathToUtf8(found.folder));
  return found;
}

}  // namespace

std::optional<std::string> OutputTargetProblem(const std::filesystem::path& target) {
  const std::string what(texts::kOutputTarget);
  ReplacementTarget found = FindReplacementTarget(target, what);
#ifndef _WIN32
  if (!found.failure && access(found.folder.c_str(), W_OK | X_OK) != 0)
    found.failure = texts::CannotWrite(what + Quoted(target), SystemReason(errno));
#endif
  return found.failure;
}

FileReplacement::FileReplacement(const std::filesystem::path& path, std::string_view named)
    : requested(path), what(named) {
  const auto refuse = [&](std::string message) { failure = std::move(message); };
  ReplacementTarget found = FindReplacementTarget(requested, what);
  target = found.target;
  existed = found.existed;
  permissions = found.permissions;
  if (found.failure) {
    refuse(std::move(*found.failure));
    return;
  }
  const fs::path& folder = found.folder;

  std::random_device random;
  int openError = 0;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = folder / PathFromUtf8("." + PathToUtf8(target.filename()) + "." +
                                      std::to_string(random()) + ".tmp");
    descriptor = CreateExclusively(temporary);
    openError = errno;
    if (descriptor < 0 && openError != EEXIST)
      break;
  }
  if (descriptor < 0) {
    temporary.clear();
    refuse(texts::CannotWrite(what + Quoted(requested), SystemReason(openError)));
  }
}

FileReplacement::~FileReplacement() {
  if (descriptor >= 0)
    Close(descriptor);
  if (!temporary.empty()) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
}

bool FileReplacement::Write(std::string_view bytes) {
  if (failure)
    return false;
  if (!WriteAll(descriptor, bytes)) {
    failure = texts::CannotWrite(what + Quoted(requested), SystemReason(errno));
    // The space the partial file holds is given back at once, not when the work ends.
    Close(descriptor);
    descriptor = -1;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    temporary.clear();
    return false;
  }
  return true;
}

void FileReplacement::Commit() {
  const auto fail = [&](const std::string& reason) {
    failure = texts::CannotWrite(what + Quoted(requested), reason);
  };
  if (!failure && !FlushToDisk(descriptor))
    fail(SystemReason(errno));
  if (!failure) {
    const int closing = descriptor;
    descriptor = -1;
    if (!Close(closing))
      fail(SystemReason(errno));
  }
#ifndef _WIN32
  // A replaced file keeps the permissions it had. Windows keeps only a read-only flag, and a
  // read-only temporary file could not be removed if the rename then failed.
  if (!failure && existed) {
    std::error_code ec;
    fs::permissions(temporary, permissions, ec);
  }
#endif
  if (!failure) {
    if (const std::string reason = RenameOver(temporary, target); !reason.empty())
      fail(reason);
    else
      temporary.clear();
  }
  if (failure)
    throw std::runtime_error(*failure);
}

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string_view what) {
  FileReplacement replacement(target, what);
  if (!bytes.empty())
    replacement.Write(bytes);
  replacement.Commit();
}

}  // namespace sequora
