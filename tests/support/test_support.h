#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/recorder.h"

namespace sequora::test {

// The header every object file starts with, before its objects (LF line ends, as built
// before the conversion to Shift_JIS and CR LF).
inline constexpr std::string_view kExoHeader =
    "[exedit]\nwidth=1280\nheight=720\nrate=60\nscale=1\nlength=10914\naudio_rate=44100\n"
    "audio_ch=2";

// A fresh folder under the system's temporary directory, removed at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
};

std::string ReadAll(const std::filesystem::path& path);
std::filesystem::path DataPath(std::string_view name);

// The real projects and object files of SEQUORA_CORPUS_DIR (a CMake cache variable); empty
// when the build was given none, and the tests that read them skip.
std::filesystem::path CorpusDir();
std::filesystem::path CorpusPath(std::string_view relative);

// A word for the shell: single-quoted for sh, whatever it holds; double-quoted for cmd on
// Windows, which takes the tests' paths and arguments (they hold no double quote).
std::string ShellQuote(std::string_view text);

// What a command did: its exit status (-1 when it did not exit) and its two streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs command through the shell with its streams caught in a folder of their own. On
// Windows the command goes as UTF-16, so that Japanese arguments survive.
Outcome RunCommand(std::string command);

}  // namespace sequora::test
