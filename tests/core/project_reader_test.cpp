#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/project_reader.h"
#include "support/test_support.h"

namespace sequora {
namespace {

std::string Item(std::string_view position, std::string_view length) {
  return "    <ITEM\n      POSITION " + std::string(position) +
         "\n      SNAPOFFS 0\n      LENGTH " + std::string(length) + "\n    >\n";
}

struct ReadCase {
  std::string name;
  std::string bytes;
  TrackFilter track;
  std::vector<MediaItem> expected;
  int brokenItems;  // "異常:RPPが変" lines
};

TEST(ProjectReader, ReadsItemsOfSelectedTracks) {
  const std::string twoTracks = "<REAPER_PROJECT\n" + Item("9", "1") + "  <TRACK\n" +
                                Item("0", "1") + Item("2", "1") + "  >\n  <TRACK\n" +
                                Item("1", "0.5") + "  >\n>\n";
  const ReadCase cases[] = {
      {"every track, in file order",
       twoTracks,
       std::nullopt,
       {{9, 1}, {0, 1}, {2, 1}, {1, 0.5}},
       0},
      {"track 2 only", twoTracks, std::vector<std::uint64_t>{2}, {{1, 0.5}}, 0},
      {"track 0 is before the first track", twoTracks, std::vector<std::uint64_t>{0}, {{9, 1}}, 0},
      {"tracks in any order keep file order",
       twoTracks,
       std::vector<std::uint64_t>{2, 1},
       {{0, 1}, {2, 1}, {1, 0.5}},
       0},
      {"empty list takes nothing", twoTracks, std::vector<std::uint64_t>{}, {}, 0},
      {"CR LF line ends",
       "<TRACK\r\n<ITEM\r\nPOSITION 12.5\r\nX\r\nLENGTH 2\r\n",
       std::nullopt,
       {{12.5, 2}},
       0},
      {"lone CR line ends",
       "<TRACK\r<ITEM\rPOSITION 12.5\rX\rLENGTH 2\r",
       std::nullopt,
       {{12.5, 2}},
       0},
      {"full-width digits in Windows-31J",
       "<ITEM\nPOSITION \x82\x50\x82\x51\nX\nLENGTH 1.25e1\n",
       std::nullopt,
       {{12, 12.5}},
       0},
      {"blanks around the number",
       "<ITEM\nPOSITION   3.5  \nX\nLENGTH 1\n",
       std::nullopt,
       {{3.5, 1}},
       0},
      {"the last line loses its last character",
       "<ITEM\nPOSITION 3.5\nX\nLENGTH 125",
       std::nullopt,
       {{3.5, 12}},
       0},
      {"a second occurrence ends the piece",
       "<ITEM\nPOSITION 1.5 POSITION 7\nX\nLENGTH 1\n",
       std::nullopt,
       {{1.5, 1}},
       0},
      {"no POSITION after the item",
       "<ITEM\nSOMETHING\n" + Item("4", "1"),
       std::nullopt,
       {{4, 1}},
       1},
      {"no LENGTH on the third line",
       "<ITEM\nPOSITION 1\nLENGTH 1\nX\n" + Item("4", "1"),
       std::nullopt,
       {{4, 1}},
       1},
      {"item on the last but one line", "<ITEM\nX", std::nullopt, {}, 1},
      {"a marker inside a longer line",
       "x<TRACKy\nz<ITEMz\nPOSITIONS POSITION 2\n\nLENGTH 3\n",
       std::vector<std::uint64_t>{1},
       {{2, 3}},
       0},
      {"a lead byte takes the P of POSITION",
       "<ITEM\n\x83POSITION 1\nX\nLENGTH 1\n",
       std::nullopt,
       {},
       1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::Recorder recorder;
    std::vector<MediaItem> items =
        ReadMediaItemsFromBytes(row.bytes, row.track, recorder.console(), "test.rpp");
    ASSERT_EQ(items.size(), row.expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].position, row.expected[i].position);
      EXPECT_EQ(items[i].length, row.expected[i].length);
    }
    EXPECT_EQ(recorder.OutLines(),
              std::vector<std::string>(static_cast<std::size_t>(row.brokenItems), "異常:RPPが変"));
  }
}

TEST(ProjectReader, StopsOnItemsItCannotRead) {
  const struct {
    std::string name;
    std::string bytes;
    std::string messagePart;
  } cases[] = {
      {"item on the last line", "<TRACK\n<ITEM\n", "2行目"},
      {"item without a line end at the end", "<ITEM", "1行目"},
      {"file ends before LENGTH", "<ITEM\nPOSITION 1\nX\n", "1行目"},
      {"decimal comma", "<ITEM\nPOSITION 12,5\nX\nLENGTH 1\n", "12,5"},
      {"tab after the word", "<ITEM\nPOSITION\t12.5\nX\nLENGTH 1\n", "POSITION "},
      {"bad length", "<ITEM\nPOSITION 1\nX\nLENGTH x\n", "4行目"},
      {"empty number", "<ITEM\nPOSITION 1\nX\nLENGTH ", "長さ"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::Recorder recorder;
    try {
      ReadMediaItemsFromBytes(row.bytes, std::nullopt, recorder.console(), "test.rpp");
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("test.rpp"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.messagePart), std::string::npos) << e.what();
    }
  }
}

// The file is read in pieces, so every line, marker and field may be cut anywhere: the walk
// must come to the same items, console lines and failure whatever the size of the pieces.
TEST(ProjectReader, PiecesOfAnySizeReadAlike) {
  const std::string item = Item("1.5", "0.5");
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"items on two tracks", "<TRACK\r\n" + item + "<TRACK\r\n" + Item("2", "1") + Item("3", "1")},
      {"lone CR line ends", "<TRACK\r<ITEM\rPOSITION 12.5\rX\rLENGTH 2\r<ITEM\rY\r"},
      {"markers inside longer lines", "x<TRACKy\nz<ITEMz\nPOSITIONS POSITION 2\n<ITEM\nLENGTH 3\n"},
      {"items that overlap",
       "<ITEM\n<ITEM POSITION 1\nPOSITION 2 <ITEM\nLENGTH 3 <TRACK\nX\n"
       "LENGTH 4\nPOSITION 5\nX\nLENGTH 6\n"},
      {"a broken item, then a bad number",
       "<ITEM\nX\n" + item + "<ITEM\nPOSITION 1\nX\nLENGTH 1x\n" + item},
      {"Windows-31J in a field", "<ITEM\nPOSITION \x82\x50\x82\x51\nX\nLENGTH 1\n"},
      {"a lead byte before a marker", "\x81<TRACK\n\x81<ITEM\nPOSITION 1\nX\nLENGTH 1\n"},
      {"the file ends inside an item", "<TRACK\n" + item + "<ITEM\nPOSITION 1\nX\n"},
      {"the last line has no end", "<ITEM\nPOSITION 1\nX\nLENGTH 125"},
      {"an item on the last line", "<ITEM\nPOSITION 1\nX\nLENGTH 1\n<ITEM"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string wholeOutcome;
    for (std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{1}, std::size_t{2},
                                  std::size_t{3}, std::size_t{5}, std::size_t{7}}) {
      SCOPED_TRACE(pieceSize);
      test::Recorder recorder;
      std::string outcome;
      try {
        for (const MediaItem& got :
             ReadMediaItemsFromBytes(row.bytes, std::nullopt, recorder.console(), "t", pieceSize))
          outcome += std::to_string(got.position) + "/" + std::to_string(got.length) + " ";
      } catch (const std::runtime_error& e) {
        outcome += e.what();
      }
      for (const std::string& event : recorder.events)
        outcome += " " + event;
      if (wholeOutcome.empty())
        wholeOutcome = outcome;
      EXPECT_EQ(outcome, wholeOutcome);
    }
  }
}

