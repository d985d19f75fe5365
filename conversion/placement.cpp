#include "conversion/placement.h"

#include <stdexcept>

namespace sequora {

Placement PlaceItem(PlacementState&, const std::vector<MediaItem>&, std::size_t, double,
                    PlacementOptions) {
  throw std::logic_error("not yet built");
}
std::vector<Placement> PlaceAll(const std::vector<MediaItem>&, double, PlacementOptions) {
  throw std::logic_error("not yet built");
}

}  // namespace sequora
