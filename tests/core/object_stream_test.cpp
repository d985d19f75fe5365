#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/exo_format.h"
#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/object_stream.h"
#include "conversion/paths.h"
#include "conversion/placement.h"
#include "conversion/text_codec.h"
#include "support/test_support.h"

namespace sequora {
namespace {

constexpr std::string_view kHeader = test::kExoHeader;

std::string Encoded(std::string_view text) {
  std::string bytes;
  EXPECT_FALSE(AppendShiftJis(bytes, text).has_value());
  return bytes;
}

std::string Build(const MyDict& dict, const WindowInputs& inputs,
                  const std::vector<MediaItem>& items, test::Recorder* recorder = nullptr) {
  test::Recorder local;
  return BuildObjectFile(MakeConversion(FormatForOutput(dict.EXOPath), dict, inputs), items,
                         (recorder ? recorder : &local)->console());
}

// "[n.k] name" for every section of the file (name in Shift_JIS), to check numbering and order.
std::vector<std::string> Sections(const std::string& bytes) {
  std::vector<std::string> result;
  std::string text = bytes;
  std::regex section(R"(\[(\d+(\.\d+)?)\]\r\n(_name=([^\r]*))?)");
  for (std::sregex_iterator it(text.begin(), text.end(), section), end; it != end; ++it) {
    result.push_back((*it)[1].str() + ((*it)[4].matched ? " " + (*it)[4].str() : ""));
  }
  return result;
}

MyDict TwoEffects() {
  MyDict dict;
  dict.Effect = {{"座標", {{"X", "0,100,1"}, {"Y", "0.0"}, {"Z", "0.0"}}},
                 {"透明度", {{"透明度", "50"}}}};
  return dict;
}

TEST(ObjectFile, HeaderOnlyWithoutItems) {
  MyDict dict;
  dict.fps = "not a number";  // never read without items
  EXPECT_EQ(Build(dict, {}, {}), Encoded(kHeader));
}

TEST(ObjectFile, MediaModeObject) {
  MyDict dict;
  dict.SrcPath = R"(C:\movies\clip.mp4)";
  dict.IsLoop = "1";
  dict.clipping = "1";
  dict.Rotation = "0.00";
  const std::string expected = std::string(kHeader) +
                               "\n[0]\nstart=91\nend=120\nlayer=1\ngroup=1\noverlay=1\nclipping=1"
                               "\ncamera=0"
                               "\n[0.0]\n_name=動画ファイル\n再生位置=1\n再生速度=100\nループ再生=1"
                               "\nアルファチャンネルを読み込む=0\nfile=C:\\movies\\clip.mp4"
                               "\n[0.1]\n_name=標準描画\nX=0.0\nY=0.0\nZ=0.0\n拡大率=100.0"
                               "\n透明度=0.0\n回転=0.00\nblend=0";
  const std::string bytes = Build(dict, {}, {{1.5, 0.5}});
  EXPECT_EQ(bytes, Encoded(expected));
  EXPECT_NE(bytes.find("file=C:\\movies\\clip.mp4\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(0, 8), "[exedit]");
}

TEST(ObjectFile, ExtendedDrawingAndImageSource) {
  MyDict dict;
  dict.IsExSet = "1";
  dict.XRotation = "1";
  dict.YRotation = "2";
  dict.ZRotation = "3";
  dict.XCenter = "4";
  dict.YCenter = "5";
  dict.ZCenter = "6";
  dict.Rotation = "99";  // only the standard drawing writes it
  WindowInputs inputs;
  inputs.PlaceAsImage = true;
  const std::string bytes = Build(dict, inputs, {{0, 1}});
  EXPECT_NE(bytes.find(Encoded("[0.0]\n_name=画像ファイル\n再生位置=1")), std::string::npos);
  EXPECT_NE(bytes.find(Encoded("\n[0.1]\n_name=拡張描画\nX=0.0\nY=0.0\nZ=0.0\n拡大率=100.0\n"
                               "透明度=0.0\n縦横比=0.0\nX軸回転=1\nY軸回転=2\nZ軸回転=3\n中心X=4\n"
                               "中心Y=5\n中心Z=6\n裏面を表示しない=0\nblend=0")),
            std::string::npos);
  EXPECT_EQ(bytes.find("99"), std::string::npos);
}

TEST(ObjectFile, SectionNumbering) {
  const struct {
    std::string name;
    MyDict dict;
    WindowInputs inputs;
    std::vector<std::string> sections;
  } cases[] = {
      {"plain media",
       MyDict{},
       {},
       {"0", "0.0 動画ファイル", "0.1 標準描画", "1", "1.0 動画ファイル", "1.1 標準描画"}},
      {"flip, two effects and a script",
       [] {
         MyDict d = TwoEffects();
         d.IsFlipHEvenObj = "1";
         return d;
       }(),
       WindowInputs{false, false, false, "", "ab"},
       {"0", "0.0 動画ファイル", "0.1 座標", "0.2 透明度", "0.3 反転", "0.4 スクリプト制御",
        "0.5 標準描画", "1", "1.0 動画ファイル", "1.1 座標", "1.2 透明度", "1.3 スクリプト制御",
        "1.4 標準描画"}},
      {"extended drawing after a script",
       [] {
         MyDict d;
         d.IsExSet = "1";
         return d;
       }(),
       WindowInputs{false, false, false, "", "x"},
       {"0", "0.0 動画ファイル", "0.1 スクリプト制御", "0.2 拡張描画", "1", "1.0 動画ファイル",
        "1.1 スクリプト制御", "1.2 拡張描画"}},
      {"filter only with flip and script",
       [] {
         MyDict d;
         d.IsAddFilterAsMediaObj = "1";
         d.IsFlipHEvenObj = "1";
         return d;
       }(),
       WindowInputs{true, false, false, "", "x"},
       {"0", "0.0 座標", "0.1 反転", "0.2 スクリプト制御", "1", "1.0 座標", "1.1 スクリプト制御"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> expected;
    for (const auto& section : row.sections)
      expected.push_back(Encoded(section));
    EXPECT_EQ(Sections(Build(row.dict, row.inputs, {{0, 1}, {1, 1}})), expected);
  }
}

// Frames of every number of digits, on both sides of the eight that are written at once,
// and below zero, come out as their placement has them.
TEST(ObjectFile, NumbersOfAnySize) {
  MyDict dict;
  dict.fps = "1";
  std::vector<MediaItem> items;
  for (const double position :
       {-123456789.0, -1000.0, -2.0, 0.0, 8.0, 9.0, 98.0, 99.0, 9999998.0, 9999999.0, 19999999.0,
        99999997.0, 99999998.0, 99999999.0, 123456789.0, 1e12, 9e15})
    items.push_back({position, 1});
  const std::string bytes = Build(dict, {}, items);
  std::string found;
  const std::regex numbers(R"(\[(\d+)\]\r\nstart=(-?\d+)\r\nend=(-?\d+)\r\nlayer=(-?\d+))");
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), numbers), end; it != end; ++it)
    found +=
        (*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str() + "\n";
  std::string expected;
  std::size_t i = 0;
  for (const Placement& p : PlaceAll(items, 1, {}))
    expected += std::to_string(i++) + " " + std::to_string(p.start) + " " + std::to_string(p.end) +
                " " + std::to_string(p.layer) + "\n";
  EXPECT_EQ(found, expected);
}

TEST(ObjectFile, FilterOnlyIgnoresSourceAndDrawingSettings) {
  MyDict plain;
  plain.IsAddFilterAsMediaObj = "1";
  MyDict changed = plain;
  changed.IsLoop = "1";
  changed.clipping = "1";
  changed.X = "5";
  changed.Size = "7";
  changed.SrcPath = "a.mp4";
  WindowInputs image;
  image.PlaceAsImage = true;
  const std::string bytes = Build(plain, {}, {{0, 1}});
  EXPECT_EQ(Build(changed, image, {{0, 1}}), bytes);
  EXPECT_EQ(bytes,
            Encoded(std::string(kHeader) + "\n[0]\nstart=1\nend=60\nlayer=1\ngroup=1\noverlay=1"
                                           "\n[0.0]\n_name=座標\nX=0.0\nY=0.0\nZ=0.0"));
}

TEST(ObjectFile, EffectSectionsRepeatInEveryObject) {
  EXPECT_EQ(EXOAddEff(TwoEffects(), 3),
            "\n[3.1]\n_name=座標\nX=0,100,1\nY=0.0\nZ=0.0\n[3.2]\n_name=透明度\n透明度=50");
  EXPECT_EQ(EXOAddEff(MyDict{}, 0), "");
}

TEST(ObjectFile, ValuesAreWrittenVerbatimInShiftJis) {
  MyDict dict;
  dict.X = "〜1";    // wave dash: 0x81 0x60
  dict.Y = "\\";     // backslash stays one byte
  dict.Z = "~ ¥ ‾";  // tilde, yen and overline are single bytes
  dict.Size = "ｱ";   // half-width katakana
  dict.fps = "30";
  const std::string bytes = Build(dict, {}, {{1, 1}});
  EXPECT_NE(bytes.find("X=\x81\x60"
                       "1\r\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("Y=\\\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Z=~ \\ ~\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\xb1"), std::string::npos);
  EXPECT_NE(bytes.find("rate=60\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("start=31\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  EXPECT_NE(bytes.back(), '\n');
}

TEST(ObjectFile, UnencodableCharactersStopAfterEveryObject) {
  const struct {
    std::string name;
    std::string value;
    std::string code;
  } cases[] = {
      {"full-width tilde", "～", "U+FF5E"},
      {"circled digit", "①", "U+2460"},
      {"byte-order mark", "\xEF\xBB\xBF", "U+FEFF"},
      {"emoji", "🎬", "U+1F3AC"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    MyDict dict;
    dict.SrcPath = row.value;
    WindowInputs inputs;
    inputs.ScriptText = "s";
    test::Recorder recorder;
    try {
      Build(dict, inputs, {{0, 1}, {1, 1}, {2, 1}}, &recorder);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.code), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("23行目"), std::string::npos) << e.what();
    }
    // The script is still printed for every object before the failure is reported.
    EXPECT_EQ(recorder.OutLines().size(), 3u);
  }
}

MediaItem Played(double position, TakePlay play) {
  MediaItem item{position, 1};
  item.play = std::move(play);
  return item;
}

TakePlay Take(double offset, double rate, std::string file, bool reversed = false) {
  TakePlay play;
  play.kind = SourceKind::Media;
  play.offset = offset;
  play.rate = rate;
  play.file = std::move(file);
  play.reversed = reversed;
  play.sectionLength = reversed ? 4 : 0;
  return play;
}

// Following the items needs the 再生位置 entry as a whole frame number in either format;
// without following, the entry is written as typed.
TEST(FollowItems, TheEntryMustBeAWholeFrame) {
  for (const char* output : {"out.exo", "out.object"}) {
    for (const char* entry : {"1.5", "x", "", "1e300"}) {
      SCOPED_TRACE(std::string(output) + " " + entry);
      MyDict dict;
      dict.EXOPath = output;
      dict.SrcPosition = entry;
      WindowInputs inputs;
      inputs.FollowItems = true;
      try {
        Build(dict, inputs, {Played(0, Take(1, 1, "a.mp4"))});
        ADD_FAILURE() << "no failure";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), texts::PositionNotWhole(entry));
      }
    }
  }
  // An object whose take plays no file keeps the entry as typed, in the file's encoding.
  TakePlay midi;
  midi.kind = SourceKind::Midi;
  {
    MyDict dict;
    dict.SrcPosition = "１２";
    WindowInputs inputs;
    inputs.FollowItems = true;
    EXPECT_NE(Build(dict, inputs, {Played(0, midi)}).find(Encoded("再生位置=１２\n")),
              std::string::npos);
    // A whole number in digits that Shift_JIS cannot spell stops, naming the line.
    dict.SrcPosition = "١٢";
    try {
      Build(dict, inputs, {Played(0, midi)});
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("U+0661"), std::string::npos) << e.what();
    }
  }
  MyDict dict;
  dict.SrcPosition = "-3";
  WindowInputs inputs;
  inputs.FollowItems = true;
  // A take that starts before the clip shows the clip's first frame.
  EXPECT_NE(Build(dict, inputs, {Played(0, Take(0, 1, "a.mp4"))}).find(Encoded("再生位置=1\n")),
            std::string::npos);
}

// What each format can follow, counted for the notice and the overview: an .exo plays a
// reversed section backwards, an .object forwards; stretch markers give a part per segment;
// a still picture is shown, not followed; a picture file of a take is found from the
// project's folder.
TEST(FollowItems, CountsWhatWasFollowed) {
  TakePlay midi;
  midi.kind = SourceKind::Midi;
  TakePlay stretched = Take(0, 1, "song.m4a");
  stretched.markers = {{0, 0}, {0.5, 1}};
  const std::vector<MediaItem> items = {
      Played(0, Take(0.5, 2, "clip.mp4")), Played(1, Take(0.5, 1, "rev.mov", true)),
      Played(2, midi), Played(3, stretched), Played(4, Take(0, 1, "C:\\pics\\still.PNG"))};
  for (const char* output : {"out.exo", "out.object"}) {
    SCOPED_TRACE(output);
    MyDict dict;
    dict.EXOPath = output;
    dict.RPPPath = "D:\\song\\song.rpp";
    WindowInputs inputs;
    inputs.FollowItems = true;
    inputs.ItemVideoFiles = true;
    const ObjectFormat& format = FormatForOutput(output);
    const Conversion conversion = MakeConversion(format, dict, inputs);
    test::Recorder recorder;
    ObjectStream stream(conversion, recorder.console(),
                        {ObjectFileSink(format, [](std::string_view) { return true; })});
    for (const MediaItem& item : items)
      stream.Add(item);
    stream.Finish();
    FollowCounts wanted;
    wanted.followed = 4;
    wanted.reversed = format.playsBackwards ? 1 : 0;
    wanted.reversedForwards = format.playsBackwards ? 0 : 1;
    wanted.stretchMarkers = 2;
    wanted.pictures = 1;
    wanted.withoutFile = 1;
    wanted.ownFiles = 3;
    wanted.missingFiles = 3;
    EXPECT_EQ(stream.Followed(), wanted);
  }
}

// A take's file that Shift_JIS cannot spell does not sink an .exo: that object shows the
// 素材 entry, and the file is counted; an .object holds it. A 素材 entry that Shift_JIS
// cannot spell still stops the .exo, naming the object and its line.
TEST(FollowItems, ATakeFileBeyondShiftJis) {
  const std::vector<MediaItem> items = {Played(0, Take(0, 1, "ok.mp4")),
                                        Played(1, Take(0, 1, "🎬.mp4")),
                                        Played(2, Take(0, 1, "🎬.mp4"))};
  MyDict dict;
  dict.SrcPath = "C:\\素材\\clip.mp4";
  WindowInputs inputs;
  inputs.ItemVideoFiles = true;
  const std::string bytes = Build(dict, inputs, items);
  EXPECT_NE(bytes.find(Encoded("file=ok.mp4\n")), std::string::npos);
  EXPECT_EQ(bytes.find("\xF0\x9F"), std::string::npos);
  const std::string fallback = Encoded("file=C:\\素材\\clip.mp4");
  EXPECT_NE(bytes.find(fallback), bytes.rfind(fallback));
  const Conversion conversion = MakeConversion(ExoFormat(), dict, inputs);
  test::Recorder recorder;
  ObjectStream stream(conversion, recorder.console(),
                      {ObjectFileSink(ExoFormat(), [](std::string_view) { return true; })});
  for (const MediaItem& item : items)
    stream.Add(item);
  stream.Finish();
  EXPECT_EQ(stream.Followed().unwritableFiles, 2u);
  EXPECT_EQ(stream.Followed().firstUnwritable, "🎬.mp4");
  EXPECT_EQ(stream.Followed().ownFiles, 1u);
  dict.SrcPath = "🎬.mp4";
  try {
    Build(dict, inputs, items);
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("U+1F3AC"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("（オブジェクト1）"), std::string::npos) << e.what();
  }
  dict.EXOPath = "out.object";
  EXPECT_NE(Build(dict, inputs, items).find("ファイル=🎬.mp4\r\n"), std::string::npos);
}

TEST(ObjectFile, FrameRateIsReadAtTheFirstItem) {
  for (std::string fps : {"", "abc", "1,5", "inf", "nan", "1e400"}) {
    SCOPED_TRACE(fps);
    MyDict dict;
    dict.fps = fps;
    EXPECT_THROW(Build(dict, {}, {{0, 1}}), std::runtime_error);
  }
  MyDict dict;
  dict.fps = " ３０ ";
  EXPECT_NE(Build(dict, {}, {{1, 1}}).find("start=31\r\n"), std::string::npos);
}

// The object file is handed on in pieces as the objects are made: together they are the
// file; once the receiver takes no more it is handed nothing, while every object is still
// made for its console lines and its failures.
TEST(ObjectFile, IsHandedOnInPiecesUntilRefused) {
  MyDict dict;
  dict.SrcPath = "C:\\素材\\clip.mp4";
  WindowInputs inputs;
  inputs.ScriptText = "s";
  std::vector<MediaItem> items;
  for (int i = 0; i < 2000; ++i)
    items.push_back({i * 0.5, 0.5});
  test::Recorder whole;
  const std::string bytes = Build(dict, inputs, items, &whole);
  ASSERT_GT(bytes.size(), std::size_t{3} << 20);

  std::size_t pieces = 0;
  test::Recorder counting;
  const Conversion conversion = MakeConversion(FormatForOutput(dict.EXOPath), dict, inputs);
  WriteObjectFile(conversion, items, counting.console(), [&](std::string_view) {
    ++pieces;
    return true;
  });
  ASSERT_GT(pieces, std::size_t{2});
  for (const std::size_t refuseAfter : {std::size_t{0}, std::size_t{1}, pieces + 1}) {
    SCOPED_TRACE(refuseAfter);
    test::Recorder recorder;
    std::string joined;
    std::size_t calls = 0;
    WriteObjectFile(conversion, items, recorder.console(), [&](std::string_view piece) {
      EXPECT_LE(piece.size(), std::size_t{1} << 20);
      joined += piece;
      return ++calls <= refuseAfter;
    });
    EXPECT_EQ(calls, std::min(refuseAfter + 1, pieces));
    EXPECT_EQ(joined, bytes.substr(0, joined.size()));
    EXPECT_EQ(joined.size() == bytes.size(), refuseAfter >= pieces);
    EXPECT_EQ(recorder.events, whole.events);
  }
}

// A failure found at a late object comes after pieces were handed on; the pieces are then
// the start of the file, and the failure is still thrown.
TEST(ObjectFile, ALateFailureFollowsThePiecesBeforeIt) {
  std::vector<MediaItem> items;
  for (int i = 0; i < 20000; ++i)
    items.push_back({i * 0.5, 0.5});
  items.push_back({2e17, 1});
  std::size_t handed = 0;
  test::Recorder recorder;
  try {
    WriteObjectFile(MakeConversion(ExoFormat(), MyDict{}, {}), items, recorder.console(),
                    [&](std::string_view piece) {
                      handed += piece.size();
                      return true;
                    });
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("20001番目"), std::string::npos) << e.what();
  }
  EXPECT_GT(handed, std::size_t{1} << 20);
}

// Fed item by item with everything it says held back, the stream says at Finish what the
// whole list says, in the same order, and fails where it fails; before Finish it says nothing,
// whatever comes.
TEST(ObjectStream, DeferredSaysAtTheEndWhatTheWholeListSays) {
  const test::TempDir dir;
  const std::filesystem::path effects = dir.path / "effects.txt";
  {
    std::ofstream file(effects, std::ios::binary);
    file << "before the first section\n[0.1]\n_name=ぼかし\n範囲=5\n";
  }
  struct Case {
    const char* name;
    std::vector<MediaItem> items;
    std::string fps = "60";
    std::string source = "";
    std::string effectFile = "";
  };
  const std::string effectPath = PathToUtf8(effects);
  const std::vector<MediaItem> four{{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  const std::vector<Case> cases{
      {.name = "no failure", .items = four},
      {.name = "no items", .items = {}},
      {.name = "placement fails at the third", .items = {{0, 1}, {1, 1}, {2e17, 1}, {3, 1}}},
      {.name = "placement fails at the first", .items = {{2e17, 1}, {1, 1}}},
      {.name = "unreadable frame rate", .items = four, .fps = "x"},
      {.name = "unencodable source", .items = four, .source = "①.mp4"},
      {.name = "effect file with a warning", .items = four, .effectFile = effectPath},
      {.name = "effect file missing",
       .items = four,
       .effectFile = PathToUtf8(dir.path / "none.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MyDict dict;
    dict.fps = c.fps;
    dict.SrcPath = c.source;
    WindowInputs inputs;
    inputs.ScriptText = "obj.alpha = 0.5";
    inputs.EffectFilePath = c.effectFile;
    const auto run = [&](bool streamed, test::Recorder& recorder, std::string& bytes) {
      const auto write = [&](std::string_view piece) {
        bytes += piece;
        return true;
      };
      try {
        const Conversion conversion = MakeConversion(FormatForOutput(dict.EXOPath), dict, inputs);
        if (!streamed) {
          WriteObjectFile(conversion, c.items, recorder.console(), write);
          return std::string();
        }
        ObjectStream stream(conversion, recorder.console(),
                            {ObjectFileSink(*conversion.format, write)}, true);
        for (const MediaItem& item : c.items)
          stream.Add(item);
        EXPECT_TRUE(recorder.events.empty());
        stream.Finish();
      } catch (const std::runtime_error& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    test::Recorder whole;
    test::Recorder streamed;
    std::string wholeBytes;
    std::string streamedBytes;
    const std::string wholeFailure = run(false, whole, wholeBytes);
    EXPECT_EQ(run(true, streamed, streamedBytes), wholeFailure);
    EXPECT_EQ(streamed.events, whole.events);
    if (wholeFailure.empty()) {
      EXPECT_EQ(streamedBytes, wholeBytes);
    }
  }
}

}  // namespace
}  // namespace sequora

namespace sequora {
namespace {

// Take files as a test says they are: which are pictures, which are on the disk, and how
// often each was asked for.
struct FakeTakeFiles {
  std::map<std::string, TakeFile> files;
  std::map<std::string, int> asked;
  TakeFile none;

  TakeFileLookUp LookUp() {
    return [this](const std::string& file) -> const TakeFile& {
      ++asked[file];
      const auto found = files.find(file);
      return found != files.end() ? found->second : none;
    };
  }
};

// A host that takes objects one by one gets each object's own text: an .object is those texts
// one after the other, an .exo its header and each text after a line break but the last's;
// where each goes is counted from 0 as the host counts.
TEST(ObjectSinks, EveryObjectsOwnTextMakesTheFile) {
  FakeTakeFiles takes;
  takes.files["clip.mp4"] = {true, "D:\\clips\\clip.mp4", true};
  const std::vector<MediaItem> items = {Played(0, Take(0.5, 2, "clip.mp4")),
                                        Played(1, Take(0, 1, "song.wav")),
                                        {2, 0.001},
                                        Played(3, Take(0, 1, "clip.mp4"))};
  for (const char* output : {"out.exo", "out.object"}) {
    SCOPED_TRACE(output);
    MyDict dict;
    dict.EXOPath = output;
    dict.SrcPath = "C:\\素材\\a.mp4";
    dict.IsFlipHEvenObj = "1";
    dict.Effect = {{"色調補正", {{"明るさ", "100"}}}};
    WindowInputs inputs;
    inputs.FollowItems = true;
    inputs.ItemVideoFiles = true;
    inputs.AlternateLayers = true;
    inputs.ScriptText = "obj.alpha = 0.5";
    const Conversion conversion = MakeConversion(FormatForOutput(output), dict, inputs);
    const ObjectFormat& format = *conversion.format;
    test::Recorder recorder;
    std::string file;
    std::vector<std::string> texts;
    std::vector<std::array<std::int64_t, 3>> places;
    std::vector<std::array<std::int64_t, 3>> wanted;
    ObjectStream stream(
        conversion, recorder.console(),
        {ObjectFileSink(format,
                        [&](std::string_view piece) {
                          file += piece;
                          return true;
                        }),
         ObjectTextSink(format,
                        [&](const HostObject& object) {
                          texts.emplace_back(object.text);
                          places.push_back({object.layer, object.frame, object.length});
                          const Placement& p = object.values.placement;
                          wanted.push_back({p.layer - 1, p.start - 1, p.end - p.start + 1});
                        })},
        false, takes.LookUp());
    for (const MediaItem& item : items)
      stream.Add(item);
    stream.Finish();
    ASSERT_EQ(texts.size(), items.size());
    EXPECT_EQ(places, wanted);
    std::string joined = format.header != nullptr ? Encoded(format.header()) : "";
    for (const std::string& text : texts) {
      ASSERT_TRUE(text.ends_with("\r\n"));
      if (format.header != nullptr)
        joined += "\r\n" + text.substr(0, text.size() - 2);
      else
        joined += text;
    }
    EXPECT_EQ(joined, file);
    // The take's own file where it is a picture, the entry's where it is none.
    EXPECT_NE(texts[0].find("D:\\clips\\clip.mp4"), std::string::npos);
    EXPECT_EQ(texts[1].find("D:\\clips"), std::string::npos);
  }
}

// Take files are looked up through the conversion's look-up, which a test may replace: what
// it says decides the file shown and what the overview counts, and only objects that show
// their items' files ask it.
TEST(FollowItems, TakeFilesComeFromTheLookUp) {
  FakeTakeFiles takes;
  takes.files["here.mp4"] = {true, "D:\\song\\here.mp4", true};
  takes.files["gone.mp4"] = {true, "D:\\song\\gone.mp4", false};
  takes.files["song.wav"] = {false, "", false};
  const std::vector<MediaItem> items = {
      Played(0, Take(0, 1, "here.mp4")), Played(1, Take(0, 1, "gone.mp4")),
      Played(2, Take(0, 1, "song.wav")), Played(3, Take(0, 1, "here.mp4"))};
  const auto run = [&](bool files, std::string& bytes) {
    MyDict dict;
    dict.SrcPath = "entry.mp4";
    WindowInputs inputs;
    inputs.ItemVideoFiles = files;
    const Conversion conversion = MakeConversion(ExoFormat(), dict, inputs);
    test::Recorder recorder;
    ObjectStream stream(conversion, recorder.console(),
                        {ObjectFileSink(ExoFormat(),
                                        [&](std::string_view piece) {
                                          bytes += piece;
                                          return true;
                                        })},
                        false, takes.LookUp());
    for (const MediaItem& item : items)
      stream.Add(item);
    stream.Finish();
    return stream.Followed();
  };
  std::string bytes;
  FollowCounts wanted;
  wanted.ownFiles = 3;
  wanted.missingFiles = 1;
  EXPECT_EQ(run(true, bytes), wanted);
  std::vector<std::string> shown;
  const std::regex fileLine("\r\nfile=([^\r]*)");
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), fileLine), end; it != end; ++it)
    shown.push_back((*it)[1].str());
  EXPECT_EQ(shown, (std::vector<std::string>{"D:\\song\\here.mp4", "D:\\song\\gone.mp4",
                                             "entry.mp4", "D:\\song\\here.mp4"}));
  EXPECT_EQ(takes.asked,
            (std::map<std::string, int>{{"gone.mp4", 1}, {"here.mp4", 2}, {"song.wav", 1}}));
  takes.asked.clear();
  std::string plain;
  EXPECT_EQ(run(false, plain), FollowCounts{});
  EXPECT_TRUE(takes.asked.empty());
}

}  // namespace
}  // namespace sequora
