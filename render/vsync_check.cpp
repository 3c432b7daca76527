#include "render/vsync_check.h"

#include <algorithm>

namespace ks::render {

void VsyncCheck::add(double frame_seconds) {
  if (m_decided) return;
  ++m_seen;
  if (m_seen <= kSettle) return;
  const size_t i = m_seen - kSettle - 1;
  m_frames[i] = frame_seconds;
  if (i + 1 < kSamples) return;
  std::array<double, kSamples> sorted = m_frames;
  std::nth_element(sorted.begin(), sorted.begin() + kSamples / 4, sorted.end());
  m_quick = sorted[kSamples / 4];
  // A waiting swap holds a frame to about one period (a whole multiple when the frame is slow), give
  // or take the scheduler; a quarter of the frames well under that cannot come from one.
  m_waits = m_quick >= 0.6 * m_period;
  m_decided = true;
}

}  // namespace ks::render
