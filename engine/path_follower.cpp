#include "engine/path_follower.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/object.h"

namespace ks {

// Four points make four segments when closed, the last leading back to the first, and three when
// open.
int PathFollower::segment_count() const {
  const int n = int(m_cached_points.size());
  if (n < 2) return 0;
  return m_cached_closed ? n : n - 1;
}

Vec3 PathFollower::control(int i) const {
  const auto& p = m_cached_points;
  const int n = int(p.size());
  // % keeps the sign in C++, so n is added and the remainder taken again: with n = 4, i = -1 gives
  // 3, the last point.
  if (m_cached_closed) return p[size_t(((i % n) + n) % n)];
  // Open ends: mirror the neighbour so the curve leaves the end point heading at the next one.
  if (i < 0) return p[0] * 2.0f - p[1];
  if (i >= n) return p[size_t(n - 1)] * 2.0f - p[size_t(n - 2)];
  return p[size_t(i)];
}

namespace {
// Catmull-Rom through p[1]..p[2] at f, and its derivative.
Vec3 point_of(const Vec3 (&p)[4], float f) {
  return 0.5f * (2.0f * p[1] + (p[2] - p[0]) * f + (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3]) * (f * f) +
                 (3.0f * p[1] - p[0] - 3.0f * p[2] + p[3]) * (f * f * f));
}
Vec3 tangent_of(const Vec3 (&p)[4], float f) {
  return 0.5f * ((p[2] - p[0]) + (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3]) * (2.0f * f) +
                 (3.0f * p[1] - p[0] - 3.0f * p[2] + p[3]) * (3.0f * f * f));
}
}  // namespace

bool PathFollower::span(float u, Vec3 (&p)[4], float& f) const {
  const int segs = segment_count();
  if (segs == 0) return false;
  const int s = std::clamp(int(std::floor(u)), 0, segs - 1);
  f = u - float(s);
  const int n = int(m_cached_points.size());
  if (m_cached_closed) {
    // One wrap for the first, then steps round: no division per control point.
    int i = (((s - 1) % n) + n) % n;
    for (Vec3& c : p) {
      c = m_cached_points[size_t(i)];
      i = i + 1 == n ? 0 : i + 1;
    }
  } else {
    for (int k = 0; k < 4; ++k) p[k] = control(s - 1 + k);
  }
  return true;
}

Vec3 PathFollower::eval(float u) const {
  Vec3 p[4];
  float f = 0.0f;
  if (!span(u, p, f)) return m_cached_points.empty() ? Vec3(0.0f) : m_cached_points[0];
  return point_of(p, f);
}

Vec3 PathFollower::eval_tangent(float u) const {
  Vec3 p[4];
  float f = 0.0f;
  if (!span(u, p, f)) return Vec3(0.0f);
  return tangent_of(p, f);
}

void PathFollower::refresh() {
  // Every frame asks; the points count their own changes.
  if (m_built && m_cached_closed == closed && m_cached_changes == points.changes()) return;
  m_built = true;
  m_cached_points = points.values();
  m_cached_changes = points.changes();
  m_cached_closed = closed;
  const int segs = segment_count();
  m_lengths.assign(size_t(segs * kSamplesPerSegment + 1), 0.0f);
  Vec3 last = eval(0.0f);
  for (int j = 1; j <= segs * kSamplesPerSegment; ++j) {
    const Vec3 p = eval(float(j) / float(kSamplesPerSegment));
    m_lengths[size_t(j)] = m_lengths[size_t(j - 1)] + glm::length(p - last);
    last = p;
  }
}

float PathFollower::wrap(float distance) const {
  const float len = m_lengths.empty() ? 0.0f : m_lengths.back();
  if (len <= 0.0f) return 0.0f;
  if (!m_cached_closed) return std::clamp(distance, 0.0f, len);
  // Already on the loop (every frame but the one that passes the start): fmod would return it as is.
  if (distance >= 0.0f && distance < len) return distance;
  float d = std::fmod(distance, len);
  if (d < 0.0f) d += len;
  return d >= len ? 0.0f : d;
}

float PathFollower::parameter_at(float distance) const {
  const size_t n = m_lengths.size();
  if (n < 2) return 0.0f;
  // The first sample past the distance. A follower moves a fraction of a sample a frame: the sample
  // of the last call, or the one after it, nearly always is that one, and then no search is needed.
  auto first_past = [&](size_t j) {
    return j < n && m_lengths[j] > distance && (j == 1 || m_lengths[j - 1] <= distance);
  };
  size_t j = m_last_sample;
  if (!first_past(j)) {
    if (first_past(j + 1)) {
      ++j;
    } else {
      auto it = std::upper_bound(m_lengths.begin() + 1, m_lengths.end(), distance);
      if (it == m_lengths.end()) return float(segment_count());
      j = size_t(it - m_lengths.begin());
    }
  }
  m_last_sample = j;
  const float a = m_lengths[j - 1], b = m_lengths[j];
  const float f = b > a ? (distance - a) / (b - a) : 0.0f;
  return (float(j - 1) + f) / float(kSamplesPerSegment);
}

float PathFollower::path_length() {
  refresh();
  return m_lengths.empty() ? 0.0f : m_lengths.back();
}

Vec3 PathFollower::point_at(float distance) {
  refresh();
  return eval(parameter_at(wrap(distance)));
}

Vec3 PathFollower::direction_at(float distance) {
  refresh();
  const Vec3 t = eval_tangent(parameter_at(wrap(distance)));
  const float l = glm::length(t);
  return l > 1e-6f ? t / l : Vec3(0.0f);
}

void PathFollower::on_update() {
  if (!on || points.empty()) return;
  refresh();
  position = wrap(position + speed * engine().time().delta);
  const float u = parameter_at(position);
  GameObject& o = object();
  // The point and its heading from one fetch of the span's control points.
  Vec3 p[4];
  float f = 0.0f;
  const bool spans = span(u, p, f);
  const Vec3 at = spans ? point_of(p, f) : m_cached_points[0];
  Vec3 dir = face_along && spans ? tangent_of(p, f) : Vec3(0.0f);
  const float l = glm::length(dir);
  if (l <= 1e-6f) {
    o.set_position(at);
    return;
  }
  dir /= l;
  if (speed < 0.0f) dir = -dir;
  // Straight up or down the up axis has no heading of its own: keep the object's own up then.
  const Vec3 up = std::abs(dir.y) > 0.999f ? o.up() : Vec3(0.0f, 1.0f, 0.0f);
  o.set_position_and_rotation(at, glm::quatLookAtLH(dir, up));  // one placement change, one dirty walk
}

void PathFollower::dump(nlohmann::json& entry) const {
  entry["position"] = position;
  entry["speed"] = speed;
  entry["on"] = on;
}

}  // namespace ks
