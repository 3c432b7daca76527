#pragma once
// A sound source on a scene object: one main clip that play() restarts, and one-shots over it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_mixer.h"
#include "engine/component.h"

namespace ks {

class AudioSource;

/// A setting of AudioSource that reads and writes like a plain field (`src.volume = 0.5f;`) and
/// reaches the playing voices the moment it is written.
template <class T>
class AudioSourceSetting {
 public:
  using Apply = void (*)(AudioSource&, T);
  AudioSourceSetting(AudioSource& owner, T value, Apply apply) : m_owner(&owner), m_value(value), m_apply(apply) {}
  AudioSourceSetting(const AudioSourceSetting&) = delete;

  operator T() const { return m_value; }
  T get() const { return m_value; }
  AudioSourceSetting& operator=(T value) {
    m_value = value;
    m_apply(*m_owner, value);
    return *this;
  }
  AudioSourceSetting& operator=(const AudioSourceSetting& other) { return *this = other.get(); }
  AudioSourceSetting& operator+=(T d) { return *this = T(m_value + d); }
  AudioSourceSetting& operator-=(T d) { return *this = T(m_value - d); }

 private:
  friend class AudioSource;
  AudioSource* m_owner;
  T m_value;
  Apply m_apply;
};

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;
  std::string_view type_name() const override { return "AudioSource"; }

  /// What play() plays; changing it leaves a playing clip alone until the next play().
  const AudioClip* clip = nullptr;
  /// 0..1 (clamped); scales the main voice and every one-shot, at once.
  AudioSourceSetting<float> volume{*this, 1.0f, &AudioSource::apply_volume};
  /// Whether the main voice wraps at its end; applies to a clip already playing too.
  AudioSourceSetting<bool> loop{*this, false, &AudioSource::apply_loop};
  /// Playback rate of all its voices: 1 as recorded, 2 an octave up (clamped to the mixer's range).
  AudioSourceSetting<float> pitch{*this, 1.0f, &AudioSource::apply_pitch};
  /// Plays `clip` each time the source becomes enabled and active.
  bool play_on_awake = false;

  /// Restarts the main voice from the start with `clip` (and unpauses); a null clip only stops it.
  void play();
  /// Mixed over whatever plays, at `volume` times volume_scale; the main clip is left unchanged.
  void play_one_shot(const AudioClip* one_shot, float volume_scale = 1.0f);
  /// Stops the main voice and the one-shots.
  void stop();
  /// Holds every voice of this source where it is.
  void pause();
  void unpause();
  /// True while the main voice or a one-shot sounds and the source is not paused.
  bool is_playing() const;
  /// Clip names this source played (main and one-shots), in order.
  const std::vector<std::string>& played() const { return m_played; }
  SourceId id() const { return m_id; }

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  static void apply_volume(AudioSource& s, float v);
  static void apply_loop(AudioSource& s, bool on);
  static void apply_pitch(AudioSource& s, float p);
  void note_level();
  void note(const AudioClip* played_clip, bool one_shot, float scale = 1.0f);

  SourceId m_id;
  std::vector<std::string> m_played;
  float m_noted_pitch = 1.0f;
  float m_noted_volume = 1.0f;
};

}  // namespace ks