// Item blocks as REAPER writes them are read at once, their numbers eight digits at a time;
// one byte at a time they are walked line by line. Both must read every number alike, to the
// last bit, and refuse the same ones.
TEST(ProjectReader, FieldsReadAtOnceReadAsLineByLine) {
  const std::string_view numbers[] = {
      "0",
      "7",
      "12345678",
      "123456789",
      "1234567812345678",
      "123456789012345",
      "1234567890123456",
      "0.5",
      ".5",
      "5.",
      "00000000.00000001",
      "12345678.1234567",
      "1234567.1234567",
      "656.3139608297422",
      "25.26315789483488",
      "0.000000",
      "54.000000",
      "99999999999999.9",
      "1.2.3",
      "12a",
      "1e5",
      "-1",
      "+1",
      " 1",
      ".",
      "1..2",
      "１２",
  };
  for (const std::string_view number : numbers) {
    SCOPED_TRACE(number);
    // Once in the middle of the project, and once at its end, where fewer than eight bytes
    // follow the number.
    const std::string inMiddle = Item(number, number) + Item("1", "1");
    const std::string atEnd = Item("2", "2") +
                              "    <ITEM\r\n      POSITION 1\r\n      SNAPOFFS "
                              "0\r\n      LENGTH " +
                              std::string(number) + "\r\n";
    for (const std::string& bytes : {inMiddle, atEnd}) {
      std::vector<std::string> outcomes;
      for (std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{1}}) {
        test::Recorder recorder;
        std::string outcome;
        try {
          for (const MediaItem& got :
               ReadMediaItemsFromBytes(bytes, std::nullopt, recorder.console(), "t", pieceSize)) {
            char exact[64];
            std::snprintf(exact, sizeof exact, "%a/%a ", got.position, got.length);
            outcome += exact;
          }
        } catch (const std::runtime_error& e) {
          outcome += e.what();
        }
        outcomes.push_back(outcome);
      }
      EXPECT_EQ(outcomes[0], outcomes[1]);
    }
  }
}

