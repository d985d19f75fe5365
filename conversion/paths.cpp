#include "conversion/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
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
  return _wfopen(path.c_str(), L"wbx");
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

void ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes) {
  const fs::path target = ResolveLinks(requested);
  std::error_code ec;
  fs::file_status status = fs::status(target, ec);
  const bool exists = !ec && fs::exists(status);
  if (exists && !fs::is_regular_file(status)) {
    throw std::runtime_error("出力先" + Quoted(requested) + "は通常のファイルではありません");
  }
  fs::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error("出力先のフォルダ" + Quoted(folder) + "がありません");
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
    throw std::runtime_error("出力先" + Quoted(requested) +
                             "に書き込めません: " + SystemReason(openError));
  }

  auto fail = [&](const std::string& reason) {
    if (file != nullptr)
      std::fclose(file);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("出力先" + Quoted(requested) + "に書き込めません: " + reason);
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

  // A replaced file keeps the permissions it had.
  if (exists)
    fs::permissions(temporary, status.permissions(), ec);
  fs::rename(temporary, target, ec);
  if (ec)
    fail(ec.message());
}

}  // namespace sequora
