#include "conversion/number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "conversion/text_codec.h"
#include "conversion/unicode.h"

namespace sequora {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Unicode white space becomes a blank and Unicode digits ASCII digits; nothing when the
// text holds any other non-ASCII character.
std::optional<std::string> FoldToAscii(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t ascii_end = pos;
    while (ascii_end < utf8.size() && static_cast<unsigned char>(utf8[ascii_end]) < 0x80)
      ++ascii_end;
    if (ascii_end > pos) {
      out.append(utf8, pos, ascii_end - pos);
      pos = ascii_end;
      continue;
    }
    char32_t cp = NextCodePoint(utf8, pos);
    if (IsNonAsciiWhiteSpace(cp)) {
      out += ' ';
    } else if (int digit = DecimalDigitValue(cp); digit >= 0) {
      out += static_cast<char>('0' + digit);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Drops each underscore that stands singly between two digits; false if any other does.
bool DropUnderscores(std::string& s) {
  if (s.find('_') == std::string::npos)
    return true;
  std::size_t w = 0;
  for (std::size_t r = 0; r < s.size(); ++r) {
    if (s[r] == '_') {
      bool between_digits = r > 0 && IsDigit(s[r - 1]) && r + 1 < s.size() && IsDigit(s[r + 1]);
      if (!between_digits)
        return false;
    } else {
      s[w++] = s[r];
    }
  }
  s.resize(w);
  return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i])
      return false;
  }
  return true;
}

bool IsAsciiWithoutUnderscore(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '_')
      return false;
  }
  return true;
}

// Exponents are capped far beyond the range of a double, so that adding digit counts to
// them cannot overflow.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

}  // namespace

std::optional<double> ReadNumber(std::string_view utf8text) {
  // The times of a project are plain ASCII, which folding would only copy.
  std::optional<std::string> folded;
  std::string_view t = utf8text;
  if (!IsAsciiWithoutUnderscore(utf8text)) {
    folded = FoldToAscii(utf8text);
    if (!folded || !DropUnderscores(*folded))
      return std::nullopt;
    t = *folded;
  }
  while (!t.empty() && IsAsciiSpace(t.front()))
    t.remove_prefix(1);
  while (!t.empty() && IsAsciiSpace(t.back()))
    t.remove_suffix(1);

  std::size_t i = 0;
  const std::size_t n = t.size();
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  std::string_view unsigned_part = t.substr(i);
  if (EqualsIgnoringCase(unsigned_part, "inf") || EqualsIgnoringCase(unsigned_part, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (EqualsIgnoringCase(unsigned_part, "nan"))
    return negative ? -std::numeric_limits<double>::quiet_NaN()
                    : std::numeric_limits<double>::quiet_NaN();

  // Decimal number: digits with an optional fraction, then an optional exponent.
  const std::size_t int_begin = i;
  while (i < n && IsDigit(t[i]))
    ++i;
  const std::size_t int_end = i;
  std::size_t frac_begin = i;
  std::size_t frac_end = i;
  if (i < n && t[i] == '.') {
    frac_begin = ++i;
    while (i < n && IsDigit(t[i]))
      ++i;
    frac_end = i;
  }
  if (int_begin == int_end && frac_begin == frac_end)
    return std::nullopt;
  std::int64_t exponent = 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      exponent_negative = t[i] == '-';
      ++i;
    }
    const std::size_t exp_begin = i;
    while (i < n && IsDigit(t[i])) {
      if (exponent < kExponentCap)
        exponent = exponent * 10 + (t[i] - '0');
      ++i;
    }
    if (i == exp_begin)
      return std::nullopt;
    if (exponent_negative)
      exponent = -exponent;
  }
  if (i != n)
    return std::nullopt;

  // from_chars takes no plus sign.
  std::string_view digits = t.substr(t.front() == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc() && end == digits.data() + digits.size())
    return value;
  if (ec != std::errc::result_out_of_range || end != digits.data() + digits.size())
    throw std::runtime_error("数値「" + std::string(t.substr(0, 64)) + "」を読み取れませんでした");

  // Out of range leaves value untouched: a number of at least 1 overflowed, a smaller one
  // underflowed.
  std::size_t lead = int_begin;
  while (lead < int_end && t[lead] == '0')
    ++lead;
  std::int64_t magnitude;
  if (lead < int_end) {
    magnitude = exponent + static_cast<std::int64_t>(int_end - lead) - 1;
  } else {
    std::size_t first = frac_begin;
    while (first < frac_end && t[first] == '0')
      ++first;
    magnitude = exponent - static_cast<std::int64_t>(first - frac_begin) - 1;
  }
  double limit = magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -limit : limit;
}

}  // namespace sequora
