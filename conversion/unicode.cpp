/*
 * Classifies code points, using binary searches over the included range tables and a plain switch
 * for white space. Both searches need their table sorted, with no overlapping ranges.
 */
#include "conversion/unicode.h"

#include <algorithm>
#include <iterator>

namespace sequora {
namespace {

#include "conversion/unicode_tables.inc"

}  // namespace

int DecimalDigitValue(char32_t cp) {
  if (cp >= U'0' && cp <= U'9')
    return static_cast<int>(cp - U'0');
  // The first run whose last digit is not below cp is the only one that can hold it.
  const DigitRun* run = std::lower_bound(std::begin(kDigitRuns), std::end(kDigitRuns), cp,
                                         [](const DigitRun& r, char32_t c) { return r.last < c; });
  if (run == std::end(kDigitRuns) || cp < run->first)
    return -1;
  // Counts on from the run's first digit: if first_value is 0, the fourth character gives 3.
  return run->first_value + static_cast<int>(cp - run->first);
}

bool IsNonAsciiWhiteSpace(char32_t cp) {
  switch (cp) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool IsPrintable(char32_t cp) {
  const CodePointRange* range =
      std::lower_bound(std::begin(kPrintableRanges), std::end(kPrintableRanges), cp,
                       [](const CodePointRange& r, char32_t c) { return r.last < c; });
  // The end test must come first, as there is no range to read past the table; a code point in a
  // gap fails the second.
  return range != std::end(kPrintableRanges) && cp >= range->first;
}

}  // namespace sequora
