#include "game/scene_dressing/environment_preset.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

void EnvironmentPreset::apply() {
  RenderSettings& rs = RenderSettings::current();
  if (!(keep_sky_if && keep_sky_if(rs.skybox.get()))) rs.skybox = sky;
  rs.fog = true;
  rs.fog_mode = fog_mode;
  rs.fog_color = fog_color;
  rs.fog_start = fog_start;
  rs.fog_end = fog_end;
  rs.ambient_light = ambient;

  // The old mode wins when both flags are set; with neither, the scene's own choice stays.
  if (!has_engine() || !engine().has_prefs()) return;
  const PrefsStore& prefs = engine().prefs();
  GameObject* old_env = old_driving.get();
  GameObject* new_env = new_driving.get();
  if (prefs.get_int(saved_keys::DrivingOldMod1) == 1) {
    if (old_env) old_env->set_active(true);
    if (new_env) new_env->set_active(false);
  } else if (prefs.get_int(saved_keys::DrivingNewMod4) == 1) {
    if (old_env) old_env->set_active(false);
    if (new_env) new_env->set_active(true);
  }
}

void EnvironmentPreset::dump(nlohmann::json& entry) const {
  entry["preset"] = preset;
  const RenderSettings& rs = RenderSettings::current();
  entry["sky_in_force"] = rs.skybox == sky;
}

}  // namespace ks
