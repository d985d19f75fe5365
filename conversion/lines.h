#pragma once

#include <cstddef>
#include <string_view>

namespace sequora {

// One line of a text in which LF, CR LF and a lone CR each end a line and nothing else
// does: the line's text is [begin, end) and the next line starts at next. A text has no
// line after its last line end.
struct LineSpan {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
  bool hasEnd;
};

inline LineSpan LineAt(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  const std::size_t size = text.size();
  while (i < size && text[i] != '\n' && text[i] != '\r')
    ++i;
  if (i == size)
    return {pos, size, size, false};
  std::size_t next = i + 1;
  if (text[i] == '\r' && next < size && text[next] == '\n')
    ++next;
  return {pos, i, next, true};
}

}  // namespace sequora
