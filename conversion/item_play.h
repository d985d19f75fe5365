#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  std::size_t stretchMarkers = 0;    // objects that play one stretch segment of their take
  std::size_t withoutFile = 0;       // takes with no source, or one that is no file: as before
  std::size_t ownFiles = 0;          // objects that show their take's own file
  std::size_t missingFiles = 0;      // of those, files not found where the path says
  std::size_t repeats = 0;           // objects that play one repeat of a looped section
  std::size_t loopsWhole = 0;        // objects that loop a whole file (ループ再生)
  std::size_t startLater = 0;        // objects that start where their source starts
  std::size_t beforeSource = 0;      // items that end before their source starts: no object
  std::size_t pictures = 0;          // objects whose take is a still picture
  std::size_t unwritableFiles = 0;   // take files the format cannot write: the 素材 entry
  std::string firstUnwritable;       // the first of them, as REAPER finds it
  bool operator==(const FollowCounts&) const = default;
};

// An item cut into the parts that play its take at one rate from one place: each part is an
// item of its own whose take plays from its offset at its rate, without stretch markers and
// without a loop over a section (a section's repeats are parts). REAPER's source time at t
// seconds into the item is the take's offset + t × rate; with stretch markers, the source
// position between two markers moves at their pair's rate times the take's (outside them, at
// the take's rate from the nearest); a looped section wraps at its length, from its start;
// before the source's start (a negative time) nothing plays, unless a section loops.
// A take that plays no file, or a still picture, stays whole. kMaxParts bounds the parts of
// one item; more throw std::runtime_error.
struct ItemParts {
  std::vector<MediaItem> parts;
  // Of those, how many are repeats of a looped section, or stretch segments; whether the first
  // part starts later than its item, and whether nothing plays at all.
  std::size_t repeats = 0;
  std::size_t segments = 0;
  bool startsLater = false;
  bool beforeSource = false;
};
inline constexpr std::size_t kMaxParts = 10000;
void CutItem(const MediaItem& item, ItemParts& out);

// Whether CutItem leaves the item whole: most items, so that they need not be copied.
bool PlaysWhole(const MediaItem& item);

// Whether a file is an image (a still picture), by its extension in any case.
bool IsImageFile(std::string_view path);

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
// part it uses, unless backwards is false (the format cannot), when it plays the same footage
// forwards: from where REAPER's playing ends, seconds (the item's length) later.
Playback TakePlayback(const TakePlay& play, std::int64_t entryFrame, double fps, bool backwards,
                      double seconds);

// 100 × rate, with decimals digits after the point: AviUtl writes one, AviUtl2 two.
std::string SpeedText(double rate, int decimals);

// Whether a file shows a picture, by its extension in any case: a video or an image, or
// images alone.
bool IsPictureFile(std::string_view path, bool imagesOnly);

// A take's FILE as REAPER finds it: a relative path from the project file's folder, joined
// with the separator that the project's path uses.
std::string ResolveTakeFile(std::string_view projectPath, std::string_view file);

}  // namespace sequora
