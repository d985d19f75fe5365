#include "conversion/overview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "conversion/messages.h"
#include "conversion/paths.h"

namespace sequora {

namespace {

std::vector<std::uint64_t> MissingTracks(const TrackFilter& track, std::uint64_t tracks) {
  std::vector<std::uint64_t> missing;
  if (!track)
    return missing;
  for (const std::uint64_t number : *track) {
    const bool matches = number >= 1 && number <= tracks;
    if (!matches && std::find(missing.begin(), missing.end(), number) == missing.end())
      missing.push_back(number);
  }
  return missing;
}

}  // namespace

void OverviewTally::Add(double itemSeconds, const Placement& placement) {
  if (placement.end < placement.start && !firstShorterSeconds)
    firstShorterSeconds = itemSeconds;
  placements.push_back(placement);
}

void OverviewTally::Reserve(const std::string& rppPath) {
  // As many objects as a project of this size holds as REAPER writes it (an item block takes
  // some hundred bytes at least), so that the list is seldom moved as it grows: memory that is
  // only reserved costs nothing until it is filled, and filling memory for the first time is
  // what costs on some machines.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(rppPath), ec);
  if (!ec)
    placements.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size / 256, 1 << 24)));
}

std::vector<TimelineBar> TimelineBars(const std::vector<Placement>& placements) {
  std::vector<TimelineBar> bars;
  if (placements.size() <= kTimelineBarLimit) {
    bars.reserve(placements.size());
    for (const Placement& p : placements)
      bars.push_back({p.start, p.end, p.layer, p.end < p.start});
    return bars;
  }
  std::int64_t first = placements.front().start;
  std::int64_t last = placements.front().end;
  std::int64_t layers = 0;
  for (const Placement& p : placements) {
    first = std::min({first, p.start, p.end});
    last = std::max({last, p.start, p.end});
    layers = std::max(layers, p.layer);
  }
  // In long double, as the span of two 64-bit frames may not fit 64 bits.
  const long double span = static_cast<long double>(last) - static_cast<long double>(first) + 1;
  const auto column = [&](std::int64_t frame) {
    return static_cast<std::int64_t>(
        (static_cast<long double>(frame) - static_cast<long double>(first)) / span *
        kTimelineColumns);
  };
  // The last bar of each layer and kind, which a following object within a column joins.
  // Placement starts at layer 1 and goes up by at most two an object, so the layers index a
  // list about as long as the objects; a layer beyond that is drawn as it is.
  struct Open {
    std::size_t bar = 0;
    std::int64_t lastColumn = 0;
    bool used = false;
  };
  const auto slots = static_cast<std::size_t>(
      std::clamp<std::int64_t>(layers, 0, static_cast<std::int64_t>(2 * placements.size() + 2)));
  std::vector<Open> open[2];
  for (std::vector<Open>& kind : open)
    kind.resize(slots + 1);
  for (const Placement& p : placements) {
    const bool shorter = p.end < p.start;
    if (p.layer < 0 || p.layer > static_cast<std::int64_t>(slots)) {
      bars.push_back({p.start, p.end, p.layer, shorter});
      continue;
    }
    const std::int64_t from = column(std::min(p.start, p.end));
    const std::int64_t to = column(std::max(p.start, p.end));
    Open& joined = open[shorter ? 1 : 0][static_cast<std::size_t>(p.layer)];
    if (joined.used && from <= joined.lastColumn + 1) {
      TimelineBar& bar = bars[joined.bar];
      if (shorter) {
        bar.start = std::max(bar.start, p.start);
        bar.end = std::min(bar.end, p.end);
      } else {
        bar.start = std::min(bar.start, p.start);
        bar.end = std::max(bar.end, p.end);
      }
      joined.lastColumn = std::max(joined.lastColumn, to);
      continue;
    }
    joined = Open{bars.size(), to, true};
    bars.push_back({p.start, p.end, p.layer, shorter});
  }
  return bars;
}

Overview Summarize(const ProjectRead& project, const TrackFilter& track, const FrameRate& rate,
                   const OverviewTally& tally) {
  Overview o;
  o.frameRate = rate;
  o.objects = tally.placements.size();
  o.muted = project.muted;
  o.projectFps = project.facts.fps;
  o.missingTracks = MissingTracks(track, project.facts.tracks);
  for (const Placement& p : tally.placements) {
    o.layers = std::max(o.layers, p.layer);
    o.firstFrame = o.firstFrame ? std::min(*o.firstFrame, p.start) : p.start;
    o.lastFrame = o.lastFrame ? std::max(*o.lastFrame, p.end) : p.end;
    if (p.end < p.start)
      ++o.shorterThanAFrame;
  }
  if (!tally.textPlacements.empty()) {
    std::int64_t firstTextLayer = tally.textPlacements.front().layer;
    std::int64_t lastTextLayer = firstTextLayer;
    for (const Placement& p : tally.textPlacements) {
      o.layers = std::max(o.layers, p.layer);
      o.firstFrame = o.firstFrame ? std::min(*o.firstFrame, p.start) : p.start;
      o.lastFrame = o.lastFrame ? std::max(*o.lastFrame, p.end) : p.end;
      firstTextLayer = std::min(firstTextLayer, p.layer);
      lastTextLayer = std::max(lastTextLayer, p.layer);
    }
    o.texts = tally.textPlacements.size();
    o.objects += o.texts;
    o.textLayers = lastTextLayer - firstTextLayer + 1;
  }
  o.firstShorterSeconds = tally.firstShorterSeconds;
  if (o.firstFrame && rate.number && *rate.number > 0) {
    o.spanSeconds =
        (static_cast<double>(*o.lastFrame) - static_cast<double>(*o.firstFrame) + 1) / *rate.number;
  }

  if (o.objects == 0)
    o.warnings.emplace_back(texts::kNoObjects);
  if (o.layers > kTimelineLayers)
    o.warnings.push_back(texts::TooManyLayers(o.layers, kTimelineLayers));
  if (o.shorterThanAFrame > 0)
    o.warnings.push_back(texts::ShorterThanAFrame(o.shorterThanAFrame, *o.firstShorterSeconds));
  if (!o.missingTracks.empty())
    o.warnings.push_back(texts::MissingTracks(o.missingTracks));
  o.follow = tally.follow;
  if (o.follow && o.follow->missingFiles > 0)
    o.warnings.push_back(texts::MissingFiles(o.follow->missingFiles));
  if (project.backwardRegions > 0)
    o.warnings.push_back(texts::BackwardRegions(project.backwardRegions));
  if (project.notesOnMediaItems > 0)
    o.warnings.push_back(texts::NotesOnMediaItems(project.notesOnMediaItems));
  o.bars = TimelineBars(tally.placements);
  for (TimelineBar bar : TimelineBars(tally.textPlacements)) {
    bar.text = true;
    o.bars.push_back(bar);
  }
  return o;
}

}  // namespace sequora
