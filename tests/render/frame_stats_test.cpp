// Percentiles of a run's frame times from the histogram the window loop keeps.
#include <gtest/gtest.h>

#include "render/frame_stats.h"

namespace ks::render {
namespace {

TEST(FrameStats, PercentilesLandOnTheBucketHoldingThatShareOfFrames) {
  FrameStats s;
  EXPECT_EQ(s.percentile(0.5), 0.0) << "no frames yet";
  for (int i = 0; i < 98; ++i) s.add(10.04);  // ten milliseconds, mostly
  s.add(25.0);
  s.add(500.0);  // a stall beyond the histogram still counts, in its last bucket
  EXPECT_EQ(s.count(), 100);
  struct Case {
    double fraction, ms;
  } cases[] = {{0.0, 10.1}, {0.5, 10.1}, {0.97, 10.1}, {0.99, 25.1}, {1.0, 200.0}};
  for (const Case& c : cases) EXPECT_NEAR(s.percentile(c.fraction), c.ms, 1e-9) << c.fraction;
}

}  // namespace
}  // namespace ks::render
