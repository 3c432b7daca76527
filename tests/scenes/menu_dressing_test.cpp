// The classic menu's dressing: the garage car outlined while the pointer is over it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/scene_dressing/OuterGlowEffect.h"
#include "platform/ad_gateway.h"
#include "tests/scenes/screen_fixture.h"

namespace ks::test {
namespace {

class MenuDressing : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    register_classic_scenes();
  }
  void TearDown() override {
    AdGateway::destroy();
    ScreenFixture::TearDown();
  }
  void point_at(Vec2 at) {
    eng.input().begin_frame();
    eng.input().set_pointer_position(at);
    eng.frame(1.0f / 60.0f);
  }
};

TEST_F(MenuDressing, TheGarageCarGlowsWhileThePointerIsOverIt) {
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(2);
  Main_Menu* mm = eng.find_path("//Main_Menu")->get_component<Main_Menu>();
  ASSERT_NE(mm, nullptr);
  GameObject* car = mm->Vehicles.empty() ? nullptr : mm->Vehicles[0].get();
  ASSERT_NE(car, nullptr);
  auto* glow = car->get_component<OuterGlowEffect>();
  ASSERT_NE(glow, nullptr);
  MeshRenderer& body = *car->get_component<MeshRenderer>();
  const auto paint = body.shared_material(0);

  // Where the menu camera shows the car's middle.
  const Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const Vec2 screen = eng.input().screen_size();
  const Vec3 local =
      glm::inverse(cam->object().rotation()) * (car->position() + Vec3(0, 0.4f, 0) - cam->object().position());
  const float tan_half = std::tan(glm::radians(cam->field_of_view) * 0.5f);
  const Vec2 at{(local.x / local.z / (tan_half * screen.x / screen.y) + 1.0f) * 0.5f * screen.x,
                (1.0f - local.y / local.z / tan_half) * 0.5f * screen.y};
  point_at(at);
  const bool over_car = body.shared_material(0) == glow->outlineMaterial;
  point_at({screen.x - 20.0f, 20.0f});
  EXPECT_EQ(body.shared_material(0), paint) << "leaving gives the paint back";
  EXPECT_TRUE(over_car) << "the pointer over the car outlines it";
}

}  // namespace
}  // namespace ks::test
