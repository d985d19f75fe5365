#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sequora {

// Paths are built from UTF-8 through char8_t so that Japanese names survive on Windows,
// where a narrow string would be read in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The whole content of a file. Throws std::runtime_error with a message that names the file
// (what says which file it is, e.g. "プロジェクトファイル") when it is missing, a directory
// or unreadable.
std::string ReadFileBytes(const std::filesystem::path& path, std::string_view what);

// Puts bytes at target as a whole or not at all: a temporary file in the target's folder
// is written, flushed and renamed over the target. A symbolic link is followed; a target
// that exists and is not a regular file is refused. On any failure the old file is left
// untouched, the temporary file is removed, and std::runtime_error is thrown; its message
// names the file as what (the object file is the "出力先") followed by its path.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string_view what = "出力先");

}  // namespace sequora
