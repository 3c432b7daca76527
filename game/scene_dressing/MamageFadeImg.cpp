#include "game/scene_dressing/MamageFadeImg.h"

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace ks {

void MamageFadeImg::on_enabled() { start_sequence(hide_later()); }

Sequence MamageFadeImg::hide_later() {
  co_await wait(TimeToDisable);
  object().set_active(false);
}

void MamageFadeImg::dump(nlohmann::json& entry) const { entry["TimeToDisable"] = TimeToDisable; }

}  // namespace ks
