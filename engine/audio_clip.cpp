#include "engine/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "engine/assets.h"
#include "engine/file_read.h"
#include "engine/log.h"

namespace ks {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembling bytes by hand gives little-endian values on any host and needs no alignment.
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

[[noreturn]] void fail(std::string_view source, std::string_view reason) {
  throw AudioError(fmt::format("{}: {}", source, reason));
}

struct Format {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

Format parse_format(std::span<const uint8_t> chunk, std::string_view source) {
  if (chunk.size() < 16) fail(source, "format chunk is shorter than 16 bytes");
  uint16_t tag = read_u16(chunk.data());
  Format f{read_u16(chunk.data() + 2), read_u32(chunk.data() + 4), read_u16(chunk.data() + 14)};
  // The extensible layout keeps the real tag in the first two bytes of the sub-format, at offset
  // 24. A chunk too short for it keeps tag 0xFFFE and is rejected below.
  if (tag == kFormatExtensible && chunk.size() >= 26) tag = read_u16(chunk.data() + 24);  // sub-format GUID
  if (tag != kFormatPcm) fail(source, fmt::format("format {} is not integer PCM", tag));
  // to_mono() and resample() rely on these limits: they keep the frame size and the rate step
  // above zero.
  if (f.channels != 1 && f.channels != 2) fail(source, fmt::format("{} channels (mono or stereo only)", f.channels));
  if (f.bits != 8 && f.bits != 16) fail(source, fmt::format("{}-bit samples (8 or 16 only)", f.bits));
  if (f.rate < 1000 || f.rate > 384000) fail(source, fmt::format("sample rate {} Hz is out of range", f.rate));
  return f;
}

// One channel of a frame as a 16-bit sample (8-bit WAV is unsigned; its steps are 256 of ours).
int16_t read_sample(const uint8_t* p, uint16_t bits) {
  return bits == 8 ? int16_t((int(*p) - 128) * 256) : int16_t(read_u16(p));
}

std::vector<int16_t> to_mono(std::span<const uint8_t> data, const Format& f) {
  const size_t bytes_per_sample = f.bits / 8;
  const size_t bytes_per_frame = size_t(f.channels) * bytes_per_sample;
  const size_t frames = data.size() / bytes_per_frame;
  std::vector<int16_t> out(frames);
  const uint8_t* p = data.data();
  for (size_t i = 0; i < frames; ++i, p += bytes_per_frame) {
    if (f.channels == 1) {
      out[i] = read_sample(p, f.bits);
    } else {
      // The mean of the two channels, rounded to the nearest step (halves away from zero).
      const int sum = int(read_sample(p, f.bits)) + int(read_sample(p + bytes_per_sample, f.bits));
      out[i] = int16_t(sum >= 0 ? (sum + 1) / 2 : (sum - 1) / 2);
    }
  }
  return out;
}

std::vector<int16_t> resample(std::vector<int16_t> in, uint32_t rate) {
  if (rate == uint32_t(kAudioRate) || in.empty()) return in;
  const double step = double(rate) / double(kAudioRate);
  const size_t frames = std::max<size_t>(1, size_t(std::llround(double(in.size()) / step)));
  std::vector<int16_t> out(frames);
  const size_t last = in.size() - 1;
  for (size_t i = 0; i < frames; ++i) {
    const double pos = double(i) * step;
    const size_t i0 = std::min(size_t(pos), last);
    const size_t i1 = std::min(i0 + 1, last);
    const float t = float(pos - double(i0));
    const float a = float(in[i0]);
    // Between two samples, so always within range.
    out[i] = int16_t(std::lround(a + (float(in[i1]) - a) * t));
  }
  return out;
}

}  // namespace

int16_t sample_of_level(float level) {
  if (std::isnan(level)) return 0;
  const double scaled = std::clamp(double(level) * 32768.0, double(INT16_MIN), double(INT16_MAX));
  return int16_t(std::lround(scaled));
}

AudioClip AudioClip::from_levels(std::string name, std::span<const float> levels) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.samples.reserve(levels.size());
  for (float l : levels) clip.samples.push_back(sample_of_level(l));
  return clip;
}

