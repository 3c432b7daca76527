#pragma once
// The listener side of the audio: a marker component for the scene's ears (one sound for the whole
// game, so it has no settings of its own), the game-wide facade in namespace audio
// (audio_backend.h), and the system that moves the audio on once per frame.
#include <string_view>

#include "engine/audio_backend.h"
#include "engine/component.h"
#include "engine/engine.h"

namespace ks {

/// Where the game listens from. Sound is not positional, so it only marks the object; listener
/// volume and the global pause are audio::set_listener_volume and audio::set_paused.
class AudioListener : public Component {
 public:
  std::string_view type_name() const override { return "AudioListener"; }
  static void set_volume(float volume) { audio::set_listener_volume(volume); }
  static float volume() { return audio::listener_volume(); }
  static void set_paused(bool paused) { audio::set_paused(paused); }
  static bool paused() { return audio::paused(); }
};

/// Add to the engine (engine.add_system) so the audio follows the frame: without a device this is
/// what moves voices on and ends clips, in real time as the game's audio does (the time scale does
/// not slow sound down).
class AudioSystem : public System {
 public:
  void late_phase() override;
};

}  // namespace ks
