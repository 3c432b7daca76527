// Presentation state: which renderers, lights and cameras count as live, materials, particles, textures.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render_components.h"

namespace ks {
namespace {

// Compares addresses, so it finds this very component and not one with equal settings.
template <class T>
bool listed(const std::vector<T*>& list, const T* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

class RenderComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    // The scene's setup function does nothing, so each test starts without objects and creates its
    // own.
    int idx = e.register_scene("Test", [](Scene&) {});
    scene = e.load_scene_now(idx);
  }
  void TearDown() override { log_set_stderr(true); }
  void run(float seconds, float dt = 1.0f / 60.0f) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a frame:
    // 0.5 seconds at 1/60 should give 30 frames, not 31.
    for (float t = 0; t < seconds - 1e-6f; t += dt) e.frame(dt);
  }
  Engine e;
  Scene* scene = nullptr;
};

TEST_F(RenderComponents, OnlyEnabledRenderersOnActiveObjectsAreLive) {
  GameObject& parent = scene->create("parent");
  GameObject& car = scene->create("car", &parent);
  auto& mr = car.add_component<MeshRenderer>(MeshShape::Box);
  auto& lamp = car.add_component<Light>(LightType::Spot);
  EXPECT_TRUE(listed(MeshRenderer::live(), &mr));
  EXPECT_TRUE(listed(Light::live(), &lamp));

  parent.set_active(false);  // hidden through an ancestor
  EXPECT_FALSE(listed(MeshRenderer::live(), &mr));
  EXPECT_FALSE(listed(Light::live(), &lamp));
  parent.set_active(true);
  EXPECT_TRUE(listed(MeshRenderer::live(), &mr));

  // Enabling is per component, while set_active() works on the object and what hangs below it.
  // Both must hold for a component to be listed.
  mr.set_enabled(false);
  EXPECT_FALSE(listed(MeshRenderer::live(), &mr));
  EXPECT_TRUE(listed(Light::live(), &lamp)) << "the other component stays";
  mr.set_enabled(true);

  // Removal from the middle of the list keeps the others findable.
  GameObject& other = scene->create("other");
  auto& mr2 = other.add_component<MeshRenderer>();
  car.set_active(false);
  EXPECT_TRUE(listed(MeshRenderer::live(), &mr2));
  e.destroy(other);
  // The removal is checked after a frame has run, not straight after destroy().
  e.frame(0.016f);
  EXPECT_FALSE(listed(MeshRenderer::live(), &mr2));
  car.set_active(true);
  // Repeated hiding and showing must not enter the renderer twice, which a plain "is it listed"
  // check would miss.
  EXPECT_EQ(std::count(MeshRenderer::live().begin(), MeshRenderer::live().end(), &mr), 1);
}

TEST_F(RenderComponents, MainCameraIsTheEnabledOneOfHighestDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto& a = scene->create("a").add_component<Camera>();
  auto& b = scene->create("b").add_component<Camera>();
  auto& c = scene->create("c").add_component<Camera>();
  EXPECT_EQ(Camera::main(), &a) << "a tie goes to the first enabled";
  // Depth changes after the cameras are enabled, so the choice has to follow the current values.
  // With b at 2 and c at 1, switching off b gives c, hiding c's object gives a, and restoring both
  // gives b again.
  b.depth = 2;
  c.depth = 1;
  EXPECT_EQ(Camera::main(), &b);
  b.set_enabled(false);
  EXPECT_EQ(Camera::main(), &c);
  c.object().set_active(false);
  EXPECT_EQ(Camera::main(), &a);
  c.object().set_active(true);
  b.set_enabled(true);
  EXPECT_EQ(Camera::main(), &b);
}

