/*
 * Drives conversions from the window's fields to the written file and checks the bytes, the
 * message boxes and what is left on disk. A test first changes the inputs held by RunFixture, then
 * calls Run, which hands them to RunConversion. The run also stores into those settings, so a
 * second run starts from what the first left there. Three outcomes are told apart: true once the
 * file is written, false with a box when a required field is empty, and an exception when the
 * input cannot be converted. The output's name picks the .exo or the .object form.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/object_bytes.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "service/run.h"
#include "support/test_support.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;

// Track 1 has an item from 1.5 s lasting 0.5 s, track 2 one from 3 s lasting 1 s. The frame
// numbers expected below follow from these times, so changing them breaks those checks.
constexpr std::string_view kProject =
    "<REAPER_PROJECT\n  <TRACK\n    <ITEM\n      POSITION 1.5\n      SNAPOFFS 0\n"
    "      LENGTH 0.5\n    >\n  >\n  <TRACK\n    <ITEM\n      POSITION 3\n      SNAPOFFS 0\n"
    "      LENGTH 1\n    >\n  >\n>\n";

TEST(TrackList, Pieces) {
  using Tracks = std::vector<std::uint64_t>;
  const struct {
    std::string name;
    std::string text;
    // No value and an empty list are opposites: std::nullopt takes all tracks, while an empty
    // list, left when no piece is a valid number, selects none.
    TrackFilter expected;
  } cases[] = {
      {"empty entry means every track", "", std::nullopt},
      {"two tracks", "1,3", Tracks{1, 3}},
      {"a blank drops the piece", "1, 3", Tracks{1}},
      {"leading zeros", "01,3", Tracks{1, 3}},
      {"letters give an empty list", "a,b", Tracks{}},
      {"full-width digits", "１,３", Tracks{1, 3}},
      {"a full-width comma does not split", "１，３", Tracks{}},
      {"other scripts' digits", "٣,৭", Tracks{3, 7}},
      {"empty pieces", ",,2,", Tracks{2}},
      {"sign, point, superscript", "+1,-1,1.0,²", Tracks{}},
      {"track 0", "0", Tracks{0}},
      {"too many digits select nothing", "99999999999999999999999,2", Tracks{2}},
      {"largest 64-bit number", "18446744073709551615", Tracks{18446744073709551615u}},
  };
  // Pieces are split at the ASCII comma alone, and one that is not made up wholly of digits, or
  // does not fit 64 bits, is dropped without spoiling its neighbours: "1, 3" keeps 1 and loses "
  // 3".
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseTrackList(row.text), row.expected);
  }
}

// Counts what lies directly in the folder, so a stray file shows up whatever its name is.
std::size_t Entries(const fs::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
    ++count;
  return count;
}

// dir is declared first, so it exists before the constructor writes the project into it and is
// destroyed after the other members.
struct RunFixture {
  test::TempDir dir;
  test::Recorder recorder;
  MyDict dict;
  WindowInputs inputs;
  EffectRows rows;
  fs::path exo;

  RunFixture() {
    dict.RPPPath = PathToUtf8(dir.Write("曲.rpp", kProject));
    // Just a path at this point: no file is there until a run or a test creates it.
    exo = dir.path / PathFromUtf8("出力.exo");
    dict.EXOPath = PathToUtf8(exo);
  }
  // The default empty track text means all tracks. dict is changed by the call, which tests rely
  // on when they look at Track or Effect afterwards.
  bool Run(std::string_view track = "") {
    return RunConversion(dict, track, rows, inputs, recorder.console());
  }
};

TEST(Run, RequiredFieldsStopBeforeConverting) {
  const struct {
    std::string name;
    void (*clear)(MyDict&);
  } cases[] = {
      {"project", [](MyDict& d) { d.RPPPath.clear(); }},
      {"output", [](MyDict& d) { d.EXOPath.clear(); }},
      {"frame rate", [](MyDict& d) { d.fps.clear(); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RunFixture f;
    row.clear(f.dict);
    // Nothing is thrown for an empty field: the caller gets false and exactly one box, unlike the
    // unusable values further down.
    EXPECT_FALSE(f.Run("1,3"));
    EXPECT_EQ(f.recorder.Boxes(), std::vector<std::string>{std::string(texts::kErrorTitle) + ":" +
                                                           std::string(texts::kFillIn)});
    EXPECT_FALSE(fs::exists(f.exo));
    // What the run button stored stays stored.
    EXPECT_EQ(f.dict.Track, (TrackFilter{std::vector<std::uint64_t>{1, 3}}));
  }
}

TEST(Run, WritesTheFileThenReportsCompletion) {
  RunFixture f;
  f.dict.fps = "10";
  // At 10 frames a second the item at 3 s starts on frame 3 * 10 + 1 = 31 and its 10 frames end on
  // 40. The item of track 1 would start on 16, which must not appear. Layer 1 shows that the
  // track's number is not used as the layer.
  EXPECT_TRUE(f.Run("2"));
  const std::string bytes = test::ReadAll(f.exo);
  EXPECT_NE(bytes.find("start=31\r\nend=40\r\nlayer=1\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("start=16"), std::string::npos);
  EXPECT_EQ(f.recorder.Boxes(), std::vector<std::string>{std::string(texts::kDoneTitle) + ":" +
                                                         std::string(texts::kDone)});
}

// A single space is not empty, so it gets past the required-field check. Track 7 has no items in
// this project, so no time has to be turned into frames and the unusable rate does no harm.
TEST(Run, BlankFrameRatePassesTheCheckAndWorksWithoutItems) {
  RunFixture f;
  f.dict.fps = " ";
  EXPECT_TRUE(f.Run("7"));
  EXPECT_EQ(test::ReadAll(f.exo).size(), 94u);  // the eight header lines only
}

TEST(Run, FailuresLeaveTheOldFileUntouched) {
  const struct {
    std::string name;
    // Takes the whole fixture, not just the settings, because some cases change the inputs or
    // write a file into the folder.
    void (*spoil)(RunFixture&);
  } cases[] = {
      {"missing project", [](RunFixture& f) { f.dict.RPPPath += ".none"; }},
      {"project is a folder", [](RunFixture& f) { f.dict.RPPPath = PathToUtf8(f.dir.path); }},
      {"bad frame rate", [](RunFixture& f) { f.dict.fps = "abc"; }},
      {"infinite frame rate", [](RunFixture& f) { f.dict.fps = "1e400"; }},
      {"zero frame rate", [](RunFixture& f) { f.dict.fps = "0"; }},
      {"negative frame rate", [](RunFixture& f) { f.dict.fps = "-30"; }},
      {"line break in a drawing value", [](RunFixture& f) { f.dict.X = "0\r\n[99]"; }},
      {"unencodable source", [](RunFixture& f) { f.dict.SrcPath = "①.mp4"; }},
      {"missing effect file", [](RunFixture& f) { f.inputs.EffectFilePath = "/no/such/file"; }},
      {"effect file with a byte-order mark",
       [](RunFixture& f) {
         f.inputs.EffectFilePath = PathToUtf8(f.dir.Write("e.txt", "\xEF\xBB\xBF[0.1]\n"));
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RunFixture f;
    const std::string old = "old object file\r\n";
    f.dir.Write("出力.exo", old);
    row.spoil(f);
    // Counted after spoil, which may itself add a file such as e.txt; counting earlier would
    // report that file as a leftover.
    const std::size_t entriesBefore = Entries(f.dir.path);
    // These fields are filled in but unusable, so the run throws instead of returning false.
    EXPECT_THROW(f.Run(), std::runtime_error);
    EXPECT_EQ(test::ReadAll(f.exo), old);
    for (const auto& box : f.recorder.Boxes())
      EXPECT_EQ(box.find(texts::kDoneTitle), std::string::npos);
    EXPECT_EQ(Entries(f.dir.path), entriesBefore);  // no temporary file left behind
  }
}

TEST(Run, OutputThatIsAFolderIsRefused) {
  RunFixture f;
  fs::create_directory(f.exo);
  // A folder in the output's place must be neither replaced nor removed.
  EXPECT_THROW(f.Run(), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(f.exo));
}

TEST(Run, SameInputsWriteTheSameFile) {
  RunFixture f;
  f.dict.Effect = {{"座標", {}}};
  // The effect starts with no pairs; its values live in rows, and the run brings them over into
  // dict.Effect.
  AppendDefaultRows(f.rows, "座標");
  f.rows.values[0].movement = "直線移動";
  f.rows.values[0].end = "100";
  ASSERT_TRUE(f.Run());
  const std::string first = test::ReadAll(f.exo);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(test::ReadAll(f.exo), first);
  // Still three after two runs: the pairs are set afresh each time. Adding to them would give six
  // and change the second file.
  EXPECT_EQ(f.dict.Effect[0].pairs.size(), 3u);
}

// The output's name chooses AviUtl2's .object: the same run, written in its words, with one
// "注意" naming what it cannot hold.
TEST(Run, AnObjectNameWritesForAviutl2) {
  RunFixture f;
  // The capital letter shows that the ending is matched without regard to case, and the emoji that
  // the path survives characters beyond the basic plane.
  f.exo = f.dir.path / PathFromUtf8("出力🎬.Object");
  f.dict.EXOPath = PathToUtf8(f.exo);
  f.dict.fps = "10";
  f.dict.clipping = "1";
  f.dict.Effect = {{"色調補正", {}}, {"アニメーション効果", {}}};
  // Rows are appended in the same order as the effects in dict.Effect, which makes values[0] the
  // first value of 色調補正.
  AppendDefaultRows(f.rows, "色調補正");
  AppendDefaultRows(f.rows, "アニメーション効果");
  f.rows.values[0] = {"100", "反復移動", "50", ""};
  // The line break has to come out as a backslash and an n, since a real one would end the スクリプト
  // line early.
  f.inputs.ScriptText = "a\nb";
  ASSERT_TRUE(f.Run("2"));
  const std::string bytes = test::ReadAll(f.exo);
  // Frames and layers count from 0 in this form: the item at 3 s becomes 30 to 39, where the .exo
  // has 31 to 40. The clipping setting and アニメーション効果 are absent here and named in the notice
  // instead.
  EXPECT_EQ(bytes,
            "[0]\r\nlayer=0\r\nframe=30,39\r\ngroup=1\r\n"
            "[0.0]\r\neffect.name=動画ファイル\r\n再生位置=0.000,1.000,再生範囲,0\r\n"
            "再生速度=100.00\r\nファイル=\r\nループ再生=0\r\n音声付き=0\r\n"
            "[0.1]\r\neffect.name=映像再生\r\nX=0.0\r\nY=0.0\r\nZ=0.0\r\nZ軸回転=0.00\r\n"
            "拡大率=100.0\r\n透明度=0.0\r\n合成モード=通常\r\n"
            "[0.2]\r\neffect.name=色調補正\r\n明るさ=100,50,反復移動,4|15\r\nコントラスト=100.0\r\n"
            "色相=0.0\r\n輝度=100.0\r\n彩度=100.0\r\n飽和する=0\r\n"
            "[0.3]\r\neffect.name=スクリプト制御\r\nスクリプト=a\\nb\r\n");
  const std::vector<std::string> boxes = f.recorder.Boxes();
  // The notice comes before the completion box; ASSERT stops here because the lines below index
  // both.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].starts_with(std::string(texts::kNoticeTitle) + ":")) << boxes[0];
  EXPECT_TRUE(boxes[0].ends_with("「上のオブジェクトでクリッピング」、効果「アニメーション効果」"))
      << boxes[0];
  EXPECT_EQ(boxes[1], std::string(texts::kDoneTitle) + ":" + std::string(texts::kDone));
  // The window's own list keeps the catalogue's names for the next run.
  EXPECT_EQ(f.dict.Effect[0].name, "色調補正");
  EXPECT_EQ(f.dict.Effect.size(), 2u);
}

// The AviUtl2 plug-in's conversion in memory, one object at a time: the objects' own texts
// one after the other are the bytes of the .object that 実行 writes, text objects included,
// and the 注意 is the one it shows, for whatever output name.
TEST(Run, Aviutl2ObjectsInMemoryAreTheFileWritten) {
  RunFixture f;
  // The first line of kProject is cut off and replaced by one followed by two MARKER lines, which
  // make a region from 1 s to 2.5 s. Its name holds a backslash to test the escaping.
  f.dict.RPPPath = PathToUtf8(f.dir.Write(
      "歌.rpp", "<REAPER_PROJECT\n  MARKER 1 1 \"サビ \\o/\" 1\n  MARKER 1 2.5 \"\" 1\n" +
                    std::string(kProject.substr(kProject.find('\n') + 1))));
  f.exo = f.dir.path / PathFromUtf8("出力.object");
  f.dict.EXOPath = PathToUtf8(f.exo);
  f.dict.fps = "29.97";
  f.dict.clipping = "1";
  f.dict.IsFlipHEvenObj = "1";
  f.inputs.NoGap = true;
  f.inputs.RegionTexts = true;
  // Copied once the settings are complete and before either run, so that neither conversion sees
  // what the other stored.
  MyDict inMemory = f.dict;
  // The .exo ending must have no effect here: the format comes from the sink, not from the name.
  inMemory.EXOPath = "unused.exo";
  test::Recorder quiet;
  std::string joined;
  std::vector<std::int64_t> layers;
  // Captures by reference, so joined and layers must outlive the sink. Texts are joined with
  // nothing between them, which is what makes the comparison with the file exact.
  const auto take = [&](const HostObject& object) {
    joined += object.text;
    layers.push_back(object.layer);
  };
  const std::optional<Aviutl2ObjectsMade> made = MakeAviutl2Objects(
      inMemory, "", f.rows, f.inputs, quiet.console(), ObjectTextSink(Aviutl2Format(), take));
  ASSERT_TRUE(made);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(joined, test::ReadAll(f.exo));
  // The media objects on one layer, then the region's text on a layer of its own.
  EXPECT_EQ(layers, (std::vector<std::int64_t>{0, 0, 1}));
  // The single backslash of the region's name is doubled in the file.
  EXPECT_NE(joined.find("テキスト=サビ \\\\o/\r\n"), std::string::npos);
  const std::vector<std::string> boxes = f.recorder.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // In memory the notice is handed back in the result and no box appears; the file run shows the
  // same words itself.
  EXPECT_EQ(boxes[0], std::string(texts::kNoticeTitle) + ":" + made->notice);
  EXPECT_TRUE(quiet.Boxes().empty());
  // An entry missing: the box, and nothing made.
  inMemory.fps.clear();
  // The missing rate gives an empty result, the counterpart of false from Run.
  EXPECT_FALSE(MakeAviutl2Objects(inMemory, "", f.rows, f.inputs, quiet.console(),
                                  ObjectTextSink(Aviutl2Format(), take)));
  EXPECT_EQ(quiet.Boxes(), std::vector<std::string>{std::string(texts::kErrorTitle) + ":" +
                                                    std::string(texts::kFillIn)});
}

TEST(Run, AviUtl2RefusalsLeaveTheOldFileUntouched) {
  const struct {
    std::string name;
    void (*spoil)(RunFixture&);
    const char* named;  // what the message says
  } cases[] = {
      // Refused before the project is read: a missing one is not what is reported.
      {"a value with a line break",
       [](RunFixture& f) {
         f.dict.X = "0\n[0.9]";
         f.dict.RPPPath += ".none";
       },
       "描画の「X」に改行"},
      {"an effect file in the .exo's words",
       [](RunFixture& f) {
         // The .object form names an effect with effect.name=, so a _name= line belongs to the
         // other form and is refused.
         f.inputs.EffectFilePath = PathToUtf8(f.dir.Write("e.txt", "[0.1]\n_name=ぼかし\n"));
       },
       "_name="},
      {"an effect file in Shift_JIS",
       [](RunFixture& f) {
         // The byte 0x82 cannot begin a character in UTF-8, so the text fails to decode.
         f.inputs.EffectFilePath = PathToUtf8(f.dir.Write("e.txt", "[0.1]\n\x82\xda\n"));
       },
       "UTF-8 ではありません"},
      {"a playback position that is no frame number",
       [](RunFixture& f) { f.dict.SrcPosition = "先頭"; }, "再生位置「先頭」"},
      {"a drawing value AviUtl2 cannot read", [](RunFixture& f) { f.dict.Size = "1,5"; },
       "描画の「拡大率」の値「1,5」は数値ではありません"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RunFixture f;
    f.exo = f.dir.path / PathFromUtf8("出力.object");
    f.dict.EXOPath = PathToUtf8(f.exo);
    const std::string old = "[0]\r\nold=1\r\n";
    f.dir.Write("出力.object", old);
    row.spoil(f);
    const std::size_t entriesBefore = Entries(f.dir.path);
    // Caught by hand instead of with EXPECT_THROW because the message has to be searched. A run
    // that returns normally is reported by ADD_FAILURE.
    try {
      f.Run();
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.named), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadAll(f.exo), old);
    // The reason travels in the exception alone; no box at all may have been shown by then.
    EXPECT_TRUE(f.recorder.Boxes().empty());
    EXPECT_EQ(Entries(f.dir.path), entriesBefore);
  }
}

}  // namespace
}  // namespace sequora
