// ReadNumber against a plain reference of the number grammar: the two must agree on every
// text whether it is a number, and on its value (glibc's strtod, correctly rounded, in the
// "C" locale, reads the normalised text).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "conversion/number.h"
#include "conversion/unicode.h"
#include "fuzz_support.h"

namespace {

using sequora::fuzz::CodePoints;
using sequora::fuzz::StrictUtf8;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsOtherWhiteSpace(char32_t cp) {
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i])
      return false;
  }
  return true;
}

// The ASCII text that the grammar judges, or nothing when a character or an underscore
// already makes the text invalid.
std::optional<std::string> Normalise(std::string_view utf8) {
  std::string folded;
  for (char32_t cp : CodePoints(utf8)) {
    if (cp < 0x80) {
      folded += static_cast<char>(cp);
    } else if (IsOtherWhiteSpace(cp)) {
      folded += ' ';
    } else if (const int digit = sequora::DecimalDigitValue(cp); digit >= 0) {
      folded += static_cast<char>('0' + digit);
    } else {
      return std::nullopt;
    }
  }
  std::string plain;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] != '_') {
      plain += folded[i];
      continue;
    }
    if (i == 0 || i + 1 == folded.size() || !IsDigit(folded[i - 1]) || !IsDigit(folded[i + 1]))
      return std::nullopt;
  }
  std::size_t begin = 0;
  std::size_t end = plain.size();
  while (begin < end && IsAsciiSpace(plain[begin]))
    ++begin;
  while (end > begin && IsAsciiSpace(plain[end - 1]))
    --end;
  return plain.substr(begin, end - begin);
}

bool MatchesGrammar(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  const std::string_view rest = s.substr(i);
  if (EqualsIgnoringCase(rest, "inf") || EqualsIgnoringCase(rest, "infinity") ||
      EqualsIgnoringCase(rest, "nan"))
    return true;
  std::size_t whole = 0;
  while (i < s.size() && IsDigit(s[i])) {
    ++i;
    ++whole;
  }
  std::size_t fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++fraction;
    }
  }
  if (whole == 0 && fraction == 0)
    return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
      ++i;
    std::size_t exponent = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++exponent;
    }
    if (exponent == 0)
      return false;
  }
  return i == s.size();
}

std::optional<double> Reference(std::string_view utf8) {
  const std::optional<std::string> text = Normalise(utf8);
  if (!text || !MatchesGrammar(*text))
    return std::nullopt;
  errno = 0;
  return std::strtod(text->c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = sequora::fuzz::AsText(data, size);
  const std::optional<double> got = sequora::ReadNumber(text);
  // The reader is only ever handed decoded, valid text; other bytes need only not crash it.
  if (!StrictUtf8(text))
    return 0;
  const std::optional<double> want = Reference(text);
  SEQUORA_FUZZ_CHECK(got.has_value() == want.has_value());
  if (got) {
    SEQUORA_FUZZ_CHECK(std::isnan(*got) == std::isnan(*want));
    // The sign of a zero never shows in a frame number, so only the value is compared.
    SEQUORA_FUZZ_CHECK(std::isnan(*got) || *got == *want);
  }
  return 0;
}
