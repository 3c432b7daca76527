#include "engine/audio_source.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace ks {

namespace {
// A source that plays every frame for hours must not grow without end; the dump needs far fewer.
constexpr size_t kMaxPlayed = 4096;
}  // namespace

AudioSource::AudioSource() : m_id(audio::mixer().add_source()) {}

AudioSource::~AudioSource() { audio::mixer().remove_source(m_id); }

void AudioSource::apply_volume(AudioSource& s, float v) {
  s.volume.m_value = std::clamp(v, 0.0f, 1.0f);
  audio::mixer().set_volume(s.m_id, s.volume.m_value);
}

void AudioSource::apply_loop(AudioSource& s, bool on) { audio::mixer().set_loop(s.m_id, on); }

void AudioSource::note(const AudioClip* played_clip, bool one_shot) {
  if (played_clip == nullptr) return;
  if (m_played.size() < kMaxPlayed) m_played.push_back(played_clip->name);
  PlayRecord r;
  r.time = has_engine() ? engine().time().unscaled_time : 0.0;
  r.source = object().name();
  r.clip = played_clip->name;
  r.one_shot = one_shot;
  audio::backend().note_play(r);
}

void AudioSource::play() {
  audio::mixer().play(m_id, clip, loop);
  note(clip, false);
}

void AudioSource::play_one_shot(const AudioClip* one_shot, float volume_scale) {
  audio::mixer().play_one_shot(m_id, one_shot, volume_scale);
  note(one_shot, true);
}

void AudioSource::stop() { audio::mixer().stop(m_id); }
void AudioSource::pause() { audio::mixer().pause(m_id); }
void AudioSource::unpause() { audio::mixer().unpause(m_id); }
bool AudioSource::is_playing() const { return audio::mixer().is_playing(m_id); }

void AudioSource::on_enabled() {
  if (play_on_awake && clip != nullptr) play();
}

// A hidden object makes no sound, and showing it again does not resume (only play_on_awake replays).
void AudioSource::on_disabled() { stop(); }

void AudioSource::on_destroyed() { stop(); }

void AudioSource::dump(nlohmann::json& entry) const {
  entry["played"] = m_played;
  entry["playing"] = is_playing();
}

}  // namespace ks
