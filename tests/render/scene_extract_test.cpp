// From scene objects to drawn frames: what the extractor submits, and what the GL renderer then shows.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render_components.h"
#include "render/scene_extract.h"
#include "tests/render/gl_fixture.h"

namespace ks::render {
namespace {

// Builds small scenes in a real Engine, runs the SceneExtractor over them and checks the FrameData
// it fills. The null renderer hands out texture ids and sizes without a GL context, so these tests
// need no X server; ExtractGl below sends an extracted frame through the GL renderer and checks
// pixels instead. RenderSettings and the log are global, so both fixtures reset the settings
// before and after each test and turn stderr logging back on at the end.
class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    RenderSettings::reset();
    // The scene's build callback is empty, so it holds only what each test creates.
    scene = e.load_scene_now(e.register_scene("Test", [](Scene&) {}));
  }
  void TearDown() override {
    RenderSettings::reset();
    log_set_stderr(true);
  }
  GameObject& camera_at(Vec3 p) {
    GameObject& o = scene->create("cam");
    o.set_position(p);
    o.add_component<ks::Camera>();
    return o;
  }
  // The extractor and the frame both outlive a call. A test can therefore extract twice to see
  // what is refreshed, and the second run has to replace the old items, not append to them.
  void extract() { extractor.extract(*renderer, &e, 1280, 720, frame); }

  Engine e;
  Scene* scene = nullptr;
  std::unique_ptr<Renderer> renderer = make_null_renderer();
  SceneExtractor extractor;
  FrameData frame;
};

TEST_F(Extract, WithoutACameraOnlyTheUiIsDrawn) {
  scene->create("box").add_component<MeshRenderer>();
  extract();
  EXPECT_TRUE(frame.items.empty());
  EXPECT_FALSE(frame.sky.enabled);
}

TEST_F(Extract, PartsBecomeItemsWithTheirSlotsMaterialAndPlacement) {
  camera_at({0, 0, 0}).get_component<ks::Camera>()->layer_cull_distances[12] = 20;
  GameObject& car = scene->create("car");
  car.set_position({1, 2, 3});
  car.set_layer(12);
  auto body = std::make_shared<Material>(Vec4(1, 0, 0, 1));
  auto lamp = std::make_shared<Material>(Vec4(1, 1, 1, 1));
  lamp->enable_keyword("_EMISSION");
  lamp->set_color("_EmissionColor", Vec4(1, 0.5f, 0, 1));
  auto& mr = car.add_component<MeshRenderer>(MeshShape::Box, body);
  // The body material sits in slot 0 and the lamp goes into slot 1. The last argument of
  // add_part() below picks slot 1, which is why only the sphere glows.
  mr.set_material(lamp, 1);
  mr.add_part(MeshShape::Sphere, {0, 0.5f, 2}, Vec3(0.2f), Quat(1, 0, 0, 0), 1);
  extract();
  ASSERT_EQ(frame.items.size(), 2u);
  EXPECT_EQ(frame.items[0].mesh, Mesh::Box);
  EXPECT_EQ(frame.items[0].color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(frame.items[0].emission, Vec3(0));
  EXPECT_EQ(frame.items[0].layer, 12);
  EXPECT_EQ(frame.items[1].mesh, Mesh::Sphere);
  EXPECT_EQ(frame.items[1].emission, Vec3(1, 0.5f, 0));
  // Column 3 of the world matrix is the translation: the car at (1, 2, 3) plus the part's offset
  // (0, 0.5, 2), with no rotation, gives (1, 2.5, 5).
  EXPECT_EQ(Vec3(frame.items[1].world[3]), Vec3(1, 2.5f, 5));
  EXPECT_FLOAT_EQ(frame.camera.layer_cull[12], 20);

  lamp->disable_keyword("_EMISSION");  // the shared lamp goes dark on the next frame
  extract();
  EXPECT_EQ(frame.items[1].emission, Vec3(0));
}

TEST_F(Extract, HiddenObjectsAndDisabledRenderersAreNotSubmitted) {
  camera_at({0, 0, 0});
  GameObject& shown = scene->create("shown");
  shown.add_component<MeshRenderer>();
  GameObject& parent = scene->create("parent");
  // This child is active itself and is hidden only through its parent, whereas "off" below is an
  // active object whose renderer is disabled. Each must be left out for its own reason, leaving
  // just "shown".
  scene->create("hidden", &parent).add_component<MeshRenderer>();
  parent.set_active(false);
  scene->create("off").add_component<MeshRenderer>().set_enabled(false);
  extract();
  EXPECT_EQ(frame.items.size(), 1u);
}

TEST_F(Extract, LightsSunSkyFogAndParticles) {
  camera_at({0, 0, 0});
  GameObject& sun = scene->create("sun");
  // Turned off the axes, so that a direction left at some default could not match sun.forward()
  // below.
  sun.set_rotation(euler_deg(50, 30, 0));
  auto& dl = sun.add_component<ks::Light>(LightType::Directional);
  dl.intensity = 0.7f;
  GameObject& lamp = scene->create("lamp");
  lamp.set_position({0, 3, 10});
  lamp.add_component<ks::Light>(LightType::Spot).spot_angle = 40;

  auto sky = std::make_shared<Material>();
  // Only the top colour is set; the horizon is left out so that the check below sees its default.
  sky->set_color("_TopColor", Vec4(0, 0, 1, 1));
  sky->set_float("_Rotation", 33);
  RenderSettings::current().skybox = sky;
  RenderSettings::current().fog = true;
  RenderSettings::current().fog_start = 5;
  RenderSettings::current().fog_end = 50;

  GameObject& fx = scene->create("fx");
  auto& ps = fx.add_component<ParticleSystem>();
  // With no steady rate and no engine frame run before extract(), the burst alone accounts for the
  // billboards: exactly 5.
  ps.burst = 5;
  ps.rate = 0;
  ps.play();
  extract();

  EXPECT_NEAR(glm::distance(frame.sun.direction, sun.forward()), 0, 1e-5f);
  EXPECT_FLOAT_EQ(frame.sun.intensity, 0.7f);
  ASSERT_EQ(frame.lights.size(), 1u) << "the sun is not one of the local lights";
  EXPECT_EQ(frame.lights[0].kind, render::Light::Kind::Spot);
  EXPECT_FLOAT_EQ(frame.lights[0].spot_angle_deg, 40);
  EXPECT_EQ(frame.sky.top, Vec3(0, 0, 1));
  EXPECT_EQ(frame.sky.horizon, Vec3(kSkyHorizonDefault));
  EXPECT_FLOAT_EQ(frame.sky.rotation_deg, 33);
  EXPECT_TRUE(frame.fog.enabled);
  EXPECT_EQ(frame.fog.mode, render::FogMode::Linear);
  EXPECT_FLOAT_EQ(frame.fog.end, 50);
  EXPECT_EQ(frame.billboards.size(), 5u);
}

TEST_F(Extract, PicturesAreUploadedOnceAndAgainAfterAChange) {
  camera_at({0, 0, 0});
  auto pic = Texture::from_pixels(1, 1, {255, 0, 0, 255});
  auto m = std::make_shared<Material>();
  m->texture = pic;
  scene->create("a").add_component<MeshRenderer>(MeshShape::Quad, m);
  scene->create("b").add_component<MeshRenderer>(MeshShape::Quad, m);
  extract();
  int id = frame.items[0].texture;
  ASSERT_GE(id, 0);
  EXPECT_EQ(frame.items[1].texture, id);
  // 2 x 2 pixels of four bytes make the 16 bytes. The change of size from 1 x 1 lets
  // texture_size() show that the new picture reached the renderer under the old id.
  pic->set_pixels(2, 2, std::vector<uint8_t>(16, 9));
  extract();
  EXPECT_EQ(frame.items[0].texture, id) << "updated in place";
  EXPECT_EQ(renderer->texture_size(id), glm::ivec2(2, 2));

  auto other = make_null_renderer();  // a new renderer knows none of the old ids
  // The picture has not changed since the last extraction, so the upload here comes from the
  // change of renderer alone.
  extractor.extract(*other, &e, 1280, 720, frame);
  EXPECT_EQ(other->texture_size(frame.items[0].texture), glm::ivec2(2, 2));
}

// The same scene drawn for real.
class ExtractGl : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    // GTEST_SKIP returns only from the base SetUp(), so without this check the rest would carry on
    // in a skipped test.
    if (IsSkipped()) return;
    log_set_stderr(false);
    RenderSettings::reset();
    scene = e.load_scene_now(e.register_scene("Test", [](Scene&) {}));
  }
  void TearDown() override {
    RenderSettings::reset();
    log_set_stderr(true);
  }
  Engine e;
  Scene* scene = nullptr;
  SceneExtractor extractor;
};

