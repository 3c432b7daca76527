#include "game/scene_dressing/ScrptSKYBOXSET.h"

#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

void ScrptSKYBOXSET::on_start() {
  start_sequence(apply_sky());
  PrefsStore& p = engine().prefs();
  if (p.get_int(saved_keys::DrivingOldMod1) == 1) {
    show(OldDrivingEnvironmnt);
    hide(NewDrivingEnvironmnt);
  } else if (p.get_int(saved_keys::DrivingNewMod4) == 1) {
    hide(OldDrivingEnvironmnt);
    show(NewDrivingEnvironmnt);
  }
}

Sequence ScrptSKYBOXSET::apply_sky() {
  co_await end_of_frame();
  RenderSettings& rs = RenderSettings::current();
  rs.skybox = SkyboxMateril;
  rs.fog = true;
  rs.fog_mode = FogMode::Linear;
  rs.fog_color = fogColor;
  rs.fog_start = fogNearDistance;
  rs.fog_end = fogFarDistance;
}

}  // namespace ks
