#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/console.h"
#include "conversion/exo_writer.h"
#include "conversion/placement.h"
#include "conversion/project_reader.h"
#include "conversion/settings.h"

namespace sequora {

// What reading the project tells beyond its items.
struct ProjectRead {
  // Muted among the items of the selected tracks, left out or not; known only with facts.
  std::size_t muted = 0;
  ProjectFacts facts;
};

// AviUtl's extended editing has this many layers.
inline constexpr std::int64_t kTimelineLayers = 100;
// More objects than this are drawn merged: at most one bar per layer and column of this many.
inline constexpr std::size_t kTimelineBarLimit = 4000;
inline constexpr std::int64_t kTimelineColumns = 1000;

// One bar of the timeline picture, in frames and layers as the object file has them. A bar
// may stand for several objects of its layer that lie within one column of each other.
struct TimelineBar {
  std::int64_t start;
  std::int64_t end;  // inclusive; before start for an object shorter than a frame
  std::int64_t layer;
  bool shorterThanAFrame;
  bool operator==(const TimelineBar&) const = default;
};

// What converting with the given settings puts on the AviUtl timeline.
struct Overview {
  // Written as AviUtl2's .object rather than AviUtl's .exo. The figures count frames and
  // layers from 1 as AviUtl shows them, whichever file holds them.
  bool aviutl2Object = false;
  std::size_t objects = 0;
  std::int64_t layers = 0;                 // the highest layer used; 0 without objects
  std::optional<std::int64_t> firstFrame;  // the earliest start frame
  std::optional<std::int64_t> lastFrame;   // the latest end frame
  // From the first frame to the last, at the FPS entry's rate; unknown for a rate that is
  // not positive.
  std::optional<double> spanSeconds;
  // Objects that end before they start: items shorter than half a frame.
  std::size_t shorterThanAFrame = 0;
  std::optional<double> firstShorterSeconds;  // the project time of the first of them
  std::size_t muted = 0;
  std::optional<double> projectFps;
  // Numbers of the track entry that match no track of the project, in the entry's order.
  std::vector<std::uint64_t> missingTracks;
  std::vector<std::string> warnings;
  std::vector<TimelineBar> bars;
};

// Gathers the overview from the objects as the writer places them.
struct OverviewTally {
  std::vector<Placement> placements;
  std::optional<double> firstShorterSeconds;

  void Add(const MediaItem& item, const Placement& placement);
  // Room for the objects of the project at rppPath, reserved before it is read.
  void Reserve(const std::string& rppPath);
};

// Reads the project as the conversion does and makes the objects of the items that it places
// (those of the selected tracks, less the muted ones when the settings leave them out) as they
// come, handing their bytes to write. tally, when given, gets every object's placement; the
// muted flags, the track count and the project's frame rate are then read too, as they are
// whenever muted items are left out. What the objects say, and their failures, wait until the
// project has been read, so that a fault of the project is told first. Throws as
// ReadMediaItems does, then as WriteObjectFile does.
ProjectRead StreamObjects(const MyDict& dict, const WindowInputs& inputs, const Console& console,
                          const std::function<bool(std::string_view)>& write, OverviewTally* tally);

// The figures, warnings and bars of a conversion from what it read and placed. fpsText is
// the FPS entry.
Overview Summarize(const ProjectRead& project, const TrackFilter& track, const std::string& fpsText,
                   const OverviewTally& tally);

// The bars of the timeline picture for these objects, thinned when there are many.
std::vector<TimelineBar> TimelineBars(const std::vector<Placement>& placements);

// The overview of converting with these settings, without writing anything: the project is
// read and every object placed and made ready as the conversion does, so that it fails where
// the conversion would, with the same std::runtime_error. What only writing can tell (the
// output file) is not looked at; see CheckOutputTarget.
Overview MakeOverview(const MyDict& dict, const WindowInputs& inputs, const Console& console);

// Throws std::runtime_error when the object file could not be put where dict.EXOPath says,
// as far as can be known without writing: first an output that OutputClash refuses, with its
// message, then a missing folder or a target that is no regular file.
void CheckOutputTarget(const MyDict& dict, const WindowInputs& inputs,
                       std::span<const KeptFile> alsoKept = {});

}  // namespace sequora
