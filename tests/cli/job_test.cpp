#include "cli/job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/fake_editor.h"
#include "support/recorder.h"
#include "support/test_support.h"

namespace sequora {
namespace {

// The message of the error that ParseJob raises, or "" when it accepts the job.
std::string ParseError(std::string_view json) {
  try {
    ParseJob(json, {}, "job.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += piece;
  return text;
}

std::string Describe(const ValueRow& row) {
  return row.start + "|" + row.movement + "|" + row.end + "|" + row.setting;
}

TEST(ParseJob, EmptyObjectLeavesTheWindowAsItOpens) {
  const Job job = ParseJob("{}", {}, "job.json");
  const MyDict initial;
  const MyDict& d = job.dict;
  const std::vector<std::string> got = {d.RPPPath,
                                        d.EXOPath,
                                        d.fps,
                                        d.SrcPath,
                                        d.SrcPosition,
                                        d.IsAlpha,
                                        d.IsLoop,
                                        d.clipping,
                                        d.IsAddFilterAsMediaObj,
                                        d.IsFlipHEvenObj,
                                        d.IsExSet,
                                        d.X,
                                        d.Y,
                                        d.Z,
                                        d.Size,
                                        d.Alpha,
                                        d.Rotation,
                                        d.XRotation,
                                        d.YRotation,
                                        d.ZRotation,
                                        d.XCenter,
                                        d.YCenter,
                                        d.ZCenter};
  const std::vector<std::string> expected = {
      "",    "",    "60",    "",    "1",    "0",    "0",    "0",    "0",   "0",   "0",  "0.0",
      "0.0", "0.0", "100.0", "0.0", "0.00", "0.00", "0.00", "0.00", "0.0", "0.0", "0.0"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(job.trackText, "");
  EXPECT_FALSE(d.Track.has_value());
  EXPECT_TRUE(d.Effect.empty());
  EXPECT_EQ(d.EffCount + d.EffNum + d.EffCbNum + d.EffCount2, 0);
  EXPECT_TRUE(job.rows.values.empty());
  EXPECT_TRUE(job.rows.checks.empty());
  EXPECT_FALSE(job.inputs.PlaceAsImage || job.inputs.AlternateLayers || job.inputs.NoGap);
  EXPECT_EQ(job.inputs.EffectFilePath, "");
  EXPECT_EQ(job.inputs.ScriptText, "");
}

TEST(ParseJob, EveryKeyReachesItsField) {
  using Get = std::function<std::string(const Job&)>;
  struct Case {
    const char* json;
    Get get;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"RPPPath": "in.rpp"})", [](const Job& j) { return j.dict.RPPPath; }, "in.rpp"},
      {R"({"EXOPath": "out.exo"})", [](const Job& j) { return j.dict.EXOPath; }, "out.exo"},
      {R"({"fps": " 29.97"})", [](const Job& j) { return j.dict.fps; }, " 29.97"},
      {R"({"fps": ""})", [](const Job& j) { return j.dict.fps; }, ""},
      {R"({"SrcPath": "C:\\素材\\clip.mp4"})", [](const Job& j) { return j.dict.SrcPath; },
       "C:\\素材\\clip.mp4"},
      {R"({"SrcPosition": "30"})", [](const Job& j) { return j.dict.SrcPosition; }, "30"},
      {R"({"Track": "1,３"})", [](const Job& j) { return j.trackText; }, "1,３"},
      {R"({"IsAddFilterAsMediaObj": true})",
       [](const Job& j) { return j.dict.IsAddFilterAsMediaObj; }, "1"},
      {R"({"IsAlpha": true})", [](const Job& j) { return j.dict.IsAlpha; }, "1"},
      {R"({"IsLoop": true})", [](const Job& j) { return j.dict.IsLoop; }, "1"},
      {R"({"IsLoop": false})", [](const Job& j) { return j.dict.IsLoop; }, "0"},
      {R"({"clipping": true})", [](const Job& j) { return j.dict.clipping; }, "1"},
      {R"({"IsFlipHEvenObj": true})", [](const Job& j) { return j.dict.IsFlipHEvenObj; }, "1"},
      {R"({"IsExSet": true})", [](const Job& j) { return j.dict.IsExSet; }, "1"},
      {R"({"PlaceAsImage": true})",
       [](const Job& j) { return std::string(FlagText(j.inputs.PlaceAsImage)); }, "1"},
      {R"({"AlternateLayers": true})",
       [](const Job& j) { return std::string(FlagText(j.inputs.AlternateLayers)); }, "1"},
      {R"({"NoGap": true})", [](const Job& j) { return std::string(FlagText(j.inputs.NoGap)); },
       "1"},
      {R"({"RegionTexts": true})",
       [](const Job& j) { return std::string(FlagText(j.inputs.RegionTexts)); }, "1"},
      {R"({"NoteTexts": true})",
       [](const Job& j) { return std::string(FlagText(j.inputs.NoteTexts)); }, "1"},
      {R"({"TakeNameTexts": true})",
       [](const Job& j) { return std::string(FlagText(j.inputs.TakeNameTexts)); }, "1"},
      {R"({"TextStyleFile": "/abs/見本.exo"})", [](const Job& j) { return j.inputs.TextStyleFile; },
       "/abs/見本.exo"},
      {R"({"X": "1"})", [](const Job& j) { return j.dict.X; }, "1"},
      {R"({"Y": "2"})", [](const Job& j) { return j.dict.Y; }, "2"},
      {R"({"Z": "3"})", [](const Job& j) { return j.dict.Z; }, "3"},
      {R"({"Size": "50"})", [](const Job& j) { return j.dict.Size; }, "50"},
      {R"({"Alpha": "10"})", [](const Job& j) { return j.dict.Alpha; }, "10"},
      {R"({"Rotation": "45"})", [](const Job& j) { return j.dict.Rotation; }, "45"},
      {R"({"XRotation": "4"})", [](const Job& j) { return j.dict.XRotation; }, "4"},
      {R"({"YRotation": "5"})", [](const Job& j) { return j.dict.YRotation; }, "5"},
      {R"({"ZRotation": "6"})", [](const Job& j) { return j.dict.ZRotation; }, "6"},
      {R"({"XCenter": "7"})", [](const Job& j) { return j.dict.XCenter; }, "7"},
      {R"({"YCenter": "8"})", [](const Job& j) { return j.dict.YCenter; }, "8"},
      {R"({"ZCenter": "9"})", [](const Job& j) { return j.dict.ZCenter; }, "9"},
      {R"({"EffectFile": "eff.txt"})", [](const Job& j) { return j.inputs.EffectFilePath; },
       "eff.txt"},
      {R"({"Script": "a\tb\nc"})", [](const Job& j) { return j.inputs.ScriptText; }, "a\tb\nc"},
      // Escapes and a character beyond U+FFFF arrive as UTF-8.
      {R"({"X": "\u00e9\ud83c\udfac"})", [](const Job& j) { return j.dict.X; }, "é🎬"},
      {"\xEF\xBB\xBF{\"fps\": \"30\"}", [](const Job& j) { return j.dict.fps; }, "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(c.get(ParseJob(c.json, {}, "job.json")), c.expected);
  }
}

TEST(ParseJob, RelativePathsResolveAgainstTheJobFolder) {
  const std::filesystem::path jobDir = PathFromUtf8("jobs/ジョブ");
  const std::string absolute =
      PathToUtf8(std::filesystem::temp_directory_path() / PathFromUtf8("絶対.rpp"));
  const auto under = [&](std::string_view relative) {
    return PathToUtf8(jobDir / PathFromUtf8(relative));
  };
  struct Case {
    const char* name;
    std::string key;
    std::string value;
    std::filesystem::path dir;
    std::string expected;
  };
  const Case cases[] = {
      {"project", "RPPPath", "入力.rpp", jobDir, under("入力.rpp")},
      {"output in a subfolder", "EXOPath", "out/出力.exo", jobDir, under("out/出力.exo")},
      {"effect file", "EffectFile", "効果.txt", jobDir, under("効果.txt")},
      {"text style file", "TextStyleFile", "見本.exa", jobDir, under("見本.exa")},
      {"absolute stays", "RPPPath", absolute, jobDir, absolute},
      {"empty stays empty", "RPPPath", "", jobDir, ""},
      {"empty output stays empty", "EXOPath", "", jobDir, ""},
      {"empty effect file stays empty", "EffectFile", "", jobDir, ""},
      {"source is never resolved", "SrcPath", "clip.mp4", jobDir, "clip.mp4"},
      {"job in the current folder", "RPPPath", "入力.rpp", {}, "入力.rpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = nlohmann::json{{c.key, c.value}}.dump();
    const Job job = ParseJob(json, c.dir, "job.json");
    const std::string got = c.key == "RPPPath"         ? job.dict.RPPPath
                            : c.key == "EXOPath"       ? job.dict.EXOPath
                            : c.key == "EffectFile"    ? job.inputs.EffectFilePath
                            : c.key == "TextStyleFile" ? job.inputs.TextStyleFile
                                                       : job.dict.SrcPath;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ParseJob, EffectsAreAddedAsPlusAddsThem) {
  const Job job = ParseJob(R"({"Effect": [
      {"name": "座標", "params": {
          "Z": {"movement": "反復移動", "end": "100", "setting": "5"},
          "X": {"start": "1"}}},
      {"name": "反転", "params": {"左右反転": true, "上下反転": false}},
      {"name": "座標"},
      {"name": "リサイズ", "params": {}}]})",
                           {}, "job.json");
  std::vector<std::string> names;
  for (const EffectChoice& choice : job.dict.Effect) {
    names.push_back(choice.name);
    EXPECT_TRUE(choice.pairs.empty());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"座標", "反転", "座標", "リサイズ"}));
  EXPECT_EQ(job.dict.EffCount, 4);
  EXPECT_EQ(job.dict.EffNum, 9);
  EXPECT_EQ(job.dict.EffCbNum, 7);
  EXPECT_EQ(job.dict.EffCount2, 12);