TEST_F(RenderComponents, SharedMaterialsChangeEverywhereOwnCopiesDoNot) {
  auto shared = std::make_shared<Material>(Vec4(1, 0, 0, 1));
  auto& r1 = scene->create("r1").add_component<MeshRenderer>(MeshShape::Box, shared);
  auto& r2 = scene->create("r2").add_component<MeshRenderer>(MeshShape::Box, shared);
  shared->set_color("_Color", Vec4(0, 1, 0, 1));
  EXPECT_EQ(r2.shared_material()->color, Vec4(0, 1, 0, 1));

  // The first call gives this renderer its own copy; from here on, changes through it must not
  // reach the shared material or r2.
  Material& own = r1.material();
  EXPECT_EQ(&own, &r1.material()) << "copied once, then kept";
  own.set_texture_offset("_MainTex", {0.5f, 0});
  EXPECT_EQ(shared->texture_offset, Vec2(0.0f));
  EXPECT_EQ(r2.shared_material().get(), shared.get());

  own.enable_keyword("_EMISSION");
  own.set_color("_EmissionColor", Vec4(1, 1, 0, 1));
  EXPECT_TRUE(own.emission_on());
  EXPECT_TRUE(own.is_keyword_enabled("_EMISSION"));
  EXPECT_EQ(own.emission_color, Vec4(1, 1, 0, 1));
  own.disable_keyword("_EMISSION");
  // The colour is still set at this point, so the keyword alone decides whether emission is on.
  EXPECT_FALSE(own.emission_on());
  EXPECT_FALSE(shared->emission_on());
}

// Models built alike read one copy of their parts once shared; anything different, even one part's
// slot or a hair's shift, keeps its own; and a write after sharing reaches only its renderer.
TEST_F(RenderComponents, IdenticalPartsAreSharedAndAWriteStaysWithItsRenderer) {
  auto model = [&](const char* name) -> MeshRenderer& {
    auto& r = add_model_renderer(scene->create(name));
    r.add_part(MeshShape::Cylinder, {0, 1, 0}, {0.4f, 2, 0.4f});
    r.add_part(MeshShape::Sphere, {0, 2.5f, 0}, Vec3(1.5f), Quat(1, 0, 0, 0), 1);
    r.add_part(MeshShape::Box, {0.5f, 0, 0}, Vec3(0.2f));
    return r;
  };
  struct Case {
    const char* what;
    void (*change)(MeshRenderer&);
    bool shared;
  };
  const Case cases[] = {
      {"built alike", [](MeshRenderer&) {}, true},
      {"another slot", [](MeshRenderer& r) { r.parts[1].material = 0; }, false},
      {"another shape", [](MeshRenderer& r) { r.parts[2].shape = MeshShape::Ramp; }, false},
      {"a part moved a hair", [](MeshRenderer& r) { r.parts[2].local[3][0] += 1e-6f; }, false},
      {"a part more",
       [](MeshRenderer& r) {
         r.add_part(MeshShape::Box, {0, 0, 0});
       },
       false},
      {"a part fewer",
       [](MeshRenderer& r) {
         const MeshPart a = r.parts[0], b = r.parts[1];
         r.parts.clear();
         r.parts.push_back(a);
         r.parts.push_back(b);
       },
       false},
  };
  MeshRenderer& first = model("first");
  std::vector<MeshRenderer*> all{&first};
  for (const Case& c : cases) {
    MeshRenderer& r = model(c.what);
    c.change(r);
    all.push_back(&r);
  }
  MeshRenderer& none = add_model_renderer(scene->create("none"));
  all.push_back(&none);
  const std::vector<MeshPart> before(first.parts.begin(), first.parts.end());
  std::vector<std::vector<MeshPart>> each;
  for (MeshRenderer* r : all) each.emplace_back(r->parts.begin(), r->parts.end());

  share_identical_parts(all);
  auto same = [](const MeshParts& got, const std::vector<MeshPart>& want) {
    return got.size() == want.size() &&
           std::equal(want.begin(), want.end(), got.begin(), [](const MeshPart& a, const MeshPart& b) {
             return a.shape == b.shape && a.material == b.material && a.local == b.local;
           });
  };
  for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(same(all[i]->parts, each[i])) << "renderer " << i;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const MeshParts& p = all[i + 1]->parts;
    EXPECT_EQ(p.begin() == first.parts.begin(), cases[i].shared) << cases[i].what;
  }
  EXPECT_TRUE(none.parts.empty());

  // The one built alike shares with the first; every kind of write parts them again.
  MeshRenderer& twin = *all[1];
  ASSERT_TRUE(twin.parts.shared());
  twin.parts[0].local[3][1] = 9.0f;
  EXPECT_TRUE(same(first.parts, before));
  EXPECT_EQ(twin.parts[0].local[3][1], 9.0f);
  EXPECT_FALSE(first.parts.shared());

  share_identical_parts(all);  // the twin differs now; a third alike shares with the first
  MeshRenderer& third = model("third");
  all.push_back(&third);
  share_identical_parts(all);
  ASSERT_EQ(third.parts.begin(), first.parts.begin());
  third.add_part(MeshShape::Quad, {0, 0, 0});
  EXPECT_EQ(third.parts.size(), 4u);
  EXPECT_TRUE(same(first.parts, before));
  MeshRenderer& fourth = model("fourth");
  all.push_back(&fourth);
  share_identical_parts(all);
  ASSERT_EQ(fourth.parts.begin(), first.parts.begin());
  first.parts.clear();
  EXPECT_TRUE(first.parts.empty());
  EXPECT_TRUE(same(fourth.parts, before)) << "clearing one list leaves the others";
}

