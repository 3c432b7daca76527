#pragma once
// Keyframed placement clips: what animation states, the clip player and cutscene tracks play.
//
// A key holds a whole placement (position, rotation, scale); between keys positions and scales are
// interpolated linearly and rotations spherically. Before the first key and after the last the end
// key holds. A clip's own keys animate its object's LOCAL placement; child tracks animate children
// found by a path of names ("Door/Hinge") when the clip starts, never per frame.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace ks {

struct AnimKey {
  float time = 0.0f;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
};

/// Which parts of a placement a clip drives; the others are left to the game.
enum AnimChannel : uint8_t {
  kAnimPosition = 1,
  kAnimRotation = 2,
  kAnimScale = 4,
  kAnimAllChannels = kAnimPosition | kAnimRotation | kAnimScale,
};

struct AnimClip {
  std::string name;
  std::vector<AnimKey> keys;  ///< local placement of the animated object; may be empty
  /// Named children and their local keys (a path of names joined by '/').
  std::vector<std::pair<std::string, std::vector<AnimKey>>> child_tracks;
  bool loop = false;
  uint8_t channels = kAnimAllChannels;

  /// Time of the last key over every track (0 for a clip without keys).
  float length() const;
};

/// The placement at time t of keys sorted by time (the end keys hold outside their span).
AnimKey sample_keys(const std::vector<AnimKey>& keys, float t);

/// A straight move from one local placement to another over `seconds` (a panel sliding away).
AnimClip make_slide_clip(std::string name, Vec3 from, Vec3 to, float seconds);

}  // namespace ks
