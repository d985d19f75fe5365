#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/placement.h"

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
