#pragma once
// Whether the swap really waits for vertical sync. Some starts accept a swap interval of 1 and then
// never wait, and the game runs unthrottled at hundreds of frames a second. The window's loop feeds
// the whole time of its first frames here (after a few to settle); once enough are in, the quicker
// frames tell: a swap that waits holds every frame to at least about a refresh period, however slow
// the others are (loading, a busy scene), while one that does not lets the light frames through far
// quicker. The loop then paces with its own timer.
#include <array>
#include <cstddef>

namespace ks::render {

class VsyncCheck {
 public:
  static constexpr size_t kSettle = 10;   ///< first frames ignored (start-up, the first uploads)
  static constexpr size_t kSamples = 60;  ///< frames measured

  explicit VsyncCheck(int refresh_hz = 60) : m_period(1.0 / (refresh_hz > 0 ? refresh_hz : 60)) {}

  /// One frame's whole time in seconds, swap included.
  void add(double frame_seconds);
  bool decided() const { return m_decided; }
  /// Decided, and the quicker frames came well under a refresh period: the swap does not wait.
  bool swaps_do_not_wait() const { return m_decided && !m_waits; }
  /// The frame time a quarter of the frames were quicker than.
  double quick_frame() const { return m_quick; }

 private:
  double m_period;
  std::array<double, kSamples> m_frames{};
  size_t m_seen = 0;
  bool m_decided = false;
  bool m_waits = true;
  double m_quick = 0.0;
};

}  // namespace ks::render