// With the takes wanted, every item carries what its active take plays, read alike in pieces
// of any size, whether its block is read at once or line by line, with its MUTE line and on
// the last item too; items on other tracks do not disturb it.
TEST(ProjectReader, ReadsWhatEachItemsActiveTakePlays) {
  const std::string bytes =
      "<REAPER_PROJECT\r\n  <TRACK\r\n"
      "    <ITEM\r\n      POSITION 1\r\n      SNAPOFFS 0\r\n      LENGTH 2\r\n"
      "      MUTE 1 0\r\n      SOFFS 1.5\r\n      PLAYRATE 2 1 0 -1 0 0.0025\r\n"
      "      <SOURCE VIDEO\r\n        FILE \"a.mp4\"\r\n      >\r\n"
      "      TAKE SEL\r\n      SOFFS 3\r\n"
      "      <SOURCE WAVE\r\n        FILE \"\x82\xa0.wav\"\r\n      >\r\n    >\r\n"
      "  >\r\n  <TRACK\r\n"
      "    <ITEM\r\n      POSITION 9\r\n      SNAPOFFS 0\r\n      LENGTH 1\r\n"
      "      SOFFS 7\r\n      <SOURCE VIDEO\r\n        FILE \"skipped.mp4\"\r\n      >\r\n    >\r\n"
      "  >\r\n  <TRACK\r\n"
      "    <ITEM\r\n      POSITION 3\r\n      SNAPOFFS 0\r\n      LENGTH 1\r\n"
      "      MUTE 0 0\r\n      <SOURCE SECTION\r\n        LENGTH 4\r\n        MODE 3\r\n"
      "        STARTPOS 10\r\n        <SOURCE VIDEO\r\n          FILE 'b c.mov'\r\n"
      "        >\r\n      >\r\n    >\r\n"
      "    <ITEM\r\n      POSITION 5\r\n      SNAPOFFS 0\r\n      LENGTH 1\r\n"
      "      SOFFS 0.25\r\n      <SOURCE MIDI\r\n        E 0 90 3c 60\r\n      >\r\n    >\r\n"
      "  >\r\n>\r\n";
  const TrackFilter tracks = std::vector<std::uint64_t>{1, 3};
  std::string whole;
  for (std::size_t pieceSize :
       {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
    SCOPED_TRACE(pieceSize);
    test::Recorder recorder;
    ProjectFacts facts;
    facts.takes = true;
    const std::vector<MediaItem> items =
        ReadMediaItemsFromBytes(bytes, tracks, recorder.console(), "t", pieceSize, &facts);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].muted);
    EXPECT_EQ(items[0].play.kind, SourceKind::Media);
    EXPECT_EQ(items[0].play.offset, 3);
    EXPECT_EQ(items[0].play.rate, 1);
    EXPECT_EQ(items[0].play.file, "あ.wav") << "the code page of older saves";
    EXPECT_FALSE(items[1].muted);
    EXPECT_TRUE(items[1].play.reversed);
    EXPECT_EQ(items[1].play.sectionStart, 10);
    EXPECT_EQ(items[1].play.sectionLength, 4);
    EXPECT_EQ(items[1].play.file, "b c.mov");
    EXPECT_EQ(items[2].play.kind, SourceKind::Midi);
    EXPECT_EQ(items[2].play.offset, 0.25);
    EXPECT_TRUE(recorder.events.empty());
  }
  // Without the takes wanted, nothing of them is read.
  test::Recorder recorder;
  ProjectFacts facts;
  for (const MediaItem& item :
       ReadMediaItemsFromBytes(bytes, tracks, recorder.console(), "t", 1 << 20, &facts))
    EXPECT_EQ(item.play, TakePlay{});
}

