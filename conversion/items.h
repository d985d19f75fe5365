#pragma once

#include <cstdint>

namespace sequora {

// What the reader hands on and the placement and the writers take: one media item of the
// project, and where its object lands.

// One media item of the project: position and length in seconds, as written in the file.
struct MediaItem {
  double position;
  double length;
  // Its own MUTE line (at the item's level) has 1 as its first field. Only known when the
  // project was read for its facts.
  bool muted = false;
};

// Where one object lands on the AviUtl timeline; end is inclusive, frames and layers from 1.
struct Placement {
  std::int64_t start;
  std::int64_t end;
  std::int64_t layer;
  bool operator==(const Placement&) const = default;
};

}  // namespace sequora
