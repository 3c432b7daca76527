#include "render/sdl_audio_backend.h"

#include <SDL.h>

#include "engine/log.h"

namespace ks {

namespace {

void device_callback(void* user, Uint8* stream, int len) {
  static_cast<AudioMixer*>(user)->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(AudioMixer& mixer) : NullAudioBackend(mixer) { open(); }
SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(audio::mixer()) {}

void SdlAudioBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_warning("audio: no sound device ({}); the game plays silently", SDL_GetError());
    return;
  }
  m_subsystem = true;
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 12 ms: short enough that a click follows the tap
  want.callback = device_callback;
  want.userdata = &mixer();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the device really wants, the mixer stays simple.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    log_warning("audio: no sound device ({}); the game plays silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    return;
  }
  log_info("audio: playing on '{}' at {} Hz", SDL_GetCurrentAudioDriver(), have.freq);
  SDL_PauseAudioDevice(m_device, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  if (m_device != 0) SDL_CloseAudioDevice(m_device);  // waits for a callback in progress
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::update(float real_dt) {
  if (!has_device()) NullAudioBackend::update(real_dt);
}

void SdlAudioBackend::note_play(const PlayRecord& record) {
  if (!has_device()) NullAudioBackend::note_play(record);
}

const std::vector<PlayRecord>& SdlAudioBackend::plays() const {
  return has_device() ? AudioBackend::plays() : NullAudioBackend::plays();
}

}  // namespace ks
