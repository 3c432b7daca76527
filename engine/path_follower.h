#pragma once
// Moves its object along a smooth path (Catmull-Rom spline through world points) at a speed in
// metres per second of game time. `position` is the distance along the path in metres: on a closed
// path it wraps into [0, length), on an open one it stops at the ends. The spline's length table is
// rebuilt only when the points change.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ks {

class PathFollower : public Component {
 public:
  std::vector<Vec3> points;  ///< world positions the path passes through, in order
  bool closed = true;        ///< the path goes on from the last point back to the first
  float position = 0.0f;     ///< metres along the path
  float speed = 5.0f;        ///< metres per second; negative runs backwards
  bool on = true;            ///< off: the object is left where it is
  bool face_along = true;    ///< turn the object's forward (+Z) along the path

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
  std::vector<float> m_lengths;
  mutable size_t m_last_sample = 1;  // where parameter_at found its sample last time
  bool m_cached_closed = true;
  bool m_built = false;
};

}  // namespace ks
