// The car's own sounds in the gameplay scene follow the effects channel of the audio service: the
// level the settings give it is the level the engine is heard at.
#include <gtest/gtest.h>

#include "engine/audio_source.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "scenes/audio_service.h"
#include "tests/scenes/level_fixture.h"

namespace ks::test {
namespace {

using CarSoundSettings = LevelScene;

TEST_F(CarSoundSettings, EngineFollowsTheEffectsVolume) {
  open(10, 0, Weather::Parking);
  run(0.5f);
  AudioSource& engine_sound = *car().find_child("engine_sound")->get_component<AudioSource>();
  const float full = engine_sound.volume.get();
  ASSERT_GT(full, 0.05f) << "idling in the lot";
  SoundsManager& sm = create_audio_service(*scene);
  frames(2);
  ASSERT_EQ(SoundsManager::instance, &sm);
  sm.Other_Musics.get()->volume = 0.25f;
  run(0.2f);
  EXPECT_NEAR(engine_sound.volume.get(), full * 0.25f, 0.01f);
  sm.Other_Musics.get()->volume = 0.0f;
  run(0.2f);
  EXPECT_EQ(engine_sound.volume.get(), 0.0f) << "effects off, engine off";
}

}  // namespace
}  // namespace ks::test
