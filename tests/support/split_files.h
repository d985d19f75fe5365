#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sequora::test {

// The pieces of an input that carries several files (a job, a project, an effect file), split
// at a line "#####": count pieces, the last holding the rest, missing ones empty. The fuzz
// targets read their inputs so, and the tests replay what the targets once found.
inline std::vector<std::string_view> SplitFiles(std::string_view data, std::size_t count) {
  constexpr std::string_view kSeparator = "\n#####\n";
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = data.find(kSeparator);
    if (at == std::string_view::npos)
      break;
    parts.push_back(data.substr(0, at));
    data.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(data);
  parts.resize(count);
  return parts;
}

}  // namespace sequora::test
