// Temporary pass-through codecs until the generated tables land.
#include "conversion/text_codec.h"

namespace sequora {

std::string DecodeCp932(std::string_view bytes) {
  return std::string(bytes);
}
std::string DecodeUtf8Lossy(std::string_view bytes) {
  return std::string(bytes);
}
bool IsValidUtf8(std::string_view) {
  return true;
}

char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
  auto c = static_cast<unsigned char>(utf8[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  ++pos;
  for (int i = 0; i < extra && pos < utf8.size(); ++i, ++pos)
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[pos]) & 0x3F);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, pos);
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
  for (char16_t u : utf16)
    AppendUtf8(out, u);
  return out;
}

std::optional<Unencodable> AppendShiftJis(std::string& out, std::string_view utf8text) {
  for (std::size_t pos = 0; pos < utf8text.size();) {
    std::size_t at = pos;
    char32_t cp = NextCodePoint(utf8text, pos);
    if (cp == U'\n') {
      out += "\r\n";
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      return Unencodable{cp, at};
    }
  }
  return std::nullopt;
}

std::optional<std::string> EncodeShiftJisChar(char32_t) {
  return std::nullopt;
}

std::string DescribeCodePoint(char32_t cp) {
  return "U+" + std::to_string(cp);
}

}  // namespace sequora
