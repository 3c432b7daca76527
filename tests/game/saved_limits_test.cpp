// Saved counters at the int32 limit: a completion leaves them at the limit instead of wrapping to a
// negative balance (UBSan aborts on the overflow; a release build would store it).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(SavedLimits, SaturatingAddStaysWithinInt32) {
  struct Case {
    int32_t a, b, sum;
  };
  const Case cases[] = {
      {1, 2, 3},
      {kMax, 1, kMax},
      {kMax - 5, 600, kMax},
      {std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::min()},
      {-5, 600, 595},
  };
  for (const Case& c : cases) EXPECT_EQ(saved_keys::saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST_F(LevelTest, CompletingAtTheLimitKeepsPointsAndCounterThere) {
  struct Case {
    int level;
    int32_t points_before, mode2_before;
    int32_t points_after, mode2_after;
  };
  const Case cases[] = {
      {5, kMax, 1, kMax, 1},
      {5, kMax - 10, 1, kMax, 1},
      {12, 100, kMax, 140, kMax},  // "Mode2" at the limit: the block raises no further
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", Points " << c.points_before);
    prefs->set_int(saved_keys::Mode1, 6);
    prefs->set_int(saved_keys::Mode2, c.mode2_before);
    prefs->set_int(saved_keys::Points, c.points_before);
    Main_Menu::IsFrom_Rewarded = false;
    choice.level = c.level;
    choice.points[size_t(c.level)] = 40;
    Game_Manager& gm = start();
    gm.Complete_Fun();
    EXPECT_EQ(points(), c.points_after);
    EXPECT_EQ(prefs->get_int(saved_keys::Mode2), c.mode2_after);
    EXPECT_EQ(text_of(gm.Total_Points_text), std::to_string(c.points_after));
  }
}

}  // namespace
}  // namespace ks::test
