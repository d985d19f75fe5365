#include "conversion/text_codec.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "conversion/unicode.h"

namespace sequora {
namespace {

#include "conversion/codec_tables.inc"

constexpr char32_t kReplacement = 0xFFFD;

// Output is gathered in a small local buffer and handed to the string in pieces, so that
// the per-character work is a raw store rather than a string append.
constexpr std::size_t kChunk = 1 << 14;
// Room for the longest piece written per step (a four-byte character, CR LF).
constexpr std::size_t kChunkSlack = 8;

// Flush() must be called at the end.
struct ChunkedOutput {
  std::string& out;
  std::size_t used = 0;
  char buf[kChunk + kChunkSlack];

  explicit ChunkedOutput(std::string& target) : out(target) {}

  void Flush() {
    out.append(buf, used);
    used = 0;
  }
  // Makes room for one step; call before each Put.
  void Reserve() {
    if (used >= kChunk)
      Flush();
  }
  void Put(char c) { buf[used++] = c; }
  void PutRun(const unsigned char* p, std::size_t n) {
    if (used + n <= kChunk) {
      std::memcpy(buf + used, p, n);
      used += n;
    } else {
      Flush();
      out.append(reinterpret_cast<const char*>(p), n);
    }
  }
  void PutUtf8(char32_t cp) {
    if (cp < 0x80) {
      Put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      Put(static_cast<char>(0xC0 | (cp >> 6)));
      Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      Put(static_cast<char>(0xE0 | (cp >> 12)));
      Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      Put(static_cast<char>(0xF0 | (cp >> 18)));
      Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
};

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kOnes = 0x0101010101010101u;

std::uint64_t Load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Length of the run of ASCII bytes at the start of p.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i + 8 <= n && (Load8(p + i) & kHighBits) == 0)
    i += 8;
  while (i < n && p[i] < 0x80)
    ++i;
  return i;
}

// Length of the run of ASCII bytes other than LF at the start of p.
std::size_t AsciiRunWithoutLf(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i + 8 <= n) {
    std::uint64_t w = Load8(p + i);
    std::uint64_t lf = w ^ (kOnes * '\n');
    // A byte of lf is zero exactly where w holds LF.
    if (((w | ((lf - kOnes) & ~lf)) & kHighBits) != 0)
      break;
    i += 8;
  }
  while (i < n && p[i] < 0x80 && p[i] != '\n')
    ++i;
  return i;
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

struct Utf8Char {
  char32_t cp;
  std::size_t len;
  bool ok;
};

// Decodes one UTF-8 character at p (n > 0 bytes available). An ill-formed sequence yields
// U+FFFD and the length of its maximal ill-formed subpart: the longest prefix of a
// well-formed sequence that it starts with, at least one byte.
Utf8Char DecodeUtf8(const unsigned char* p, std::size_t n) {
  unsigned char b0 = p[0];
  if (b0 < 0x80)
    return {b0, 1, true};
  std::size_t len;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    value = b0 & 0x0Fu;
    if (b0 == 0xE0)
      lo = 0xA0;  // no overlong forms
    if (b0 == 0xED)
      hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    value = b0 & 0x07u;
    if (b0 == 0xF0)
      lo = 0x90;  // no overlong forms
    if (b0 == 0xF4)
      hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {kReplacement, 1, false};
  }
  if (n < 2 || p[1] < lo || p[1] > hi)
    return {kReplacement, 1, false};
  value = (value << 6) | (p[1] & 0x3Fu);
  for (std::size_t i = 2; i < len; ++i) {
    if (i >= n || !IsContinuation(p[i]))
      return {kReplacement, i, false};
    value = (value << 6) | (p[i] & 0x3Fu);
  }
  return {value, len, true};
}

bool IsScalarValue(char32_t cp) {
  return cp < 0xD800 || (cp > 0xDFFF && cp <= 0x10FFFF);
}

// The strict Shift_JIS code of a non-ASCII character: one byte below 0x100, else
// lead * 256 + trail; 0 when it cannot be encoded.
unsigned ShiftJisCode(char32_t cp) {
  if (cp > 0xFFFF)
    return 0;
  return kShiftJisPages[kShiftJisPageIndex[cp >> 8]][cp & 0xFF];
}

}  // namespace

namespace {

// Decodes bytes to UTF-8: runs of ASCII are copied whole, and at every other byte
// decodeOne(p, available, out) appends one character and returns how many bytes it took.
template <typename DecodeOne>
std::string Transcode(std::string_view bytes, std::size_t reserve, DecodeOne decodeOne) {
  std::string result;
  result.reserve(reserve);
  ChunkedOutput out(result);
  const unsigned char* p = Bytes(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = AsciiRun(p + i, n - i);
    if (run > 0) {
      out.PutRun(p + i, run);
      i += run;
      continue;
    }
    out.Reserve();
    i += decodeOne(p + i, n - i, out);
  }
  out.Flush();
  return result;
}

}  // namespace

