#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/item_play.h"

namespace sequora {
namespace {

// A take's file is found as REAPER finds it: from the project's folder, with the separator the
// project's path uses, unless the path is whole already.
TEST(ItemPlay, ResolvesATakeFileFromTheProjectsFolder) {
  const struct {
    const char* project;
    const char* file;
    const char* resolved;
  } rows[] = {
      {"C:\\曲\\song.rpp", "raw\\clip.mp4", "C:\\曲\\raw\\clip.mp4"},
      {"C:\\曲\\song.rpp", "raw/clip.mp4", "C:\\曲\\raw/clip.mp4"},
      {"/home/u/song.rpp", "clip.mp4", "/home/u/clip.mp4"},
      {"song.rpp", "clip.mp4", "clip.mp4"},
      {"C:\\曲\\song.rpp", "D:\\v\\clip.mp4", "D:\\v\\clip.mp4"},
      {"C:\\曲\\song.rpp", "\\\\server\\share\\clip.mp4", "\\\\server\\share\\clip.mp4"},
      {"C:\\曲\\song.rpp", "/media/clip.mp4", "/media/clip.mp4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(ResolveTakeFile(row.project, row.file), row.resolved);
  }
}

TEST(ItemPlay, PicturesAreToldByTheirExtension) {
  for (const char* video : {"a.mp4", "A.MOV", "b.webm", "c.m2ts", "d.Mpeg"}) {
    EXPECT_TRUE(IsPictureFile(video, false)) << video;
    EXPECT_FALSE(IsPictureFile(video, true)) << video;
  }
  for (const char* image : {"a.png", "B.JPG", "c.jpeg", "d.bmp", "e.GIF"})
    EXPECT_TRUE(IsPictureFile(image, true)) << image;
  for (const char* other : {"C:\\v.mp4\\clip", "a.PNG.", ".Mp4", "x.tS"})
    EXPECT_EQ(IsPictureFile(other, false),
              std::string_view(other).ends_with("S") || std::string_view(other).ends_with("4"))
        << other;
  for (const char* sound : {"a.m4a", "b.wav", "mp4", "c.mp4.wav", "d.png.mp3", ""})
    EXPECT_FALSE(IsPictureFile(sound, false)) << sound;
}

// The parts of an item: (position, length, offset, rate, loops) each, and what was cut.
TEST(ItemPlay, CutsAnItemIntoWhatPlaysAtOneRate) {
  struct Part {
    double position, length, offset, rate;
    bool loops;
    bool operator==(const Part&) const = default;
  };
  const auto take = [](double offset, double rate, double section, bool loops,
                       std::vector<StretchMarker> markers = {}) {
    TakePlay play;
    play.kind = SourceKind::Media;
    play.file = "v.mp4";
    play.offset = offset;
    play.rate = rate;
    play.sectionLength = section;
    play.loops = loops;
    play.markers = std::move(markers);
    return play;
  };
  const struct {
    const char* name;
    double length;
    TakePlay play;
    std::vector<Part> parts;
    std::size_t repeats, segments;
    bool later, before;
  } rows[] = {
      {"plays whole", 2, take(1, 1, 0, false), {{10, 2, 1, 1, false}}, 0, 0, false, false},
      {"a whole file looped", 2, take(1, 1, 0, true), {{10, 2, 1, 1, true}}, 0, 0, false, false},
      {"a section longer than the item",
       2,
       take(0, 1, 4, true),
       {{10, 2, 0, 1, false}},
       0,
       0,
       false,
       false},
      // Wrapped from the offset's place in the section, each repeat from its start.
      {"a looped section from its middle",
       2,
       take(0.5, 2, 1.5, true),
       {{10, 0.5, 0.5, 2, false}, {10.5, 0.75, 0, 2, false}, {11.25, 0.75, 0, 2, false}},
       2,
       0,
       false,
       false},
      // A negative offset wraps in a looped section.
      {"a looped section before its start",
       1,
       take(-0.25, 1, 1, true),
       {{10, 0.25, 0.75, 1, false}, {10.25, 0.75, 0, 1, false}},
       1,
       0,
       false,
       false},
      {"a negative offset",
       2,
       take(-0.5, 2, 0, false),
       {{10.25, 1.75, 0, 2, false}},
       0,
       0,
       true,
       false},
      {"before the source", 1, take(-2, 1, 0, false), {}, 0, 0, false, true},
      // Markers at the take's rate 2: pos 1 is 0.5 s into the item.
      {"stretch markers",
       1.5,
       take(9, 2, 0, false, {{0, 0}, {1, 1.5}}),
       {{10, 0.5, 0, 3, false}, {10.5, 1, 1.5, 2, false}},
       0,
       2,
       false,
       false},
      // Before the first marker at the take's rate, back from it.
      {"a first marker inside the item",
       1,
       take(0, 1, 0, false, {{0.5, 2}}),
       {{10, 0.5, 1.5, 1, false}, {10.5, 0.5, 2, 1, false}},
       0,
       2,
       false,
       false},
      {"stretch markers in a looped section",
       2,
       take(0, 1, 1, true, {{0, 0}, {2, 1}}),
       {{10, 2, 0, 0.5, false}},
       0,
       1,
       false,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MediaItem item{10, row.length};
    item.play = row.play;
    ItemParts cut;
    CutItem(item, cut);
    std::vector<Part> parts;
    for (const MediaItem& p : cut.parts)
      parts.push_back({p.position, p.length, p.play.offset, p.play.rate, p.play.loops});
    EXPECT_EQ(parts, row.parts);
    EXPECT_EQ(cut.repeats, row.repeats);
    EXPECT_EQ(cut.segments, row.segments);
    EXPECT_EQ(cut.startsLater, row.later);
    EXPECT_EQ(cut.beforeSource, row.before);
  }
  // An item cut into too many parts stops, rather than making millions of objects.
  MediaItem huge{0, 1e9};
  huge.play = take(0, 1, 0.001, true);
  ItemParts cut;
  EXPECT_THROW(CutItem(huge, cut), std::runtime_error);
}

TEST(ItemPlay, SpeedAsEachEditorWritesIt) {
  EXPECT_EQ(SpeedText(1, 1), "100.0");
  EXPECT_EQ(SpeedText(1.37, 1), "137.0");
  EXPECT_EQ(SpeedText(-1.37, 2), "-137.00");
  EXPECT_EQ(SpeedText(0.333333, 1), "33.3");
  EXPECT_EQ(SpeedText(0.2, 2), "20.00");
}

// The speed is worked out in integers where it can be: every digit and every rounding, ties
// to even included, as std::to_chars writes the same double.
TEST(ItemPlay, SpeedTextIsWhatToCharsWrites) {
  std::vector<double> rates = {1,       2,         0.5,     1.37,     -1.37,   0.0025, 0.0015,
                               0.0005,  -0.0025,   1e-5,    3e-6,     0.125,   1e12,   9.99e12,
                               1.23e13, 0.1 + 0.2, 1.0 / 3, 0.999995, 0.99995, 1e-300, -0.0,
                               0,       1e300,     5e-324,  0.005,    0.015,   0.025,  0.0035};
  // Rates as REAPER's dialogs give them, and their neighbours a bit away.
  for (int hundredths = -1000; hundredths <= 1000; ++hundredths) {
    const double rate = hundredths / 100.0;
    rates.insert(rates.end(), {rate, std::nextafter(rate, 1e9), std::nextafter(rate, -1e9),
                               hundredths / 1e5, hundredths / 2e4});
  }
  for (const double rate : rates) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      std::array<char, 64> want{};
      const auto result = std::to_chars(want.data(), want.data() + want.size(), 100.0 * rate,
                                        std::chars_format::fixed, decimals);
      if (result.ec != std::errc()) {
        EXPECT_THROW(SpeedText(rate, decimals), std::runtime_error) << rate;
        continue;
      }
      EXPECT_EQ(SpeedText(rate, decimals), std::string(want.data(), result.ptr))
          << rate << " " << decimals;
    }
  }
}

}  // namespace
}  // namespace sequora