  std::vector<std::string> values;
  for (const ValueRow& row : job.rows.values)
    values.push_back(Describe(row));
  EXPECT_EQ(values,
            (std::vector<std::string>{"1|移動なし||", "0.0|移動なし||", "0.0|反復移動|100|5",
                                      "0.0|移動なし||", "0.0|移動なし||", "0.0|移動なし||",
                                      "100.0|移動なし||", "100.0|移動なし||", "100.0|移動なし||"}));
  EXPECT_EQ(job.rows.checks, (std::vector<bool>{false, true, false, false, false, false, false}));
}

// What the job sets is what the composition reads, row for row.
TEST(ParseJob, ComposedEffectsMatchTheJob) {
  Job job = ParseJob(R"({"Effect": [
      {"name": "透明度", "params": {"透明度": {"start": "0", "movement": "直線移動",
                                            "end": "100"}}},
      {"name": "クリッピング", "params": {"中心の位置を変更": true, "下": {"start": "5"}}}]})",
                     {}, "job.json");
  test::Recorder recorder;
  ASSERT_TRUE(ComposeEffects(job.dict, job.rows, recorder.console()));
  ASSERT_EQ(job.dict.Effect.size(), 2u);
  EXPECT_EQ(job.dict.Effect[0].pairs,
            (std::vector<std::pair<std::string, std::string>>{{"透明度", "0,100,1"}}));
  EXPECT_EQ(job.dict.Effect[1].pairs,
            (std::vector<std::pair<std::string, std::string>>{
                {"上", "0"}, {"下", "5"}, {"左", "0"}, {"右", "0"}, {"中心の位置を変更", "1"}}));
}

