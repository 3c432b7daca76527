#include "game/services/AD_REC_ADP.h"

#include "engine/audio_backend.h"
#include "engine/object.h"

namespace ks {

void AD_REC_ADP::on_enabled() { start_sequence(quiet_then_hide()); }

Sequence AD_REC_ADP::quiet_then_hide() {
  co_await wait(1.0f);
  audio::set_paused(true);
  co_await wait(0.5f);
  audio::set_paused(false);
  co_await wait(0.5f);
  object().set_active(false);
}

}  // namespace ks