// What a read with the takes wanted comes to, every number to its last bit: the items with
// their flags and takes, the console's lines, the facts and the failure.
std::string TakesRead(std::string_view bytes, std::size_t pieceSize) {
  test::Recorder recorder;
  ProjectFacts facts;
  facts.takes = true;
  std::string outcome;
  const auto number = [&outcome](double value) {
    char exact[40];
    std::snprintf(exact, sizeof exact, "%a ", value);
    outcome += exact;
  };
  try {
    for (const MediaItem& item :
         ReadMediaItemsFromBytes(bytes, std::nullopt, recorder.console(), "t", pieceSize, &facts)) {
      const TakePlay& play = item.play;
      outcome += "item ";
      for (const double value : {item.position, item.length, play.offset, play.sectionStart,
                                 play.rate, play.sectionLength})
        number(value);
      outcome += std::to_string(static_cast<int>(play.kind)) + (item.muted ? " muted" : "") +
                 (play.reversed ? " reversed" : "") + (play.loops ? " loops" : "") +
                 (play.wordsOnly ? " words" : "") + " [" + play.file + "]";
      for (const StretchMarker& marker : play.markers) {
        outcome += " sm ";
        number(marker.pos);
        number(marker.source);
      }
      outcome += "\n";
    }
    outcome += "tracks " + std::to_string(facts.tracks) + "\n";
    if (facts.fps)
      number(*facts.fps);
  } catch (const std::runtime_error& e) {
    outcome += e.what();
  }
  for (const std::string& event : recorder.events)
    outcome += "\n" + event;
  return outcome;
}

