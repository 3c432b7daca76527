#pragma once
// Where the mix goes: a sound device, or nowhere (headless runs and tests), behind one interface,
// and the game-wide audio state (one mixer, one backend) that the sound sources use. The engine has
// only the null backend; the device backend sits beside the window (render/sdl_audio_backend.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_mixer.h"

namespace ks {

/// One play request of a sound source, as the headless dump lists it.
struct PlayRecord {
  double time = 0.0;   ///< real seconds since the run started
  std::string source;  ///< the source's object name
  std::string clip;
  bool one_shot = false;
};

class AudioBackend {
 public:
  explicit AudioBackend(AudioMixer& mixer) : m_mixer(&mixer) {}
  virtual ~AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  AudioMixer& mixer() const { return *m_mixer; }
  virtual std::string_view name() const = 0;
  /// True when a sound device plays the mix.
  virtual bool has_device() const = 0;
  /// Once per frame with the real frame time; without a device this is what moves the voices on.
  virtual void update(float /*real_dt*/) {}
  /// A source asked for a clip (main thread).
  virtual void note_play(const PlayRecord& /*record*/) {}
  /// The plays noted so far, oldest first (empty when a device plays them).
  virtual const std::vector<PlayRecord>& plays() const;

 private:
  AudioMixer* m_mixer;
};

/// No device: the mix is thrown away as time passes, every play request is recorded, and tests can
/// render the mix on demand to check levels.
class NullAudioBackend : public AudioBackend {
 public:
  /// The most plays kept; later ones are counted but not recorded.
  static constexpr size_t kMaxRecords = 1u << 16;

  explicit NullAudioBackend(AudioMixer& mixer);
  NullAudioBackend();  ///< on the game's mixer
  std::string_view name() const override { return "null"; }
  bool has_device() const override { return false; }
  void update(float real_dt) override;
  void note_play(const PlayRecord& record) override;
  const std::vector<PlayRecord>& plays() const override { return m_plays; }
  /// Plays noted in all, including those past kMaxRecords.
  uint64_t play_count() const { return m_play_count; }
  void clear_plays();
  /// Mixes `frames` stereo frames into out_stereo now, as a device callback would.
  void render(float* out_stereo, int frames) { mixer().mix(out_stereo, frames); }

 private:
  std::vector<PlayRecord> m_plays;
  uint64_t m_play_count = 0;
  double m_frame_debt = 0.0;
};

namespace audio {

/// The game's mixer; lives to the end of the process, so a device callback can never outlive it.
AudioMixer& mixer();
/// The current backend: a NullAudioBackend until one is set.
AudioBackend& backend();
/// Replaces the backend (the old one closes its device first); null installs a NullAudioBackend.
void set_backend(std::unique_ptr<AudioBackend> backend);
/// Gain over every sound (0 silent, 1 as mixed).
void set_listener_volume(float volume);
float listener_volume();
/// Pauses all sound at once, keeping every position; new plays wait for the pause to lift.
void set_paused(bool paused);
bool paused();
/// Once per frame with the real frame time (the AudioSystem does this inside the engine's frame).
void update(float real_dt);

}  // namespace audio

}  // namespace ks
