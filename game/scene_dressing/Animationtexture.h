#pragma once
// Slides the main picture of one of the renderer's materials (slot `matNum`) along both axes: after
// every frame's updates `uvOffset` grows by `Animationspeed` x frame time and, while the renderer is
// enabled, becomes the picture's offset. Unlike the three scrollers it adds up its own offset, so it
// pauses with the game and resumes where it was.
#include <cstdint>

#include "engine/component.h"
#include "engine/render_components.h"
#include "game/scene_ref.h"

namespace ks {

class Animationtexture : public Component {
 public:
  std::string_view type_name() const override { return "Animationtexture"; }

  int32_t matNum = 0;
  Vec2 Animationspeed{-0.5f, 0.0f};
  Vec2 uvOffset{0.0f};

  void on_late_update() override;
  /// "uvOffset".
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Ref<MeshRenderer> m_renderer;
};

}  // namespace ks
