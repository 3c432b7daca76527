#pragma once
// Moves its object along a smooth path (Catmull-Rom spline through world points) at a speed in
// metres per second of game time. `position` is the distance along the path in metres: on a closed
// path it wraps into [0, length), on an open one it stops at the ends. The spline's length table is
// rebuilt only when the points change.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ks {

/// A path's points, read like a vector; every change goes through here and is counted, so the
/// follower knows without comparing them whether they changed since it last built its table.
class PathPoints {
 public:
  PathPoints() = default;
  PathPoints(std::initializer_list<Vec3> l) : m_v(l) {}
  PathPoints(const PathPoints& o) : m_v(o.m_v) {}
  PathPoints& operator=(const PathPoints& o) { return *this = o.m_v; }
  PathPoints& operator=(std::vector<Vec3> v) {
    m_v = std::move(v);
    ++m_changes;
    return *this;
  }
  PathPoints& operator=(std::initializer_list<Vec3> l) { return *this = std::vector<Vec3>(l); }

  void push_back(Vec3 p) {
    m_v.push_back(p);
    ++m_changes;
  }
  template <class... A>
  Vec3& emplace_back(A&&... args) {
    ++m_changes;
    return m_v.emplace_back(std::forward<A>(args)...);
  }
  void clear() {
    m_v.clear();
    ++m_changes;
  }

  size_t size() const { return m_v.size(); }
  bool empty() const { return m_v.empty(); }
  const Vec3& operator[](size_t i) const { return m_v[i]; }
  auto begin() const { return m_v.begin(); }
  auto end() const { return m_v.end(); }
  const std::vector<Vec3>& values() const { return m_v; }
  /// Grows with every change.
  uint64_t changes() const { return m_changes; }

 private:
  std::vector<Vec3> m_v;
  uint64_t m_changes = 0;
};

class PathFollower : public Component {
 public:
  PathPoints points;       ///< world positions the path passes through, in order
  bool closed = true;      ///< the path goes on from the last point back to the first
  float position = 0.0f;   ///< metres along the path
  float speed = 5.0f;      ///< metres per second; negative runs backwards
  bool on = true;          ///< off: the object is left where it is
  bool face_along = true;  ///< turn the object's forward (+Z) along the path

  /// Length of the path in metres.
  float path_length();
  /// World point at a distance along the path (wrapped or clamped like `position`).
  Vec3 point_at(float distance);
  /// Unit direction of travel at a distance along the path (zero for a path of fewer than 2 points).
  Vec3 direction_at(float distance);

  std::string_view type_name() const override { return "PathFollower"; }
  /// "position", "speed", "on".
  void dump(nlohmann::json& entry) const override;

  void on_update() override;

 private:
  // Distance from the start at each spline sample, kSamplesPerSegment samples per span.
  static constexpr int kSamplesPerSegment = 24;
  void refresh();
  float wrap(float distance) const;
  /// Spline parameter (segment index + fraction) at a distance already wrapped or clamped.
  float parameter_at(float distance) const;
  /// The four control points of the span at u and the fraction along it; false without a span.
  bool span(float u, Vec3 (&p)[4], float& f) const;
  Vec3 eval(float u) const;
  Vec3 eval_tangent(float u) const;
  Vec3 control(int i) const;
  int segment_count() const;

  std::vector<Vec3> m_cached_points;
  uint64_t m_cached_changes = 0;  // points.changes() when the table was built
  std::vector<float> m_lengths;
  mutable size_t m_last_sample = 1;  // where parameter_at found its sample last time
  bool m_cached_closed = true;
  bool m_built = false;
};

}  // namespace ks
