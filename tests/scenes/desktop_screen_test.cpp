// The real gameplay scene on a desktop: the driving readout follows the car, and every panel of the
// screen stays inside the window from 4:3 to 21:9.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/driving_hud.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

using DesktopScreen = LevelScene;

TEST_F(DesktopScreen, TheReadoutShowsTheCarsSpeedGearAndIndicator) {
  open(10);  // a parking level: in the car from the start
  gm->SeatBletMnage();
  auto* hud = at("Game_Play/Canvas/Rcc_convas/Speedometer").get_component<DrivingHud>();
  ASSERT_NE(hud, nullptr);
  auto* car = gm->selected_controller();
  held = {Key::Up};
  run(2.0f);
  held.clear();
  frames(1);
  const Text* speed = at("Game_Play/Canvas/Rcc_convas/Speedometer/Speed").get_component<Text>();
  EXPECT_GT(car->speed_kmh(), 5.0f) << "the car got going";
  EXPECT_EQ(speed->text, std::to_string(int(std::lround(car->speed_kmh()))));
  EXPECT_EQ(at("Game_Play/Canvas/Rcc_convas/Speedometer/Gear").get_component<Text>()->text,
            "D" + std::to_string(car->gear() + 1));
  held = {Key::G, Key::Q};  // the gear button's key, and the left indicator
  frames(1);
  held.clear();
  run(0.5f);
  EXPECT_EQ(at("Game_Play/Canvas/Rcc_convas/Speedometer/Gear").get_component<Text>()->text, "R");
  bool lit = false, unlit = false;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const Vec4 c = at("Game_Play/Canvas/Rcc_convas/Speedometer/Left_Lamp").get_component<Image>()->color;
    (c.g > 0.8f ? lit : unlit) = true;
    EXPECT_LT(at("Game_Play/Canvas/Rcc_convas/Speedometer/Right_Lamp").get_component<Image>()->color.g, 0.8f);
  }
  EXPECT_TRUE(lit && unlit) << "the left lamp blinks";
}

// Every shown or hidden widget of the screen, panels included, lies inside the window.
TEST_F(DesktopScreen, EveryRectangleOfTheScreenIsInsideTheWindowFromFourThirdsToUltraWide) {
  open(0);
  GameObject& canvas = at("Game_Play/Canvas");
  std::vector<RectTransform*> rects;
  canvas.get_components_in_children(rects, true);
  ASSERT_GT(rects.size(), 50u);
  for (Vec2 size : {Vec2(800, 600), Vec2(1280, 720), Vec2(1920, 1080), Vec2(2560, 1080)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    eng.input().set_screen_size(size);
    int checked = 0;
    for (RectTransform* rt : rects) {
      // Children of the panels are laid out inside their windows; the window sizes are what can overflow.
      const std::string path = rt->object().path();
      if (path.find("Confiti") != std::string::npos || path.find("Piece") != std::string::npos) continue;
      const Rect2 r = rt->screen_rect();
      EXPECT_GE(r.min.x, -0.5f) << path;
      EXPECT_GE(r.min.y, -0.5f) << path;
      EXPECT_LE(r.max.x, size.x + 0.5f) << path;
      EXPECT_LE(r.max.y, size.y + 0.5f) << path;
      ++checked;
    }
    EXPECT_GT(checked, 50);
  }
}

TEST_F(DesktopScreen, ThePausePanelCoversTheWalkingStickAndItsHint) {
  open(0);
  at("Game_Play/TPS_ALLOBJ").set_active(true);
  gm->Paused_Fun();
  std::vector<UiDrawEntry> list;
  collect_ui(list);
  auto index_of = [&](const std::string& path) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].graphic->object().path() == path) return int(i);
    return -1;
  };
  const int panel = index_of("Game_Play/Canvas/Pause_Panel");
  ASSERT_GE(panel, 0);
  for (const char* p : {"Game_Play/TPS_ALLOBJ/TPS_Controls/Walk_Controls/Joystick",
                        "Game_Play/TPS_ALLOBJ/TPS_Controls/Walk_Controls/Walk_Hint"}) {
    const int at_ = index_of(p);
    ASSERT_GE(at_, 0) << p;
    EXPECT_LT(at_, panel) << p << " is drawn under the panel";
  }
}

}  // namespace
}  // namespace ks::test
