#pragma once
// Sound clips: decoded once into float mono samples at the mixer's rate, so mixing is a plain add.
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

struct AudioClip {
  std::string name;
  std::vector<float> samples;  ///< mono, kAudioRate, -1..1

  int frames() const { return int(samples.size()); }
  /// Length in seconds.
  float length() const { return float(samples.size()) / float(kAudioRate); }
};

/// A file that is not a WAV this game can play; what() names the file and the reason.
struct AudioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Decodes RIFF/WAVE PCM (8- or 16-bit, mono or stereo, any rate) held in memory; stereo is averaged
/// to mono and other rates are resampled linearly to kAudioRate. `source` names the data in errors.
/// Throws AudioError.
AudioClip decode_wav(std::span<const std::uint8_t> bytes, std::string name, std::string_view source);

/// Reads and decodes a WAV file; the clip is named after the file's stem. Throws AudioError.
AudioClip load_wav(const std::filesystem::path& file);

/// Clips by name, loaded from <dir>/<name>.wav on first use and kept for the rest of the run, so a
/// pointer handed out stays valid while the mixer plays it. Main thread only.
class ClipLibrary {
 public:
  /// An empty dir means <assets_dir()>/sounds, looked up on first use.
  explicit ClipLibrary(std::filesystem::path dir = {});
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  /// The clip, or nullptr (with one error line the first time) when its file is missing or bad.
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
