/*
 * Feeds the lines of REAPER item blocks to a TakeFollower one by one and checks the TakePlay it
 * ends with: source kind, file, offset, rate, section, stretch markers, and the loop and
 * words-only flags. Follow strips the indentation, passes each line on and reads Active once the
 * closing line should have made Done true. Play builds the expected value; a test that needs a
 * section or a loop sets those fields on the result. The last test runs the same loop over one
 * item of a corpus project, and is skipped when that file cannot be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/number.h"
#include "conversion/take_reader.h"
#include "support/test_support.h"

namespace sequora {
namespace {

// The active take of an item block given from the line after "<ITEM" to its closing ">",
// indented as REAPER writes it.
TakePlay Follow(std::string_view block) {
  TakeFollower follower;
  std::istringstream lines{std::string(block)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = line;
    // A blank line gives npos here; min turns that into the line's length, since remove_prefix
    // must not go past the end of the view.
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    // text points into line, which the next getline overwrites, so the view is good only during
    // this call.
    follower.Line(text);
  }
  // An ASSERT would not compile in a function that returns a value. A block without its closing
  // line is therefore reported, and the test goes on with whatever Active gives.
  EXPECT_TRUE(follower.Done());
  return follower.Active();
}

TakePlay Play(SourceKind kind, double offset, double rate, std::string file) {
  TakePlay play;
  play.kind = kind;
  play.offset = offset;
  play.rate = rate;
  play.file = std::move(file);
  return play;
}

TEST(TakeFollower, FindsWhatTheActiveTakePlays) {
  const struct {
    const char* name;
    const char* block;
    TakePlay play;
  } rows[] = {
      {"the first take, no TAKE SEL",
       "  POSITION 1\n  LENGTH 2\n  NAME a\n  SOFFS 3.5\n  PLAYRATE 1.37 1 0 -1 0 0.0025\n"
       "  <SOURCE WAVE\n    FILE \"a b.wav\"\n  >\n"
       "  TAKE\n  SOFFS 9\n  <SOURCE WAVE\n    FILE \"b.wav\"\n  >\n>\n",
       Play(SourceKind::Media, 3.5, 1.37, "a b.wav")},
      {"a later TAKE SEL",
       "  POSITION 1\n  LENGTH 2\n  SOFFS 3.5\n  <SOURCE WAVE\n    FILE \"a.wav\"\n  >\n"
       "  TAKE SEL\n  SOFFS 15.8\n  PLAYRATE 2 1 0 -1 0 0.0025\n"
       "  <SOURCE VIDEO\n    FILE 'c:\\v\\clip.mp4'\n  >\n"
       "  TAKE\n  SOFFS 1\n  <SOURCE WAVE\n    FILE z.wav\n  >\n>\n",
       Play(SourceKind::Media, 15.8, 2, "c:\\v\\clip.mp4")},
      {"an old save without SOFFS or PLAYRATE",
       "  POSITION 1\n  LENGTH 2\n  <SOURCE MP3\n    FILE `it's.mp3`\n  >\n>\n",
       Play(SourceKind::Media, 0, 1, "it's.mp3")},
      {"an empty take selected",
       "  POSITION 1\n  LENGTH 2\n  <SOURCE WAVE\n    FILE a.wav\n  >\n"
       "  TAKE NULL SEL\n>\n",
       Play(SourceKind::None, 0, 1, "")},
      {"no source at all", "  POSITION 1\n  LENGTH 2\n  SOFFS 4\n>\n",
       Play(SourceKind::None, 4, 1, "")},
      {"MIDI",
       "  POSITION 1\n  LENGTH 2\n  SOFFS 0 1\n  <SOURCE MIDI\n    HASDATA 1 960 QN\n"
       "    E 0 90 3c 60\n  >\n>\n",
       Play(SourceKind::Midi, 0, 1, "")},
      {"click and timecode",
       "  POSITION 1\n  LENGTH 2\n  <SOURCE CLICK\n  >\n  TAKE SEL\n  <SOURCE LTC\n  >\n>\n",
       Play(SourceKind::Timecode, 0, 1, "")},
      {"a rate that is not positive counts as 1",
       "  POSITION 1\n  LENGTH 2\n  PLAYRATE 0 1 0 -1\n  <SOURCE WAVE\n    FILE a.wav\n  >\n>\n",
       Play(SourceKind::Media, 0, 1, "a.wav")},
      {"lines of nested blocks are not the take's",
       "  POSITION 1\n  LENGTH 2\n  <VOLENV\n    SOFFS 7\n    TAKE SEL\n  >\n  SOFFS 2\n"
       "  <TAKEFX\n    <VST \"x\"\n      FILE \"no.wav\"\n    >\n  >\n"
       "  <SOURCE WAVE\n    FILE a.wav\n    <EXTRA\n      FILE \"no.wav\"\n    >\n  >\n>\n",
       Play(SourceKind::Media, 2, 1, "a.wav")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Follow(row.block), row.play);
  }
}

// A SECTION source wraps the one that is played: the file comes from the inner block, while
// STARTPOS and LENGTH describe the section. The item's own LENGTH 2 stands outside it and must not
// be taken for the section's 4.
TEST(TakeFollower, ReadsSectionsAndStretchMarkers) {
  TakePlay section = Follow(
      "  POSITION 1\n  LENGTH 2\n  SOFFS 1.5\n  PLAYRATE 0.5 1 0 -1 0 0.0025\n"
      "  <SOURCE SECTION\n    LENGTH 4\n    MODE 2\n    STARTPOS 10\n    OVERLAP 0.01\n"
      "    <SOURCE WAVE\n      FILE \"in.wav\"\n    >\n  >\n>\n");
  TakePlay wanted = Play(SourceKind::Media, 1.5, 0.5, "in.wav");
  wanted.sectionStart = 10;
  // This comes from MODE 2; the section below has no MODE line and keeps the default.
  wanted.reversed = true;
  wanted.sectionLength = 4;
  EXPECT_EQ(section, wanted);

  // A section without MODE plays forwards.
  section = Follow(
      "  <SOURCE SECTION\n    LENGTH 3\n    STARTPOS 1\n"
      "    <SOURCE VIDEO\n      FILE clip.mov\n    >\n  >\n>\n");
  wanted = Play(SourceKind::Media, 0, 1, "clip.mov");
  wanted.sectionStart = 1;
  wanted.sectionLength = 3;
  EXPECT_EQ(section, wanted);

  TakePlay stretched = Follow(
      "  SOFFS 1\n  SM 0 0 + 1 1.5\n  <SOURCE WAVE\n    FILE a.wav\n  >\n  TAKE SEL\n"
      "  <SOURCE WAVE\n    FILE b.wav\n  >\n>\n");
  EXPECT_TRUE(stretched.markers.empty()) << "the markers are the first take's";
  // Records in order of their place, a slope read past, a record that is no pair left out.
  stretched = Follow(
      "  LOOP 1\n  SOFFS 1\n  SM 1 1.5 -0.1 + 0 0 + x 2 + 2\n  <SOURCE WAVE\n    FILE a.wav\n  "
      ">\n>\n");
  // The SM line holds four records split at "+": 1 to 1.5 with a slope of -0.1, 0 to 0, "x 2"
  // whose first part is no number, and a lone 2. The first two survive, sorted by their first
  // value.
  EXPECT_EQ(stretched.markers, (std::vector<StretchMarker>{{0, 0}, {1, 1.5}}));
  EXPECT_TRUE(stretched.loops);

  // What plays no file: a video processor, a source that names none, and one that does.
  const struct {
    const char* source;
    SourceKind kind;
  } sources[] = {{"  <SOURCE VIDEOEFFECT\n    <CODE\n    >\n  >\n>\n", SourceKind::Processor},
                 {"  <SOURCE WAVE\n  >\n>\n", SourceKind::Generated},
                 {"  <SOURCE VIDEO\n    FILE \"v.mp4\"\n  >\n>\n", SourceKind::Media},
                 {"  <SOURCE MIDI\n    FILE \"m.mid\"\n  >\n>\n", SourceKind::Midi}};
  // Both the source's type and its FILE line decide the kind: a WAVE without a file is Generated,
  // but a MIDI source stays Midi even when it names one.
  for (const auto& row : sources) {
    SCOPED_TRACE(row.source);
    EXPECT_EQ(Follow(row.source).kind, row.kind);
  }
}

// A take's numbers are read as every number of the project is (ReadNumber), to the last bit,
// though the usual forms take a shorter path: a number that does not read, or is not finite,
// counts as none.
TEST(TakeFollower, ReadsNumbersAsEveryNumberIsRead) {
  for (const std::string_view number : {"0",
                                        "1.5",
                                        "-1.5",
                                        "+2",
                                        "5.",
                                        ".5",
                                        "-.5",
                                        "-0",
                                        "12.350000",
                                        "123456789012345",
                                        "1234567890123456",
                                        "12345678.1234567",
                                        "0.1234567890123456",
                                        "1e3",
                                        "1E-2",
                                        "1_000.5",
                                        "1.2.3",
                                        ".",
                                        "-",
                                        "+",
                                        "",
                                        "1,5",
                                        "inf",
                                        "nan",
                                        "1e999",
                                        "１２",
                                        "0x10",
                                        "--1",
                                        "656.3139608297422"}) {
    SCOPED_TRACE(number);
    const std::optional<double> read = ReadNumber(number);
    // The expected value comes from ReadNumber itself, so the row 1e999 expects 0 whether the
    // reader gives nothing or infinity.
    const double offset = read && std::isfinite(*read) ? *read : 0;
    const TakePlay play = Follow("  SOFFS " + std::string(number) + " 0\n>\n");
    // -0 and 0 compare equal as doubles, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(play.offset), std::signbit(offset));
    EXPECT_TRUE(play.offset == offset) << play.offset << " " << offset;
  }
}

// An empty item whose notes hold words times words, not a picture (ノートを文字に).
TEST(TakeFollower, TellsAnEmptyItemThatHoldsWords) {
  const struct {
    const char* name;
    const char* block;
    bool wordsOnly;
  } rows[] = {
      {"notes without a take", "  POSITION 1\n  LENGTH 2\n  <NOTES\n    |歌詞\n    |\n  >\n>\n",
       true},
      {"blank notes", "  POSITION 1\n  LENGTH 2\n  <NOTES\n    |  \n    |\n  >\n>\n", false},
      {"no notes", "  POSITION 1\n  LENGTH 2\n>\n", false},
      {"a take marker's EMPTY source", "  <NOTES\n    |la\n  >\n  <SOURCE EMPTY\n  >\n>\n", true},
      {"a take's name", "  <NOTES\n    |la\n  >\n  NAME vocal.wav\n>\n", false},
      {"a take's source", "  <NOTES\n    |la\n  >\n  <SOURCE WAVE\n    FILE a.wav\n  >\n>\n",
       false},
      {"a notes line that looks like a block", "  <NOTES\n    |<SOURCE WAVE\n  >\n>\n", true},
  };
  // A NAME line or a source other than EMPTY clears the flag. In the last row the "|" makes
  // "<SOURCE WAVE" plain text; if it opened a block, the two closing lines would not be enough to
  // end the item and Done would stay false.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Follow(row.block).wordsOnly, row.wordsOnly);
  }
}

// The item of the facts page, from a real project: its second take is the active one.
TEST(TakeFollower, RealProjectItem) {
  const std::string bytes =
      test::ReadAll(test::CorpusPath("rpp/LazyBone2017__tears_dont_fall__project.rpp"));
  if (bytes.empty())
    GTEST_SKIP() << "no corpus";
  std::istringstream lines(bytes);
  std::size_t number = 0;
  TakeFollower follower;
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // getline splits at LF only. On a CR LF file the CR would stay on the line, and a closing ">"
    // would no longer be a bare ">".
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::string_view text = line;
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    // The item is found by its line number, counted from 1. If the corpus file ever changes, the
    // assertion stops the test here instead of letting it follow some other block.
    if (number == 696) {
      ASSERT_EQ(text, "<ITEM");
      in = true;
    } else if (in) {
      // The "<ITEM" line itself is not passed on: as in Follow, the first line the follower gets
      // is the one after it.
      follower.Line(text);
      if (follower.Done())
        break;
    }
  }
  // The loop also ends when the file runs out of lines, so reaching this point does not yet mean
  // that the item was closed.
  ASSERT_TRUE(follower.Done());
  TakePlay wanted = Play(SourceKind::Media, 15.81272108843538, 1, "01-Guitar0-240929_1418.wav");
  wanted.loops = true;  // the item's own LOOP 1
  EXPECT_EQ(follower.Active(), wanted);
}

}  // namespace
}  // namespace sequora
