// What the overview area shows: its text and the rectangles of its timeline picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/overview_view.h"

namespace sequora {

// Failures show the rectangles, not their bytes.
void PrintTo(const PaintRect& r, std::ostream* out) {
  *out << r.rect.x << "," << r.rect.y << " " << r.rect.width << "x" << r.rect.height << " #"
       << int{r.colour.red} << "," << int{r.colour.green} << "," << int{r.colour.blue};
}

namespace {

// Both ends count, so frames 48 to 15347 are 15300 frames, and 255 seconds is that span at 60
// frames a second, not at projectFps. frameRate stays unset, so a test that compares the rates has
// to fill it in.
Overview Sample() {
  Overview o;
  o.objects = 90;
  o.layers = 17;
  o.firstFrame = 48;
  o.lastFrame = 15347;
  o.spanSeconds = 255.0;
  o.muted = 2;
  o.projectFps = 30.0;
  return o;
}

// Each row holds the inputs of one call and the whole text expected back, so a change of wording,
// order or line break shows up here. The lead-in depends on the OverviewOf value, and a failure
// puts its reason ahead of the figures.
TEST(OverviewText, FiguresWarningsAndReasons) {
  Overview empty;
  empty.warnings = {"書き出すオブジェクトがありません"};
  Overview warned = Sample();
  warned.warnings = {"一つ目", "二つ目"};
  Overview noRate = Sample();
  noRate.projectFps.reset();
  noRate.spanSeconds.reset();
  Overview withTexts = Sample();
  withTexts.texts = 12;
  withTexts.textLayers = 2;
  // Shared by the rows that show the full span; the row with no objects and the one without a span
  // spell out their own line, since parts of this one drop out.
  const std::string figures = "オブジェクト 90個、レイヤ 17まで、フレーム 48〜15347 (255.000秒)";
  const struct {
    const char* name;
    OverviewOf of;
    std::optional<Overview> overview;
    std::optional<std::string> failure;
    std::string fps;
    // The flag reads as a plan before the run (除きます) and as a fact after it (除きました); when false,
    // the muted count carries no remark.
    bool skipMuted;
    std::string text;
  } rows[] = {
      {"nothing to show", OverviewOf::Check, std::nullopt, std::nullopt, "60", false,
       std::string(texts::kOverviewHint)},
      {"a check, the rates differing", OverviewOf::Check, Sample(), std::nullopt, "60", false,
       "実行すると: " + figures +
           "\nミュートしたアイテム 2個、プロジェクトのFPS 30 (FPS欄と違います)"},
      {"the same rate however written", OverviewOf::Check, Sample(), std::nullopt, " 30.0", false,
       "実行すると: " + figures + "\nミュートしたアイテム 2個、プロジェクトのFPS 30"},
      {"written, muted items left out", OverviewOf::Written, Sample(), std::nullopt, "30", true,
       "書き出しました: " + figures +
           "\nミュートしたアイテム 2個 (除きました)、プロジェクトのFPS 30"},
      {"muted left out before writing", OverviewOf::Check, Sample(), std::nullopt, "30", true,
       "実行すると: " + figures + "\nミュートしたアイテム 2個 (除きます)、プロジェクトのFPS 30"},
      {"warnings one a line", OverviewOf::Check, warned, std::nullopt, "30", false,
       "実行すると: " + figures +
           "\nミュートしたアイテム 2個、プロジェクトのFPS 30\n注意: 一つ目\n注意: 二つ目"},
      {"text objects counted with their layers", OverviewOf::Check, withTexts, std::nullopt, "30",
       false,
       "実行すると: " + figures + "、うち文字 12個（2レイヤー）" +
           "\nミュートしたアイテム 2個、プロジェクトのFPS 30"},
      {"no object", OverviewOf::Check, empty, std::nullopt, "30", true,
       "実行すると: オブジェクト 0個\nミュートしたアイテム 0個、プロジェクトのFPS 不明\n"
       "注意: 書き出すオブジェクトがありません"},
      {"no rate known, no span", OverviewOf::Check, noRate, std::nullopt, "x", false,
       "実行すると: オブジェクト 90個、レイヤ 17まで、フレーム 48〜15347\n"
       "ミュートしたアイテム 2個、プロジェクトのFPS 不明"},
      {"a run that would stop, the overview after the reason", OverviewOf::Check, Sample(),
       "出力先のフォルダ「x」がありません", "30", false,
       "実行できません: 出力先のフォルダ「x」がありません\n実行すると: " + figures +
           "\nミュートしたアイテム 2個、プロジェクトのFPS 30"},
      {"a failed run", OverviewOf::Written, std::nullopt, "読めません", "30", false,
       "書き出せませんでした: 読めません"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows are const, so a copy takes the rate parsed from the FPS field. With the project at
    // 30, "60" brings the remark that the rates differ and " 30.0" does not: the numbers are
    // compared, not their spelling.
    std::optional<Overview> overview = row.overview;
    if (overview)
      overview->frameRate = ReadFrameRate(row.fps);
    // A null overview is valid input: alone it gives the hint, and with a failure just the reason.
    EXPECT_EQ(OverviewText(row.of, overview ? &*overview : nullptr, row.failure, row.skipMuted),
              row.text);
  }
}

// What each object plays is listed after the figures, one a line, and the objects beyond the
// list are counted.
TEST(OverviewText, ListsWhatObjectsPlay) {
  Overview o = Sample();
  o.frameRate = ReadFrameRate("30");
  // Five objects against four listed ones give the closing line that counts 1 more.
  o.objects = 5;
  o.follow = FollowCounts{};
  o.follow->followed = 1;
  ListedObject video{0, {1, 30, 1}, "video", "C:\\v\\a.mp4", "301", "100.0", true, true, "", ""};
  ListedObject midi{1, {31, 60, 1}, "video", "C:\\素材.mp4", "1", "100", false, false, "midi", ""};
  // Empty position and speed leave no blank columns: the line goes from the kind straight to the
  // file.
  ListedObject image{2, {61, 90, 2}, "image", "p.png", "", "", false, false, "image", ""};
  // A text has no file, so its words stand there instead, with the line break turned into " / " to
  // keep one object to a line.
  ListedObject words{3, {1, 90, 3}, "text", "", "", "", false, false, "text", "サビ\n二行目"};
  o.listed = {video, midi, image, words};
  const std::string text = OverviewText(OverviewOf::Check, &o, std::nullopt, false);
  const std::string list =
      "\nオブジェクトごと (番号 レイヤ フレーム 種類 再生位置 再生速度 ファイル):"
      "\n  0  L1  1-30  動画  301  100.0  ループ  C:\\v\\a.mp4"
      "\n  1  L1  31-60  動画  1  100  C:\\素材.mp4  (合わせない: midi)"
      "\n  2  L2  61-90  画像  p.png  (合わせない: image)"
      "\n  3  L3  1-90  文字  「サビ / 二行目」  (合わせない: text)"
      "\n  ほか 1個 (全部は sequora-cli --list で)";
  // Just the tail is compared; the figures before it still carry values from Sample(), such as 17
  // layers, which the listed objects do not match.
  EXPECT_TRUE(text.ends_with(list)) << text;
}

// A rate is written with just the digits it needs: 30 gets no ".0", 29.97 no tail from binary
// rounding, and 1e20 is spelled out instead of using an exponent.
TEST(OverviewText, FrameRates) {
  const struct {
    double fps;
    const char* text;
  } rows[] = {{30, "30"},
              {29.97, "29.97"},
              {23.976, "23.976"},
              {59.94, "59.94"},
              {0.5, "0.5"},
              {120, "120"},
              {1e20, "100000000000000000000"}};
  for (const auto& row : rows)
    EXPECT_EQ(FrameRateText(row.fps), row.text) << row.fps;
}

// The count is taken from o.bars because the parameter has been moved from by then, and its size
// can no longer be relied on.
Overview WithBars(std::vector<TimelineBar> bars) {
  Overview o;
  o.bars = std::move(bars);
  o.objects = o.bars.size();
  return o;
}

// The picture's frame: the gap, the border, the background; the inside starts 2 further in.
std::vector<PaintRect> Frame(Size size) {
  // The background is painted over the border and is one pixel smaller on each side, so a
  // one-pixel edge stays visible.
  return {
      {{kPictureGap, 0, size.width - kPictureGap, size.height}, kPictureBorder},
      {{kPictureGap + 1, 1, size.width - kPictureGap - 2, size.height - 2}, kPictureBackground}};
}

// Keeps the frame first and the bars in the order given: results are compared as whole vectors,
// and later rectangles paint over earlier ones.
std::vector<PaintRect> Framed(Size size, std::vector<PaintRect> bars) {
  std::vector<PaintRect> all = Frame(size);
  all.insert(all.end(), bars.begin(), bars.end());
  return all;
}

TEST(TimelinePicture, BarsOnTheirLayersOverTheirFrames) {
  // An inside of 100 by 20 from (8, 2): two layers of 10 pixels, each with a pixel between.
  const Size size{kPictureGap + 104, 24};
  // With 100 pixels for 100 frames, frame f starts at x + f - 1. Frame 51 starts at x + 50 and its
  // bar to frame 100 is 50 wide; the mark for frame 50 is two pixels from x + 48, one on each side
  // of that frame's start at x + 49.
  const int x = kPictureGap + 2;
  const struct {
    const char* name;
    std::optional<Overview> overview;
    Size size;
    std::vector<PaintRect> rects;
  } rows[] = {
      {"no room", std::nullopt, {0, 10}, {}},
      {"no overview", std::nullopt, size, Frame(size)},
      {"no object", WithBars({}), size, Frame(size)},
      {"two layers, scaled to the span of frames 1 to 100",
       WithBars({{1, 100, 1, false}, {51, 100, 2, false}}), size,
       Framed(size, {{{x, 2, 100, 9}, kObjectBar}, {{x + 50, 12, 50, 9}, kObjectBar}})},
      {"shorter than a frame: two pixels wide, marked, painted over the others",
       WithBars({{50, 49, 1, true}, {1, 100, 1, false}}), size,
       Framed(size, {{{x, 2, 100, 19}, kObjectBar}, {{x + 48, 2, 2, 19}, kShorterBar}})},
      {"a text object in its own colour, on its layer after the media's",
       WithBars({{1, 100, 1, false}, {51, 100, 2, false, true}}), size,
       Framed(size, {{{x, 2, 100, 9}, kObjectBar}, {{x + 50, 12, 50, 9}, kTextBar}})},
      {"an object of a frame at the end stays inside",
       WithBars({{1, 99, 1, false}, {100, 100, 1, false}}), size,
       Framed(size, {{{x, 2, 99, 19}, kObjectBar}, {{x + 99, 2, 1, 19}, kObjectBar}})},
      {"layers past 100 marked, a line below layer 100",
       WithBars({{1, 100, 1, false}, {1, 50, 101, false}}), Size{kPictureGap + 104, 4 + 101},
       Framed(Size{kPictureGap + 104, 4 + 101}, {{{x, 2, 100, 1}, kObjectBar},
                                                 {{x, 102, 50, 1}, kPastLimitBar},
                                                 {{x, 102, 100, 1}, kLimitLine}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The order of the rectangles counts too: the marked bar comes first in its overview but last
    // in the picture, and the limit line follows the bars.
    EXPECT_EQ(TimelinePicture(row.overview ? &*row.overview : nullptr, row.size), row.rects);
  }
}

// Frames and layers at the ends of 64 bits still land inside the picture.
TEST(TimelinePicture, ExtremesStayInside) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The first bar covers 2^64 frames, one more than an unsigned 64-bit count can hold, so end -
  // start + 1 does not fit in 64 bits. The second ends before it starts, and the third lies on a
  // negative layer.
  const Overview o = WithBars({{kMin, kMax, 1, false},
                               {kMax, kMin, kMax, true},
                               {0, 0, kMin, false},
                               {kMax - 1, kMax, 3, false}});
  const Size size{300, 60};
  const std::vector<PaintRect> rects = TimelinePicture(&o, size);
  // Two rectangles of the frame, one for each of the four bars, and the limit line, since one
  // layer is past 100. A bar may not be dropped for lying far out.
  ASSERT_EQ(rects.size(), 2u + 4u + 1u);
  for (const PaintRect& r : rects) {
    EXPECT_GE(r.rect.x, 0);
    EXPECT_GE(r.rect.y, 0);
    // Frame 0 is a vanishing share of this span, yet its bar still needs a pixel to be seen.
    EXPECT_GE(r.rect.width, 1);
    EXPECT_GE(r.rect.height, 1);
    EXPECT_LE(r.rect.x + r.rect.width, size.width);
    EXPECT_LE(r.rect.y + r.rect.height, size.height);
  }
}

}  // namespace
}  // namespace sequora
