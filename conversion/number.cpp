// Temporary reader until the full one lands.
#include "conversion/number.h"

#include <charconv>
#include <string>

namespace sequora {

std::optional<double> ReadNumber(std::string_view text) {
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos)
    return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data() + b, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size())
    return std::nullopt;
  return v;
}

}  // namespace sequora
