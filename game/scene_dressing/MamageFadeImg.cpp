#include "game/scene_dressing/MamageFadeImg.h"

#include "engine/object.h"

namespace ks {

void MamageFadeImg::on_enabled() { start_sequence(hide_later()); }

Sequence MamageFadeImg::hide_later() {
  co_await wait(TimeToDisable);
  object().set_active(false);
}

}  // namespace ks
