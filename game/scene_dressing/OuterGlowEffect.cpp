#include "game/scene_dressing/OuterGlowEffect.h"

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace ks {

OuterGlowEffect::OuterGlowEffect() {
  register_op("EnableOutline", [this] { EnableOutline(); });
  register_op("DisableOutline", [this] { DisableOutline(); });
}

void OuterGlowEffect::on_start() {
  objectRenderer = object().get_component<MeshRenderer>();
  if (MeshRenderer* r = objectRenderer.get()) originalMaterial = r->shared_material(0);
  if (outlineMaterial) {
    outlineMaterial->set_color("_OutlineColor", outlineColor);
    outlineMaterial->set_float("_OutlineWidth", outlineWidth);
  }
}

void OuterGlowEffect::EnableOutline() {
  MeshRenderer* r = objectRenderer.get();
  if (r && outlineMaterial) r->set_material(outlineMaterial, 0);
}

void OuterGlowEffect::DisableOutline() {
  if (MeshRenderer* r = objectRenderer.get()) r->set_material(originalMaterial, 0);
}

void OuterGlowEffect::on_pointer_enter(const PointerEvent&) { EnableOutline(); }
void OuterGlowEffect::on_pointer_exit(const PointerEvent&) { DisableOutline(); }

void OuterGlowEffect::dump(nlohmann::json& entry) const {
  const MeshRenderer* r = objectRenderer.get();
  entry["outlined"] = r && outlineMaterial && r->shared_material(0) == outlineMaterial;
}

}  // namespace ks
