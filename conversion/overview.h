#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/frame_rate.h"
#include "conversion/item_play.h"
#include "conversion/items.h"
#include "conversion/project_reader.h"

namespace sequora {

struct ObjectFormat;

// What reading the project tells beyond its items.
struct ProjectRead {
  // Muted among the items of the selected tracks, left out or not; known only with facts.
  std::size_t muted = 0;
  ProjectFacts facts;
  // When text objects were asked for: regions left out as their end comes before their start,
  // and items with a take whose notes were not shown.
  std::size_t backwardRegions = 0;
  std::size_t notesOnMediaItems = 0;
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
  // A text object's, drawn in a colour of its own.
  bool text = false;
  bool operator==(const TimelineBar&) const = default;
};

// One object as sequora-cli --list and the window's list show what it plays.
struct ListedObject {
  std::int64_t index = 0;  // from 0, as the file numbers objects
  Placement placement{};   // frames and layer from 1
  std::string_view kind;   // "video", "image", "filter" or "text"
  std::string file;        // empty for a filter or a text object
  // The 再生位置 as the format writes it (an .exo's frame, an .object's range) and the
  // 再生速度; empty for an image or a filter object.
  std::string position;
  std::string speed;
  bool loop = false;
  bool follows = false;
  // Why it does not follow its item: "off" (not asked), "image", "filter", or what its take
  // plays ("picture", "midi", "video processor", ...); empty when it follows.
  std::string_view whyNot;
  std::string text;  // a text object's words as it shows them
};

// What converting with the given settings puts on the AviUtl timeline.
struct Overview {
  // The format written, or to be written; null when not known. The figures count frames and
  // layers from 1 as AviUtl shows them, whichever file holds them.
  const ObjectFormat* format = nullptr;
  std::size_t objects = 0;
  std::int64_t layers = 0;                 // the highest layer used; 0 without objects
  std::optional<std::int64_t> firstFrame;  // the earliest start frame
  std::optional<std::int64_t> lastFrame;   // the latest end frame
  // The FPS entry the figures were made with.
  FrameRate frameRate;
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
  // What the objects followed of their items, when they were to follow them.
  std::optional<FollowCounts> follow;
  // Text objects among the objects, and the layers they take (after every media layer).
  std::size_t texts = 0;
  std::int64_t textLayers = 0;
  // Each object, when the overview was made with its list (MakeOverview's listing).
  std::vector<ListedObject> listed;
};

// Gathers the overview from the objects as the writer places them.
struct OverviewTally {
  std::vector<Placement> placements;
  std::optional<double> firstShorterSeconds;
  std::optional<FollowCounts> follow;
  // How many objects are listed too (the first ones), and the list.
  std::size_t listing = 0;
  std::vector<ListedObject> listed;

  // An object at placement whose item starts itemSeconds into the project.
  void Add(double itemSeconds, const Placement& placement);
  // Text objects, counted and drawn apart.
  std::vector<Placement> textPlacements;
  void AddText(const Placement& placement) { textPlacements.push_back(placement); }
  // Room for the objects of the project at rppPath, reserved before it is read.
  void Reserve(const std::string& rppPath);
};

// The figures, warnings and bars of a conversion from what it read and placed at frame rate
// rate.
Overview Summarize(const ProjectRead& project, const TrackFilter& track, const FrameRate& rate,
                   const OverviewTally& tally);

// The bars of the timeline picture for these objects, thinned when there are many.
std::vector<TimelineBar> TimelineBars(const std::vector<Placement>& placements);

}  // namespace sequora
