#pragma once
// Sound clips: decoded once into 16-bit mono samples at the mixer's rate, so mixing is a plain
// multiply-add. Every shipped sound is 16-bit, so nothing is lost, and a clip takes half the memory
// it would as floats.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ks {

/// The one rate every clip and the output device run at.
inline constexpr int kAudioRate = 44100;
/// The longest clip the game plays (music loops included), and the largest WAV file it reads.
inline constexpr float kMaxClipSeconds = 600.0f;
inline constexpr size_t kMaxWavBytes = size_t(256) << 20;

/// What one step of a stored sample is worth on the -1..1 scale.
inline constexpr float kSampleStep = 1.0f / 32768.0f;

struct AudioClip {
  std::string name;
  /// mono, kAudioRate; full scale is 32768 (see kSampleStep). Empty until ready() for a clip of the
  /// library that has not played yet.
  mutable std::vector<std::int16_t> samples;
  /// A library clip is read in two steps: its file is checked and its length known when it is first
  /// asked for, its samples are read when it first plays. Until then this names the file; empty
  /// once read, and for clips made in code.
  mutable std::filesystem::path unread_file{};
  mutable int unread_frames = 0;

  int frames() const { return unread_file.empty() ? int(samples.size()) : unread_frames; }
  /// Length in seconds.
  float length() const { return float(frames()) / float(kAudioRate); }
  /// Reads the samples of a clip not read yet (main thread, before anything plays it). False, with
  /// one error line, when the file has gone bad since it was checked: the clip is then silent.
  bool ready() const;
  /// Frame i on the -1..1 scale.
  float level(int i) const { return float(samples[size_t(i)]) * kSampleStep; }

  /// A clip made in code from levels on the -1..1 scale, each rounded to the nearest step (and kept
  /// within range).
  static AudioClip from_levels(std::string name, std::span<const float> levels);
};

/// The stored sample nearest to a level on the -1..1 scale.
std::int16_t sample_of_level(float level);

/// A file that is not a WAV this game can play; what() names the file and the reason.
struct AudioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Decodes RIFF/WAVE PCM (8- or 16-bit, mono or stereo, any rate) held in memory; stereo is averaged
/// to mono and other rates are resampled linearly to kAudioRate. `source` names the data in errors.
/// Throws AudioError.
AudioClip decode_wav(std::span<const std::uint8_t> bytes, std::string name, std::string_view source);

/// The frames decode_wav would give the same bytes, with the same checks, without decoding them.
/// Throws AudioError.
int wav_frames(std::span<const std::uint8_t> bytes, std::string_view source);

/// Reads and decodes a WAV file; the clip is named after the file's stem. Throws AudioError.
AudioClip load_wav(const std::filesystem::path& file);

/// Clips by name, from <dir>/<name>.wav: checked on first use (a bad file is reported then), read on
/// first play, and kept for the rest of the run, so a pointer handed out stays valid while the mixer
/// plays it. A clip never played costs no memory for its samples. Main thread only.
class ClipLibrary {
 public:
  /// An empty dir means <assets_dir()>/sounds, looked up on first use.
  explicit ClipLibrary(std::filesystem::path dir = {});
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  /// The clip, or nullptr (with one error line the first time) when its file is missing or bad. Its
  /// samples are read when it first plays (AudioClip::ready).
  const AudioClip* get(std::string_view name);
  /// Keeps a clip made in code under its name; a name already taken keeps its first clip (pointers
  /// to it may be playing), which is returned.
  const AudioClip* add(AudioClip clip);
  /// The folder clips load from.
  const std::filesystem::path& dir();

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::filesystem::path m_dir;
  // A failed load is kept as nullptr so the error is logged once and the disk is not asked again.
  std::unordered_map<std::string, std::unique_ptr<AudioClip>, NameHash, std::equal_to<>> m_clips;
};

/// The game's clip library (assets/sounds).
ClipLibrary& clips();

}  // namespace ks
