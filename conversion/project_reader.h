#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/items.h"

namespace sequora {

// What the overview tells of the project beyond its items.
struct ProjectFacts {
  // Set before reading: also read what each item's active take plays (MediaItem::play).
  bool takes = false;
  std::uint64_t tracks = 0;
  // The fourth field of the project's TIMEMODE line when it is a positive number: the frame
  // rate of REAPER's project settings.
  std::optional<double> fps;
};

using TrackFilter = std::optional<std::vector<std::uint64_t>>;

// The media items of the selected tracks, in file order. Prints "異常:RPPが変" for an item
// block without the expected neighbours. Throws std::runtime_error when the file cannot be
// read or an item cannot be read. The file is read in pieces and never held whole.
// With facts, the items' muted flags are read as well and facts are filled; without, the
// lines after an item's fields are passed over as fast as before.
std::vector<MediaItem> ReadMediaItems(const std::string& rppPath, const TrackFilter& track,
                                      const Console& console, ProjectFacts* facts = nullptr);

// Receives the items one at a time, in file order.
using ItemSink = std::function<void(const MediaItem& item)>;

// The same, each item handed to sink as soon as it is known (with facts: once its MUTE line
// has had its chance), and none kept. The items before a failure have been handed on when it
// is thrown.
void ReadMediaItems(const std::string& rppPath, const TrackFilter& track, const Console& console,
                    ProjectFacts* facts, const ItemSink& sink);

// The same on bytes already read, walked in pieces of pieceSize bytes as the file would be;
// fileLabel names the file in messages.
std::vector<MediaItem> ReadMediaItemsFromBytes(std::string_view bytes, const TrackFilter& track,
                                               const Console& console, std::string_view fileLabel,
                                               std::size_t pieceSize = std::size_t{256} << 10,
                                               ProjectFacts* facts = nullptr);

}  // namespace sequora
