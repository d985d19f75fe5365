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

// The first blank-separated field of a line's fields (from their very start) read as ReadNumber
// reads it; nothing when it is no number or not finite. The usual form, an optional sign and at
// most 15 digits with an optional point, is read in one pass: the followed item's fields are.
std::optional<double> ReadFirstNumber(std::string_view fields);

}  // namespace sequora
