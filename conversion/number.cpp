#include "conversion/number.h"

#include "conversion/ascii.h"
#include "conversion/messages.h"

#include <charconv>
#include <cmath>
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
  return EqualsIgnoringAsciiCase(text, lower_word);
}

bool IsAsciiWithoutUnderscore(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '_')
      return false;
  }
  return true;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Up to this many significant digits, the digits make an integer that a double holds exactly.
constexpr std::size_t kExactDigits = 15;

// The digits at p, up to the first byte that is no digit or a second point: an optional sign
// and digits with an optional fraction, at most 15 digits in all. The digits are one exact
// integer and the fraction one exact power of ten, so one division gives the correctly
// rounded double. False when there is no digit or too many; p is left where the digits end.
bool ReadDecimalDigits(const char*& p, const char* end, double& value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Past 15 digits the mantissa may wrap, but such a number is refused.
  std::uint64_t mantissa = 0;
  const auto digitsFrom = [&p, end, &mantissa] {
    const char* const from = p;
    for (; p < end && IsDigit(*p); ++p)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    return static_cast<std::size_t>(p - from);
  };
  std::size_t digits = digitsFrom();
  std::size_t fraction = 0;
  if (p < end && *p == '.') {
    ++p;
    fraction = digitsFrom();
    digits += fraction;
  }
  if (digits == 0 || digits > kExactDigits)
    return false;
  const auto m = static_cast<double>(mantissa);
  value = fraction == 0 ? m : m / kPowersOfTen[fraction];
  if (negative)
    value = -value;
  return true;
}

// The form in which projects write their times, read on a short path: ASCII blanks around
// what ReadDecimalDigits reads. False for any other text, which the general path then reads.
bool ReadPlainDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsAsciiSpace(*p))
    ++p;
  while (end > p && IsAsciiSpace(end[-1]))
    --end;
  return ReadDecimalDigits(p, end, value) && p == end;
}

// Exponents are capped far beyond the range of a double, so that adding digit counts to
// them cannot overflow.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

// Every text that ReadPlainDecimal does not take.
std::optional<double> ReadAnyNumber(std::string_view utf8text) {
  // ASCII without underscores is already folded.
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

  // Few digits and a small scale: one exact integer and one exact power of ten.
  if (int_end - int_begin + frac_end - frac_begin <= kExactDigits && exponent > -1000 &&
      exponent < 1000) {
    std::int64_t mantissa = 0;
    for (std::size_t d = int_begin; d < int_end; ++d)
      mantissa = mantissa * 10 + (t[d] - '0');
    for (std::size_t d = frac_begin; d < frac_end; ++d)
      mantissa = mantissa * 10 + (t[d] - '0');
    const std::int64_t scale = exponent - static_cast<std::int64_t>(frac_end - frac_begin);
    if (scale >= -22 && scale <= 22) {
      const auto m = static_cast<double>(mantissa);
      const double value = scale >= 0 ? m * kPowersOfTen[scale] : m / kPowersOfTen[-scale];
      return negative ? -value : value;
    }
  }

  // from_chars takes no plus sign.
  std::string_view digits = t.substr(t.front() == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc() && end == digits.data() + digits.size())
    return value;
  if (ec != std::errc::result_out_of_range || end != digits.data() + digits.size())
    throw std::runtime_error(texts::NumberUnreadable(t.substr(0, 64)));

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

}  // namespace

std::optional<double> ReadNumber(std::string_view utf8text) {
  if (double value = 0; ReadPlainDecimal(utf8text, value))
    return value;
  return ReadAnyNumber(utf8text);
}

std::optional<double> ReadFirstNumber(std::string_view fields) {
  const char* p = fields.data();
  const char* const end = p + fields.size();
  if (double value = 0; ReadDecimalDigits(p, end, value) && (p == end || *p == ' ' || *p == '\t'))
    return value;
  const std::optional<double> value = ReadNumber(fields.substr(0, fields.find_first_of(" \t")));
  if (!value || !std::isfinite(*value))
    return std::nullopt;
  return value;
}

}  // namespace sequora
