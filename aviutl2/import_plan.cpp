#include "aviutl2/import_plan.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "conversion/messages.h"
#include "conversion/song_timeline.h"
#include "service/run.h"
#include "ui/window.h"

namespace sequora::aviutl2 {

namespace {

bool OnTimeline(std::int64_t value) {
  return value >= 0 && value <= INT_MAX;
}

// The frame of a moment of the song, as placement puts an item that starts there.
std::optional<std::int64_t> FrameOf(double seconds, double fps) {
  const double frame = std::nearbyint(seconds * fps + 1.0) - 1.0;
  if (!(frame >= 0 && frame <= static_cast<double>(INT_MAX)))
    return std::nullopt;
  return static_cast<std::int64_t>(frame);
}

}  // namespace

std::optional<ImportPlan> PlanImport(ImportSettings& settings, int layer, int frame, double fps,
                                     const Console& console) {
  const EffectRows rows;
  const std::optional<ObjectFileText> made =
      MakeAviutl2ObjectText(settings.dict, settings.trackText, rows, settings.inputs, console);
  if (!made)
    return std::nullopt;
  ImportPlan plan;
  std::vector<ObjectAlias> objects = SplitObjectFile(made->text, layer, frame);
  std::size_t shorter = 0;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ObjectAlias& object = objects[i];
    if (!OnTimeline(object.layer) || !OnTimeline(object.start) || !OnTimeline(object.end))
      throw std::runtime_error(texts::BeyondTimeline(i));
    // An item shorter than half a frame ends before it starts: AviUtl2 has no such object.
    if (object.end < object.start)
      ++shorter;
    else
      plan.objects.push_back(std::move(object));
  }
  if (!made->notice.empty())
    plan.notices.push_back(made->notice);
  if (shorter > 0)
    plan.notices.push_back(texts::ShorterLeftOut(shorter));
  if (!settings.tempo && !settings.markers)
    return plan;
  const SongTimeline song = ReadSongTimeline(settings.dict.RPPPath);
  const double from = frame / fps;
  if (settings.tempo) {
    for (const TempoStep& step : song.tempo)
      plan.grid.push_back({from + step.seconds, step.bpm, step.beatsPerBar});
    if (song.glides > 0)
      plan.notices.push_back(texts::TempoGlides(song.glides));
  }
  if (settings.markers) {
    for (const SongMarker& marker : song.markers) {
      const std::optional<std::int64_t> at = FrameOf(marker.seconds, fps);
      if (!at || *at > INT_MAX - frame)
        continue;
      plan.marks.push_back({static_cast<int>(*at + frame), marker.name});
    }
    if (song.regions > 0)
      plan.notices.push_back(texts::RegionsLeftOut(song.regions));
  }
  return plan;
}

}  // namespace sequora::aviutl2
