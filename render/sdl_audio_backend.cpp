#include "render/sdl_audio_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"

namespace ks {

namespace {

// A machine without a sound card and without a sound server: SDL would try each of its drivers and the
// sound library would print a page of errors on the way. Nothing can play there, so do not ask.
bool no_sound_anywhere() {
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return false;  // asked for by name
  if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return false;
  std::error_code ec;
  std::vector<std::filesystem::path> sockets;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    sockets.emplace_back(std::filesystem::path(run) / "pulse" / "native");
    sockets.emplace_back(std::filesystem::path(run) / "pipewire-0");
  }
  sockets.emplace_back(std::filesystem::path("/run/user") / std::to_string(::getuid()) / "pulse" / "native");
  sockets.emplace_back("/run/pulse/native");
  for (const auto& s : sockets)
    if (std::filesystem::exists(s, ec)) return false;
  std::ifstream cards("/proc/asound/cards");
  if (!cards) return true;
  std::string line;
  while (std::getline(cards, line))
    if (line.find("no soundcards") == std::string::npos && line.find_first_not_of(' ') != std::string::npos)
      return false;
  return true;
}

void device_callback(void* user, Uint8* stream, int len) {
  static_cast<AudioMixer*>(user)->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(AudioMixer& mixer) : NullAudioBackend(mixer) { open(); }
SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(audio::mixer()) {}

void SdlAudioBackend::open() {
  if (no_sound_anywhere()) {
    log_warning("audio: sound is off (this machine has no sound card or sound server)");
    return;
  }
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
