#include "conversion/object_values.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "conversion/text_object.h"
#include "conversion/text_reader.h"

namespace sequora {

TakeFileLookUp DiskTakeFiles(std::string projectPath, bool imagesOnly) {
  constexpr std::size_t kKept = 256;
  return [project = std::move(projectPath), imagesOnly,
          known = std::unordered_map<std::string, TakeFile>()](
             const std::string& file) mutable -> const TakeFile& {
    auto found = known.find(file);
    if (found != known.end())
      return found->second;
    TakeFile take{IsPictureFile(file, imagesOnly), {}, false};
    if (take.picture) {
      take.resolved = ResolveTakeFile(project, file);
      std::error_code ec;
      take.exists = std::filesystem::exists(PathFromUtf8(take.resolved), ec);
    }
    if (known.size() >= kKept)
      known.clear();
    return known.emplace(file, std::move(take)).first->second;
  };
}

ObjectValueMaker::ObjectValueMaker(const Conversion& c, TakeFileLookUp lookUp)
    : conversion(c),
      takeFiles(std::move(lookUp)),
      flipEven(c.dict.IsFlipHEvenObj == "1"),
      options{c.inputs.AlternateLayers, c.inputs.NoGap},
      plainSpeed(c.format->plainSpeed(c.dict)) {
  if (conversion.following.files && !takeFiles)
    takeFiles = DiskTakeFiles(conversion.dict.RPPPath, conversion.inputs.PlaceAsImage);
  file = conversion.dict.SrcPath;
}

// Read at the first object, before anything else reads the entry: it is a frame number.
void ObjectValueMaker::StartFollowing() {
  entryFrame = EntryFrame(conversion.dict.SrcPosition);
}

// The 再生位置 and 再生速度 of an object at where that follows its item's take; false, with
// the take counted, when the take plays no file and the object keeps the entry's values.
bool ObjectValueMaker::FollowPlayback(const TakePlay& play, const Placement& where) {
  if (play.kind != SourceKind::Media) {
    ++follow.withoutFile;
    return false;
  }
  const ObjectFormat& format = *conversion.format;
  ++follow.followed;
  if (play.reversed)
    ++(format.playsBackwards ? follow.reversed : follow.reversedForwards);
  if (play.stretchMarkers)
    ++follow.stretchMarkers;
  format.followedPlayback(TakePlayback(play, entryFrame, fps, format.playsBackwards), where, fps,
                          position, speed);
  return true;
}

// The file an object shows: its take's own when that is a picture (an image, for an image
// object), else the 素材 entry.
void ObjectValueMaker::ChooseFile(const TakePlay& play) {
  file = conversion.dict.SrcPath;
  if (play.kind != SourceKind::Media || play.file.empty())
    return;
  const TakeFile& take = takeFiles(play.file);
  if (!take.picture)
    return;
  ++follow.ownFiles;
  if (!take.exists)
    ++follow.missingFiles;
  file = take.resolved;
}

const ObjectValues& ObjectValueMaker::Next(const MediaItem& item, const MediaItem* next) {
  const ObjectFormat& format = *conversion.format;
  const std::size_t i = count++;
  const auto n = static_cast<std::int64_t>(i);
  if (i == 0)
    fps = conversion.frameRate.Fps();
  const Placement where = PlaceItem(placement, item, next, i, fps, options);
  if (format.countsFromZero) {
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    if (where.start == kLowest || where.end == kLowest || where.layer == kLowest)
      throw std::runtime_error(texts::BeyondCountFromZero(i));
  }
  const Following& following = conversion.following;
  if (following.playback && i == 0)
    StartFollowing();
  if (format.playbackStart != nullptr) {
    if (i == 0)
      startSeconds = format.playbackStart(conversion.dict, conversion.inputs, fps);
    // The range depends on the object's length alone, which most objects share with the
    // one before.
    const double span = static_cast<double>(where.end) - static_cast<double>(where.start);
    if (i == 0 || span != rangeSpan) {
      range = format.playbackRange(conversion.dict, conversion.inputs, startSeconds, fps, where);
      rangeSpan = span;
    }
  }
  const bool followed = following.playback && FollowPlayback(item.play, where);
  if (following.files)
    ChooseFile(item.play);

  values.index = n;
  values.placement = where;
  values.itemSeconds = item.position;
  values.flip = flipEven && n % 2 == 0;
  values.playbackRange = followed ? position : range;
  values.playbackPosition = followed ? std::string_view(position) : conversion.dict.SrcPosition;
  values.playbackSpeed = followed ? speed : plainSpeed;
  values.file = file;
  values.isText = false;
  values.text = {};
  return values;
}

const ObjectValues& ObjectValueMaker::NextText(std::string_view text, const Placement& where,
                                               double seconds) {
  const std::size_t i = count++;
  const ObjectFormat& format = *conversion.format;
  textValue = CleanText(text);
  if (format.textUnits > 0 && CutToUnits(textValue, format.textUnits))
    ++textsCut;
  values.index = static_cast<std::int64_t>(i);
  values.placement = where;
  values.itemSeconds = seconds;
  values.flip = false;
  values.playbackRange = {};
  values.playbackPosition = {};
  values.playbackSpeed = {};
  values.file = {};
  values.isText = true;
  values.text = textValue;
  return values;
}

}  // namespace sequora
