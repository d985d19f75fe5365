/*
 * Checks the conversions between UTF-8 and strict Shift_JIS, code page 932 and UTF-16, along with
 * the helpers that classify and describe code points. The two Japanese directions are not mirror
 * images: EncodeShiftJisChar writes 81 60 for U+301C, while DecodeCp932 reads those bytes as
 * U+FF5E. Tables of named rows fix single cases, and sweeps over all code points fix how many
 * characters a function accepts. Long inputs are compared with a result put together piece by
 * piece, so that a chunked or fast path cannot drift from the plain one.
 */
#include "conversion/text_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/unicode.h"

namespace sequora {
namespace {

// Turns a code point into test input through AppendUtf8. A value that is no scalar, such as
// U+DC00, comes back as the three bytes of U+FFFD.
std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

// Character by character, without the fast paths of AppendShiftJis.
std::string ReferenceShiftJis(std::string_view utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // NextCodePoint moves pos on, which is why the loop header has no step.
    char32_t cp = NextCodePoint(utf8, pos);
    // Only the LF is looked at, not what stands before it, so CR LF becomes CR CR LF here just as
    // it must in AppendShiftJis.
    if (cp == U'\n') {
      out += "\r\n";
    } else {
      // value() throws for a character without a code, so this helper is only for text that can be
      // encoded whole.
      out += EncodeShiftJisChar(cp).value();
    }
  }
  return out;
}

// Each mapping goes through the single-character encoder and then, as UTF-8, through
// AppendShiftJis, because the two could disagree. The yen sign and the backslash both end as 5C,
// so the bytes alone do not tell which one was meant.
TEST(TextCodecShiftJis, EncodesListedMappings) {
  struct Row {
    const char* name;
    char32_t cp;
    std::string_view bytes;
  };
  const Row rows[] = {
      {"letter", U'A', "A"},
      {"nul", 0x0000, std::string_view("\0", 1)},
      {"backslash stays 0x5C", U'\\', "\x5C"},
      {"tilde stays 0x7E", U'~', "\x7E"},
      {"yen sign", 0x00A5, "\x5C"},
      {"overline", 0x203E, "\x7E"},
      {"first half-width katakana", 0xFF61, "\xA1"},
      {"last half-width katakana", 0xFF9F, "\xDF"},
      {"hiragana a", 0x3042, "\x82\xA0"},
      {"first kanji", 0x4E9C, "\x88\x9F"},
      {"kanji", 0x6F22, "\x8A\xBF"},
      {"last kanji", 0x7199, "\xEA\xA4"},
      {"wave dash", 0x301C, "\x81\x60"},
      {"double vertical line", 0x2016, "\x81\x61"},
      {"minus sign", 0x2212, "\x81\x7C"},
      {"cent sign", 0x00A2, "\x81\x91"},
      {"pound sign", 0x00A3, "\x81\x92"},
      {"not sign", 0x00AC, "\x81\xCA"},
      {"full-width reverse solidus", 0xFF3C, "\x81\x5F"},
      {"horizontal bar", 0x2015, "\x81\x5C"},
      {"ideographic space", 0x3000, "\x81\x40"},
      {"greek alpha", 0x0391, "\x83\x9F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeShiftJisChar(row.cp), std::string(row.bytes));
    std::string out;
    EXPECT_EQ(AppendShiftJis(out, Utf8(row.cp)), std::nullopt);
    EXPECT_EQ(out, row.bytes);
  }
}

// Code page 932 has codes for several of these, but the strict set does not: 81 60 belongs to the
// wave dash U+301C, so U+FF5E has no code left and is refused. Surrogates and values beyond
// U+10FFFF must give nothing as well.
TEST(TextCodecShiftJis, RejectsCharactersOutsideTheStrictRepertoire) {
  struct Row {
    const char* name;
    char32_t cp;
  };
  const Row rows[] = {
      {"em dash", 0x2014},
      {"cp932 full-width tilde", 0xFF5E},
      {"cp932 parallel to", 0x2225},
      {"cp932 full-width hyphen-minus", 0xFF0D},
      {"cp932 full-width cent", 0xFFE0},
      {"cp932 full-width pound", 0xFFE1},
      {"cp932 full-width not", 0xFFE2},
      {"byte-order mark", 0xFEFF},
      {"replacement character", 0xFFFD},
      {"NEC circled digit one", 0x2460},
      {"NEC roman numeral one", 0x2160},
      {"IBM small roman numeral one", 0x2170},
      {"IBM kanji taka", 0x9AD9},
      {"JIS X 0212 broken bar", 0x00A6},
      {"JIS X 0212 e acute", 0x00E9},
      {"C1 control", 0x0080},
      {"cp932 0xA0", 0xF8F0},
      {"private use", 0xE000},
      {"high surrogate", 0xD800},
      {"emoji", 0x1F600},
      {"beyond Unicode", 0x110000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EncodeShiftJisChar(row.cp), std::nullopt);
  }
}

TEST(TextCodecShiftJis, EveryEncodableCharacterReadsBack) {
  // Where code page 932 reads the JIS code as another character.
  const std::map<char32_t, char32_t> differs = {
      {0x00A5, 0x005C}, {0x203E, 0x007E}, {0x301C, 0xFF5E}, {0x2016, 0x2225},
      {0x2212, 0xFF0D}, {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
  };
  int encodable = 0;
  int two_byte = 0;
  // The sweep includes the surrogates; the encoder has to answer nullopt for them rather than
  // produce bytes.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::optional<std::string> bytes = EncodeShiftJisChar(cp);
    if (!bytes)
      continue;
    ++encodable;
    if (bytes->size() == 2)
      ++two_byte;
    // A character missing from the map must come back as itself. The yen sign is in it because it
    // is written as 5C, which reads back as a backslash.
    auto it = differs.find(cp);
    char32_t expected = it == differs.end() ? cp : it->second;
    // ASSERT stops at the first mismatch, so one systematic error does not print thousands of
    // failures.
    ASSERT_EQ(DecodeCp932(*bytes), Utf8(expected)) << DescribeCodePoint(cp);
  }
  // ASCII, yen and overline, 63 half-width katakana and the 6879 characters of JIS X 0208.
  EXPECT_EQ(encodable, 128 + 2 + 63 + 6879);
  // With 7072 encodable characters in all, this leaves 193 that do not take two bytes.
  EXPECT_EQ(two_byte, 6879);
}

// The offset of a failure counts bytes of the UTF-8 input, not of the output. In "ab\n～c" the
// tilde is at 3 although the LF has already grown to CR LF, and after 漢, which takes three bytes,
// the next character is at 3 too.
TEST(TextCodecShiftJis, AppendTurnsLineEndsAndStopsAtFirstUnencodable) {
  struct Row {
    const char* name;
    std::string_view text;
    std::string_view bytes;  // when encodable
    std::optional<Unencodable> failure;
  };
  const Row rows[] = {
      {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n", std::nullopt},
      {"CR LF gains a CR", "a\r\nb", "a\r\r\nb", std::nullopt},
      {"lone CR stays", "a\rb", "a\rb", std::nullopt},
      {"path", "C:\\動画\\a~1.mp4", "C:\\\x93\xAE\x89\xE6\\a~1.mp4", std::nullopt},
      {"katakana", "ｱｲ=漢", "\xB1\xB2=\x8A\xBF", std::nullopt},
      {"full-width tilde", "ab\n～c", "", Unencodable{0xFF5E, 3}},
      {"circled digit", "①", "", Unencodable{0x2460, 0}},
      {"byte-order mark", "x\xEF\xBB\xBFy", "", Unencodable{0xFEFF, 1}},
      {"replacement character", "漢\xEF\xBF\xBD", "", Unencodable{0xFFFD, 3}},
      {"ill-formed input", "a\xFF", "", Unencodable{0xFFFD, 1}},
      {"first of two", "ok ① ～", "", Unencodable{0x2460, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starting with some content shows that the function appends. After a failure the content of
    // out is not checked, so nothing here promises what it holds.
    std::string out = "kept";
    std::optional<Unencodable> failure = AppendShiftJis(out, row.text);
    // This must be fatal: the lines below dereference row.failure whenever failure is set.
    ASSERT_EQ(failure.has_value(), row.failure.has_value());
    if (failure) {
      EXPECT_EQ(failure->ch, row.failure->ch);
      EXPECT_EQ(failure->offset, row.failure->offset);
    } else {
      EXPECT_EQ(out, "kept" + std::string(row.bytes));
    }
  }
}

TEST(TextCodecShiftJis, LongMixedTextMatchesCharacterByCharacter) {
  // Long enough to cross many output chunks, with line ends at every word alignment.
  std::string text;
  const char* pieces[] = {"abc", "\n",   "漢字", "ｶﾅ", "\r\n", "0123456789abcdef",
                          "¥‾",  "\n\n", "〜"};
  // The 9 pieces and the paddings of 0 to 22 letters have no common period, so they meet in 9 × 23
  // = 207 combinations before the pattern repeats.
  for (int i = 0; text.size() < 300000; ++i) {
    text += pieces[i % 9];
    text.append(static_cast<std::size_t>(i % 23), 'x');
  }
  std::string out;
  ASSERT_EQ(AppendShiftJis(out, text), std::nullopt);
  EXPECT_EQ(out, ReferenceShiftJis(text));

  // More than 300000 good bytes stand before the bad character, so an offset counted from the
  // start of a chunk would show up as wrong.
  std::string failing = text + "①" + text;
  std::string partial;
  std::optional<Unencodable> failure = AppendShiftJis(partial, failing);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->ch, 0x2460u);
  EXPECT_EQ(failure->offset, text.size());
}

// A lead byte whose trail cannot complete a character gives U+FFFD and uses up the lead alone; the
// next byte is read afresh. So 81 20 keeps its space, and 85 82 A0 becomes U+FFFD followed by あ,
// decoded from 82 A0.
TEST(TextCodecCp932, DecodesEdgeCases) {
  struct Row {
    const char* name;
    std::string_view bytes;
    std::string_view text;
  };
  // The nul row states its length because a view made from a plain literal would end at the zero
  // byte.
  const Row rows[] = {
      {"ascii", "POSITION 1.5\r\n", "POSITION 1.5\r\n"},
      {"backslash and tilde", "\\~", "\\~"},
      {"0x80", "\x80", "\u0080"},
      {"0xA0", "\xA0", "\uF8F0"},
      {"0xFD to 0xFF", "\xFD\xFE\xFF", "\uF8F1\uF8F2\uF8F3"},
      {"half-width katakana", "\xA1\xDF", "\uFF61\uFF9F"},
      {"hiragana", "\x82\xA0", "あ"},
      {"wave dash code", "\x81\x60", "\uFF5E"},
      {"full-width reverse solidus", "\x81\x5F", "\uFF3C"},
      {"full-width digits", "\x82\x50\x82\x51", "１２"},
      {"NEC circled digit", "\x87\x40", "①"},
      {"NEC-selected IBM extension", "\xED\x40", "\u7E8A"},
      {"IBM extension", "\xFA\x40", "\u2170"},
      {"last IBM extension", "\xFC\x4B", "\u9ED1"},
      {"user-defined area start", "\xF0\x40", "\uE000"},
      {"user-defined area end", "\xF9\xFC", "\uE757"},
      {"bad lead keeps ASCII", "\x81\x20x", "\uFFFD x"},
      {"unassigned pair keeps ASCII", "\x85\x40", "\uFFFD@"},
      {"unassigned pair at the end of a row", "\xFC\x4C", "\uFFFDL"},
      {"trail 0x7F", "\x81\x7F", "\uFFFD\x7F"},
      {"trail is a single byte", "\x81\xFD", "\uFFFD\uF8F1"},
      {"trail starts a character", "\x85\x82\xA0", "\uFFFDあ"},
      {"lead at end", "a\x81", "a\uFFFD"},
      {"lone lead", "\xE0", "\uFFFD"},
      {"nul", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeCp932(row.bytes), row.text);
  }
}

TEST(TextCodecCp932, LongInputDecodesLikeItsPieces) {
  // A repeated unit whose length does not divide the output chunks, so that characters
  // and ASCII runs straddle every kind of boundary.
  const std::string unit = "POSITION 12.5\n\x82\xA0\xB1\x85x\x80 abcdefghijklmnop\x8A\xBF";
  const std::string unit_text = DecodeCp932(unit);
  // The short result is checked against written-out text first; otherwise the long comparison
  // would only show that the decoder agrees with itself.
  ASSERT_EQ(unit_text, "POSITION 12.5\nあｱ\uFFFDx\u0080 abcdefghijklmnop漢");
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    bytes += unit;
    expected += unit_text;
  }
  EXPECT_EQ(DecodeCp932(bytes), expected);
}

// A broken sequence gives one U+FFFD for as many bytes as could have begun a character. F0 90 80
// gives one, while ED A0 80 gives three, because A0 cannot follow ED and each byte then stands
// alone.
TEST(TextCodecUtf8, DecodesLossily) {
  struct Row {
    const char* name;
    std::string_view bytes;
    std::string_view text;
  };
  const Row rows[] = {
      {"ascii", "abc", "abc"},
      {"all lengths", "aé漢😀", "aé漢😀"},
      {"byte-order mark kept", "\xEF\xBB\xBF[x]", "\uFEFF[x]"},
      {"replacement character kept", "\xEF\xBF\xBD", "\uFFFD"},
      {"truncated three-byte", "\xE3\x81\x41", "\uFFFDA"},
      {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"overlong two-byte", "\xC0\x80", "\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
      {"truncated four-byte at end", "\xF0\x90\x80", "\uFFFD"},
      {"truncated four-byte before ASCII", "\xF0\x90\x80z", "\uFFFDz"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lone continuation", "a\x80z", "a\uFFFDz"},
      {"invalid byte", "\xFF", "\uFFFD"},
      {"lead at end", "a\xC3", "a\uFFFD"},
      {"two-byte lead then lead", "\xC3\xC3\xA9", "\uFFFDé"},
      {"last scalar", "\xF4\x8F\xBF\xBF", "\U0010FFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeUtf8Lossy(row.bytes), row.text);
    // Input is valid exactly when decoding leaves it unchanged. EF BF BD in the input is a genuine
    // U+FFFD and still counts as valid.
    EXPECT_EQ(IsValidUtf8(row.bytes), row.bytes == row.text);
  }
}

// This steps differently from DecodeUtf8Lossy: the cut-off E3 81 is two bad bytes here, each
// giving U+FFFD and moving pos by one (10 to 11 to 12), where the lossy decoder writes a single
// U+FFFD.
TEST(TextCodecUtf8, NextCodePointStepsOverCharactersAndSingleBadBytes) {
  // The literal is split because the A would otherwise be read as a further hex digit of \x81.
  const std::string_view text =
      "aé漢😀\xE3\x81"
      "A";
  const std::vector<std::pair<char32_t, std::size_t>> expected = {
      {U'a', 1}, {0xE9, 3}, {0x6F22, 6}, {0x1F600, 10}, {0xFFFD, 11}, {0xFFFD, 12}, {U'A', 13},
  };
  std::size_t pos = 0;
  for (const auto& [cp, next] : expected) {
    EXPECT_EQ(NextCodePoint(text, pos), cp);
    EXPECT_EQ(pos, next);
  }
}

// The rows stand on both sides of each change of length: 7F and 80, 7FF and 800, FFFF and 10000.
TEST(TextCodecUtf8, AppendsEveryLengthAndReplacesNonScalars) {
  struct Row {
    const char* name;
    char32_t cp;
    std::string_view bytes;
  };
  const Row rows[] = {
      {"last one-byte", 0x7F, "\x7F"},
      {"first two-byte", 0x80, "\xC2\x80"},
      {"last two-byte", 0x7FF, "\xDF\xBF"},
      {"first three-byte", 0x800, "\xE0\xA0\x80"},
      {"last BMP", 0xFFFF, "\xEF\xBF\xBF"},
      {"first four-byte", 0x10000, "\xF0\x90\x80\x80"},
      {"last scalar", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {"surrogate", 0xDC00, "\xEF\xBF\xBD"},
      {"beyond Unicode", 0x110000, "\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8(row.cp), row.bytes);
  }
}

TEST(TextCodecUtf16, ConvertsBothWays) {
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(Utf8ToUtf16("a漢😀"), u"a\u6F22\xD83D\xDE00");
  EXPECT_EQ(Utf8ToUtf16("\xE3\x81\x41"), u"\uFFFDA");
  EXPECT_EQ(Utf16ToUtf8(u"a\u6F22\xD83D\xDE00"), "a漢😀");
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(u"\xD800"
                                            u"a")),
            "\uFFFDa");
  // Two halves in the wrong order do not make a pair, so each becomes its own U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(u"\xDE00\xD83D")), "\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(u"x\xD83D")), "x\uFFFD");
}

// The brackets appear only around a character that leaves a visible mark; U+3000 and U+FEFF get
// their number alone. The number has at least four hex digits and grows when needed, as in
// U+110000.
TEST(TextCodecDescribe, ShowsPrintableCharactersOnly) {
  struct Row {
    const char* name;
    char32_t cp;
    std::string_view text;
  };
  const Row rows[] = {
      {"full-width tilde", 0xFF5E, "U+FF5E「～」"},
      {"letter", U'A', "U+0041「A」"},
      {"emoji", 0x1F600, "U+1F600「😀」"},
      {"replacement character", 0xFFFD, "U+FFFD「\uFFFD」"},
      {"nul", 0x0000, "U+0000"},
      {"control", 0x001C, "U+001C"},
      {"C1 control", 0x0085, "U+0085"},
      {"byte-order mark", 0xFEFF, "U+FEFF"},
      {"ideographic space", 0x3000, "U+3000"},
      {"private use", 0xE000, "U+E000"},
      {"surrogate", 0xD800, "U+D800"},
      {"unassigned", 0x0378, "U+0378"},
      {"beyond Unicode", 0x110000, "U+110000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DescribeCodePoint(row.cp), row.text);
  }
}

TEST(UnicodeDigits, GivesTheValueOfEveryDecimalDigit) {
  struct Row {
    const char* name;
    char32_t cp;
    int value;
  };
  const Row rows[] = {
      {"ascii zero", U'0', 0},
      {"ascii nine", U'9', 9},
      {"slash", U'/', -1},
      {"colon", U':', -1},
      {"full-width zero", 0xFF10, 0},
      {"full-width nine", 0xFF19, 9},
      {"arabic-indic five", 0x0665, 5},
      {"extended arabic-indic three", 0x06F3, 3},
      {"devanagari zero", 0x0966, 0},
      {"mathematical bold nine", 0x1D7D7, 9},
      {"mathematical double-struck zero", 0x1D7D8, 0},
      {"last mathematical digit", 0x1D7FF, 9},
      {"segmented digit nine", 0x1FBF9, 9},
      {"superscript two", 0x00B2, -1},
      {"circled one", 0x2460, -1},
      {"kanji one", 0x4E00, -1},
      {"fullwidth letter", 0xFF21, -1},
      {"last code point", 0x10FFFF, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecimalDigitValue(row.cp), row.value);
  }
  // Digits come in complete sets of ten.
  int counts[10] = {};
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    int v = DecimalDigitValue(cp);
    // v is used as an index into counts below, so its range has to hold before that.
    ASSERT_GE(v, -1);
    ASSERT_LE(v, 9);
    if (v >= 0)
      ++counts[v];
  }
  for (int v = 1; v < 10; ++v)
    EXPECT_EQ(counts[v], counts[0]);
  // That is at least 660 digits. A lower bound leaves room for sets that newer Unicode data adds.
  EXPECT_GE(counts[0], 66);
}

TEST(UnicodeWhiteSpace, KnowsExactlyTheNonAsciiSpaces) {
  const std::vector<char32_t> spaces = {0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                        0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                        0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  std::vector<char32_t> found;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (IsNonAsciiWhiteSpace(cp))
      found.push_back(cp);
  }
  // The sweep finds them in ascending order, so the list above must be sorted too. The ASCII space
  // is not in it, and neither is the zero-width space U+200B: the function must say no to both.
  EXPECT_EQ(found, spaces);
}

}  // namespace
}  // namespace sequora
