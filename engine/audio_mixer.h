#pragma once
// The mixer: every sound source's voices summed into one stereo stream.
//
// Two threads meet here. The game (main thread) calls the source operations; they only append a
// command to a queue under a mutex. The device callback (audio thread) swaps that queue for its
// own under the same mutex (a pointer swap), applies the commands to the voices it alone owns and
// mixes; it never allocates and never waits on the game. What the game asks back (is a source
// playing?) comes from a per-source status word the audio thread publishes after each mix, read
// together with what the game has asked for since, so an answer never lags behind a play().
//
// A source has one main voice (play() restarts it with a clip) and any number of one-shots mixed
// over it; all of them follow the source's volume and pause. The listener volume scales everything;
// the global pause silences everything and keeps every position until it is lifted.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio_clip.h"

namespace ks {

/// A sound source's slot in the mixer; a stale id (its source removed) is ignored everywhere.
struct SourceId {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  bool valid() const { return index != UINT32_MAX; }
  bool operator==(const SourceId&) const = default;
};

class AudioMixer {
 public:
  static constexpr int kMaxSources = 512;
  /// Voices sounding at once across all sources; a one-shot beyond this is dropped (and counted).
  static constexpr int kMaxVoices = 96;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // ---- main thread ----
  /// A new source at volume 1, not looping, not paused; an invalid id (and a warning) when all are in use.
  SourceId add_source();
  /// Silences the source's voices and frees its slot.
  void remove_source(SourceId id);
  /// Restarts the main voice from the clip's start and unpauses the source; a null clip stops it.
  void play(SourceId id, const AudioClip* clip, bool loop);
  /// Plays the clip once over whatever the source plays, at the source's volume times `volume_scale`.
  void play_one_shot(SourceId id, const AudioClip* clip, float volume_scale = 1.0f);
  /// Stops the main voice and every one-shot of the source.
  void stop(SourceId id);
  void pause(SourceId id);
  void unpause(SourceId id);
  /// Source volume, clamped to 0..1; applies to what is already playing.
  void set_volume(SourceId id, float volume);
  /// Whether the main voice wraps at its end; applies to what is already playing.
  void set_loop(SourceId id, bool loop);
  /// Playback rate of every voice of the source (1 as recorded, 2 an octave up), clamped to
  /// kMinPitch..kMaxPitch; applies to what is already playing.
  void set_pitch(SourceId id, float pitch);
  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 4.0f;
  /// True while any voice of the source sounds and the source is not paused (a play() not yet
  /// heard by the audio thread counts as sounding). The global pause does not change the answer.
  bool is_playing(SourceId id) const;

  /// Gain over everything, clamped to >= 0 (any thread).
  void set_listener_volume(float volume);
  float listener_volume() const { return m_listener_volume.load(std::memory_order_relaxed); }
  /// Silences everything, keeping every position (any thread).
  void set_paused(bool paused);
  bool paused() const { return m_paused.load(std::memory_order_relaxed); }

  // ---- audio thread (or the main thread when there is no device) ----
  /// Applies pending commands and mixes `frames` stereo frames into out_stereo (interleaved L R,
  /// overwritten). A null out only advances the voices, as if the output were thrown away.
  /// No allocation, no lock beyond swapping the command queue.
  void mix(float* out_stereo, int frames);

  /// Voices sounding after the last mix (any thread; for tests and statistics).
  int active_voices() const { return m_active_voices.load(std::memory_order_relaxed); }
  /// One-shots dropped because every voice was in use (any thread).
  uint64_t dropped_voices() const { return m_dropped.load(std::memory_order_relaxed); }

 private:
  enum class Op : uint8_t { Add, Remove, Play, OneShot, Stop, Pause, Unpause, Volume, Loop, Pitch };
  struct Command {
    Op op;
    bool flag;
    uint32_t slot;
    const AudioClip* clip;
    float value;
    uint64_t seq;
  };
  // What the game has asked of a slot; main thread only.
  struct MainSlot {
    uint32_t generation = 0;
    bool used = false;
    bool paused = false;
    uint64_t start_seq = 0;  // last command that made something sound
    uint64_t stop_seq = 0;   // last command that silenced everything
  };
  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t slot = 0;
    int pos = 0;
    float frac = 0.0f;  // between pos and pos + 1, when the source plays off its recorded rate
    float scale = 1.0f;
    bool main = false;
    bool active = false;
  };
  // The audio thread's view of a slot.
  struct Slot {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    bool used = false;
    int main_voice = -1;
    int voices = 0;
  };

  bool check(SourceId id) const;
  void push(Op op, uint32_t slot, const AudioClip* clip = nullptr, float value = 0.0f, bool flag = false);
  void apply(const Command& c);
  int free_voice();
  void stop_voice(int v);
  void advance(Voice& v, const Slot& s, float* out, int frames);
  void advance_pitched(Voice& v, const Slot& s, float* out, int frames);

  // main thread
  std::vector<MainSlot> m_main;
  std::vector<uint32_t> m_free;
  uint64_t m_seq = 0;

  // handover
  std::mutex m_queue_mutex;
  std::vector<Command> m_pending;

  // audio thread
  std::vector<Command> m_work;
  std::vector<Slot> m_slots;
  uint32_t m_slots_end = 0;  // one past the highest slot ever added: the status pass stops there
  std::array<Voice, kMaxVoices> m_voices{};
  uint64_t m_applied_seq = 0;

  // published by the audio thread: (applied sequence << 1) | sounding, per slot
  std::unique_ptr<std::atomic<uint64_t>[]> m_status;
  std::atomic<float> m_listener_volume{1.0f};
  std::atomic<bool> m_paused{false};
  std::atomic<int> m_active_voices{0};
  std::atomic<uint64_t> m_dropped{0};
};

}  // namespace ks
