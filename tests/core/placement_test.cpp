#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/paths.h"
#include "conversion/placement.h"
#include "conversion/project_reader.h"
#include "support/recorder.h"
#include "support/test_support.h"

namespace sequora {

// Lets failures print frames as start-end@layer.
void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.start << "-" << p.end << "@" << p.layer;
}

namespace {

struct PlacementCase {
  std::string name;
  double fps;
  PlacementOptions options;
  std::vector<MediaItem> items;
  std::vector<Placement> expected;
};

TEST(Placement, Timelines) {
  const PlacementCase cases[] = {
      {"abut, close holes, move off the previous end, overlap",
       10,
       {},
       {{0.0, 1.0}, {1.0, 1.0}, {2.1, 0.5}, {2.6, 1.0}, {3.5, 1.0}, {4.0, 1.0}},
       {{1, 10, 1}, {11, 20, 1}, {21, 26, 1}, {27, 36, 1}, {37, 45, 1}, {41, 50, 2}}},
      {"no gap stretches to the next item",
       10,
       {false, true},
       {{0.0, 0.5}, {1.0, 0.5}, {2.0, 0.5}},
       {{1, 9, 1}, {10, 19, 1}, {20, 25, 1}}},
      {"no gap cuts back and still opens a layer",
       10,
       {false, true},
       {{0.0, 2.0}, {1.0, 0.5}, {3.0, 0.5}},
       {{1, 9, 1}, {10, 29, 2}, {30, 35, 2}}},
      {"no gap adds two layers for one overlap",
       10,
       {false, true},
       {{0.0, 1.0}, {0.0, 1.0}, {5.0, 1.0}},
       {{1, 10, 1}, {1, 49, 3}, {50, 60, 3}}},
      {"no gap with a halfway next start",
       10,
       {false, true},
       {{0.0, 0.1}, {0.25, 0.5}, {1.0, 0.5}},
       {{1, 1, 1}, {4, 9, 1}, {10, 15, 1}}},
      {"alternate layers",
       10,
       {true, false},
       {{0.0, 1.0}, {1.0, 1.0}, {2.0, 1.0}, {0.5, 1.0}},
       {{1, 10, 1}, {11, 20, 2}, {21, 30, 1}, {6, 15, 3}}},
      {"halves round to even", 2, {}, {{0.75, 1.0}}, {{2, 3, 1}}},
      {"the first object is never moved back", 10, {}, {{0.1, 1.0}}, {{2, 11, 1}}},
      {"sixty frames per second", 60, {}, {{1.5, 0.5}}, {{91, 120, 1}}},
      {"a second track lands below the first",
       10,
       {},
       {{0.0, 1.0}, {2.0, 1.0}, {1.0, 1.0}, {3.0, 1.0}},
       {{1, 10, 1}, {21, 30, 1}, {11, 20, 2}, {31, 40, 2}}},
      {"zero length", 10, {}, {{1.0, 0.0}}, {{11, 10, 1}}},
      {"negative position opens a layer below frame 0", 10, {}, {{-1.0, 1.0}}, {{-9, 0, 2}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlaceAll(row.items, row.fps, row.options), row.expected);
  }
}

TEST(Placement, HalvesOfTheSumGoToEven) {
  // p * 10 + 1 lands on 2.5, 3.5 and 4.5: rounding halves away from zero would differ.
  const struct {
    double position;
    std::int64_t start;
  } cases[] = {{0.15, 2}, {0.25, 4}, {0.35, 4}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(PlaceAll({{row.position, 1.0}}, 10, {})[0].start, row.start);
  }
}

// Frames round as std::nearbyint rounds: halves to even on both sides of zero, fractions just
// below and above a half, and values where doubles stop having fractions. An item at 0 starts
// on frame 1, so its end is its rounded length.
TEST(Placement, FramesRoundAsNearbyintRounds) {
  const double ulp = std::numeric_limits<double>::epsilon();
  const double twoTo52 = 4503599627370496.0;
  const double lengths[] = {-3.5,          -2.5,
                            -1.5,          -1.0,
                            -0.5,          -0.0,
                            0.0,           0.5 - ulp / 4,
                            0.5,           1.5,
                            1.5 + ulp,     2.5 - 2 * ulp,
                            1e-300,        -1e-300,
                            123456.5,      -123457.5,
                            twoTo52 - 1.5, twoTo52 - 0.5,
                            twoTo52 - 1,   twoTo52,
                            twoTo52 + 2,   -twoTo52 + 0.5,
                            -twoTo52 - 2,  2 * twoTo52 + 2,
                            -9.2e18,       9.2e18};
  for (const double length : lengths) {
    SCOPED_TRACE(length);
    EXPECT_EQ(PlaceAll({{0.0, length}}, 1, {})[0].end,
              static_cast<std::int64_t>(std::nearbyint(length)));
  }
}

TEST(Placement, ValuesThatCannotBeFramesStop) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::string name;
    double fps;
    std::vector<MediaItem> items;
    PlacementOptions options;
  } cases[] = {
      {"infinite rate", inf, {{1.0, 1.0}}, {}},
      {"not-a-number rate", nan, {{1.0, 1.0}}, {}},
      {"infinite position", 10, {{inf, 1.0}}, {}},
      {"product too large for a double", 1e300, {{1e300, 1.0}}, {}},
      {"start beyond 64 bits", 1, {{1e19, 1.0}}, {}},
      {"end beyond 64 bits", 1, {{9.2e18, 9.2e18}}, {}},
      {"next start beyond 64 bits with no gap", 1, {{0, 1}, {1e19, 1}}, {false, true}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(PlaceAll(row.items, row.fps, row.options), std::runtime_error);
  }
}

TEST(Placement, LastItemIgnoresNoGapEvenWithUnreadableNeighbour) {
  // Only the last item is placed without looking ahead, so nothing past it is rounded.
  EXPECT_EQ(PlaceAll({{0.0, 1.0}}, 10, {false, true})[0], (Placement{1, 10, 1}));
}

}  // namespace
}  // namespace sequora

