#include "aviutl2/import_plan.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "conversion/messages.h"
#include "conversion/object_bytes.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/song_timeline.h"
#include "service/run.h"

namespace sequora::aviutl2 {

namespace {

// Whether a value counted from 0, moved by by, stays on AviUtl2's timeline (0 to INT_MAX).
bool OnTimeline(std::int64_t value, int by) {
  return value >= 0 && value <= INT_MAX && value + by >= 0 && value + by <= INT_MAX;
}

// The frame of a moment of the song, as placement puts an item that starts there.
std::optional<std::int64_t> FrameOf(double seconds, double fps) {
  const double frame = std::nearbyint(seconds * fps + 1.0) - 1.0;
  if (!(frame >= 0 && frame <= static_cast<double>(INT_MAX)))
    return std::nullopt;
  return static_cast<std::int64_t>(frame);
}

// The objects as they are made: each moved to the insertion point before its text is made, so
// that its text is the object as an .object holding it alone there would have it ("[0]", the
// moved layer= and frame=). Objects shorter than a frame are counted, not kept; the first that
// would leave the timeline is remembered and nothing after it kept.
struct Aliases {
  int layer = 0;
  int frame = 0;
  std::vector<ObjectAlias> objects;
  std::size_t count = 0;
  std::size_t shorter = 0;
  std::optional<std::size_t> beyond;

  ObjectSink Sink() {
    ObjectSink texts = ObjectTextSink(Aviutl2Format(), [this](const HostObject& object) {
      objects.push_back(
          {object.layer, object.frame, object.frame + object.length - 1, std::string(object.text)});
    });
    return {
        [this, take = std::move(texts.take)](const ObjectShape& shape, const ObjectValues& values) {
          const std::size_t index = count++;
          if (beyond)
            return;
          const Placement& p = values.placement;
          // An item shorter than half a frame ends before it starts: AviUtl2 has no such
          // object.
          if (p.end < p.start) {
            ++shorter;
            return;
          }
          if (!OnTimeline(p.layer - 1, layer) || !OnTimeline(p.start - 1, frame) ||
              !OnTimeline(p.end - 1, frame)) {
            beyond = index;
            return;
          }
          ObjectValues moved = values;
          moved.index = 0;
          moved.placement.layer += layer;
          moved.placement.start += frame;
          moved.placement.end += frame;
          take(shape, moved);
        },
        std::move(texts.finish)};
  }
};

}  // namespace

std::optional<ImportPlan> PlanImport(ImportSettings& settings, int layer, int frame, double fps,
                                     const Console& console) {
  const EffectRows rows;
  WindowInputs inputs = settings.inputs;
  const std::filesystem::path folder = PathFromUtf8(settings.dict.RPPPath).parent_path();
  inputs.EffectFilePath = ResolveFrom(folder, inputs.EffectFilePath);
  inputs.TextStyleFile = ResolveFrom(folder, inputs.TextStyleFile);
  Aliases aliases;
  aliases.layer = layer;
  aliases.frame = frame;
  const std::optional<Aviutl2ObjectsMade> made =
      MakeAviutl2Objects(settings.dict, settings.trackText, rows, inputs, console, aliases.Sink());
  if (!made)
    return std::nullopt;
  if (aliases.beyond)
    throw std::runtime_error(texts::BeyondTimeline(*aliases.beyond));
  ImportPlan plan;
  plan.objects = std::move(aliases.objects);
  if (!made->notice.empty())
    plan.notices.push_back(made->notice);
  if (aliases.shorter > 0)
    plan.notices.push_back(texts::ShorterLeftOut(aliases.shorter));
  if (made->project.backwardRegions > 0)
    plan.notices.push_back(texts::BackwardRegions(made->project.backwardRegions));
  if (made->project.notesOnMediaItems > 0)
    plan.notices.push_back(texts::NotesOnMediaItems(made->project.notesOnMediaItems));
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
    // Regions are text objects when asked for; else they are named as left out.
    if (song.regions > 0 && !inputs.RegionTexts)
      plan.notices.push_back(texts::RegionsLeftOut(song.regions));
  }
  return plan;
}

}  // namespace sequora::aviutl2
