#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "conversion/conversion.h"
#include "conversion/item_play.h"
#include "conversion/items.h"
#include "conversion/placement.h"

namespace sequora {

// What one object is, before any byte of it is written: where it lands, what it plays and
// which file it shows. A writer of any kind (the object file, the overview, a host that takes
// objects one at a time) takes these; the texts are UTF-8 and stay valid until the next
// object's values are made.
struct ObjectValues {
  // Counted from 0 as the file numbers objects.
  std::int64_t index = 0;
  // Frames and layer counted from 1, as AviUtl shows them.
  Placement placement{};
  // Where its item starts in the project, in seconds.
  double itemSeconds = 0;
  // Every other object carries the flip section (左右反転).
  bool flip = false;
  // The texts of the values that differ from object to object, as the format writes them:
  // an .object video's playback range, the 再生位置 and 再生速度 of a video that follows its
  // item (or the entry's, when it does not), and the file shown.
  std::string_view playbackRange;
  std::string_view playbackPosition;
  std::string_view playbackSpeed;
  std::string_view file;
  // ループ再生 as written: "1" also where the item loops a whole file.
  std::string_view loop;
  // The object shows its take's own still picture: an image object, though a video conversion.
  bool picture = false;
  // Whether its 再生位置 and 再生速度 follow its item, and why not (a word for lists, empty
  // when it follows): "off", "no source", "midi", "click", "timecode", "video processor",
  // "generated", "picture".
  bool follows = false;
  std::string_view whyNot;
  // A text object (a region's name, an empty item's notes, a take's name): its text made safe
  // (CleanText) and cut to what the format holds; a media object has none.
  bool isText = false;
  std::string_view text;
};

// A take's file as an object shows it.
struct TakeFile {
  bool picture = false;  // a picture (an image, for an image object)
  std::string resolved;  // as REAPER finds it from the project's folder, when a picture
  bool exists = false;   // found on the disk, when a picture
  // The object file's encoding holds resolved (an .exo's Shift_JIS cannot hold every name).
  bool writable = true;
};

// Looks a take's FILE up. The conversion's own (DiskTakeFiles) asks the disk; a test gives one
// of its own. The answer stays valid until the next look-up.
using TakeFileLookUp = std::function<const TakeFile&(const std::string& file)>;

// The take files of the project at projectPath as the disk has them, each told and looked for
// once: items take their files from a few hundred at most, and every one is kept, so that a
// project that cycles through them asks the disk once per file; past kKeptTakeFiles files the
// cache starts again. imagesOnly: only images count as pictures (画像として配置).
inline constexpr std::size_t kKeptTakeFiles = std::size_t{1} << 16;
// encode: the format's (ObjectFormat::encode), which tells whether the file's name can be
// written.
TakeFileLookUp DiskTakeFiles(std::string projectPath, bool imagesOnly,
                             std::optional<Unencodable> (*encode)(std::string&, std::string_view));

// The values room: each object's values from its item, in the items' order. Asks the format's
// record for what its words differ in (the playback range, the followed position and speed),
// and nothing about bytes.
struct ObjectValueMaker {
  explicit ObjectValueMaker(const Conversion& conversion, TakeFileLookUp takeFiles = {});

  // The parts of an item that objects follow (CutItem), each an object of its own; the item
  // itself when they do not follow their items' playback or it plays whole. Valid until the
  // next call, and as long as item.
  std::span<const MediaItem> Parts(const MediaItem& item);

  // The next object's values from its item and the one after it (null for the last), which
  // its placement may look at. Throws std::runtime_error where the conversion fails for this
  // object: the frame rate at the first, the placement, the playback position and range.
  const ObjectValues& Next(const MediaItem& item, const MediaItem* next);

  // A text object's values, at where (PlaceTexts'), after every media object.
  const ObjectValues& NextText(std::string_view text, const Placement& where, double seconds);
  // Text objects whose text was cut to the format's limit so far.
  std::size_t textsCut = 0;
  std::string textValue;

  // What the objects made so far followed of their items.
  const FollowCounts& Followed() const { return follow; }

  void StartFollowing();
  bool FollowPlayback(const TakePlay& play, const Placement& where, double seconds);
  bool ChooseFile(const TakePlay& play);

  const Conversion& conversion;
  TakeFileLookUp takeFiles;
  const bool flipEven;
  const PlacementOptions options;
  PlacementState placement;
  std::size_t count = 0;
  // Read at the first object, so that a project without items never needs them.
  double fps = 0;
  double startSeconds = 0;
  std::string range;
  double rangeSpan = 0;
  // Following the items: the entry's frame and 再生速度, and the object's own texts.
  std::int64_t entryFrame = 1;
  std::string plainSpeed;
  std::string position;
  std::string speed;
  std::string_view file;
  std::string_view whyNot;
  FollowCounts follow;
  ItemParts parts;
  ObjectValues values;
};

}  // namespace sequora
