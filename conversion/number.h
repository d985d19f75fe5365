#pragma once

#include <optional>
#include <string_view>

namespace sequora {

// Reads a real number the way the project file's times and the frame rate are read:
// Unicode digits and white space are folded to ASCII, single underscores between digits
// are dropped, surrounding ASCII white space is ignored, and what remains must be a
// decimal number or inf/infinity/nan (any case, optional sign). Correctly rounded and
// independent of the locale; too large reads as infinity, too small as zero.
// Nothing when the text is invalid.
std::optional<double> ReadNumber(std::string_view utf8text);

// The first blank-separated field of fields, from their very start, when it is written as
// projects write their times (an optional sign and at most 15 digits with an optional point):
// read as ReadNumber reads it, in one pass. False for any other field, which ReadNumber reads.
bool ReadPlainDecimalField(std::string_view fields, double& value);

}  // namespace sequora
