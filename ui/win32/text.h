#pragma once

#include <string>
#include <string_view>

// Every text crosses into the Windows API as UTF-16, so Japanese, emoji and Hangul survive
// whatever the ANSI code page is; inside the program it stays UTF-8.
namespace sequora::win32 {

std::wstring Widen(std::string_view utf8);
// A lone surrogate, which an edit control can hold, becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace sequora::win32
