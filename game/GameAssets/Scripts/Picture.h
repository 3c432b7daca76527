#pragma once
// A picture the second generation's screens put on an image: the banner's rule pictures, the light
// colours, the marked and unmarked looks of the profile choices. The game ships no picture files
// for them, so a picture is its colour and the words printed on it.
#include <string>

#include "engine/math.h"
#include "game/scene_ref.h"

namespace ks {

class Image;

struct Picture {
  std::string name;
  Vec4 color{1.0f};
  /// Shown on the image's "Caption" child text (the name when empty), when it has one.
  std::string caption;
};

/// Puts the picture on the image of `target` (and its caption on a child named "Caption").
void apply_picture(GameObject* target, const Picture& p);
/// The words on `target`'s "Caption" child (what the last picture put there), "" without one.
std::string picture_caption(const GameObject* target);

}  // namespace ks
