#include "conversion/run.h"

#include <stdexcept>

namespace sequora {

TrackFilter ParseTrackList(std::string_view) { throw std::logic_error("not yet built"); }
bool RunConversion(MyDict&, std::string_view, const EffectRows&, const WindowInputs&,
                   const Console&) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