TEST_F(ExtractGl, SceneWithSkyBoxAndHiddenOnesShowsOnlyWhatIsShown) {
  scene->create("cam").add_component<ks::Camera>();
  auto sky = std::make_shared<Material>();
  for (const char* p : {"_TopColor", "_HorizonColor", "_BottomColor"}) sky->set_color(p, Vec4(0.2f, 0.4f, 0.8f, 1));
  RenderSettings::current().skybox = sky;
  RenderSettings::current().sun_intensity = 0;
  // Side faces get 0.8 of the ambient light, and 1.25 * 0.8 = 1, so the red box comes out at its
  // full 255. It is set here and not in the frame because extract() fills the frame from the
  // settings.
  RenderSettings::current().ambient_light = Vec4(1.25f);

  auto box_at = [&](const char* name, Vec3 p, Vec4 c) -> GameObject& {
    GameObject& o = scene->create(name);
    o.set_position(p);
    o.add_component<MeshRenderer>(MeshShape::Box, std::make_shared<Material>(c));
    return o;
  };
  box_at("red", {0, 0, 5}, {1, 0, 0, 1});
  box_at("hidden", {-2, 0, 5}, {0, 1, 0, 1}).set_active(false);
  box_at("off", {2, 0, 5}, {0, 0, 1, 1}).get_component<MeshRenderer>()->set_enabled(false);
  e.frame(1.0f / 60);

  glm::ivec2 size = s_window->drawable_size();
  // This writes into the frame inherited from GlFixture, the one shoot() draws, so it has to come
  // first and use the same drawable size.
  extractor.extract(*s_renderer, &e, size.x, size.y, frame);
  Image img = shoot("scene");
  // Pixels from the middle to a box 2 m aside at 5 m: 2 / (5 * 0.577 * 640 / 360) is about 0.39 of
  // the half-width, so 124 of 320. Both hidden boxes would cover their sample points if drawn.
  int bx = static_cast<int>(2.0f / (5.0f * std::tan(glm::radians(30.0f)) * kW / kH) * kW / 2);
  EXPECT_TRUE(near_color(px(img, kW / 2, kH / 2), {255, 0, 0}, 8));
  EXPECT_TRUE(near_color(px(img, kW / 2 - bx, kH / 2), {51, 102, 204}, 3)) << "the hidden box is not drawn";
  EXPECT_TRUE(near_color(px(img, kW / 2 + bx, kH / 2), {51, 102, 204}, 3)) << "the disabled renderer is not drawn";
}

}  // namespace
}  // namespace ks::render
