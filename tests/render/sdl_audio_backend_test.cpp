// The sound device backend: without a device it falls back to the null backend's silence, and on a
// device thread the game side must not notice that another thread mixes.
#include "render/sdl_audio_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"

using namespace ks;

namespace {

AudioClip dc_clip(std::string name, float level, int frames) {
  return AudioClip::from_levels(std::move(name), std::vector<float>(size_t(frames), level));
}

int count_lines_containing(std::string_view needle) {
  int n = 0;
  for (const LogLine& l : log_lines()) n += l.text.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    audio::set_backend(nullptr);
    audio::set_paused(false);
    audio::set_listener_volume(1.0f);
  }
  void TearDown() override {
    audio::set_backend(nullptr);
    log_set_stderr(true);
  }
  // A source on a hidden object, so fields can be set before its enable runs.
  AudioSource& make_source(const char* name, GameObject** out = nullptr) {
    GameObject& o = eng.create_object(name);
    o.set_active(false);
    if (out) *out = &o;
    return o.add_component<AudioSource>();
  }

  Engine eng;
  const AudioClip* bed = clips().add(dc_clip("test_bed", 0.25f, 4410));
  const AudioClip* chirp = clips().add(dc_clip("test_chirp", 0.125f, 441));
};

TEST_F(AudioSourceTest, SdlBackendWithoutADeviceFallsBackToSilenceWithOneLogLine) {
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  audio::set_backend(std::make_unique<SdlAudioBackend>());
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(audio::backend().has_device());
  EXPECT_EQ(audio::backend().name(), "null");
  EXPECT_EQ(count_lines_containing("audio"), 1);

  GameObject* obj = nullptr;
  AudioSource& src = make_source("Hit_Sounds", &obj);
  obj->set_active(true);
  src.play_one_shot(chirp);
  ASSERT_EQ(audio::backend().plays().size(), 1u) << "it records plays as the null backend does";
  audio::update(0.02f);
  EXPECT_FALSE(src.is_playing());
}

// With SDL's dummy driver a real device thread calls the mixer; the game side must not notice.
TEST_F(AudioSourceTest, SdlBackendOnADeviceThread) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  audio::set_backend(std::make_unique<SdlAudioBackend>());
  ::unsetenv("SDL_AUDIODRIVER");
  if (!audio::backend().has_device()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_EQ(audio::backend().name(), "sdl");
  GameObject* obj = nullptr;
  AudioSource& src = make_source("BG_Musics", &obj);
  obj->set_active(true);
  src.clip = bed;
  src.loop = true;
  src.play();
  EXPECT_TRUE(src.is_playing());
  src.volume = 0.5f;
  src.pause();
  EXPECT_FALSE(src.is_playing());
  src.unpause();
  EXPECT_TRUE(src.is_playing()) << "a loop keeps sounding whatever the device thread has mixed";
  EXPECT_TRUE(audio::backend().plays().empty()) << "a device plays them; nothing is recorded";
  audio::set_backend(nullptr);  // closes the device while the source still exists
  EXPECT_TRUE(src.is_playing());
}

}  // namespace