TEST(ParseJob, RejectsWhatItCannotTakeAtItsWord) {
  const std::string file = "ジョブファイル「job.json」";
  const std::string notJson = file + "は JSON として読めません: ";
  const std::string notObject = file + "の中身は JSON のオブジェクト {...} でなければなりません";
  const auto key = [&](std::string_view path, std::string_view problem) {
    return file + "のキー「" + std::string(path) + "」: " + std::string(problem);
  };
  const std::string_view twice = texts::kJobKeyTwice;
  const std::string_view unknown = texts::kJobUnknownKey;
  const std::string_view text = texts::kJobNotAString;
  const std::string_view flag = texts::kJobNotABoolean;
  const std::string deep = texts::TooDeep(16);
  struct Case {
    const char* name;
    std::string json;
    std::string message;  // the whole message, or its beginning when it ends in ": "
  };
  const Case cases[] = {
      {"empty file", "", notJson},
      {"broken JSON", R"({"fps": "30")", notJson},
      {"trailing text", R"({} {})", notJson},
      {"array at the top", "[]", notObject},
      {"string at the top", R"("fps")", notObject},
      {"null at the top", "null", notObject},

      {"duplicate key", R"({"fps": "30", "fps": "30"})", key("fps", twice)},
      {"duplicate in an effect", R"({"Effect": [{"name": "座標", "name": "座標"}]})",
       key("Effect[0].name", twice)},
      {"duplicate parameter of the second effect",
       R"({"Effect": [{"name": "透明度"}, {"name": "座標", "params": {"X": {}, "X": {}}}]})",
       key("Effect[1].params.X", twice)},
      {"duplicate inside a parameter",
       R"({"Effect": [{"name": "座標", "params": {"X": {"end": "1", "end": "2"}}}]})",
       key("Effect[0].params.X.end", twice)},

      {"unknown key", R"({"FPS": "30"})", key("FPS", unknown)},
      {"unknown effect key", R"({"Effect": [{"name": "座標", "param": {}}]})",
       key("Effect[0].param", unknown)},
      {"unknown parameter key", R"({"Effect": [{"name": "座標", "params": {"X": {"stop": "1"}}}]})",
       key("Effect[0].params.X.stop", unknown)},

      {"number for a text", R"({"fps": 30})", key("fps", text)},
      {"null for a text", R"({"RPPPath": null})", key("RPPPath", text)},
      {"boolean for a text", R"({"Track": true})", key("Track", text)},
      {"array for a text", R"({"Script": ["a"]})", key("Script", text)},
      {"text for a flag", R"({"IsLoop": "1"})", key("IsLoop", flag)},
      {"number for an option", R"({"NoGap": 1})", key("NoGap", flag)},
      {"null for a flag", R"({"IsExSet": null})", key("IsExSet", flag)},
      {"object for the effects", R"({"Effect": {}})", key("Effect", texts::kJobNotAnArray)},
      {"text for an effect", R"({"Effect": ["座標"]})", key("Effect[0]", texts::kJobNotAnEffect)},
      {"number for a name", R"({"Effect": [{"name": 1}]})", key("Effect[0].name", text)},
      {"array for the parameters", R"({"Effect": [{"name": "座標", "params": []}]})",
       key("Effect[0].params", texts::kJobNotAnObject)},
      {"boolean for a value parameter", R"({"Effect": [{"name": "座標", "params": {"X": true}}]})",
       key("Effect[0].params.X", texts::kJobValueNotAnObject)},
      {"object for a check parameter",
       R"({"Effect": [{"name": "反転", "params": {"上下反転": {"start": "1"}}}]})",
       key("Effect[0].params.上下反転", texts::kJobCheckNotABoolean)},
      {"null for a start", R"({"Effect": [{"name": "座標", "params": {"X": {"start": null}}}]})",
       key("Effect[0].params.X.start", text)},
      {"number for a movement",
       R"({"Effect": [{"name": "座標", "params": {"Y": {"movement": 1}}}]})",
       key("Effect[0].params.Y.movement", text)},

      {"effect without a name", R"({"Effect": [{"params": {}}]})",
       key("Effect[0].name", texts::kJobNoEffectName)},
      {"effect outside the catalogue", R"({"Effect": [{"name": "ぼかし"}]})",
       key("Effect[0].name", texts::EffectNotListed("ぼかし"))},
      {"movement outside the table",
       R"j({"Effect": [{"name": "座標", "params": {"X": {"movement": "イージング(通常)"}}}]})j",
       key("Effect[0].params.X.movement", texts::MovementNotListed("イージング(通常)"))},
      {"parameter of another effect", R"({"Effect": [{"name": "座標", "params": {"拡大率": {}}}]})",
       key("Effect[0].params.拡大率", texts::ParamNotInEffect("座標"))},

      // The job is the first of at most 16 nested containers; the 16th level still reads.
      {"arrays nested to the limit", R"({"Effect": )" + Repeated("[", 15) + Repeated("]", 15) + "}",
       key("Effect[0]", texts::kJobNotAnEffect)},
      {"arrays nested past the limit",
       R"({"Effect": )" + Repeated("[", 16) + Repeated("]", 16) + "}",
       key("Effect" + Repeated("[0]", 15), deep)},
      {"objects nested past the limit",
       R"({"Script": )" + Repeated(R"({"a": )", 16) + "1" + Repeated("}", 16) + "}",
       key("Script" + Repeated(".a", 15), deep)},

      {"lone high surrogate", R"({"X": "\ud800"})", notJson},
      {"lone low surrogate", R"({"X": "\udc00"})", notJson},
      {"high surrogate before a letter", R"({"X": "\ud800\u0041"})", notJson},
      {"surrogate pair the wrong way round", R"({"X": "\udc00\ud800"})", notJson},
      {"invalid UTF-8 byte", "{\"X\": \"\xFF\"}", notJson},
      {"UTF-8 encoded surrogate", "{\"X\": \"\xED\xA0\x80\"}", notJson},
      {"truncated UTF-8", "{\"X\": \"\xE3\x81\"}", notJson},
      {"invalid UTF-8 in a key", "{\"\xC0\xAF\": \"1\"}", notJson},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", notJson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = ParseError(c.json);
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(c.message)) << got;
      EXPECT_GT(got.size(), c.message.size()) << "the parser's reason is missing";
    } else {
      EXPECT_EQ(got, c.message);
    }
  }
}

