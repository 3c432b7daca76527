#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace ks {

namespace {
// A source that plays every frame for hours must not grow without end; the dump needs far fewer.
constexpr size_t kMaxPlayed = 4096;
// Smallest changes worth a record: about a quarter of a semitone, and a twentieth of full volume.
constexpr float kPitchStep = 0.015f;
constexpr float kVolumeStep = 0.05f;
}  // namespace

AudioSource::AudioSource() : m_id(audio::mixer().add_source()) {}

AudioSource::~AudioSource() { audio::mixer().remove_source(m_id); }

void AudioSource::apply_volume(AudioSource& s, float v) {
  s.volume.m_value = std::clamp(v, 0.0f, 1.0f);
  audio::mixer().set_volume(s.m_id, s.volume.m_value);
  s.note_level();
}

void AudioSource::apply_pitch(AudioSource& s, float p) {
  s.pitch.m_value = std::isfinite(p) ? std::clamp(p, AudioMixer::kMinPitch, AudioMixer::kMaxPitch) : 1.0f;
  audio::mixer().set_pitch(s.m_id, s.pitch.m_value);
  s.note_level();
}

void AudioSource::note_level() {
  const float p = pitch.get(), v = volume.get();
  const bool pitch_moved = std::fabs(p - m_noted_pitch) >= kPitchStep * m_noted_pitch;
  const bool volume_moved = std::fabs(v - m_noted_volume) >= kVolumeStep || (v == 0.0f) != (m_noted_volume == 0.0f);
  if (!pitch_moved && !volume_moved) return;
  m_noted_pitch = p;
  m_noted_volume = v;
  LevelRecord r;
  r.time = has_engine() ? engine().time().unscaled_time : 0.0;
  r.source = object().name();
  r.pitch = p;
  r.volume = v;
  audio::backend().note_level(r);
}

void AudioSource::apply_loop(AudioSource& s, bool on) { audio::mixer().set_loop(s.m_id, on); }

void AudioSource::note(const AudioClip* played_clip, bool one_shot, float scale) {
  if (played_clip == nullptr) return;
  if (m_played.size() < kMaxPlayed) m_played.push_back(played_clip->name);
  PlayRecord r;
  r.time = has_engine() ? engine().time().unscaled_time : 0.0;
  r.source = object().name();
  r.clip = played_clip->name;
  r.one_shot = one_shot;
  r.pitch = pitch.get();
  r.volume = volume.get() * scale;
  audio::backend().note_play(r);
}

void AudioSource::play() {
  audio::mixer().play(m_id, clip, loop);
  note(clip, false);
}

void AudioSource::play_one_shot(const AudioClip* one_shot, float volume_scale) {
  audio::mixer().play_one_shot(m_id, one_shot, volume_scale);
  note(one_shot, true, std::max(0.0f, volume_scale));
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
  entry["volume"] = volume.get();
  entry["pitch"] = pitch.get();
}

}  // namespace ks
