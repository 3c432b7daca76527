// Telling from the first frames' times whether the swap waits for vertical sync.
#include <gtest/gtest.h>

#include <vector>

#include "render/vsync_check.h"

namespace ks::render {
namespace {

TEST(VsyncCheck, TheQuickerOfTheFirstFramesTellWhetherSwapsWait) {
  struct Case {
    const char* what;
    double typical;  // seconds
    double outlier;  // every other frame from the second on
    bool waits;
  };
  const Case cases[] = {
      {"swaps held to 60 Hz, some missing a refresh", 1.0 / 60, 1.0 / 30, true},
      {"a slow machine missing every other refresh", 1.0 / 30, 1.0 / 20, true},
      {"held, with the scheduler's jitter", 0.0155, 0.0175, true},
      {"swaps that return at once", 0.004, 0.004, false},
      {"no wait, half the frames slow with loading", 0.007, 0.022, false},
      {"no wait, frames just under the period", 0.0095, 0.0095, false},
  };
  for (const Case& c : cases) {
    VsyncCheck check(60);
    for (size_t i = 0; i < VsyncCheck::kSettle; ++i) check.add(0.5);  // a slow start counts for nothing
    for (size_t i = 0; i + 1 < VsyncCheck::kSamples; ++i) check.add(i % 2 == 1 ? c.outlier : c.typical);
    EXPECT_FALSE(check.decided()) << c.what << ": not before the last sample";
    check.add(c.typical);
    ASSERT_TRUE(check.decided()) << c.what;
    EXPECT_EQ(!check.swaps_do_not_wait(), c.waits) << c.what << ", quick frames " << check.quick_frame();
    check.add(100.0);
    EXPECT_EQ(!check.swaps_do_not_wait(), c.waits) << c.what << ": decided once";
  }
}

}  // namespace
}  // namespace ks::render
