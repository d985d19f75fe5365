#pragma once

#include <string_view>

#include "conversion/items.h"

// What an item's active take plays, read from the lines of its item block. A take's own lines
// follow the item's (the first take) or a "TAKE" line (every further one; "TAKE SEL" marks
// the active take, else the first is). Lines inside nested blocks other than the take's
// <SOURCE are not the take's.
namespace sequora {

// Fed the lines of one item block after its "<ITEM" line, without their indentation and
// line ends, up to and including the block's closing ">".
struct TakeFollower {
  void Line(std::string_view text);
  // Ready for the next item block, as a new follower, with the storage of the last one's
  // file names kept: an item each costs no allocation.
  void Restart();
  // Whether the item's closing ">" has come.
  bool Done() const { return depth_ == 0; }
  const TakePlay& Active() const { return active_; }

 private:
  void EndTake();
  void StartTake(std::string_view fields);

  int depth_ = 1;                // 1: the item's own lines
  int notesDepth_ = 0;           // the depth of the item's <NOTES block's lines, 0 outside it
  bool anyTake_ = false;         // a NAME, a TAKE or a <SOURCE other than EMPTY was seen
  bool notesWords_ = false;      // a line of the item's notes holds more than blanks
  int sourceDepth_ = 0;          // the depth of the take's <SOURCE block's lines, 0 outside one
  int innerDepth_ = 0;           // the depth of a section's inner <SOURCE block's lines
  bool section_ = false;         // the take's source is a SECTION
  bool currentSelected_ = true;  // the take being read is the active one so far
  bool loops_ = false;           // the item's LOOP line
  TakePlay take_;
  TakePlay active_;
};

// The first field of a line's fields (a FILE line's, a MARKER line's name), without its
// quotes: REAPER quotes a text with ", ' or ` when it holds blanks or starts with a quote, and
// nothing inside is escaped.
std::string_view FirstQuotedField(std::string_view text);

// The same for the next field of rest, after any blanks, with rest moved past it (and past its
// closing quote).
std::string_view NextProjectField(std::string_view& rest);

}  // namespace sequora
