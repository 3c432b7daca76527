#include "scenes/game_play/city_dressing.h"

#include <cmath>

#include "engine/render_components.h"
#include "engine/scene.h"
#include "game/scene_dressing/Animationtexture.h"
#include "game/scene_dressing/water_movment.h"
#include "scenes/game_play/dressing_pictures.h"

namespace ks {

void add_city_dressing(Scene& s, GameObject& city, float radius, bool night) {
  GameObject& river = s.create("River", &city);
  // Between the levels and the city blocks, below the levels' own ground so it never covers a road.
  const float inner = radius - 70.0f, width = 46.0f, length = (inner + width) * 2.0f;
  auto banks = std::make_shared<Material>(Vec4(0.55f, 0.53f, 0.5f, 1.0f));
  auto water = pictured(water_picture(), {length / 12.0f, width / 12.0f}, night ? 0.02f : 0.06f);
  struct Reach {
    const char* name;
    Vec3 at;
    float yaw;
  };
  const Reach reaches[] = {{"River_West", {-(inner + width * 0.5f), -0.22f, 0.0f}, 90.0f},
                           {"River_North", {0.0f, -0.22f, inner + width * 0.5f}, 0.0f}};
  for (const Reach& r : reaches) {
    GameObject& reach = s.create(r.name, &river);
    reach.set_local_position(r.at);
    reach.set_local_rotation(euler_deg(0.0f, r.yaw, 0.0f));
    GameObject& surface = s.create("water_movment", &reach);
    surface.set_local_scale({length, 1.0f, width});
    // The reaches share the picture's material but each ripples on its own copy.
    surface.add_component<MeshRenderer>(MeshShape::Plane, water);
    surface.add_component<water_movment>();
    auto& b = add_model_renderer(reach);
    b.materials = {banks};
    for (float side : {-1.0f, 1.0f})
      b.add_part(MeshShape::Box, {0.0f, 0.1f, side * (width * 0.5f + 1.5f)}, {length, 0.9f, 3.0f});
  }

  GameObject& adverts = s.create("Rooftop_Adverts", &city);
  const Vec4 tints[] = {
      {0.85f, 0.2f, 0.25f, 1}, {0.2f, 0.45f, 0.85f, 1}, {0.25f, 0.7f, 0.35f, 1}, {0.75f, 0.35f, 0.8f, 1}};
  constexpr int kAdverts = 8;
  for (int i = 0; i < kAdverts; ++i) {
    const float a = (float(i) + 0.25f) / float(kAdverts) * 2.0f * kPi;
    GameObject& ad = s.create("Animationtexture", &adverts);
    ad.set_local_position({std::cos(a) * radius, 46.0f, std::sin(a) * radius});
    // Facing the levels in the middle: the face looks along its -z.
    ad.set_local_rotation(euler_deg(0.0f, glm::degrees(std::atan2(std::cos(a), std::sin(a))), 0.0f));
    ad.set_local_scale({36.0f, 16.0f, 1.0f});
    ad.add_component<MeshRenderer>(MeshShape::Quad,
                                   pictured(poster_picture(tints[i % 4]), {2.0f, 1.0f}, night ? 0.5f : 0.12f));
    auto& slide = ad.add_component<Animationtexture>();
    slide.Animationspeed = {-0.05f * float(1 + i % 3), 0.02f};
  }
}

}  // namespace ks
