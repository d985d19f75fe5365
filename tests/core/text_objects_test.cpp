/*
 * Turns the regions, notes and take names of REAPER projects into text objects and reads the
 * produced .exo and .object text back to compare words, frames and layers. Convert runs a
 * conversion in memory, Objects parses the result, TextObjects picks out the text objects, and
 * FromExoHex or FromAviutl2 undoes the text encoding of the editor concerned. ReadTextItems and
 * CleanText are also tested on their own, ahead of any layout. kExpected counts frames and layers
 * from 1 as .exo does, so the .object test subtracts 1. Tests that need corpus files are skipped
 * without them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/object_format.h"
#include "conversion/pipeline.h"
#include "conversion/text_codec.h"
#include "conversion/text_object.h"
#include "conversion/text_reader.h"
#include "support/test_support.h"

namespace sequora {
namespace {

// One object of an object file: its own keys and its sections' lines in order.
struct FileObject {
  std::map<std::string, std::string> header;
  // Lists of pairs keep the order of the keys and any repeated key; the header above is a map and
  // loses both.
  std::vector<std::vector<std::pair<std::string, std::string>>> sections;

  // The first match wins. A missing key gives a marker text instead of an error, so the failed
  // comparison shows what happened; a section that does not exist throws from at().
  std::string Value(std::size_t section, const std::string& key) const {
    for (const auto& [k, v] : sections.at(section))
      if (k == key)
        return v;
    return "<missing>";
  }
  // The keys keep the order of the file, which the comparison with the corpus layouts relies on.
  std::vector<std::string> Keys(std::size_t section) const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : sections.at(section))
      keys.push_back(k);
    return keys;
  }
};

// The objects of an object file or of a corpus file in UTF-8 ([n] and [n.k], or the
// alias's [Object] and [Object.k]); the [exedit] header is left out.
std::vector<FileObject> Objects(std::string_view text) {
  std::vector<FileObject> objects;
  // Maps an object's name to its index in objects, so that [0] and [0.1] reach the same entry and
  // the result keeps the order of first appearance.
  std::map<std::string, std::size_t> byName;
  // lines and header say where the next key=value line goes. At most one is set, and while both
  // are null such lines are dropped. They point into vectors that may move when they grow, so both
  // are cleared at each section line before anything is added.
  std::vector<std::pair<std::string, std::string>>* lines = nullptr;
  std::map<std::string, std::string>* header = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string line(text.substr(pos, end - pos));
    // CR LF counts as one line end, a lone CR or LF as another. On a last line without an ending,
    // end equals the size: substr is still valid there and empty, and pos steps past the size,
    // which ends the loop.
    pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      const std::string inner = line.substr(1, line.size() - 2);
      const std::size_t dot = inner.find('.');
      // Without a dot this takes the whole name, since dot is npos. The number after the dot is
      // not read: sections are numbered in the order they come, so "0.2" standing first would be
      // section 0.
      const std::string object = inner.substr(0, dot);
      lines = nullptr;
      header = nullptr;
      // Both pointers are already null here, so the keys under this heading are skipped until the
      // next one.
      if (object == "exedit")
        continue;
      // The size before the insertion is the index that emplace_back below is about to fill; for a
      // known name the stored index is kept.
      auto [at, fresh] = byName.try_emplace(object, objects.size());
      if (fresh)
        objects.emplace_back();
      FileObject& o = objects[at->second];
      if (dot == std::string::npos) {
        header = &o.header;
      } else {
        o.sections.emplace_back();
        lines = &o.sections.back();
      }
      continue;
    }
    // Only the first "=" separates, so a value may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    if (header)
      (*header)[line.substr(0, eq)] = line.substr(eq + 1);
    else if (lines)
      lines->push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return objects;
}

// The text of an .exo's text= value: UTF-16LE hex up to its ending zero, CR LF as LF.
std::string FromExoHex(const std::string& hex) {
  std::u16string units;
  // Four hex digits make one unit, low byte first: "4230" is 0x42 | 0x30 << 8 = 0x3042, あ. The
  // bound leaves an incomplete group at the end unread.
  for (std::size_t i = 0; i + 3 < hex.size(); i += 4) {
    const auto unit = static_cast<char16_t>(std::stoi(hex.substr(i, 2), nullptr, 16) |
                                            std::stoi(hex.substr(i + 2, 2), nullptr, 16) << 8);
    // What follows the first zero unit is padding up to the fixed size of the field.
    if (unit == 0)
      break;
    units.push_back(unit);
  }
  std::string text = Utf16ToUtf8(units);
  std::string lf;
  // A CR is dropped only in front of an LF, so a stray CR stays in the result and makes the
  // comparison fail.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      lf += text[i];
  return lf;
}

// AviUtl2's reading of a text value: \n a line break, \\ a backslash, nothing else escaped.
std::string FromAviutl2(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      EXPECT_LT(i + 1, value.size()) << value;
      // The check above does not stop the function. If the backslash is the last character, this
      // reads the terminating zero, which is allowed on a const string, and the next check fails
      // as well.
      const char next = value[i + 1];
      EXPECT_TRUE(next == 'n' || next == '\\') << "AviUtl2 refuses \\" << next << " in " << value;
      text += next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      text += value[i];
    }
  }
  return text;
}

std::string Fixture() {
  return test::DataPath("texts/lyrics.rpp").string();
}

// A project (the fixture unless given) converted to output (its extension chooses the format)
// at 30 fps unless given; the bytes as UTF-8 text.
std::string Convert(const std::string& output, WindowInputs inputs,
                    test::Recorder* recorder = nullptr, const std::string& project = Fixture(),
                    const std::string& fps = "30") {
  MyDict dict;
  dict.RPPPath = project;
  dict.EXOPath = output;
  dict.fps = fps;
  const Conversion conversion = MakeConversion(FormatForOutput(output), dict, inputs);
  test::Recorder local;
  std::string bytes;
  // The pieces are gathered in bytes and Convert itself writes no file, so callers can pass a bare
  // name such as "out.exo" to choose the format.
  StreamObjects(
      conversion, (recorder ? recorder : &local)->console(),
      [&](std::string_view piece) {
        bytes += piece;
        return true;
      },
      nullptr);
  // The .exo bytes are in code page 932 and are decoded only when complete, because a two-byte
  // character could lie across two pieces.
  return conversion.format->name == "exo" ? DecodeCp932(bytes) : bytes;
}

WindowInputs AllTexts() {
  WindowInputs inputs;
  inputs.RegionTexts = true;
  inputs.NoteTexts = true;
  inputs.TakeNameTexts = true;
  return inputs;
}

// The fixture's note as it must appear in the output, with "<?" changed to a full-width "＜?".
// ReadTextItems still returns the plain form, so the cleaning takes place after reading.
const std::string kNote = "君の声が\n\nC:\\path\\＜?os.exit()?>\ttab";

// What the fixture's texts are, in time order, and where they land: the media objects take
// layers 1 and 2, the texts the layers after them, never two on one frame of a layer.
struct Expected {
  std::string text;
  // Frames count from 1 and both ends are included. At 30 fps the note from second 1 to second 3
  // covers 1 × 30 + 1 = 31 to 3 × 30 = 90.
  std::int64_t start;
  std::int64_t end;
  std::int64_t layer;
};
// Each text takes the first layer that is free at its start. "Intro" gets 3; "Take two" overlaps
// it and gets 4; the note overlaps both and gets 5. "Verse 1" starts at 121, right after "Intro"
// ends at 120, so it returns to 3. In the same way "closing" follows on 4 and the last text on 5.
const std::vector<Expected> kExpected{
    {"Intro", 1, 120, 3},     {"Take two – サビ", 1, 150, 4},
    {kNote, 31, 90, 5},       {"Verse 1: 夜に駆ける", 121, 240, 3},
    {"closing", 151, 300, 4}, {"He said \"hi\" \\o/ 🎤", 181, 210, 5},
};

// The result points into objects, so the caller has to keep that vector alive and unchanged; a
// temporary would leave the pointers dangling. nameKey differs by format: "_name" in .exo and
// "effect.name" in .object.
std::vector<const FileObject*> TextObjects(const std::vector<FileObject>& objects,
                                           const std::string& nameKey) {
  std::vector<const FileObject*> texts;
  for (const FileObject& o : objects)
    if (!o.sections.empty() && o.Value(0, nameKey) == "テキスト")
      texts.push_back(&o);
  return texts;
}

TEST(TextReader, ReadsRegionsNotesAndTakeNamesByTheRules) {
  test::Recorder recorder;
  // nullopt means no track filter. The four flags are regions, notes, take names and, last,
  // whether muted items are skipped.
  const TextsRead read =
      ReadTextItems(Fixture(), std::nullopt, {true, true, true, false}, recorder.console());
  std::vector<std::string> texts;
  for (const TextItem& t : read.texts)
    texts.push_back(t.text);
  // Regions first (the file's order), the `|` of each note line gone, the active take's name,
  // a take named after its file without the extension; markers, a region without its end
  // line, a backward region, blank notes and a media item's notes give nothing.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Intro", "Verse 1: 夜に駆ける", "He said \"hi\" \\o/ 🎤",
                       "君の声が\n\nC:\\path\\<?os.exit()?>\ttab", "Take two – サビ", "closing"}));
  EXPECT_EQ(read.backwardRegions, 1u);
  EXPECT_EQ(read.regionsWithoutEnd, 1u);
  EXPECT_EQ(read.notesOnMediaItems, 1u);
  // Only the backward region is announced on the console; the region without an end and the notes
  // on a media item are just counted.
  EXPECT_EQ(recorder.OutLines(),
            (std::vector<std::string>{"注意:リージョン「Backwards」は終わりが始まりより前なので"
                                      "文字にしません"}));
  ASSERT_EQ(read.texts.size(), 6u);
  // The note comes fourth, after the three regions. Its times are still project seconds; frames
  // enter only with the conversion.
  EXPECT_EQ(read.texts[3].start, 1);
  EXPECT_EQ(read.texts[3].end, 3);
}

// A backward region is told of only when regions are read: ticking notes or take names alone
// must not bring a warning about regions that nobody asked to show.
TEST(TextReader, BackwardRegionIsToldOnlyWhenRegionsAreAsked) {
  struct Case {
    const char* name;
    TextSources sources;
    std::size_t backward;
    std::vector<std::string> out;
  };
  const std::string line = "注意:リージョン「Backwards」は終わりが始まりより前なので文字にしません";
  const std::vector<Case> cases{
      {"regions", {true, false, false, false}, 1, {line}},
      {"regions and notes", {true, true, false, false}, 1, {line}},
      {"notes alone", {false, true, false, false}, 0, {}},
      {"take names alone", {false, false, true, false}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Recorder recorder;
    const TextsRead read = ReadTextItems(Fixture(), std::nullopt, c.sources, recorder.console());
    // With regions switched off the count itself is 0, so it is not only the message that is held
    // back.
    EXPECT_EQ(read.backwardRegions, c.backward);
    EXPECT_EQ(recorder.OutLines(), c.out);
  }
}

TEST(TextReader, TrackFilterAndMutingApplyToItemsNotRegions) {
  struct Case {
    const char* name;
    TrackFilter track;
    bool skipMuted;
    std::string rpp;
    std::vector<std::string> texts;
  };
  // The region "Song" covers the same second as the muted item "vocal", so the two muted cases
  // differ in nothing but the item.
  const std::string muted =
      "<REAPER_PROJECT\n  MARKER 1 0 Song 1\n  MARKER 1 1 \"\" 1\n  <TRACK\n    <ITEM\n"
      "      POSITION 0\n      LENGTH 1\n      MUTE 1 0\n      NAME vocal\n    >\n  >\n>\n";
  // The filter tells "no filter" from "no tracks": nullopt lets the items of every track through,
  // an empty list lets none. Regions belong to the project rather than to a track, so they remain
  // in both cases.
  const std::vector<Case> cases{
      {"only track 1: the region and the notes",
       std::vector<std::uint64_t>{1},
       false,
       test::ReadAll(Fixture()),
       {"Intro", "Verse 1: 夜に駆ける", "He said \"hi\" \\o/ 🎤",
        "君の声が\n\nC:\\path\\<?os.exit()?>\ttab"}},
      {"no track: regions alone",
       std::vector<std::uint64_t>{},
       false,
       test::ReadAll(Fixture()),
       {"Intro", "Verse 1: 夜に駆ける", "He said \"hi\" \\o/ 🎤"}},
      {"a muted item's take name, kept", std::nullopt, false, muted, {"Song", "vocal"}},
      {"a muted item's take name, left out", std::nullopt, true, muted, {"Song"}},
      {"CR LF lines and a continued note line",
       std::nullopt,
       false,
       "<REAPER_PROJECT\r\n  <TRACK\r\n    <ITEM\r\n      POSITION 2\r\n      LENGTH 1\r\n"
       "      <NOTES\r\n        |one\r\n        c| more\r\n        |two\r\n      >\r\n    >\r\n"
       "  >\r\n>\r\n",
       {"one more\ntwo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Recorder recorder;
    // In the last case the line "c| more" has text before its bar and continues the line above: "
    // more" is joined to "one" without a break, whereas "|two" starts a new line.
    const TextsRead read =
        ReadTextItemsFromBytes(c.rpp, c.track, {true, true, true, c.skipMuted}, recorder.console());
    std::vector<std::string> texts;
    for (const TextItem& t : read.texts)
      texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(TextRules, EveryKindOfCharacterBecomesSafeText) {
  // An array rather than a pointer, because the text holds a zero byte: sizeof less the terminator
  // gives the full length, where building a string from a pointer would stop after "nul".
  static constexpr char kControls[] = "nul\0bell\adel\x7F c1\xC2\x85 tab\tkept";
  // Control characters vanish without a replacement, U+0085 among them, but the tab stays. All
  // three kinds of line end become LF. Only the "<" of "<?" is changed, so tags such as <s200>
  // pass through.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"emoji 🎤 and kanji 歌", "emoji 🎤 and kanji 歌"},
      {"back\\slash and \"quotes\" and 'single'", "back\\slash and \"quotes\" and 'single'"},
      {"CR LF\r\nLF\nCR\rend", "CR LF\nLF\nCR\nend"},
      {std::string(kControls, sizeof kControls - 1), "nulbelldel c1 tab\tkept"},
      {"invalid \xFF byte", "invalid \xEF\xBF\xBD byte"},
      {"<?os.execute('x')?> runs no Lua; <s200> and <#ff0000> stay",
       "＜?os.execute('x')?> runs no Lua; <s200> and <#ff0000> stay"},
  };
  for (const auto& [raw, clean] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(CleanText(raw), clean);
  }
}

TEST(TextObjects, ExoTextsDecodeToTheExactWordsOnTheirOwnLayers) {
  const std::vector<FileObject> objects = Objects(Convert("out.exo", AllTexts()));
  const std::vector<const FileObject*> texts = TextObjects(objects, "_name");
  // Fatal, because the loop below uses the same index for texts and kExpected.
  ASSERT_EQ(texts.size(), kExpected.size());
  // The empty item whose notes are words is no picture any more; the blank one still is.
  EXPECT_EQ(objects.size(), 3 + kExpected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(kExpected[i].text);
    const FileObject& o = *texts[i];
    const std::string hex = o.Value(0, "text");
    // 4096 hex digits are 1024 UTF-16 units: up to 1023 of text and the ending zero. The field has
    // this size however short the text is.
    EXPECT_EQ(hex.size(), 4096u);
    EXPECT_EQ(FromExoHex(hex), kExpected[i].text);
    EXPECT_EQ(o.header.at("start"), std::to_string(kExpected[i].start));
    EXPECT_EQ(o.header.at("end"), std::to_string(kExpected[i].end));
    EXPECT_EQ(o.header.at("layer"), std::to_string(kExpected[i].layer));
  }
  // Line breaks are AviUtl's CR LF in the text.
  EXPECT_NE(texts[2]->Value(0, "text").find("0d000a000d000a00"), std::string::npos);
}

TEST(TextObjects, Aviutl2TextsReadBackThroughItsEscapes) {
  const std::vector<FileObject> objects = Objects(Convert("out.object", AllTexts()));
  const std::vector<const FileObject*> texts = TextObjects(objects, "effect.name");
  ASSERT_EQ(texts.size(), kExpected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(kExpected[i].text);
    const FileObject& o = *texts[i];
    EXPECT_EQ(FromAviutl2(o.Value(0, "テキスト")), kExpected[i].text);
    // An .object counts frames and layers from 0, so "Intro" with frames 1 to 120 on layer 3 is
    // written as "0,119" on layer 2.
    EXPECT_EQ(o.header.at("frame"),
              std::to_string(kExpected[i].start - 1) + "," + std::to_string(kExpected[i].end - 1));
    EXPECT_EQ(o.header.at("layer"), std::to_string(kExpected[i].layer - 1));
  }
}

TEST(TextObjects, NoTwoShareAFrameOnALayerWhateverOverlaps) {
  // Many regions that overlap each other in every way, and ones shorter than a frame.
  std::string rpp = "<REAPER_PROJECT\n";
  for (int i = 0; i < 60; ++i) {
    // 7 and 23 have no common factor, so the starts run through all 23 quarter seconds from 0 to
    // 5.5. With 60 regions, many of them share a start.
    const double start = (i * 7 % 23) * 0.25;
    // Every fifth region lasts 0.001 s, far less than a frame at 30 fps, and still has to get a
    // frame of its own. The others last from 0.1 to 4.1 s.
    const double length = (i % 5 == 0) ? 0.001 : (i % 9) * 0.5 + 0.1;
    rpp += "  MARKER " + std::to_string(i) + " " + std::to_string(start) + " R" +
           std::to_string(i) + " 1\n  MARKER " + std::to_string(i) + " " +
           std::to_string(start + length) + " \"\" 1\n";
  }
  rpp += ">\n";
  test::TempDir dir;
  WindowInputs inputs;
  inputs.RegionTexts = true;
  const std::string bytes =
      Convert("out.object", inputs, nullptr, dir.Write("many.rpp", rpp).string());
  const std::vector<FileObject> objects = Objects(bytes);
  // No region may be dropped, not even the shortest.
  ASSERT_EQ(objects.size(), 60u);
  std::set<std::pair<std::string, std::int64_t>> taken;
  // Below frame 0, the lowest possible start, so the first object passes the order check.
  std::int64_t previousStart = -1;
  for (const FileObject& o : objects) {
    const std::string frame = o.header.at("frame");
    const std::int64_t start = std::stoll(frame.substr(0, frame.find(',')));
    const std::int64_t end = std::stoll(frame.substr(frame.find(',') + 1));
    EXPECT_LE(start, end) << frame;
    EXPECT_LE(previousStart, start) << "in time order";
    previousStart = start;
    // Every frame of every object is entered with its layer. insert reports false when the pair is
    // already there, which means two objects share a frame.
    for (std::int64_t f = start; f <= end; ++f)
      EXPECT_TRUE(taken.insert({o.header.at("layer"), f}).second)
          << "layer " << o.header.at("layer") << " frame " << f;
  }
}

// Regions back to back meet on one layer, without a gap or a shared frame, wherever their
// bounds fall between frames; each starts on the frame a media item starting there gets (a
// half frame rounds as an item's start does: 0.5 frames at 2 fps is its second frame).
TEST(TextObjects, BackToBackWordsMeetOnOneLayer) {
  const std::vector<double> bounds{0, 0.25, 1.25, 2.3, 3.1, 5};  // 0, 0.5, 2.5, 4.6, 6.2, 10
  std::string rpp = "<REAPER_PROJECT\n";
  // Both lines of a region carry the same number: the first has the name and the start, the second
  // an empty name and the end. That end is also the start of the next region.
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    rpp += "  MARKER " + n + " " + std::to_string(bounds[i]) + " W" + n + " 1\n  MARKER " + n +
           " " + std::to_string(bounds[i + 1]) + " \"\" 1\n";
  }
  rpp += ">\n";
  test::TempDir dir;
  WindowInputs inputs;
  inputs.RegionTexts = true;
  const std::string bytes =
      Convert("out.object", inputs, nullptr, dir.Write("words.rpp", rpp).string(), "2");
  std::vector<std::string> frames;
  for (const FileObject& o : Objects(bytes)) {
    EXPECT_EQ(o.header.at("layer"), "0");
    frames.push_back(o.header.at("frame"));
  }
  // The bounds are 0, 0.5, 2.5, 4.6, 6.2 and 10 frames, and the starts round to 0, 1, 3, 5 and 6.
  // Each region ends one frame before the next start, and the last at 10 - 1 = 9. Rounding halves
  // to even would give 0 and 2 for the second and third start and break the sequence.
  EXPECT_EQ(frames, (std::vector<std::string>{"0,0", "1,2", "3,4", "5,5", "6,9"}));
}

TEST(TextObjects, ExoTextLongerThanAviutlHoldsIsCutAndSaid) {
  std::string name(1100, 'a');
  // The emoji is four bytes in UTF-8 and replaces four letters, so the 1022 letters before it are
  // also 1022 UTF-16 units. Its two halves would be units 1023 and 1024, and the last place
  // belongs to the ending zero.
  name.replace(1022, 4, "🎤");  // a pair that would straddle the limit
  const std::string rpp = "<REAPER_PROJECT\n  MARKER 1 0 " + name + " 1\n  MARKER 1 2 \"\" 1\n>\n";
  test::TempDir dir;
  MyDict dict;
  dict.RPPPath = dir.Write("long.rpp", rpp).string();
  dict.EXOPath = (dir.path / "out.exo").string();
  dict.fps = "30";
  WindowInputs inputs;
  inputs.RegionTexts = true;
  test::Recorder recorder;
  // This goes through main instead of Convert, so the result is a real file in dir and the boxes
  // shown to the user are recorded.
  ASSERT_TRUE(main(MakeConversion(ExoFormat(), dict, inputs), recorder.console()));
  const std::vector<FileObject> objects = Objects(DecodeCp932(test::ReadAll(dir.path / "out.exo")));
  ASSERT_EQ(objects.size(), 1u);
  const std::string hex = objects[0].Value(0, "text");
  EXPECT_EQ(hex.size(), 4096u) << "within AviUtl's buffer, its ending zero kept";
  // One more unit would fit, but it could only hold half of the emoji, so the whole character is
  // left out.
  EXPECT_EQ(FromExoHex(hex), std::string(1022, 'a'));
  // The last two units, eight hex digits, must be zero: the place that half a pair would have
  // taken, and the ending zero.
  EXPECT_EQ(hex.substr(1022 * 4), std::string(4096 - 1022 * 4, '0'));
  bool said = false;
  // Only a part of the message is looked for, in any of the boxes, so the wording around it is not
  // fixed by this test.
  for (const std::string& box : recorder.Boxes())
    said = said || box.find("1023 文字で切りました") != std::string::npos;
  EXPECT_TRUE(said);
}

// The default text objects have the items, in the order, of the real text objects that
// AviUtl and AviUtl2 saved.
TEST(TextObjects, FieldLayoutsMatchTheCorpus) {
  // Both files are needed, since the loop below compares one format with each.
  const auto exo = test::CorpusPath("exo/checkout/oov__aviutl_gcmzdrops__src__c__util__0.exo");
  const auto object = test::CorpusPath("aviutl2/gcmz-1-dest.object");
  if (test::CorpusDir().empty() || !std::filesystem::exists(exo) ||
      !std::filesystem::exists(object))
    GTEST_SKIP() << "corpus not found beside the checkout";
  struct Case {
    const char* output;
    std::string corpus;
    std::string nameKey;
  };
  for (const Case& c : {Case{"out.exo", DecodeCp932(test::ReadAll(exo)), "_name"},
                        Case{"out.object", test::ReadAll(object), "effect.name"}}) {
    SCOPED_TRACE(c.output);
    const std::vector<FileObject> real = Objects(c.corpus);
    const std::vector<const FileObject*> realTexts = TextObjects(real, c.nameKey);
    ASSERT_FALSE(realTexts.empty());
    WindowInputs inputs;
    inputs.RegionTexts = true;
    const std::vector<FileObject> ours = Objects(Convert(c.output, inputs));
    const std::vector<const FileObject*> ourTexts = TextObjects(ours, c.nameKey);
    ASSERT_FALSE(ourTexts.empty());
    const FileObject& mine = *ourTexts.front();
    const FileObject& theirs = *realTexts.front();
    // Fatal, because the loop takes its count from mine and indexes theirs with it.
    ASSERT_EQ(mine.sections.size(), theirs.sections.size());
    for (std::size_t k = 0; k < mine.sections.size(); ++k)
      EXPECT_EQ(mine.Keys(k), theirs.Keys(k)) << "section " << k;
    // The headers are maps, so both lists come out sorted: this compares which keys exist, not
    // their order in the file. For the sections above the order counts too.
    std::vector<std::string> myHeader;
    std::vector<std::string> theirHeader;
    for (const auto& [key, value] : mine.header)
      myHeader.push_back(key);
    for (const auto& [key, value] : theirs.header)
      theirHeader.push_back(key);
    EXPECT_EQ(myHeader, theirHeader);
  }
}

TEST(TextStyle, KeepsTheCopiedObjectAndChangesOnlyTextAndFrames) {
  const auto exo =
      test::CorpusPath("exo/checkout/karoterra__AupDotNet__testdata__Exedit__EffectSet01_0.exo");
  const auto aup2 = test::CorpusPath("aviutl2/ShapeMotionTestProject.aup2");
  if (test::CorpusDir().empty() || !std::filesystem::exists(exo) || !std::filesystem::exists(aup2))
    GTEST_SKIP() << "corpus not found beside the checkout";
  struct Case {
    const char* output;
    std::filesystem::path style;
    std::string real;
    std::string nameKey;
    std::string textKey;
  };
  for (const Case& c : {Case{"out.exo", exo, DecodeCp932(test::ReadAll(exo)), "_name", "text"},
                        Case{"out.object", aup2, test::ReadAll(aup2), "effect.name", "テキスト"}}) {
    SCOPED_TRACE(c.output);
    WindowInputs inputs;
    inputs.RegionTexts = true;
    inputs.TextStyleFile = c.style.string();
    const std::vector<FileObject> ours = Objects(Convert(c.output, inputs));
    const std::vector<const FileObject*> texts = TextObjects(ours, c.nameKey);
    // The fixture yields three regions: the backward one and the one without an end produce no
    // object.
    ASSERT_EQ(texts.size(), 3u);
    const std::vector<FileObject> real = Objects(c.real);
    const FileObject& theirs = *TextObjects(real, c.nameKey).front();
    // The second text is compared, not the first, so the copied style has to reach later objects
    // as well.
    const FileObject& mine = *texts[1];
    ASSERT_EQ(mine.sections.size(), theirs.sections.size());
    for (std::size_t k = 0; k < mine.sections.size(); ++k) {
      // Starts from the sample object's lines and swaps in our own text value in section 0.
      // Everything else must match, values and order included. The frames are in the header, which
      // is not compared here.
      auto expected = theirs.sections[k];
      for (auto& [key, value] : expected)
        if (k == 0 && key == c.textKey)
          value = mine.Value(0, c.textKey);
      EXPECT_EQ(mine.sections[k], expected) << "section " << k;
    }
  }
}

TEST(TextStyle, RefusesTheOtherEditorsFileOrOneWithoutText) {
  test::TempDir dir;
  // The first two samples hold a text object but belong to the editor that the output is not for;
  // the third has the right format and holds only a shape.
  const auto exa = dir.Write("style.exa", "[vo]\n[vo.0]\n_name=テキスト\ntext=00\n");
  const auto object = dir.Write("style.object", "[Object]\n[Object.0]\neffect.name=テキスト\n");
  const auto shape = dir.Write("shape.object", "[Object]\n[Object.0]\neffect.name=図形\n");
  struct Case {
    const char* output;
    std::filesystem::path style;
    std::string message;
  };
  const std::vector<Case> cases{
      {"out.exo", object, "は AviUtl2 の .object です"},
      {"out.object", exa, "は AviUtl の .exo/.exa です"},
      {"out.object", shape, "にテキストオブジェクトがありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style.string());
    WindowInputs inputs;
    inputs.NoteTexts = true;
    inputs.TextStyleFile = c.style.string();
    // The refusal has to come as a runtime_error out of Convert. Another type would leave the test
    // body uncaught, which googletest reports as a failure.
    try {
      Convert((dir.path / c.output).string(), inputs);
      // Reached only when nothing was thrown; without it, a style that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Whatever the reason, the message must also contain 文字の見本, not only the part that differs
      // from case to case.
      EXPECT_NE(std::string(e.what()).find("文字の見本"), std::string::npos) << e.what();
    }
  }
}

TEST(TextObjects, WithoutTheOptionsNothingChanges) {
  const std::string plain = Convert("out.exo", {});
  EXPECT_EQ(plain.find("テキスト"), std::string::npos);
  // One more than the three objects that remain beside the texts in the .exo test: with the
  // options off, the empty item whose notes hold words is still written as a picture.
  EXPECT_EQ(Objects(plain).size(), 4u);
}

}  // namespace
}  // namespace sequora