namespace sequora {
namespace {

// The rule before objects were kept off each other's frames, as an oracle: wherever it put no
// two objects of a layer over each other, the placement must still be exactly this.
std::vector<Placement> PlaceAllWithoutMoving(const std::vector<MediaItem>& items, double fps,
                                             PlacementOptions options) {
  std::vector<Placement> placements;
  std::int64_t previousEnd = 0, naturalEnd = 0, layer = 1;
  const auto round = [](double v) { return static_cast<std::int64_t>(std::nearbyint(v)); };
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::int64_t start = round(items[i].position * fps + 1.0);
    std::int64_t length = round(items[i].length * fps);
    if (start == previousEnd) {
      start += 1;
      length -= 1;
    }
    if (start - previousEnd == 2 && previousEnd != 0) {
      start -= 1;
      length += 1;
    }
    if (start < previousEnd)
      layer += 1;
    previousEnd = start + length - 1;
    if (options.noGap && i + 1 < items.size()) {
      if (start - naturalEnd <= -2)
        layer += 1;
      naturalEnd = start + length - 1;
      const std::int64_t nextStart = round(items[i + 1].position * fps) - 1;
      if (start < nextStart)
        previousEnd = nextStart;
    }
    placements.push_back(
        {start, previousEnd, options.alternateLayers && i % 2 == 1 ? layer + 1 : layer});
  }
  return placements;
}

// The first two objects found on one layer at one frame, as "i and j".
std::optional<std::string> Overlap(const std::vector<Placement>& placements) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < placements.size(); ++i)
    if (placements[i].start <= placements[i].end)
      order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Placement& p = placements[a];
    const Placement& q = placements[b];
    return p.layer != q.layer ? p.layer < q.layer : p.start < q.start;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    // Sorted by start on each layer: if any earlier object reaches this one, the one reaching
    // furthest does, and the objects of a layer without overlaps end in order.
    const Placement& a = placements[order[k - 1]];
    const Placement& b = placements[order[k]];
    if (a.layer == b.layer && b.start <= a.end)
      return std::to_string(std::min(order[k - 1], order[k])) + " and " +
             std::to_string(std::max(order[k - 1], order[k]));
  }
  return std::nullopt;
}

constexpr PlacementOptions kEveryOption[] = {
    {false, false}, {true, false}, {false, true}, {true, true}};

// Both checks for one project and every combination of the options; counts the placements
// that the old rule left without an overlap, which must not have moved.
void CheckProject(const std::vector<MediaItem>& items, double fps, int& unchanged, int& mended) {
  for (const PlacementOptions options : kEveryOption) {
    SCOPED_TRACE(std::string("alternate ") + (options.alternateLayers ? "on" : "off") +
                 ", no gap " + (options.noGap ? "on" : "off"));
    const std::vector<Placement> placed = PlaceAll(items, fps, options);
    const std::optional<std::string> overlap = Overlap(placed);
    EXPECT_EQ(overlap, std::nullopt) << "objects " << *overlap << " share a frame on one layer";
    const std::vector<Placement> before = PlaceAllWithoutMoving(items, fps, options);
    if (!Overlap(before)) {
      EXPECT_EQ(placed, before);
      ++unchanged;
    } else {
      ++mended;
      // Only layers change, and an object only ever moves down.
      for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].start, before[i].start);
        EXPECT_EQ(placed[i].end, before[i].end);
        EXPECT_GE(placed[i].layer, before[i].layer);
      }
    }
  }
}

