#include "conversion/pipeline.h"

#include <filesystem>
#include <stdexcept>

#include "conversion/messages.h"
#include "conversion/object_stream.h"
#include "conversion/paths.h"
#include "conversion/project_reader.h"
#include "conversion/read_ahead.h"

namespace sequora {

namespace {

// The items that the conversion places, handed to sink; facts are read when withFacts says
// or when muted items are left out, which needs them, and the items' takes with them when
// objects follow their items.
ProjectRead ReadProjectItems(const Conversion& conversion, const Console& console, bool withFacts,
                             const ItemSink& sink) {
  const MyDict& dict = conversion.dict;
  const bool skipMuted = conversion.inputs.SkipMuted;
  ProjectRead project;
  // An empty item whose notes become a text object is no picture: the takes tell which.
  const bool wordsApart = conversion.inputs.NoteTexts;
  project.facts.takes = conversion.following.asked || wordsApart;
  const bool facts = withFacts || skipMuted || project.facts.takes;
  ReadMediaItems(dict.RPPPath, dict.Track, console, facts ? &project.facts : nullptr,
                 [&](const MediaItem& item) {
                   if (wordsApart && item.play.wordsOnly)
                     return;
                   if (item.muted) {
                     ++project.muted;
                     // Left out before placement, so that numbers and layers come out as if the
                     // muted items were not in the project at all.
                     if (skipMuted)
                       return;
                   }
                   sink(item);
                 });
  return project;
}

// What an object plays, for the list.
ListedObject Listed(const ObjectFormat& format, const ObjectShape& shape,
                    const ObjectValues& values) {
  ListedObject o;
  o.index = values.index;
  o.placement = values.placement;
  o.kind = values.isText                                 ? "text"
           : shape.dict.IsAddFilterAsMediaObj == "1"     ? "filter"
           : shape.inputs.PlaceAsImage || values.picture ? "image"
                                                         : "video";
  if (values.isText)
    o.text = values.text;
  else if (o.kind != "filter")
    o.file = values.file;
  if (o.kind == "video") {
    o.position = format.positionAsTyped ? values.playbackPosition : values.playbackRange;
    o.speed = values.playbackSpeed;
    o.loop = values.loop == "1";
  }
  o.follows = values.follows;
  o.whyNot = values.follows ? std::string_view() : o.kind == "video" ? values.whyNot : o.kind;
  return o;
}

// The overview's sink: every object's placement, and with a list what it plays.
ObjectSink TallySink(OverviewTally& tally, const ObjectFormat& format) {
  return {[&tally, &format](const ObjectShape& shape, const ObjectValues& values) {
            if (values.isText)
              tally.AddText(values.placement);
            else
              tally.Add(values.itemSeconds, values.placement);
            if (tally.listed.size() < tally.listing)
              tally.listed.push_back(Listed(format, shape, values));
          },
          {}};
}

// The words to become text objects, read after the media items; the track filter applies to
// items' notes and take names, the skipping of muted items too.
void ReadTexts(const Conversion& conversion, const Console& console, ProjectRead& project,
               ObjectStream& objects) {
  const WindowInputs& inputs = conversion.inputs;
  if (!WantsTexts(inputs))
    return;
  const TextSources sources{inputs.RegionTexts, inputs.NoteTexts, inputs.TakeNameTexts,
                            inputs.SkipMuted};
  TextsRead read = ReadTextItems(conversion.dict.RPPPath, conversion.dict.Track, sources, console);
  project.backwardRegions = read.backwardRegions;
  project.notesOnMediaItems = inputs.NoteTexts ? read.notesOnMediaItems : 0;
  objects.AddTexts(std::move(read.texts));
}

}  // namespace

ProjectRead StreamObjects(const Conversion& conversion, const Console& console,
                          const std::function<bool(std::string_view)>& write, OverviewTally* tally,
                          FollowCounts* followed, std::size_t* textsCut) {
  return StreamObjectsTo(conversion, console, {ObjectFileSink(*conversion.format, write)}, tally,
                         followed, textsCut);
}

ProjectRead StreamObjectsTo(const Conversion& conversion, const Console& console,
                            std::vector<ObjectSink> sinks, OverviewTally* tally,
                            FollowCounts* followed, std::size_t* textsCut) {
  if (tally != nullptr) {
    tally->Reserve(conversion.dict.RPPPath);
    sinks.push_back(TallySink(*tally, *conversion.format));
  }
  ObjectStream objects(conversion, console, std::move(sinks), true);
  ProjectRead project;
  ReadAhead(
      [&](const Console& said, const ItemSink& items) {
        project = ReadProjectItems(conversion, said, tally != nullptr, items);
      },
      console, [&](const MediaItem& item) { objects.Add(item); });
  ReadTexts(conversion, console, project, objects);
  objects.Finish();
  if (textsCut != nullptr)
    *textsCut = objects.TextsCut();
  if (followed != nullptr)
    *followed = objects.Followed();
  if (tally != nullptr && conversion.following.asked)
    tally->follow = objects.Followed();
  return project;
}

Overview MakeOverview(const Conversion& conversion, const Console& console, std::size_t listing) {
  OverviewTally tally;
  tally.listing = listing;
  // The objects are made as for writing, for their failures, and handed nowhere.
  const ProjectRead project = StreamObjects(
      conversion, console, [](std::string_view) { return false; }, &tally);
  Overview overview = Summarize(project, conversion.dict.Track, conversion.frameRate, tally);
  overview.format = conversion.format;
  overview.listed = std::move(tally.listed);
  return overview;
}

void CheckOutputTarget(const Conversion& conversion) {
  if (std::optional<std::string> clash = OutputClash(conversion))
    throw std::runtime_error(*clash);
  if (std::optional<std::string> problem =
          OutputTargetProblem(PathFromUtf8(conversion.dict.EXOPath)))
    throw std::runtime_error(*problem);
}

std::optional<std::string> OutputClash(const Conversion& conversion) {
  const std::string& exoPath = conversion.dict.EXOPath;
  const std::filesystem::path output = PathFromUtf8(exoPath);
  for (const KeptFile& file : conversion.kept) {
    if (SameFile(output, PathFromUtf8(file.path)))
      return texts::OutputClash(exoPath, file.what, file.path);
  }
  return std::nullopt;
}

std::string ConversionNotice(const Conversion& conversion, const FollowCounts& followed,
                             std::size_t textsCut) {
  std::string notice = LeftOutNotice(*conversion.format, conversion.leftOut);
  // One 注意 for everything a run could not do as asked.
  const std::string notFollowed =
      texts::NotFollowed(followed.reversedForwards, followed.withoutFile, followed.beforeSource,
                         followed.unwritableFiles, followed.firstUnwritable);
  if (!notFollowed.empty())
    notice += (notice.empty() ? "" : "。") + notFollowed;
  if (textsCut > 0)
    notice +=
        (notice.empty() ? "" : "。") + texts::TextsCut(textsCut, conversion.format->textUnits);
  return notice;
}

bool main(const Conversion& conversion, const Console& console, Overview* written) {
  if (const std::optional<std::string> clash = OutputClash(conversion)) {
    console.showInfo(std::string(texts::kErrorTitle), *clash);
    return false;
  }
  // The objects are written as the items are read, into a temporary file beside the target,
  // so that neither the project nor the items are ever held whole. A fault of the project is
  // told first, as if it had been read before anything was made, and a failure to write last.
  // The file is made with the first bytes: what cannot be written at all is refused by the
  // object stream before the project is read, and touches no disk.
  std::optional<FileReplacement> output;
  const auto file = [&]() -> FileReplacement& {
    if (!output)
      output.emplace(PathFromUtf8(conversion.dict.EXOPath));
    return *output;
  };
  OverviewTally tally;
  FollowCounts followed;
  std::size_t textsCut = 0;
  const ProjectRead project = StreamObjects(
      conversion, console, [&](std::string_view piece) { return file().Write(piece); },
      written != nullptr ? &tally : nullptr, &followed, &textsCut);
  file().Commit();
  const std::string notice = ConversionNotice(conversion, followed, textsCut);
  if (!notice.empty())
    console.showInfo(std::string(texts::kNoticeTitle), notice);
  if (written != nullptr) {
    *written = Summarize(project, conversion.dict.Track, conversion.frameRate, tally);
    written->format = conversion.format;
  }
  console.showInfo(std::string(texts::kDoneTitle), std::string(texts::kDone));
  return true;
}

}  // namespace sequora
