#pragma once
// The look of one environment scene: its sky, fog and ambient light, applied when the scene is created,
// and which of its two driving surroundings is shown for the saved driving mode.
//
// Environment scenes are loaded beside "Game_Play", after it, so a level that brought its own weather
// sky (the parking levels' rain, snow and night) has already set it when this runs: such a sky is kept.
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render_components.h"

namespace ks {

class EnvironmentPreset : public Component {
 public:
  std::string_view type_name() const override { return "EnvironmentPreset"; }

  /// "day", "night" or "parking": what the dump reports.
  std::string preset;
  std::shared_ptr<Material> sky;
  FogMode fog_mode = FogMode::Linear;
  Vec4 fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  float fog_start = 0.0f;
  float fog_end = 300.0f;
  Vec4 ambient{0.4f, 0.4f, 0.4f, 1.0f};
  /// Countryside shown for the old driving mode, city for the new one; either may be empty.
  ObjRef old_driving;
  ObjRef new_driving;

  /// Writes sky, fog and ambient into RenderSettings and picks the surroundings from the saved mode.
  void apply();

  /// When set and true for the sky in force, that sky belongs to the level and stays.
  std::function<bool(const Material* current_sky)> keep_sky_if;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override { apply(); }
};

}  // namespace ks
