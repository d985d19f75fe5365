#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages.h"
#include "conversion/paths.h"
#include "support/test_support.h"
#include "ui/run.h"

namespace sequora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProject =
    "<REAPER_PROJECT\n  <TRACK\n    <ITEM\n      POSITION 1.5\n      SNAPOFFS 0\n"
    "      LENGTH 0.5\n    >\n  >\n  <TRACK\n    <ITEM\n      POSITION 3\n      SNAPOFFS 0\n"
    "      LENGTH 1\n    >\n  >\n>\n";

TEST(TrackList, Pieces) {
  using Tracks = std::vector<std::uint64_t>;
  const struct {
    std::string name;
    std::string text;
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
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseTrackList(row.text), row.expected);
  }
}

std::size_t Entries(const fs::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
    ++count;
  return count;
}

struct RunFixture {
  test::TempDir dir;
  test::Recorder recorder;
  MyDict dict;
  WindowInputs inputs;
  EffectRows rows;
  fs::path exo;

  RunFixture() {
    dict.RPPPath = PathToUtf8(dir.Write("曲.rpp", kProject));
    exo = dir.path / PathFromUtf8("出力.exo");
    dict.EXOPath = PathToUtf8(exo);
  }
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
  EXPECT_TRUE(f.Run("2"));
  const std::string bytes = test::ReadAll(f.exo);
  EXPECT_NE(bytes.find("start=31\r\nend=40\r\nlayer=1\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("start=16"), std::string::npos);
  EXPECT_EQ(f.recorder.Boxes(), std::vector<std::string>{std::string(texts::kDoneTitle) + ":" +
                                                         std::string(texts::kDone)});
}

TEST(Run, BlankFrameRatePassesTheCheckAndWorksWithoutItems) {
  RunFixture f;
  f.dict.fps = " ";
  EXPECT_TRUE(f.Run("7"));
  EXPECT_EQ(test::ReadAll(f.exo).size(), 94u);  // the eight header lines only
}

TEST(Run, FailuresLeaveTheOldFileUntouched) {
  const struct {
    std::string name;
    void (*spoil)(RunFixture&);
  } cases[] = {
      {"missing project", [](RunFixture& f) { f.dict.RPPPath += ".none"; }},
      {"project is a folder", [](RunFixture& f) { f.dict.RPPPath = PathToUtf8(f.dir.path); }},
      {"bad frame rate", [](RunFixture& f) { f.dict.fps = "abc"; }},
      {"infinite frame rate", [](RunFixture& f) { f.dict.fps = "1e400"; }},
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
    const std::size_t entriesBefore = Entries(f.dir.path);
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
  EXPECT_THROW(f.Run(), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(f.exo));
}

TEST(Run, SameInputsWriteTheSameFile) {
  RunFixture f;
  f.dict.Effect = {{"座標", {}}};
  AppendDefaultRows(f.rows, "座標");
  f.rows.values[0].movement = "直線移動";
  f.rows.values[0].end = "100";
  ASSERT_TRUE(f.Run());
  const std::string first = test::ReadAll(f.exo);
  ASSERT_TRUE(f.Run());
  EXPECT_EQ(test::ReadAll(f.exo), first);
  EXPECT_EQ(f.dict.Effect[0].pairs.size(), 3u);
}

}  // namespace
}  // namespace sequora