// The parser's reasons are said in Japanese, with the line and the character (not the byte)
// where it stopped; no English text of the library reaches the user.
TEST(ParseJob, SaysWhereAndWhyInJapanese) {
  const std::string notJson = "ジョブファイル「job.json」は JSON として読めません: ";
  const struct {
    const char* name;
    std::string json;
    std::string message;
  } cases[] = {
      {"cut short", "{\"fps\": \"30\",\n",
       std::string(texts::kJsonEndsEarly) + texts::LineColumn(2, 1)},
      {"comma before the brace", "{\n  \"fps\": \"30\",\n}",
       std::string(texts::kJsonMalformed) + texts::LineColumn(3, 1)},
      {"characters, not bytes", "{\"X\": \"日本\" ,, }",
       std::string(texts::kJsonMalformed) + texts::LineColumn(1, 13)},
      {"invalid UTF-8", "{\"X\": \"\xFF\"}",
       std::string(texts::kJsonNotUtf8) + texts::LineColumn(1, 8)},
      {"a raw line break in a text", "{\"X\": \"a\nb\"}",
       std::string(texts::kJsonControlCharacter) + texts::LineColumn(1, 9)},
      {"a lone surrogate", R"({"X": "\ud800"})",
       std::string(texts::kJsonBadSurrogates) + texts::LineColumn(1, 14)},
      {"text after the job", "{} x",
       std::string(texts::kJsonMoreAfterValue) + texts::LineColumn(1, 4)},
      {"a number beyond a double", R"({"X": 1e999})",
       std::string(texts::kJsonNumberRange) + texts::LineColumn(1, 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = ParseError(c.json);
    EXPECT_EQ(got, notJson + c.message);
    EXPECT_EQ(got.find("json.exception"), std::string::npos);
  }
  // Notepad's "Unicode" is UTF-16 with a mark, in either byte order.
  for (const std::string bom : {"\xFF\xFE", "\xFE\xFF"}) {
    const std::string got = ParseError(bom + std::string("{\0}\0", 4));
    EXPECT_EQ(got,
              "ジョブファイル「job.json」は UTF-16 で書かれています。ジョブファイルは UTF-8 の "
              "JSON です: UTF-8 で保存し直してください");
  }
}

TEST(RunJobFile, ReportsAJobItCannotReadOrParse) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string message;
  };
  const std::filesystem::path bad = dir.Write("壊れた.json", R"({"fps": "30", "fps": "60"})");
  const Case cases[] = {
      {"missing file", dir.path / "無い.json",
       "ジョブファイル「" + PathToUtf8(dir.path / "無い.json") + "」が見つかりません"},
      {"folder", dir.path, "ジョブファイル「" + PathToUtf8(dir.path) + "」はフォルダです"},
      {"duplicate key", bad,
       "ジョブファイル「" + PathToUtf8(bad) +
           "」のキー「fps」: " + std::string(texts::kJobKeyTwice)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Recorder recorder;
    EXPECT_EQ(RunJobFile(c.path, recorder.console()), 1);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"err:" + c.message});
  }
}

