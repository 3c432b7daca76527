#include "engine/audio_backend.h"

#include <cmath>

namespace ks {

const std::vector<PlayRecord>& AudioBackend::plays() const {
  static const std::vector<PlayRecord> none;
  return none;
}

const std::vector<LevelRecord>& AudioBackend::levels() const {
  static const std::vector<LevelRecord> none;
  return none;
}

NullAudioBackend::NullAudioBackend(AudioMixer& mixer) : AudioBackend(mixer) {}
NullAudioBackend::NullAudioBackend() : NullAudioBackend(audio::mixer()) {}

void NullAudioBackend::update(float real_dt) {
  if (!(real_dt > 0.0f)) return;
  // Whole frames only; the fraction carries over so long runs keep in step with real time.
  m_frame_debt += double(real_dt) * kAudioRate;
  const double whole = std::floor(m_frame_debt);
  m_frame_debt -= whole;
  if (whole >= 1.0) mixer().mix(nullptr, int(whole));
}

void NullAudioBackend::note_play(const PlayRecord& record) {
  ++m_play_count;
  if (m_plays.size() < kMaxRecords) m_plays.push_back(record);
}

void NullAudioBackend::note_level(const LevelRecord& record) {
  if (m_levels.size() < kMaxRecords) m_levels.push_back(record);
}

void NullAudioBackend::clear_plays() {
  m_plays.clear();
  m_levels.clear();
  m_play_count = 0;
}

namespace audio {

namespace {

struct AudioState {
  AudioMixer mixer;
  std::unique_ptr<AudioBackend> backend;
};

AudioState& state() {
  // Never destroyed: sources destroyed late at exit and a device thread still running can always
  // reach the mixer. set_backend(nullptr) closes a device for a clean shutdown.
  static AudioState* s = new AudioState;
  return *s;
}

}  // namespace

AudioMixer& mixer() { return state().mixer; }

AudioBackend& backend() {
  AudioState& s = state();
  if (!s.backend) s.backend = std::make_unique<NullAudioBackend>(s.mixer);
  return *s.backend;
}

void set_backend(std::unique_ptr<AudioBackend> backend) {
  AudioState& s = state();
  s.backend.reset();  // the old device stops calling the mixer before the new one starts
  s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>(s.mixer);
}

void set_listener_volume(float volume) { mixer().set_listener_volume(volume); }
float listener_volume() { return mixer().listener_volume(); }
void set_paused(bool paused) { mixer().set_paused(paused); }
bool paused() { return mixer().paused(); }
void update(float real_dt) { backend().update(real_dt); }

}  // namespace audio

}  // namespace ks
