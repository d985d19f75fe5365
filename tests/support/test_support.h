#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"

namespace sequora::test {

// Everything a conversion said, in order: boxes as "box:title:text", console lines as
// "out:text" and "err:text".
struct Recorder {
  std::vector<std::string> events;
  std::vector<std::string> Boxes() const;     // "title:text" of each box
  std::vector<std::string> OutLines() const;  // text of each stdout line
  Console console();
};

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
std::filesystem::path CorpusPath(std::string_view relative);

}  // namespace sequora::test
