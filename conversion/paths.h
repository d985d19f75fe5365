#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace sequora {

// Paths are built from UTF-8 through char8_t so that Japanese names survive on Windows,
// where a narrow string would be read in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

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

// Puts bytes at target as a whole or not at all: a temporary file in the target's folder
// is written, flushed and renamed over the target. A symbolic link is followed; a target
// that exists and is not a regular file is refused. On any failure the old file is left
// untouched, the temporary file is removed, and std::runtime_error is thrown.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace sequora