// Item blocks that lie whole in a piece are followed by the fast reader, which looks closer
// only at lines whose first letters can matter; in pieces of one byte every line is walked
// whole. Both must come to the same takes in every form REAPER or a hand may write a block.
TEST(ProjectReader, TakesReadAtOnceReadAsLineByLine) {
  const struct {
    const char* name;
    const char* lines;  // the item's own lines after LENGTH, each ended by "\n"
  } rows[] = {
      {"file names quoted every way",
       "SOFFS 1.5\nPLAYRATE 1.37 1 0 -1 0 0.0025\n<SOURCE VIDEO\n  FILE \"C:\\a b\\c.mp4\" 1\n>\n"
       "TAKE\n<SOURCE VIDEO\n  FILE 'it \"is\".mov'\n>\nTAKE SEL\n<SOURCE VIDEO\n"
       "  FILE `it's.mp4`\n>\nTAKE\n<SOURCE VIDEO\n  FILE plain.mp4 1\n>\n"},
      {"an unquoted name and one in the code page of older saves",
       "<SOURCE VIDEO\n  FILE clip.mp4\n>\nTAKE SEL\n<SOURCE WAVE\n  FILE \"\x82\xa0.wav\"\n>\n"},
      {"odd spacing",
       "\tSOFFS\t2.25\n SOFFS  3\nPLAYRATE   0.5\t1\nLOOP\t1\n  MUTE\t1 0\n"
       "<SOURCE   VIDEO\n\t\tFILE\t\"t.mp4\"\n  \t>\nSOFFS 4 \n"},
      {"keywords that only begin like one",
       "SOFFSET 9\nSMOOTH 1\nSNAPOFFS 2\nSEL 1\nMUTED 1\nTAKES SEL\nTAKEN\nLOOPS 1\nPLAYRATE2 3\n"
       "PLAY 4\nLENGTHS 5\nSOFFS 6\nFILE \"not.mp4\"\n<SOURCE VIDEO\n  FILES \"no.mp4\"\n"
       "  FILE \"yes.mp4\"\n>\n"},
      {"several takes, the last selected, one empty",
       "SOFFS 1\n<SOURCE VIDEO\n  FILE a.mp4\n>\nTAKE NULL\nTAKE\nSOFFS 2\nPLAYRATE 2\n"
       "<SOURCE VIDEO\n  FILE b.mp4\n>\nTAKE SEL\nSOFFS 3\nPLAYRATE 3\nSM 0 0 + 1 2 0.5 + 2 2.5\n"
       "<SOURCE VIDEO\n  FILE c.mp4\n>\n"},
      {"an empty take selected", "<SOURCE VIDEO\n  FILE a.mp4\n>\nTAKE NULL SEL\n"},
      {"a section and blocks nested in the item",
       "MUTE 0 0\n<NOTES 0 2\n  |SOFFS 9\n  |TAKE SEL\n  |MUTE 1\n>\n<VOLENV\n  ACT 1 -1\n"
       "  PT 0 1 0\n  <BEZIER\n    SOFFS 8\n  >\n>\nSOFFS 0.5\nLOOP 1\n<SOURCE SECTION\n"
       "  LENGTH 4\n  STARTPOS 10\n  MODE 2\n  <SOURCE VIDEO\n    FILE \"in.mp4\"\n"
       "    <EXTRA\n      FILE \"not.mp4\"\n    >\n  >\n  FILE \"no.mp4\"\n>\n"
       "<TAKEFX\n  <VST \"x\"\n    FILE \"no.wav\"\n  >\n>\nMUTE 1\n"},
      {"sources that are no file",
       "<SOURCE MIDI\n  HASDATA 1 960 QN\n  E 0 90 3c 60\n>\nTAKE SEL\n<SOURCE VIDEOEFFECT\n"
       "  <CODE\n    | gfx_blit 0\n  >\n>\n"},
      {"numbers in every form",
       "SOFFS -1.5\nPLAYRATE 1e0 1\nLOOP 1.0\nSM 0 0 + 1_0 2\n"
       "TAKE SEL\nSOFFS 1_000.5\nPLAYRATE -2\nLOOP 2\nSM x y + 3 4\n"},
      {"numbers that are no numbers", "SOFFS abc\nPLAYRATE 0\nLOOP\nSOFFS\nSM\nMUTE x\n"},
      {"the first MUTE decides", "MUTE 0\nMUTE 1\n"},
      {"notes with words and no take", "<NOTES 0 2\n  |a few words\n  |\n>\n"},
      {"notes with blanks alone", "<NOTES 0 2\n|   \n  |\n>\n"},
      {"notes beside a take's name", "NAME clip\n<NOTES 0 2\n  |words\n>\n"},
      {"notes beside an empty source", "<NOTES\n  |words\n  >not the end\n>\n<SOURCE EMPTY\n>\n"},
      {"notes and a name that only begins like one", "NAMES x\nNA\n<NOTES\n|x\n>\n"},
      {"a muted item", "<X\n  MUTE 0\n>\nMUTE 1 0\n"},
      {"blank lines and \"<\" or \">\" within lines",
       "\n   \nNAME \"a<b>c\"\n  > x\nSOFFS 1\nNAME <SOURCE\n"},
      {"a lone CR ends a line", "NAME a\rSOFFS 7\rPLAYRATE 2\n<SOURCE VIDEO\rFILE cr.mp4\r>\n"},
      {"a marker's text inside a line opens an item", "NAME \"<ITEM\"\nSOFFS 1\n"},
      {"a track's marker inside a line", "NOTE <TRACK\nSOFFS 1\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The item between two plain ones, whose blocks go on and which must not be disturbed.
    std::string lines = row.lines;
    std::string indented;
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t next = lines.find('\n', at);
      indented += "      " + lines.substr(at, next - at + 1);
      at = next + 1;
    }
    const std::string lf = "<REAPER_PROJECT\n  <TRACK\n" + Item("1", "1") +
                           "    <ITEM\n      POSITION 2\n      SNAPOFFS 0\n      LENGTH 3\n" +
                           indented + "    >\n" + Item("4", "1") + "  >\n>\n";
    std::string crlf;
    for (const char c : lf)
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes : {lf, crlf}) {
      SCOPED_TRACE(bytes.size() == lf.size() ? "LF" : "CR LF");
      const std::string whole = TakesRead(bytes, std::size_t{1} << 20);
      EXPECT_NE(whole.find("item "), std::string::npos) << whole;
      for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(pieceSize);
        EXPECT_EQ(TakesRead(bytes, pieceSize), whole);
      }
    }
  }
}

