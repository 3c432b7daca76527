// Telling from the first frames' times whether the swap waits for vertical sync.
#include <gtest/gtest.h>

#include <vector>

#include "render/vsync_check.h"

namespace ks::render {
namespace {

TEST(VsyncCheck, TheMedianOfTheFirstFramesTellsWhetherSwapsWait) {
  struct Case {
    const char* what;
    double typical;  // seconds
    double outlier;  // every fifth frame
    bool waits;
  };
  const Case cases[] = {
      {"swaps held to 60 Hz", 1.0 / 60, 1.0 / 30, true},
      {"a slow machine missing every other refresh", 1.0 / 30, 1.0 / 20, true},
      {"swaps that return at once", 0.004, 0.004, false},
      {"no wait, with a few long frames", 0.006, 0.05, false},
      {"no wait, and frames just under half a period", 0.0080, 0.0080, false},
  };
  for (const Case& c : cases) {
    VsyncCheck check(60);
    for (size_t i = 0; i < VsyncCheck::kSettle; ++i) check.add(0.5);  // a slow start counts for nothing
    for (size_t i = 0; i + 1 < VsyncCheck::kSamples; ++i) check.add(i % 5 == 4 ? c.outlier : c.typical);
    EXPECT_FALSE(check.decided()) << c.what << ": not before the last sample";
    check.add(c.typical);
    ASSERT_TRUE(check.decided()) << c.what;
    EXPECT_EQ(!check.swaps_do_not_wait(), c.waits) << c.what << ", median " << check.median();
    check.add(100.0);
    EXPECT_EQ(!check.swaps_do_not_wait(), c.waits) << c.what << ": decided once";
  }
}

}  // namespace
}  // namespace ks::render
