#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/scene_dressing/backdrop_camera.h"

namespace ks {
namespace {

TEST(BackdropCamera, KeepsTheLastViewOnceEveryGameplayCameraIsHidden) {
  Engine e;
  e.register_scene("s", [](Scene&) {});
  Scene& s = *e.load_scene_now(0);
  GameObject& chase = s.create("Rcc_camera");
  chase.add_component<Camera>().field_of_view = 50.0f;
  GameObject& back = s.create("Backdrop_Camera");
  back.add_component<Camera>().depth = -100.0f;
  back.add_component<BackdropCamera>();
  chase.set_position({3, 2, 40});
  e.frame(0.016f);
  e.frame(0.016f);
  ASSERT_EQ(Camera::main(), chase.get_component<Camera>()) << "the gameplay camera draws while shown";
  chase.set_active(false);
  e.frame(0.016f);
  EXPECT_EQ(Camera::main(), back.get_component<Camera>());
  EXPECT_NEAR(glm::distance(back.position(), Vec3(3, 2, 40)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(back.get_component<Camera>()->field_of_view, 50.0f);
}

}  // namespace
}  // namespace ks
