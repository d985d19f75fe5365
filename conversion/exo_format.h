#pragma once

#include <cstdint>
#include <string>

#include "conversion/settings.h"

namespace sequora {

// The .exo's own pieces beside its format record (ExoFormat in object_format.h).

// The eight header lines, without a final line break.
std::string ExoHeader();

// The effect-list sections of object n, each beginning with a line break.
std::string EXOAddEff(const MyDict& dict, std::int64_t n);

}  // namespace sequora
