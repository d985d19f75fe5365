#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What an item's active take plays, read from the lines of its item block. A take's own lines
// follow the item's (the first take) or a "TAKE" line (every further one; "TAKE SEL" marks
// the active take, else the first is). Lines inside nested blocks other than the take's
// <SOURCE are not the take's.
namespace sequora {

enum class SourceKind : std::uint8_t {
  None,      // no <SOURCE, or an EMPTY one
  Media,     // a file of sound or pictures
  Midi,      // MIDI, or REAPER's own generated sources that play no file:
  Click,     // the click source
  Timecode,  // LTC
};

struct TakePlay {
  SourceKind kind = SourceKind::None;
  // Seconds into the source at the item's first moment: SOFFS, plus STARTPOS in a section.
  double offset = 0;
  // PLAYRATE's rate; 1 where a take has none (older saves) or one that is not positive.
  double rate = 1;
  // A section played backwards, and the section's length in seconds (0 when not a section).
  bool reversed = false;
  double sectionLength = 0;
  // Stretch markers (SM lines): the rate varies within the item.
  bool stretchMarkers = false;
  // The source's FILE as written (a section's inner source's); empty when none.
  std::string file;
  bool operator==(const TakePlay&) const = default;
};

// Fed the lines of one item block after its "<ITEM" line, without their indentation and
// line ends, up to and including the block's closing ">".
struct TakeFollower {
  void Line(std::string_view text);
  // Whether the item's closing ">" has come.
  bool Done() const { return depth_ == 0; }
  const TakePlay& Active() const { return active_; }

 private:
  void EndTake();

  int depth_ = 1;                // 1: the item's own lines
  int sourceDepth_ = 0;          // the depth of the take's <SOURCE block's lines, 0 outside one
  int innerDepth_ = 0;           // the depth of a section's inner <SOURCE block's lines
  bool section_ = false;         // the take's source is a SECTION
  bool currentSelected_ = true;  // the take being read is the active one so far
  TakePlay take_;
  double startPos_ = 0;
  TakePlay active_;
};

// The first field of a FILE line, without its quotes: REAPER quotes a text with ", ' or `
// when it holds blanks or quotes.
std::string_view FirstQuotedField(std::string_view text);

}  // namespace sequora