// The same over every project of the corpus.
TEST(ProjectReader, CorpusTakesReadAtOnceReadAsLineByLine) {
  if (test::CorpusDir().empty())
    GTEST_SKIP() << "no corpus to read: the build's SEQUORA_CORPUS_DIR is empty";
  std::size_t projects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::CorpusPath("rpp"))) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".rpp" && extension != ".RPP")
      continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++projects;
    const std::string bytes = test::ReadAll(entry.path());
    const std::string whole = TakesRead(bytes, std::size_t{1} << 20);
    const std::string lineByLine = TakesRead(bytes, 1);
    // A project's reading is long: the first line that differs tells enough.
    std::size_t at = 0;
    while (at < whole.size() && at < lineByLine.size() && whole[at] == lineByLine[at])
      ++at;
    const std::size_t from = whole.rfind('\n', at) == std::string::npos ? 0 : whole.rfind('\n', at);
    EXPECT_EQ(lineByLine.substr(from, 300), whole.substr(from, 300));
  }
  EXPECT_GT(projects, 0u);
}

TEST(ProjectReader, SkippedTracksAreNeverLookedAt) {
  // A broken item on an unselected track neither stops nor warns.
  test::Recorder recorder;
  auto items = ReadMediaItemsFromBytes("<TRACK\n<ITEM\n<TRACK\n" + Item("1", "1"),
                                       std::vector<std::uint64_t>{2}, recorder.console(), "t");
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(recorder.events.empty());
}

