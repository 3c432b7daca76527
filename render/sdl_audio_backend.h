#pragma once
// The sound device backend: the game's mix played on the default output device through SDL. It sits
// beside the window because SDL is the render layer's library; the engine keeps the mixer and the
// null backend, and the app installs this one with audio::set_backend.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio_backend.h"

namespace ks {

/// The default output device through SDL (audio subsystem only; no window needed), float stereo at
/// kAudioRate. When no device opens it behaves as the null backend, after one log line.
class SdlAudioBackend : public NullAudioBackend {
 public:
  explicit SdlAudioBackend(AudioMixer& mixer);
  SdlAudioBackend();  ///< on the game's mixer
  ~SdlAudioBackend() override;
  std::string_view name() const override { return has_device() ? "sdl" : "null"; }
  bool has_device() const override { return m_device != 0; }
  void update(float real_dt) override;
  void note_play(const PlayRecord& record) override;
  const std::vector<PlayRecord>& plays() const override;

 private:
  void open();
  uint32_t m_device = 0;
  bool m_subsystem = false;
};

}  // namespace ks
