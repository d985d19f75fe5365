#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sequora {

// What the reader hands on and the placement and the writers take: one media item of the
// project, and where its object lands.

// What a take's source is. Media names a file; MIDI, the click, timecode (LTC), a video
// processor (VIDEOEFFECT) and any other source that names no file are made by REAPER and play
// no file that a picture could follow.
enum class SourceKind : std::uint8_t { None, Media, Midi, Click, Timecode, Processor, Generated };

// One stretch marker of a take (an SM record): pos in take seconds from the item's start
// before the take's rate, source in seconds of what the take plays.
struct StretchMarker {
  double pos;
  double source;
  bool operator==(const StretchMarker&) const = default;
};

// What an item's active take plays.
struct TakePlay {
  // None: no <SOURCE, or an EMPTY one.
  SourceKind kind = SourceKind::None;
  // Seconds into what the take plays at the item's first moment (SOFFS); into the section,
  // which begins sectionStart seconds into the source (STARTPOS), when it plays one.
  double offset = 0;
  double sectionStart = 0;
  // PLAYRATE's rate; 1 where a take has none (older saves) or one that is not positive.
  double rate = 1;
  // A section played backwards, and the section's length in seconds (0 when not a section).
  bool reversed = false;
  double sectionLength = 0;
  // Stretch markers (SM lines), in order of pos: the rate varies within the item.
  std::vector<StretchMarker> markers;
  // The item loops its source (LOOP 1).
  bool loops = false;
  // The item has no take at all and notes with words: an empty item that times words, which
  // become a text object rather than a picture when notes are shown (NoteTexts).
  bool wordsOnly = false;
  // The source's FILE as written (a section's inner source's); empty when none.
  std::string file;
  bool operator==(const TakePlay&) const = default;
};

// One media item of the project: position and length in seconds, as written in the file.
struct MediaItem {
  double position;
  double length;
  // Its own MUTE line (at the item's level) has 1 as its first field. Only known when the
  // project was read for its facts.
  bool muted = false;
  // What its active take plays; only known when the project was read for it.
  TakePlay play{};
};

// Where one object lands on the AviUtl timeline; end is inclusive, frames and layers from 1.
struct Placement {
  std::int64_t start;
  std::int64_t end;
  std::int64_t layer;
  bool operator==(const Placement&) const = default;
};

}  // namespace sequora