TEST_F(RenderComponents, MaterialPropertiesByName) {
  Material m;
  EXPECT_FLOAT_EQ(m.get_float("_Rotation", 7), 7);
  m.set_float("_Rotation", 45);
  m.set_float("_Rotation", 46);
  EXPECT_FLOAT_EQ(m.get_float("_Rotation"), 46);
  m.set_color("_OutlineColor", Vec4(0, 1, 1, 1));
  m.set_float("_OutlineWidth", 0.05f);
  // The named accessors read the same values that were set by property name.
  EXPECT_EQ(m.outline_color(), Vec4(0, 1, 1, 1));
  EXPECT_FLOAT_EQ(m.outline_width(), 0.05f);
  m.set_texture_offset("_DetailTex", {1, 2});
  EXPECT_EQ(m.texture_offset_of("_DetailTex"), Vec2(1, 2));
  // Offsets are kept per texture name, so moving the detail texture leaves the main one at zero.
  EXPECT_EQ(m.texture_offset_of("_MainTex"), Vec2(0));
  EXPECT_TRUE(m.has_property("_Rotation"));
  EXPECT_FALSE(m.has_property("_Missing"));
}

TEST_F(RenderComponents, TexturesAreSharedByPathAndCheckTheirPixels) {
  auto a = Texture::from_file("ui/logo.png");
  EXPECT_EQ(Texture::from_file("ui/logo.png"), a);
  EXPECT_NE(Texture::from_file("ui/other.png"), a);
  EXPECT_EQ(Texture::find(a->id()), a);

  auto t = Texture::from_pixels(2, 1, std::vector<uint8_t>(8, 255));
  uint32_t rev = t->revision();
  // Four bytes a pixel means 2x2 needs 16 bytes and only 8 are given. The call must leave size and
  // revision alone and log the refusal.
  t->set_pixels(2, 2, std::vector<uint8_t>(8, 0));  // too few bytes for 2x2
  EXPECT_EQ(t->height(), 1);
  EXPECT_EQ(t->revision(), rev);
  EXPECT_FALSE(log_lines().empty());
  t->set_pixels(1, 1, {1, 2, 3, 4});
  EXPECT_GT(t->revision(), rev);
  // Taken before the reset, as the pointer is null afterwards. Lookup by id must not keep the
  // texture alive.
  int id = t->id();
  t.reset();
  EXPECT_EQ(Texture::find(id), nullptr) << "pictures made in code go when no one holds them";
}

