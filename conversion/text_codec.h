#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sequora {

// Windows-31J (code page 932) bytes to UTF-8. A byte that does not start a valid character
// becomes one U+FFFD and decoding resumes at the next byte, so an ASCII byte after a bad
// lead byte is never swallowed.
std::string DecodeCp932(std::string_view bytes);

// UTF-8 bytes to valid UTF-8; each maximal ill-formed subpart becomes one U+FFFD.
// A byte-order mark is kept as U+FEFF.
std::string DecodeUtf8Lossy(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// Reads the code point at pos of valid UTF-8 text and moves pos past it. An ill-formed
// sequence reads as U+FFFD and moves pos by one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t cp);

// UTF-8 to UTF-16 code units (a character beyond U+FFFF as its surrogate pair).
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Where a text could not be encoded: the character and its byte offset in the UTF-8 input.
struct Unencodable {
  char32_t ch;
  std::size_t offset;
};

// Appends the strict Shift_JIS bytes of UTF-8 text to out, each LF written as CR LF.
// Strict: ASCII as single bytes (also U+00A5 and U+203E as 0x5C and 0x7E), half-width
// katakana as 0xA1..0xDF, otherwise JIS X 0208 only. On the first character that cannot be
// encoded it stops and says which; out then holds a partial text that callers discard.
std::optional<Unencodable> AppendShiftJis(std::string& out, std::string_view utf8text);

// Whether some bytes of code page 932, as Windows has it, read as the character.
bool Cp932Spells(char32_t cp);

// The two-byte (or one-byte) strict Shift_JIS code of one character, or nothing.
std::optional<std::string> EncodeShiftJisChar(char32_t cp);

// "U+FF5E「～」" style description of a character for messages.
std::string DescribeCodePoint(char32_t cp);

}  // namespace sequora
