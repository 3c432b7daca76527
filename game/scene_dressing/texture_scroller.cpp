#include "game/scene_dressing/texture_scroller.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ks {

void TextureScroller::on_start() { rend = object().get_component<MeshRenderer>(); }

void TextureScroller::on_update() {
  MeshRenderer* r = rend.get();
  if (!r) return;
  // The renderer's own copy of its material: a scrolling road must not drag every surface painted
  // with the same shared material along with it. "_MainTex" is the material's main picture offset.
  const float u = float(engine().time().time * double(scrollSpeed));
  r->material(0).texture_offset = Vec2(u, 0.0f);
}

void TextureScroller::dump(nlohmann::json& entry) const {
  entry["scrollSpeed"] = scrollSpeed;
  if (const MeshRenderer* r = rend.get())
    if (const auto& m = r->shared_material(0)) entry["offset"] = {m->texture_offset.x, m->texture_offset.y};
}

}  // namespace ks
