#pragma once
// Paper confetti over the screen: the children of its object (small coloured pictures) fall and sway
// from the top while the object is shown, starting afresh each time it is shown.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace ks {

class RectTransform;

class ConfettiFall : public Component {
 public:
  std::string_view type_name() const override { return "ConfettiFall"; }

  /// Canvas units per second.
  float fall_speed = 260.0f;
  float sway = 40.0f;
  /// The area the pieces fall through, in canvas units (the reference screen).
  Vec2 area{1280.0f, 720.0f};

  void on_update() override;

 protected:
  void on_enabled() override;

 private:
  struct Piece {
    Ref<RectTransform> rect;
    float x, y, phase, speed;
  };
  float next_unit();
  std::vector<Piece> m_pieces;
  float m_time = 0.0f;
  uint32_t m_seed = 12345u;
};

}  // namespace ks
