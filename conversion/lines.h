#pragma once

#include <cstddef>
#include <optional>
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

// When text (a line without its indentation) is keyword's line, the keyword alone or followed
// by a blank: the rest after the blanks that follow it. Nothing for any other line.
inline std::optional<std::string_view> KeywordRest(std::string_view text,
                                                   std::string_view keyword) {
  if (!text.starts_with(keyword))
    return std::nullopt;
  text.remove_prefix(keyword.size());
  if (!text.empty() && text.front() != ' ' && text.front() != '\t')
    return std::nullopt;
  // A loop rather than find_first_not_of, which looks each character up in the set: this is
  // asked for most lines of a followed item.
  std::size_t from = 0;
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
    ++from;
  return from == text.size() ? std::string_view{} : text.substr(from);
}

}  // namespace sequora
