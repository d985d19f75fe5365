#include "ui/win32/text.h"

#include "conversion/text_codec.h"

namespace sequora::win32 {

// Windows' wchar_t is a UTF-16 unit: the core's transcoder serves, which turns what is not
// UTF-8 (or a lone surrogate) into U+FFFD as Windows' own functions do.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view utf16) {
  return Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace sequora::win32
