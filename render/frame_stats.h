#pragma once
// Frame times of a windowed run, kept as a histogram of 0.1 ms buckets so that recording a frame never
// allocates; read back as percentiles when the run ends.
#include <array>
#include <cstdint>

namespace ks::render {

class FrameStats {
 public:
  static constexpr double kBucketMs = 0.1;
  static constexpr int kBuckets = 2000;  ///< up to 200 ms; longer frames count in the last bucket

  void add(double ms) {
    int b = ms <= 0 ? 0 : static_cast<int>(ms / kBucketMs);
    if (b >= kBuckets) b = kBuckets - 1;
    ++m_counts[static_cast<size_t>(b)];
    ++m_total;
  }
  int64_t count() const { return m_total; }
  /// The time below which `fraction` (0..1) of the frames took, to the bucket's upper edge; 0 when empty.
  double percentile(double fraction) const {
    if (m_total == 0) return 0;
    const int64_t want = static_cast<int64_t>(fraction * static_cast<double>(m_total - 1)) + 1;
    int64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
      seen += m_counts[static_cast<size_t>(b)];
      if (seen >= want) return (b + 1) * kBucketMs;
    }
    return kBuckets * kBucketMs;
  }

 private:
  std::array<int64_t, kBuckets> m_counts{};
  int64_t m_total = 0;
};

}  // namespace ks::render
