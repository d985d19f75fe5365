#pragma once

namespace sequora {

// The value of a character of Unicode general category Nd, or -1.
int DecimalDigitValue(char32_t cp);

// White_Space characters outside ASCII (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000).
bool IsNonAsciiWhiteSpace(char32_t cp);

// False for controls, format characters, surrogates, private use, unassigned code points
// and separators other than the ASCII blank: characters that a message cannot show.
bool IsPrintable(char32_t cp);

}  // namespace sequora