// A job run against the running editor: "fps": "editor" takes its exact rate, and --send
// refuses what it would refuse before anything is written.
TEST(RunJobFile, AgainstTheRunningEditor) {
  test::TempDir dir;
  dir.Write("song.rpp",
            "<REAPER_PROJECT 0.1 \"7.0\" 1700000000\n  <TRACK {A}\n    <ITEM\n      POSITION 1.5\n"
            "      SNAPOFFS 0\n      LENGTH 20.25\n    >\n  >\n>\n");
  const auto job = [&](std::string_view name, std::string_view fps, std::string_view output) {
    return dir.Write(name, R"({"RPPPath": "song.rpp", "fps": ")" + std::string(fps) +
                               R"(", "EXOPath": ")" + std::string(output) + "\"}");
  };
  // The same conversion with the rate written out: what "editor" must give byte for byte.
  test::Recorder reference;
  ASSERT_EQ(RunJobFile(job("ref.json", "29.97002997002997", "ref.object"), reference.console()), 0);
  const std::string expected = test::ReadAll(dir.path / "ref.object");

  struct Case {
    const char* name;
    std::optional<EditorLook> look;  // none: a program that cannot reach an editor
    bool send;
    const char* fps;
    const char* output;
    int status;
    std::string err;  // the last line on standard error
  };
  EditorLook busy;
  busy.seen = EditorSeen::Busy;
  const EditorLook ntsc = test::Running(3, 1920, 30000, 1001);
  const Case cases[] = {
      {"editor's rate", ntsc, false, "editor", "曲.object", 0, ""},
      {"editor's rate where none can be seen", std::nullopt, false, "editor", "曲.object", 1,
       texts::NoEditorFps(texts::kEditorFpsUnreachable)},
      {"editor's rate, none running", EditorLook{}, false, "editor", "曲.object", 1,
       texts::NoEditorFps(texts::kNoEditor)},
      {"editor's rate, locked", busy, false, "editor", "曲.object", 1,
       texts::NoEditorFps(texts::kEditorBusy)},
      {"editor's rate, no project", test::Running(3, 0), false, "editor", "曲.object", 1,
       texts::NoEditorFps(texts::EditorHasNoProject("AviUtl2"))},
      {"another rate, sent", test::Running(2, 1920, 30000, 1001), true, "60", "曲.exo", 1,
       texts::JobFpsDiffersFromEditor("60", "AviUtl", "29.97002997002997")},
      {"another rate, written only", ntsc, false, "60", "曲.object", 0, ""},
      {"sent, none running", EditorLook{}, true, "60", "曲.object", 1,
       std::string(texts::kNoEditor)},
      {"sent, no project", test::Running(3, 0), true, "60", "曲.object", 1,
       texts::EditorHasNoProject("AviUtl2")},
      {"sent, the wrong format", ntsc, true, "editor", "曲.exo", 1,
       texts::EditorTakesOther("AviUtl2", ".object", "曲.object")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path output = dir.path / PathFromUtf8(c.output);
    std::filesystem::remove(output);
    test::FakeEditor editor{c.look.value_or(EditorLook{}), EditorAnswer::Accepted, {}};
    const EditorLink link = c.look ? editor.Link() : EditorLink{};
    test::Recorder recorder;
    EXPECT_EQ(RunJobFile(job("job.json", c.fps, c.output), recorder.console(), link, c.send),
              c.status);
    const std::vector<std::string>& events = recorder.events;
    if (c.err.empty()) {
      EXPECT_TRUE(std::ranges::none_of(events, [](const std::string& e) {
        return e.starts_with("err:");
      })) << events.back();
    } else {
      EXPECT_EQ(events.empty() ? "" : events.back(), "err:" + c.err);
    }
    // Nothing is written for a job refused.
    EXPECT_EQ(std::filesystem::exists(output), c.status == 0);
    EXPECT_EQ(editor.requests.size(), c.send && c.status == 0 ? 1u : 0u);
    if (c.status == 0 && std::string_view(c.fps) == "editor") {
      EXPECT_EQ(test::ReadAll(output), expected);
    }
  }
}

}  // namespace
}  // namespace sequora
