#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/items.h"

namespace sequora {

// What carries over from one object to the next.
struct PlacementState {
  std::int64_t previousEnd = 0;
  std::int64_t naturalEnd = 0;
  std::int64_t layer = 1;
};

struct PlacementOptions {
  bool alternateLayers = false;
  bool noGap = false;
};

// Places item, the i-th of the items, at frame rate fps; next is the item after it, none for
// the last. Throws std::runtime_error when a value is not finite or leaves the 64-bit range.
Placement PlaceItem(PlacementState& state, const MediaItem& item, const MediaItem* next,
                    std::size_t i, double fps, PlacementOptions options);

// The same for item i of items.
Placement PlaceItem(PlacementState& state, const std::vector<MediaItem>& items, std::size_t i,
                    double fps, PlacementOptions options);

// All items in order, for callers that want the whole timeline at once.
std::vector<Placement> PlaceAll(const std::vector<MediaItem>& items, double fps,
                                PlacementOptions options);

}  // namespace sequora
