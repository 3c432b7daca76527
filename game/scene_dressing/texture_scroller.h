#pragma once
// What the three texture scrollers (Offset_Change, offset_side_road, water_movment) share: at start
// the renderer of their own object; every frame the offset of its "_MainTex" set to
// (game time since the start x scrollSpeed, 0). The offset is written from the clock, not added up, so
// a scroller shown late starts where one shown early already is and two strips never drift apart.
// Without a renderer the frame's work is skipped.
#include "engine/component.h"
#include "engine/render_components.h"
#include "game/scene_ref.h"

namespace ks {

class TextureScroller : public Component {
 public:
  float scrollSpeed;
  /// The object's renderer, fetched at start.
  Ref<MeshRenderer> rend;

  void on_update() override;
  /// "scrollSpeed" and "offset": the offset written last.
  void dump(nlohmann::json& entry) const override;

 protected:
  explicit TextureScroller(float speed) : scrollSpeed(speed) {}
  void on_start() override;
};

}  // namespace ks