namespace {

struct WavLayout {
  Format format;
  std::span<const uint8_t> data;
};

WavLayout parse_wav(std::span<const uint8_t> bytes, std::string_view source) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    fail(source, "not a RIFF/WAVE file");
  std::optional<Format> format;
  std::span<const uint8_t> data;
  bool have_data = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* head = bytes.data() + at;
    const uint32_t size = read_u32(head + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body)
      fail(source, fmt::format("chunk '{}' runs past the end of the file",
                               std::string_view(reinterpret_cast<const char*>(head), 4)));
    const std::span<const uint8_t> chunk = bytes.subspan(body, size);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      format = parse_format(chunk, source);
    } else if (std::memcmp(head, "data", 4) == 0) {
      data = chunk;
      have_data = true;
    }
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!format) fail(source, "no format chunk");
  if (!have_data) fail(source, "no data chunk");
  // Checked before decoding: a low rate resampled to the mixer's rate grows a small file a
  // hundredfold in memory.
  const size_t frames = data.size() / (size_t(format->channels) * (format->bits / 8));
  if (double(frames) / double(format->rate) > double(kMaxClipSeconds))
    fail(source, fmt::format("{:.0f} s long; sounds may last at most {:.0f} s", double(frames) / double(format->rate),
                             double(kMaxClipSeconds)));
  return {*format, data};
}

// What to_mono and resample make of the layout, counted.
size_t decoded_frames(const WavLayout& w) {
  const size_t in = w.data.size() / (size_t(w.format.channels) * (w.format.bits / 8));
  if (w.format.rate == uint32_t(kAudioRate) || in == 0) return in;
  const double step = double(w.format.rate) / double(kAudioRate);
  return std::max<size_t>(1, size_t(std::llround(double(in) / step)));
}

}  // namespace

AudioClip decode_wav(std::span<const uint8_t> bytes, std::string name, std::string_view source) {
  const WavLayout w = parse_wav(bytes, source);
  AudioClip clip;
  clip.name = std::move(name);
  clip.samples = resample(to_mono(w.data, w.format), w.format.rate);
  return clip;
}

int wav_frames(std::span<const uint8_t> bytes, std::string_view source) {
  return int(decoded_frames(parse_wav(bytes, source)));
}

AudioClip load_wav(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  if (auto err = read_file_bytes(file, kMaxWavBytes, bytes))
    throw AudioError(fmt::format("{}: {}", file.string(), *err));
  return decode_wav(bytes, file.stem().string(), file.string());
}

ClipLibrary::ClipLibrary(std::filesystem::path dir) : m_dir(std::move(dir)) {}

const std::filesystem::path& ClipLibrary::dir() {
  if (m_dir.empty()) m_dir = assets_dir() / "sounds";
  return m_dir;
}

bool AudioClip::ready() const {
  if (unread_file.empty()) return true;
  const std::filesystem::path file = std::move(unread_file);
  unread_file.clear();
  unread_frames = 0;
  try {
    samples = load_wav(file).samples;
    return true;
  } catch (const std::exception& e) {
    // Changed or removed since it was checked: silence rather than a stop of the game.
    log_error("sound '{}' not played: {}; it plays as silence", name, e.what());
  }
  samples.clear();
  return false;
}

const AudioClip* ClipLibrary::get(std::string_view name) {
  if (auto it = m_clips.find(name); it != m_clips.end()) return it->second.get();
  std::unique_ptr<AudioClip> clip;
  try {
    const std::filesystem::path file = dir() / (std::string(name) + ".wav");
    std::vector<uint8_t> bytes;
    if (auto err = read_file_bytes(file, kMaxWavBytes, bytes))
      throw AudioError(fmt::format("{}: {}", file.string(), *err));
    const int frames = wav_frames(bytes, file.string());
    clip = std::make_unique<AudioClip>();
    clip->name = std::string(name);
    clip->unread_file = file;
    clip->unread_frames = frames;
  } catch (const AudioError& e) {
    log_error("sound '{}' not loaded: {}; it will play as silence", name, e.what());
  } catch (const std::exception& e) {
    // Out of memory on a huge but well-formed file, or anything else the decoder meets: a sound is
    // never worth a level start.
    log_error("sound '{}' not loaded: {}; it will play as silence", name, e.what());
  }
  const AudioClip* result = clip.get();
  m_clips.emplace(std::string(name), std::move(clip));
  return result;
}

const AudioClip* ClipLibrary::add(AudioClip clip) {
  std::string key = clip.name;
  auto [it, fresh] = m_clips.try_emplace(std::move(key), nullptr);
  // A null entry left by a failed load is filled in, so a clip made in code can stand in for a
  // missing file. An existing clip stays and the argument is discarded.
  if (fresh || !it->second) it->second = std::make_unique<AudioClip>(std::move(clip));
  return it->second.get();
}

ClipLibrary& clips() {
  static ClipLibrary library;
  return library;
}

}  // namespace ks
