// The audio thread's budget: one device callback (512 frames, about 11.6 ms of sound) with a given
// number of voices sounding, and the game thread's cost of asking for sounds.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_mixer.h"

namespace {

constexpr int kCallbackFrames = 512;

ks::AudioClip long_clip() {
  return ks::AudioClip::from_levels("bed", std::vector<float>(size_t(ks::kAudioRate) * 10, 0.01f));
}

void BM_MixCallback(benchmark::State& state) {
  ks::AudioMixer m;
  const ks::AudioClip clip = long_clip();
  const int voices = int(state.range(0));
  for (int i = 0; i < voices; ++i) {
    const ks::SourceId s = m.add_source();
    m.play(s, &clip, true);
  }
  std::vector<float> out(2 * kCallbackFrames);
  for (auto _ : state) {
    m.mix(out.data(), kCallbackFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCallbackFrames);
}
BENCHMARK(BM_MixCallback)->Arg(0)->Arg(8)->Arg(32)->Arg(ks::AudioMixer::kMaxVoices);

// A busy frame on the game side: a dozen one-shots and volume writes, then the callback that takes them.
void BM_CommandsThenMix(benchmark::State& state) {
  ks::AudioMixer m;
  const ks::AudioClip click = ks::AudioClip::from_levels("click", std::vector<float>(2205, 0.1f));
  std::vector<ks::SourceId> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(m.add_source());
  std::vector<float> out(2 * kCallbackFrames);
  for (auto _ : state) {
    for (const ks::SourceId s : ids) {
      m.play_one_shot(s, &click);
      m.set_volume(s, 0.8f);
      benchmark::DoNotOptimize(m.is_playing(s));
    }
    m.mix(out.data(), kCallbackFrames);
    for (const ks::SourceId s : ids) m.stop(s);
  }
}
BENCHMARK(BM_CommandsThenMix);

}  // namespace

BENCHMARK_MAIN();