// Projects of one to four tracks whose items abut, overlap, leave gaps of a frame or half a
// frame, go back in time, or are shorter than a frame: the shapes that make layers.
TEST(Placement, NoTwoObjectsShareAFrameOnALayer) {
  std::mt19937_64 random(20261216);
  const auto pick = [&](std::initializer_list<double> choices) {
    return *(choices.begin() +
             std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random));
  };
  int unchanged = 0;
  int mended = 0;
  for (int project = 0; project < 3000; ++project) {
    const double fps = pick({10, 24, 29.97, 30, 60});
    std::vector<MediaItem> items;
    const int tracks = std::uniform_int_distribution<int>(1, 4)(random);
    for (int t = 0; t < tracks; ++t) {
      double position = pick({0.0, 0.0, 0.5, 2.0, 10.0});
      const int count = std::uniform_int_distribution<int>(0, 12)(random);
      for (int n = 0; n < count; ++n) {
        const double length = pick({1.0, 0.5, 2.0, 0.1, 3.25, 0.0, 1 / fps, 0.5 / fps, 7 / fps});
        items.push_back({position, length});
        position += length + pick({0.0, 0.0, 1 / fps, 0.5 / fps, -1 / fps, -0.5, 0.3, -length});
      }
    }
    SCOPED_TRACE("project " + std::to_string(project));
    CheckProject(items, fps, unchanged, mended);
    if (HasFailure())
      return;
  }
  // Both kinds must have been met for the test to say anything.
  EXPECT_GT(unchanged, 1000);
  EXPECT_GT(mended, 100);
}

// Long projects, whose frames run far past what the layer of the current run remembers.
TEST(Placement, NoTwoObjectsShareAFrameOnALayerInLongProjects) {
  std::mt19937_64 random(7);
  int unchanged = 0;
  int mended = 0;
  for (int project = 0; project < 40; ++project) {
    std::vector<MediaItem> items;
    for (int track = 0; track < 3; ++track) {
      double position = track == 0 ? 0.0 : 17.0 * track;
      for (int n = 0; n < 1500; ++n) {
        const double length = std::uniform_real_distribution<double>(0.0, 4.0)(random);
        items.push_back({position, length});
        position += length + std::uniform_real_distribution<double>(-0.5, 1.5)(random);
      }
    }
    SCOPED_TRACE("long project " + std::to_string(project));
    CheckProject(items, 60, unchanged, mended);
    if (HasFailure())
      return;
  }
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(mended, 0);
}

// What a layer forgets counts as taken: an object there moves down rather than risk sharing
// a frame with an object no longer remembered.
TEST(Placement, ForgottenFramesCountAsTaken) {
  TakenFrames layer;
  for (std::int64_t i = 0; i < 1000; ++i)
    layer.Take(10 * i, 10 * i + 4);
  EXPECT_TRUE(layer.Overlaps(2, 3));
  EXPECT_FALSE(layer.Overlaps(5, 9));
  layer.Forget(5000);
  EXPECT_LT(layer.spans.size(), 1000u);
  EXPECT_TRUE(layer.Overlaps(5, 9)) << "a gap before what is remembered is not known to be free";
  EXPECT_FALSE(layer.Overlaps(6005, 6009));
  EXPECT_TRUE(layer.Overlaps(6000, 6000));
  layer.Take(10005, 10009);
  EXPECT_TRUE(layer.Overlaps(10009, 10020));
}

TEST(Placement, NoTwoObjectsShareAFrameOnALayerInTheCorpus) {
  const std::filesystem::path corpus = test::CorpusPath("rpp");
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "corpus not found beside the checkout";
  test::Recorder recorder;
  int unchanged = 0;
  int mended = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<MediaItem> items =
        ReadMediaItems(PathToUtf8(entry.path()), std::nullopt, recorder.console());
    for (const double fps : {30.0, 60.0})
      CheckProject(items, fps, unchanged, mended);
  }
  EXPECT_GT(mended, 0);
}

}  // namespace
}  // namespace sequora
