#include "conversion/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace sequora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bit patterns, so that -0 differs from 0 and the last bit of a rounding shows.
std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

TEST(NumberRead, ReadsValidTexts) {
  struct Row {
    const char* name;
    std::string_view text;
    double value;
  };
  const Row rows[] = {
      {"plain", "12.5", 12.5},
      {"exponent", "1.25e1", 12.5},
      {"capital exponent with sign", "5E+2", 500.0},
      {"leading zeros", "0000012", 12.0},
      {"trailing point", "1.", 1.0},
      {"leading point", ".5", 0.5},
      {"point before exponent", "1.e5", 1e5},
      {"plus and leading point", "+.5", 0.5},
      {"minus, point and negative exponent", "-.5e-1", -0.05},
      {"negative zero", "-0", -0.0},
      {"full-width digits", "１２.５", 12.5},
      {"arabic-indic digits", "١٢.٥", 12.5},
      {"extended arabic-indic digit", "۳", 3.0},
      {"devanagari digits", "१०", 10.0},
      {"ideographic spaces around", "\u3000 12.5\u3000", 12.5},
      {"no-break spaces around", "\u00A012.5\u00A0", 12.5},
      {"next line and line separator", "\u00851\u2028", 1.0},
      {"leading tab", "\t12.5", 12.5},
      {"line end after the number", "12.5\n", 12.5},
      {"all ASCII white space", "\r\n 7 \v\f", 7.0},
      {"underscore in digits", "1_000", 1000.0},
      {"underscore in exponent", "1e1_0", 1e10},
      {"underscores on both sides of the point", "1_0.2_5", 10.25},
      {"underscore between full-width digits", "１_０", 10.0},
      {"long exponent", "1e0000000000000000000000000005", 1e5},
      {"too large", "1e400", kInf},
      {"too large, negative", "-1e400", -kInf},
      {"huge exponent", "1e99999999999999999999", kInf},
      {"too small", "1e-400", 0.0},
      {"too small, negative", "-1e-400", -0.0},
      {"tiny exponent", "1e-99999999999999999999", 0.0},
      {"zero with huge exponent", "0e99999999999999999999", 0.0},
      {"largest double", "1.7976931348623157e308", 1.7976931348623157e308},
      {"rounds down to the largest double", "1.7976931348623158e308", 1.7976931348623157e308},
      {"rounds up to infinity", "1.7976931348623159e308", kInf},
      {"subnormal", "1e-310", 1e-310},
      {"smallest subnormal", "4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"rounds up to the smallest subnormal", "2.5e-324",
       std::numeric_limits<double>::denorm_min()},
      {"just above half the smallest subnormal", "2.4703282292062328e-324",
       std::numeric_limits<double>::denorm_min()},
      {"just below half the smallest subnormal", "2.4703282292062327e-324", 0.0},
      {"rounds down to zero", "2e-324", 0.0},
      {"tie goes to even, down", "9007199254740993", 9007199254740992.0},
      {"tie goes to even, up", "9007199254740995", 9007199254740996.0},
      {"just above a tie", "9007199254740993.0000000000000000001", 9007199254740994.0},
      {"one tenth", "0.1", 0.1},
      {"infinity word", "-Infinity", -kInf},
      {"mixed case inf", "iNf", kInf},
      {"plus inf", "+inf", kInf},
      {"capital infinity", "INFINITY", kInf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<double> value = ReadNumber(row.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(Bits(*value), Bits(row.value)) << *value << " vs " << row.value;
  }
  EXPECT_EQ(Bits(*ReadNumber("0.1")), 0x3FB999999999999Au);
}

TEST(NumberRead, ReadsNotANumber) {
  struct Row {
    const char* name;
    std::string_view text;
    bool negative;
  };
  const Row rows[] = {
      {"lower case", "nan", false},
      {"upper case with blanks", "  NaN  ", false},
      {"minus", "-nan", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<double> value = ReadNumber(row.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
    EXPECT_EQ(std::signbit(*value), row.negative);
  }
}

TEST(NumberRead, RejectsInvalidTexts) {
  struct Row {
    const char* name;
    std::string_view text;
  };
  const Row rows[] = {
      {"empty", ""},
      {"blanks", "  "},
      {"ideographic space only", "\u3000"},
      {"point only", "."},
      {"point and exponent", ".e1"},
      {"sign only", "-"},
      {"two signs", "+-1"},
      {"decimal comma", "12,5"},
      {"blank inside", "1 5"},
      {"tab inside", "1\t5"},
      {"hexadecimal", "0x10"},
      {"hexadecimal float", "0x1p3"},
      {"exponent without digits", "1e"},
      {"exponent sign without digits", "1e+"},
      {"exponent only", "e1"},
      {"fractional exponent", "1e1.5"},
      {"leading underscore", "_1"},
      {"trailing underscore", "1_"},
      {"double underscore", "1__0"},
      {"underscore before point", "1_.5"},
      {"underscore after point", "1._5"},
      {"underscore before exponent", "1_e1"},
      {"underscore after exponent", "1e_1"},
      {"underscore after blank", "1 _000"},
      {"partial word", "infinit"},
      {"word with underscore", "inf_"},
      {"blank inside word", "in f"},
      {"two words", "nana"},
      {"information separator inside", "1\u001C2"},
      {"information separator after", "1\u001C"},
      {"nul after", std::string_view("1\0", 2)},
      {"delete after", "1\x7F"},
      {"superscript two", "1\u00B2"},
      {"vulgar fraction", "\u00BD"},
      {"full-width point", "１．５"},
      {"arabic decimal separator", "١٫٥"},
      {"zero-width space", "1\u200B"},
      {"byte-order mark", "\uFEFF1"},
      {"replacement character", "1\uFFFD"},
      {"ill-formed UTF-8",
       "\xFF"
       "1"},
      {"ogham space mark only", "\u1680"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadNumber(row.text), std::nullopt);
  }
}

TEST(NumberRead, ReadsVeryLongTexts) {
  constexpr std::size_t kDigits = 3'000'000;
  std::string underscored = "1";
  for (int i = 0; i < 100000; ++i)
    underscored += "_0";
  underscored += "e-100000";
  struct Row {
    const char* name;
    std::string text;
    double value;
  };
  const Row rows[] = {
      {"many integer digits scaled down",
       "1" + std::string(kDigits, '0') + "e-" + std::to_string(kDigits), 1.0},
      {"many leading fraction zeros scaled up",
       "0." + std::string(kDigits, '0') + "125e" + std::to_string(kDigits + 1), 1.25},
      {"many integer digits", std::string(kDigits, '9'), kInf},
      {"many fraction zeros", "-0." + std::string(kDigits, '0') + "1", -0.0},
      {"tie broken by a far digit",
       "9007199254740993" + std::string(kDigits, '0') + "1e-" + std::to_string(kDigits + 1),
       9007199254740994.0},
      {"many exponent digits", "1e-" + std::string(kDigits, '9'), 0.0},
      {"many underscored digits", underscored, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<double> value = ReadNumber(row.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(Bits(*value), Bits(row.value)) << *value;
  }
}

}  // namespace
}  // namespace sequora
