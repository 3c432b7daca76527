#pragma once
// The engine's math types: GLM, with the conventions the scenes use (metres, degrees for authoring,
// +Y up, +Z forward, left-handed the way the game's data is authored).
#include <cmath>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace ks {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979f;

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), as scenes author them.
inline Quat euler_deg(float x, float y, float z) {
  return glm::angleAxis(glm::radians(y), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(x), Vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(z), Vec3(0, 0, 1));
}
inline Quat euler_deg(Vec3 e) { return euler_deg(e.x, e.y, e.z); }

inline Vec3 forward_of(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 right_of(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 up_of(const Quat& q) { return q * Vec3(0, 1, 0); }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

/// The rotation that looks from one point at another: yaw, then pitch, no roll (identity when they meet).
inline Quat look_rotation(Vec3 from, Vec3 to) {
  const Vec3 d = to - from;
  if (glm::length(d) < 1e-4f) return Quat(1, 0, 0, 0);
  const Vec3 n = glm::normalize(d);
  const float yaw = glm::degrees(std::atan2(n.x, n.z));
  const float pitch = glm::degrees(std::asin(glm::clamp(-n.y, -1.0f, 1.0f)));
  return euler_deg(pitch, yaw, 0.0f);
}

}  // namespace ks
