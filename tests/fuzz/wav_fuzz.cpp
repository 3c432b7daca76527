// The sound-file reader: any bytes either decode into a clip within the length limit or are
// refused with an AudioError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const ks::AudioClip clip = ks::decode_wav(std::span<const uint8_t>(data, size), "fuzz", "fuzz.wav");
    if (clip.length() > ks::kMaxClipSeconds + 1.0f) __builtin_trap();
    for (int i = 0; i < clip.frames(); ++i)
      if (!(clip.level(i) >= -1.0f && clip.level(i) < 1.0f)) __builtin_trap();
  } catch (const ks::AudioError&) {}
  return 0;
}