std::string DecodeCp932(std::string_view bytes) {
  // Enough for ASCII and two-byte characters; only single bytes beyond ASCII grow past it.
  return Transcode(bytes, bytes.size() + bytes.size() / 2,
                   [](const unsigned char* p, std::size_t n, ChunkedOutput& out) -> std::size_t {
                     const unsigned row = kCp932LeadRow[p[0]];
                     if (row == 0) {
                       out.PutUtf8(kCp932Single[p[0]]);
                       return 1;
                     }
                     char32_t cp = 0;
                     if (n > 1 && p[1] >= kCp932TrailFirst && p[1] <= kCp932TrailLast)
                       cp = kCp932Double[row - 1][p[1] - kCp932TrailFirst];
                     if (cp != 0) {
                       out.PutUtf8(cp);
                       return 2;
                     }
                     // Only the lead byte is dropped: the next byte may start a character of
                     // its own.
                     out.PutUtf8(kReplacement);
                     return 1;
                   });
}

bool Cp932Spells(char32_t cp) {
  if (cp < 0x80)
    return true;
  // Every character that the decoding tables give, once per program.
  static const std::vector<bool> spelt = [] {
    std::vector<bool> set(0x10000, false);
    const auto add = [&set](char16_t unit) {
      if (unit != 0 && unit != kReplacement)
        set[unit] = true;
    };
    for (const char16_t unit : kCp932Single)
      add(unit);
    for (const auto& row : kCp932Double)
      for (const char16_t unit : row)
        add(unit);
    return set;
  }();
  return cp < spelt.size() && spelt[cp];
}

std::string DecodeUtf8Lossy(std::string_view bytes) {
  return Transcode(bytes, bytes.size(),
                   [](const unsigned char* p, std::size_t n, ChunkedOutput& out) {
                     const Utf8Char c = DecodeUtf8(p, n);
                     if (c.ok)
                       out.PutRun(p, c.len);
                     else
                       out.PutUtf8(kReplacement);
                     return c.len;
                   });
}

bool IsValidUtf8(std::string_view bytes) {
  const unsigned char* p = Bytes(bytes);
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    i += AsciiRun(p + i, n - i);
    if (i == n)
      break;
    Utf8Char c = DecodeUtf8(p + i, n - i);
    if (!c.ok)
      return false;
    i += c.len;
  }
  return true;
}

char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
  if (pos >= utf8.size())
    return kReplacement;
  Utf8Char c = DecodeUtf8(Bytes(utf8) + pos, utf8.size() - pos);
  pos += c.ok ? c.len : 1;
  return c.cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (!IsScalarValue(cp))
    cp = kReplacement;
  char buf[4];
  std::size_t n;
  if (cp < 0x80) {
    buf[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.append(buf, n);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const unsigned char* p = Bytes(utf8);
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    Utf8Char c = DecodeUtf8(p + i, n - i);
    char32_t cp = c.cp;
    i += c.len;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::optional<Unencodable> AppendShiftJis(std::string& result, std::string_view utf8text) {
  // ASCII without LF is its own Shift_JIS: the numbers and most file names of each object.
  if (AsciiRunWithoutLf(Bytes(utf8text), utf8text.size()) == utf8text.size()) {
    result.append(utf8text);
    return std::nullopt;
  }
  // ASCII grows only by its CRs, and kanji shrink from three bytes to two.
  result.reserve(result.size() + utf8text.size() + utf8text.size() / 16);
  ChunkedOutput out(result);
  const unsigned char* p = Bytes(utf8text);
  const std::size_t n = utf8text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = AsciiRunWithoutLf(p + i, n - i);
    if (run > 0) {
      out.PutRun(p + i, run);
      i += run;
      continue;
    }
    out.Reserve();
    if (p[i] == '\n') {
      out.Put('\r');
      out.Put('\n');
      ++i;
      continue;
    }
    // Ill-formed input reads as U+FFFD, which cannot be encoded either.
    Utf8Char c = DecodeUtf8(p + i, n - i);
    unsigned code = ShiftJisCode(c.cp);
    if (code == 0) {
      out.Flush();
      return Unencodable{c.cp, i};
    }
    if (code >= 0x100)
      out.Put(static_cast<char>(code >> 8));
    out.Put(static_cast<char>(code & 0xFF));
    i += c.len;
  }
  out.Flush();
  return std::nullopt;
}

std::optional<std::string> EncodeShiftJisChar(char32_t cp) {
  if (cp < 0x80)
    return std::string(1, static_cast<char>(cp));
  unsigned code = ShiftJisCode(cp);
  if (code == 0)
    return std::nullopt;
  if (code < 0x100)
    return std::string(1, static_cast<char>(code));
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string DescribeCodePoint(char32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = cp; v != 0 || digits.size() < 4; v >>= 4)
    digits.insert(digits.begin(), kHex[v & 0xF]);
  std::string out = "U+" + digits;
  if (IsPrintable(cp)) {
    out += "「";
    AppendUtf8(out, cp);
    out += "」";
  }
  return out;
}

}  // namespace sequora
