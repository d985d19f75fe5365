#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/items.h"

// Objects that play what their items play: from the active take's offset, at its rate, in its
// direction (アイテムの再生位置と速度に合わせる), and from its own picture file
// (アイテムの動画ファイルを使う).
namespace sequora {

// What the objects of one conversion followed, and what they could not.
struct FollowCounts {
  std::size_t followed = 0;          // objects from their take's offset at its rate
  std::size_t reversed = 0;          // of those, played backwards
  std::size_t reversedForwards = 0;  // reversed sections that the format writes forwards
  std::size_t stretchMarkers = 0;    // takes whose stretch markers are not followed
  std::size_t withoutFile = 0;       // takes with no source, or MIDI, click or timecode: as before
  std::size_t ownFiles = 0;          // objects that show their take's own file
  std::size_t missingFiles = 0;      // of those, files not found where the path says
  bool operator==(const FollowCounts&) const = default;
};

// Where an object starts playing in its clip, in seconds, and at what rate (1 = as recorded);
// a negative rate plays backwards from that moment.
struct Playback {
  double seconds;
  double rate;
};

// The 再生位置 entry as the clip's frame (1 = the first) that plays at source time 0. Throws
// std::runtime_error (texts::PositionNotWhole) for anything but a whole number.
std::int64_t EntryFrame(std::string_view srcPosition);

// What a media take plays from the item's first moment, the clip's frame entryFrame playing
// at source time 0 at frame rate fps. A reversed section plays backwards from the end of the
// part it uses, unless backwards is false (the format cannot), when it plays forwards as a
// section that is not reversed.
Playback TakePlayback(const TakePlay& play, std::int64_t entryFrame, double fps, bool backwards);

// 100 × rate, with decimals digits after the point: AviUtl writes one, AviUtl2 two.
std::string SpeedText(double rate, int decimals);

// Whether a file shows a picture, by its extension in any case: a video or an image, or
// images alone.
bool IsPictureFile(std::string_view path, bool imagesOnly);

// A take's FILE as REAPER finds it: a relative path from the project file's folder, joined
// with the separator that the project's path uses.
std::string ResolveTakeFile(std::string_view projectPath, std::string_view file);

}  // namespace sequora
