// Window events as the engine's input: keys, mouse buttons, fingers, focus loss.
#include <gtest/gtest.h>

#include <SDL.h>

#include "render/input_bridge.h"

namespace ks::render {
namespace {

TEST(InputBridge, KeysMapByMeaningAndRepeatsAreNotPresses) {
  const std::pair<int32_t, Key> cases[] = {
      {SDLK_UP, Key::Up},          {SDLK_w, Key::W},       {SDLK_KP_ENTER, Key::Return},
      {SDLK_AC_BACK, Key::Escape}, {SDLK_KP_2, Key::Num2}, {SDLK_z, Key::Z},
      {SDLK_KP_9, Key::Num9},      {SDLK_F9, Key::F9},     {SDLK_F13, Key::Unknown}};
  for (auto [sdl, key] : cases) EXPECT_EQ(key_from_sdl(sdl), key) << SDL_GetKeyName(sdl);

  Input in;
  InputBridge bridge(in);
  bridge.on_key(SDLK_SPACE, true, false);
  EXPECT_TRUE(in.key_pressed(Key::Space));
  in.begin_frame();
  bridge.on_key(SDLK_SPACE, true, true);
  EXPECT_TRUE(in.key(Key::Space));
  EXPECT_FALSE(in.key_pressed(Key::Space)) << "auto-repeat is no new press";
  bridge.on_focus(false);
  EXPECT_FALSE(in.key(Key::Space)) << "keys let go when the window loses focus";
}

TEST(InputBridge, MouseButtonsFollowTheEngineNumbering) {
  Input in;
  InputBridge bridge(in);
  // SDL counts middle as 2 and right as 3, while the engine has right as 1 and middle as 2, so a
  // number passed straight through would fail here.
  bridge.on_pointer_button({10, 20}, SDL_BUTTON_RIGHT, true);
  EXPECT_TRUE(in.mouse_button(1));
  EXPECT_FALSE(in.mouse_button(2));
  EXPECT_EQ(in.pointer_position(), glm::vec2(10, 20));
  bridge.on_pointer_button({10, 20}, SDL_BUTTON_MIDDLE, true);
  EXPECT_TRUE(in.mouse_button(2));
}

TEST(InputBridge, FingersGetSmallIdsReusedAfterLifting) {
  Input in;
  InputBridge bridge(in);
  bridge.on_touch(9001, {1, 1}, EventSink::TouchPhase::Down);
  bridge.on_touch(4242, {2, 2}, EventSink::TouchPhase::Down);
  ASSERT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.touches()[0].id, 0);
  EXPECT_EQ(in.touches()[1].id, 1);
  bridge.on_touch(9001, {5, 1}, EventSink::TouchPhase::Up);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  // A lifted finger stays listed as Ended until the frame turns; only then does 9001 leave the
  // list and give up id 0.
  in.begin_frame();
  bridge.on_touch(777, {3, 3}, EventSink::TouchPhase::Down);
  EXPECT_EQ(in.touches().back().id, 0) << "the lifted finger's id is free again";
  // The two touches left are 4242 and 777.
  bridge.on_touch(555, {3, 3}, EventSink::TouchPhase::Move);
  EXPECT_EQ(in.touches().size(), 2u) << "a finger never seen going down is ignored";
}

TEST(InputBridge, ResizeSetsTheScreenSize) {
  Input in;
  InputBridge bridge(in);
  bridge.on_resize(1920, 1080);
  EXPECT_EQ(in.screen_size(), glm::vec2(1920, 1080));
  bridge.on_quit();
  EXPECT_TRUE(bridge.quit_requested());
}

}  // namespace
}  // namespace ks::render
