/*
 * Passes the unscaled frame time to the audio backend in the late phase, once an engine is
 * attached.
 */
#include "engine/audio_listener.h"

namespace ks {

void AudioSystem::late_phase() {
  if (has_engine()) audio::update(engine().time().unscaled_delta);
}

}  // namespace ks
