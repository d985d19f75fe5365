#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "conversion/items.h"

namespace sequora {

// The frames that objects take on one layer: disjoint spans in order, those that touch joined.
struct TakenFrames {
  struct Span {
    std::int64_t first;
    std::int64_t last;
  };
  std::vector<Span> spans;
  // Frames before this one are forgotten (Forget) and count as taken.
  std::int64_t forgottenBefore = std::numeric_limits<std::int64_t>::min();
  // How many spans it holds before the placement next asks it to forget: at first
  // kForgetFrom, then twice what was kept, so that forgetting stays seldom.
  static constexpr std::size_t kForgetFrom = 4096;
  std::size_t forgetAt = kForgetFrom;

  // Whether a frame from first to last (inclusive, first <= last) is taken.
  bool Overlaps(std::int64_t first, std::int64_t last) const;
  // Takes the frames from first to last, which must be free.
  void Take(std::int64_t first, std::int64_t last);
  // Forgets the spans that end before frame, which no later object is expected to reach.
  void Forget(std::int64_t frame);
};

// What carries over from one object to the next.
struct PlacementState {
  std::int64_t previousEnd = 0;
  std::int64_t naturalEnd = 0;
  // The layer the objects are counted on; an object lands on it or, with alternate layers,
  // one below, unless that is taken at its frames.
  std::int64_t layer = 1;
  // The frames taken on the layers that a later object can still land on: those from layer
  // on, since it never goes up again. On the layer counted on itself only the objects of the
  // current run of items land, each starting no earlier than the end before it but by the
  // frames that items shorter than half a frame take back; what lies more than kRecall
  // frames before that end is forgotten, so that the memory stays flat in the project's size.
  std::map<std::int64_t, TakenFrames> taken;
  static constexpr std::int64_t kRecall = std::int64_t{1} << 16;
};

struct PlacementOptions {
  bool alternateLayers = false;
  bool noGap = false;
};

// Places item, the i-th of the items, at frame rate fps; next is the item after it, none for
// the last. Two objects never share a frame on one layer: an object whose layer is taken at
// its frames moves down (to the next higher layer number) until it finds one that is free,
// and the objects after it are counted as if it had not moved. An object that ends before
// it starts (shorter than half a frame) takes no frame and never moves. Throws std::runtime_error
// when a value is not finite or leaves the 64-bit range.
Placement PlaceItem(PlacementState& state, const MediaItem& item, const MediaItem* next,
                    std::size_t i, double fps, PlacementOptions options);

// The same for item i of items.
Placement PlaceItem(PlacementState& state, const std::vector<MediaItem>& items, std::size_t i,
                    double fps, PlacementOptions options);

// All items in order, for callers that want the whole timeline at once.
std::vector<Placement> PlaceAll(const std::vector<MediaItem>& items, double fps,
                                PlacementOptions options);

}  // namespace sequora
