#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sequora {

// Pieces of the object file's text, appended in place: the text of a large project runs
// to hundreds of megabytes, so nothing is built from temporaries.

// "[n.k]", the header of section k of object n.
inline void AppendSectionHeader(std::string& text, std::int64_t n, std::int64_t k) {
  text += '[';
  text += std::to_string(n);
  text += '.';
  text += std::to_string(k);
  text += ']';
}

// A line break, then "key=value".
inline void AppendLine(std::string& text, std::string_view key, std::string_view value) {
  text += '\n';
  text += key;
  text += '=';
  text += value;
}

}  // namespace sequora