TEST(ProjectReader, MissingFileAndFolderAreReported) {
  test::TempDir dir;
  test::Recorder recorder;
  EXPECT_THROW(ReadMediaItems((dir.path / "none.rpp").string(), std::nullopt, recorder.console()),
               std::runtime_error);
  EXPECT_THROW(ReadMediaItems(dir.path.string(), std::nullopt, recorder.console()),
               std::runtime_error);
}

// The number of the line that starts right after text, counted here the plain way: LF, CR LF
// and a lone CR each end one line.
std::size_t LineAfter(std::string_view text) {
  std::size_t number = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++number;
  }
  return number;
}

// The number of a failing line is counted on the file once more: it must be the number of the
// line, the same that the bytes give in memory, with mixed line ends, past the first piece and
// with a CR LF that the end of a piece parts.
TEST(ProjectReader, AFailureInAFileNamesItsLine) {
  test::TempDir dir;
  std::string filler;
  for (int i = 0; filler.size() < (std::size_t{3} << 20); ++i)
    filler += i % 3 == 0 ? "  FILLER\r\n" : i % 3 == 1 ? "  FILLER\r" : "  FILLER\n";
  // The file is read in pieces of 256 KiB: its CR is the first piece's last byte.
  const std::string cutCrLf =
      "<TRACK\r\n" + std::string((std::size_t{256} << 10) - 9, 'x') + "\r\n  FILLER\r\n";
  const struct {
    std::string name;
    std::string before;  // the lines before the failing one's block
    std::string block;
    std::size_t linesIn;  // of the failing line in the block, from 0
    std::string expected;
  } cases[] = {
      {"after 3 MB of mixed line ends", "<TRACK\r\n" + filler, Item("1", "bad"), 3, "長さ「bad」"},
      {"an item cut by the end", filler + "\r", "<ITEM\r\nPOSITION 1\r\n", 0, "<ITEM の後"},
      {"a CR LF parted by the end of a piece", cutCrLf, Item("bad", "1"), 1, "位置「bad」"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string bytes = row.before + row.block;
    const auto path = dir.Write("project.rpp", bytes);
    test::Recorder recorder;
    std::string fromFile;
    std::string fromBytes;
    try {
      ReadMediaItems(path.string(), std::nullopt, recorder.console());
    } catch (const std::runtime_error& e) {
      fromFile = e.what();
    }
    try {
      ReadMediaItemsFromBytes(bytes, std::nullopt, recorder.console(), path.string());
    } catch (const std::runtime_error& e) {
      fromBytes = e.what();
    }
    const std::string line = std::to_string(LineAfter(row.before) + row.linesIn) + "行目: ";
    EXPECT_NE(fromFile.find(line + row.expected), std::string::npos) << fromFile;
    EXPECT_EQ(fromFile, fromBytes);
  }
}

TEST(ProjectReader, RealProjects) {
  const struct {
    std::string file;
    std::size_t items;
    std::size_t broken;
  } cases[] = {
      {"rpp/lnqs__intrusion__data__music.rpp", 40, 0},
      {"rpp/Perlence__rpp__tests__data__empty.RPP", 0, 0},
      {"rpp/navid-m__grim__tests__sample_project.rpp", 0, 18},
      {"rpp/hugh-jessel__NYP-EGL314-MSP1__Final-Demonstration__Assets__Audio_Assets__Reaper__"
       "314MAINREAPER_POC_FINAL.rpp",
       633, 0},
  };
  if (test::CorpusDir().empty())
    GTEST_SKIP() << "no corpus to read: the build's SEQUORA_CORPUS_DIR is empty";
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file);
    const auto path = test::CorpusPath(row.file);
    ASSERT_TRUE(std::filesystem::exists(path)) << "not in SEQUORA_CORPUS_DIR: " << path;
    test::Recorder recorder;
    auto items = ReadMediaItems(path.string(), std::nullopt, recorder.console());
    EXPECT_EQ(items.size(), row.items);
    EXPECT_EQ(recorder.OutLines().size(), row.broken);
  }
}

}  // namespace
}  // namespace sequora
