// Temporary ASCII-only tables until the generated ones land.
#include "conversion/unicode.h"

namespace sequora {

int DecimalDigitValue(char32_t cp) {
  return cp >= U'0' && cp <= U'9' ? int(cp - U'0') : -1;
}
bool IsNonAsciiWhiteSpace(char32_t) {
  return false;
}

}  // namespace sequora
