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
  std::nth_element(sorted.begin(), sorted.begin() + kSamples / 2, sorted.end());
  m_median = sorted[kSamples / 2];
  // A waiting swap holds a frame to about one period (or a whole multiple when the frame is slow);
  // a median under half a period cannot come from one.
  m_waits = m_median >= 0.5 * m_period;
  m_decided = true;
}

}  // namespace ks::render
