#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/messages.h"

namespace sequora {

// Paths are built from UTF-8 through char8_t so that Japanese names survive on Windows,
// where a narrow string would be read in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// A path that a file names relative to its own folder, as UTF-8: inside folder when relative;
// empty (so that a missing path is still told), absolute, or with no folder to go by, as given.
std::string ResolveFrom(const std::filesystem::path& folder, const std::string& path);

#ifdef _WIN32
// The system's own text for a Windows error code (a DWORD), in the user's language, as UTF-8.
std::string WindowsReason(unsigned long error);
#endif

// Opens a file for reading in binary mode. Throws std::runtime_error with a message that
// names the file (what says which file it is, e.g. "プロジェクトファイル") when it is missing,
// cannot be opened or is not a regular file: a folder, a device such as /dev/zero that never
// ends, or a FIFO, which is opened without waiting for a writer.
std::FILE* OpenFileForReading(const std::filesystem::path& path, std::string_view what);

// The whole content of a file, opened as above. Throws std::runtime_error as above, and when
// it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path, std::string_view what);

// Whether a and b name one and the same regular file, judged by the file and not by the
// text: symbolic and hard links, and on Windows a different case, a short name or any other
// spelling of one file, all count as the same. False when either cannot be found or is a
// folder or a device.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The content of a file handed to onPiece in pieces of at most 256 KiB, in order, so that a
// large file is never held whole. Fails as ReadFileBytes does; a failure to read in the middle
// is thrown after the pieces before it were handed over.
void ReadFileInPieces(const std::filesystem::path& path, std::string_view what,
                      const std::function<void(std::string_view piece)>& onPiece);

// Replaces a file by one written piece by piece: the bytes go to a temporary file in the
// target's folder, which is flushed to disk and renamed over the target by Commit, so the
// target is replaced whole or not at all. A symbolic link is followed; a target that exists
// and is not a regular file is refused.
//
// Nothing is thrown before Commit: the first failure (a missing folder, no permission, a full
// disk) is kept, later bytes are dropped, and Commit throws it, so that a caller can finish
// work whose own failures must be reported first. When the object ends without Commit, or
// Commit fails, the temporary file is removed and the old file stays as it was.
struct FileReplacement {
  // what names the file in messages, followed by its path (the object file is the "出力先").
  explicit FileReplacement(const std::filesystem::path& target,
                           std::string_view what = texts::kOutputTarget);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes to the temporary file; false once a failure has been kept.
  bool Write(std::string_view bytes);
  // Throws std::runtime_error with the kept failure or one of its own.
  void Commit();

  std::filesystem::path requested;
  std::string what;
  std::filesystem::path target;
  std::filesystem::path temporary;
  int descriptor = -1;
  std::optional<std::string> failure;
  bool existed = false;
  std::filesystem::perms permissions = std::filesystem::perms::unknown;
};

// What FileReplacement would refuse before writing a byte (a loop of links, a target that is
// not a regular file, a missing folder, a folder that cannot be written), as its message;
// nothing when the target looks writable. Creates nothing.
std::optional<std::string> OutputTargetProblem(const std::filesystem::path& target);

// Puts bytes at target as a whole or not at all, through a FileReplacement. On any failure
// the old file is left untouched, the temporary file is removed, and std::runtime_error is
// thrown; its message names the file as what followed by its path.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string_view what = texts::kOutputTarget);

}  // namespace sequora
