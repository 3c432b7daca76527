#include "game/scene_dressing/Animationtexture.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ks {

void Animationtexture::on_start() { m_renderer = object().get_component<MeshRenderer>(); }

void Animationtexture::on_late_update() {
  uvOffset += Animationspeed * engine().time().delta;
  MeshRenderer* r = m_renderer.get();
  // A slot the renderer does not have is skipped rather than made.
  if (r && r->enabled() && matNum >= 0 && size_t(matNum) < r->materials.size())
    r->material(size_t(matNum)).texture_offset = uvOffset;
}

void Animationtexture::dump(nlohmann::json& entry) const { entry["uvOffset"] = {uvOffset.x, uvOffset.y}; }

}  // namespace ks
