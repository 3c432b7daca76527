#pragma once
// An outline while the pointer is over the object: entering swaps the renderer's material for
// `outlineMaterial` (given `outlineColor` and `outlineWidth` at start), leaving gives the original back.
// Without an outline material the hover does nothing; without a renderer neither does anything.
// Operations "EnableOutline" and "DisableOutline" let a keyboard or controller focus do the same.
#include <memory>

#include "engine/component.h"
#include "engine/render_components.h"
#include "game/scene_ref.h"

namespace ks {

class OuterGlowEffect : public Component {
 public:
  OuterGlowEffect();
  std::string_view type_name() const override { return "OuterGlowEffect"; }

  std::shared_ptr<Material> outlineMaterial;
  Vec4 outlineColor{0.0f, 1.0f, 1.0f, 1.0f};
  float outlineWidth = 0.05f;
  /// The renderer's material at start.
  std::shared_ptr<Material> originalMaterial;
  Ref<MeshRenderer> objectRenderer;

  void EnableOutline();
  void DisableOutline();

  void on_pointer_enter(const PointerEvent& e) override;
  void on_pointer_exit(const PointerEvent& e) override;
  /// "outlined": the outline material is the one drawn.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
