#include "conversion/object_values.h"

#include <cmath>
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

TakeFileLookUp DiskTakeFiles(std::string projectPath, bool imagesOnly,
                             std::optional<Unencodable> (*encode)(std::string&, std::string_view)) {
  return [project = std::move(projectPath), imagesOnly, encode,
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
      std::string bytes;
      take.writable = !encode(bytes, take.resolved);
    }
    if (known.size() >= kKeptTakeFiles)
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
    takeFiles = DiskTakeFiles(conversion.dict.RPPPath, conversion.inputs.PlaceAsImage,
                              conversion.format->encode);
  file = conversion.dict.SrcPath;
}

// Read at the first object, before anything else reads the entry: it is a frame number.
void ObjectValueMaker::StartFollowing() {
  entryFrame = EntryFrame(conversion.dict.SrcPosition);
}

std::span<const MediaItem> ObjectValueMaker::Parts(const MediaItem& item) {
  if (!conversion.following.playback || PlaysWhole(item))
    return {&item, 1};
  CutItem(item, parts);
  follow.repeats += parts.repeats;
  follow.stretchMarkers += parts.segments;
  follow.startLater += parts.startsLater ? 1 : 0;
  follow.beforeSource += parts.beforeSource ? 1 : 0;
  return parts.parts;
}

namespace {

// Why a take's playback is not followed, as --list names it.
std::string_view KindWord(SourceKind kind) {
  switch (kind) {
    case SourceKind::Midi:
      return "midi";
    case SourceKind::Click:
      return "click";
    case SourceKind::Timecode:
      return "timecode";
    case SourceKind::Processor:
      return "video processor";
    case SourceKind::Generated:
      return "generated";
    default:
      break;
  }
  return "no source";
}

}  // namespace

// The 再生位置 and 再生速度 of an object at where, seconds long, that follows its item's take;
// false, with the take counted, when the take plays no file or a still picture and the object
// keeps the entry's values. Throws std::runtime_error (texts::kPositionTooLarge) for a place
// in the clip beyond a frame number, whichever format writes it.
bool ObjectValueMaker::FollowPlayback(const TakePlay& play, const Placement& where,
                                      double seconds) {
  if (play.kind != SourceKind::Media) {
    ++follow.withoutFile;
    whyNot = KindWord(play.kind);
    return false;
  }
  if (IsImageFile(play.file)) {
    ++follow.pictures;
    whyNot = "picture";
    return false;
  }
  const ObjectFormat& format = *conversion.format;
  ++follow.followed;
  if (play.reversed)
    ++(format.playsBackwards ? follow.reversed : follow.reversedForwards);
  if (play.loops)
    ++follow.loopsWhole;
  const Playback playback = TakePlayback(play, entryFrame, fps, format.playsBackwards, seconds);
  // Both ends of what is played, in frames: an .exo writes the first as a frame number.
  const double last = playback.seconds + seconds * playback.rate;
  if (!(std::fabs(playback.seconds * fps) < 9e18) || !(std::fabs(last * fps) < 9e18))
    throw std::runtime_error(std::string(texts::kPositionTooLarge));
  format.followedPlayback(playback, where, fps, position, speed);
  return true;
}

// The file an object shows: its take's own when that is a picture (an image, for an image
// object) that the format can write, else the 素材 entry. True when it shows its take's image
// in a video conversion: a picture object.
bool ObjectValueMaker::ChooseFile(const TakePlay& play) {
  file = conversion.dict.SrcPath;
  if (play.kind != SourceKind::Media || play.file.empty())
    return false;
  const TakeFile& take = takeFiles(play.file);
  if (!take.picture)
    return false;
  if (!take.writable) {
    if (follow.unwritableFiles++ == 0)
      follow.firstUnwritable = take.resolved;
    return false;
  }
  ++follow.ownFiles;
  if (!take.exists)
    ++follow.missingFiles;
  file = take.resolved;
  return !conversion.inputs.PlaceAsImage && conversion.dict.IsAddFilterAsMediaObj != "1" &&
         IsImageFile(play.file);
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
  whyNot = following.playback ? std::string_view() : std::string_view("off");
  const bool followed = following.playback && FollowPlayback(item.play, where, item.length);
  const bool picture = following.files && ChooseFile(item.play);

  values.index = n;
  values.placement = where;
  values.itemSeconds = item.position;
  values.flip = flipEven && n % 2 == 0;
  values.playbackRange = followed ? position : range;
  values.playbackPosition = followed ? std::string_view(position) : conversion.dict.SrcPosition;
  values.playbackSpeed = followed ? speed : plainSpeed;
  values.file = file;
  values.loop = followed && item.play.loops ? std::string_view("1") : conversion.dict.IsLoop;
  values.picture = picture;
  values.follows = followed;
  values.whyNot = whyNot;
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
  // Nothing of a media object's: a field added for those stays empty here.
  values = ObjectValues{};
  values.index = static_cast<std::int64_t>(i);
  values.placement = where;
  values.itemSeconds = seconds;
  values.isText = true;
  values.text = textValue;
  return values;
}

}  // namespace sequora