class Particles : public RenderComponents {
 protected:
  ParticleSystem& make(float rate, float lifetime) {
    GameObject& o = scene->create("fx");
    // Hidden before the component is added, so the settings made here and in the test are in place
    // when showing the object starts playback.
    o.set_active(false);
    auto& ps = o.add_component<ParticleSystem>();
    ps.rate = rate;
    ps.lifetime = lifetime;
    ps.looping = true;
    return ps;
  }
};

TEST_F(Particles, ShowingPlaysEmissionFollowsRateAndStopLetsThemDie) {
  auto& ps = make(30, 1.0f);
  EXPECT_FALSE(ps.is_playing());
  ps.object().set_active(true);  // plays on awake
  EXPECT_TRUE(ps.is_emitting());
  run(0.5f);
  // 30 a second for half a second gives 15, with one either way for frame rounding.
  EXPECT_NEAR(ps.particle_count(), 15, 1);
  run(2.0f);
  EXPECT_LE(ps.particle_count(), 31) << "lifetime bounds the live count at rate x lifetime";
  EXPECT_GE(ps.particle_count(), 24);
  ps.stop();
  EXPECT_TRUE(ps.is_playing()) << "still showing particles that die out";
  // Longer than the one-second lifetime, so even a particle born just before stop() has died.
  run(1.1f);
  EXPECT_EQ(ps.particle_count(), 0);
  EXPECT_FALSE(ps.is_playing());

  ps.play();
  run(0.2f);
  // With true, the particles already in the air are removed at once instead of living out their
  // time.
  ps.stop(true);
  EXPECT_EQ(ps.particle_count(), 0);
}

TEST_F(Particles, FollowGameTimeAndStayInTheirPool) {
  auto& ps = make(1000, 10);
  ps.max_particles = 50;
  ps.object().set_active(true);
  e.set_time_scale(0);
  run(0.5f);
  EXPECT_EQ(ps.particle_count(), 0) << "paused game, paused effects";
  e.set_time_scale(1);
  run(0.5f);
  // Half a second at 1000 a second would make 500 particles, and none die within 10 seconds, so
  // the pool size is what sets the count.
  EXPECT_EQ(ps.particle_count(), 50);
  ps.object().set_active(false);
  EXPECT_FALSE(ps.is_playing());
}

TEST_F(Particles, OneShotEffectsBurstAndEnd) {
  auto& ps = make(0, 0.5f);
  ps.looping = false;
  ps.duration = 0.2f;
  ps.burst = 12;
  ps.gravity = {0, -9.8f, 0};
  ps.object().set_active(true);
  // The rate is zero, so all twelve come from the burst, and they exist before any frame has run.
  EXPECT_EQ(ps.particle_count(), 12);
  float y0 = ps.particles()[0].position.y;
  run(0.3f);
  // At 0.3 seconds the 0.2-second duration is over, but particles that live 0.5 seconds are still
  // there to measure.
  EXPECT_FALSE(ps.is_emitting());
  // The bound is the highest a particle could climb at its starting speed without gravity.
  EXPECT_LT(ps.particles()[0].position.y, y0 + ps.speed * 0.3f) << "gravity pulls them down";
  // Now 0.8 seconds in, past the 0.7 at which the last possible particle dies.
  run(0.5f);
  EXPECT_FALSE(ps.is_playing());
}

TEST_F(Particles, SameSeedSameSparks) {
  auto positions = [&](uint64_t seed) {
    // The generator is shared, so each run reseeds it before anything draws from it.
    rng().reseed(seed);
    auto& ps = make(100, 2);
    ps.spread = 60;
    ps.object().set_active(true);
    run(0.25f);
    std::vector<float> xs;
    for (int i = 0; i < ps.particle_count(); ++i) xs.push_back(ps.particles()[i].position.x);
    e.destroy(ps.object());
    // A frame of zero length lets the removal happen without moving time on.
    e.frame(0.0f);
    return xs;
  };
  auto a = positions(7);
  // Two empty lists would be equal as well, so the comparison means something only if there are
  // particles.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, positions(7));
  EXPECT_NE(a, positions(8));
}

}  // namespace
}  // namespace ks
