// The three environment scenes. Each holds one EnvironmentPreset (sky, fog, ambient), one sun or moon,
// and surroundings made of simple shapes: a far ground, a ring of hills, tree lines, city blocks, and
// street lamps beside the roads of "Game_Play" (lit at night).
//
// Sections: palettes · shape helpers · surroundings · street lamps · the three scenes.
#include "scenes/game_play/environments.h"
#include "scenes/scene_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/scene_dressing/ScrptSKYBOXSET.h"
#include "game/scene_dressing/SkyboxManager.h"
#include "game/scene_dressing/environment_preset.h"
#include "scenes/game_play/city_dressing.h"

namespace ks {
namespace {

// The levels sit within this distance of the origin; the surroundings start beyond it.
constexpr float kLevelsRadius = 320.0f;
// Street lamps stand this far from the road's centre line, one every kLampSpacing metres.
constexpr float kLampOffset = 1.0f;
constexpr float kLampSpacing = 28.0f;

// ------------------------------------------------------------------------------------------ palettes

struct Palette {
  Vec4 ground, hill_a, hill_b, trunk, leaves_a, leaves_b;
  Vec4 building_a, building_b, building_c, roof;
  Vec4 window;          // colour of window bands
  Vec4 window_glow{0};  // their emission (night)
  Vec4 lamp_glow{0};    // lamp heads' emission (night)
  bool lamps_lit = false;
};

const Palette kDayPalette{{0.33f, 0.52f, 0.25f, 1}, {0.36f, 0.55f, 0.28f, 1}, {0.30f, 0.47f, 0.26f, 1},
                          {0.38f, 0.27f, 0.17f, 1}, {0.20f, 0.45f, 0.18f, 1}, {0.26f, 0.52f, 0.20f, 1},
                          {0.78f, 0.74f, 0.66f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.72f, 0.56f, 0.46f, 1},
                          {0.35f, 0.33f, 0.34f, 1}, {0.30f, 0.42f, 0.55f, 1}};

const Palette kNightPalette{{0.10f, 0.16f, 0.09f, 1}, {0.11f, 0.17f, 0.10f, 1},
                            {0.09f, 0.14f, 0.09f, 1}, {0.16f, 0.11f, 0.07f, 1},
                            {0.07f, 0.15f, 0.07f, 1}, {0.09f, 0.18f, 0.08f, 1},
                            {0.32f, 0.30f, 0.28f, 1}, {0.26f, 0.28f, 0.31f, 1},
                            {0.30f, 0.24f, 0.20f, 1}, {0.14f, 0.13f, 0.14f, 1},
                            {0.95f, 0.80f, 0.45f, 1}, {0.85f, 0.68f, 0.32f, 1},
                            {1.0f, 0.86f, 0.55f, 1},  true};

const Palette kParkingPalette{{0.36f, 0.40f, 0.33f, 1}, {0.40f, 0.46f, 0.38f, 1},
                              {0.36f, 0.42f, 0.36f, 1}, {0.34f, 0.26f, 0.19f, 1},
                              {0.24f, 0.38f, 0.24f, 1}, {0.28f, 0.42f, 0.26f, 1},
                              {0.70f, 0.70f, 0.70f, 1}, {0.56f, 0.60f, 0.64f, 1},
                              {0.66f, 0.58f, 0.52f, 1}, {0.30f, 0.30f, 0.32f, 1},
                              {0.42f, 0.50f, 0.58f, 1}, {0.0f, 0.0f, 0.0f, 0},
                              {0.55f, 0.52f, 0.45f, 1}, true};

std::shared_ptr<Material> make_material(Vec4 color, Vec4 glow = Vec4(0.0f)) {
  auto m = std::make_shared<Material>(color);
  if (glow.r + glow.g + glow.b > 0.0f) {
    m->emission_color = glow;
    m->enable_keyword("_EMISSION");
  }
  return m;
}

// ------------------------------------------------------------------------------------- surroundings

GameObject& add_far_ground(Scene& s, GameObject& parent, const Palette& p) {
  // Below the levels' own ground, so it only shows where theirs ends.
  GameObject& g = s.create("Far Ground", &parent);
  g.set_local_position({0, -0.3f, 0});
  g.set_local_scale({4000, 1, 4000});
  g.add_component<MeshRenderer>(MeshShape::Plane, make_material(p.ground));
  return g;
}

void add_hill_ring(Scene& s, GameObject& parent, const Palette& p, float radius, int count, uint32_t seed) {
  GameObject& hills = s.create("Hills", &parent);
  auto& r = add_model_renderer(hills);
  r.materials = {make_material(p.hill_a), make_material(p.hill_b)};
  Scatter rnd(seed);
  for (int i = 0; i < count; ++i) {
    const float a = (float(i) + rnd.range(-0.3f, 0.3f)) / float(count) * 6.2831853f;
    const float d = radius * rnd.range(0.92f, 1.12f);
    const Vec3 size{rnd.range(140, 260), rnd.range(45, 110), rnd.range(120, 220)};
    const Vec3 at{std::cos(a) * d, -size.y * 0.18f, std::sin(a) * d};
    r.add_part(MeshShape::Sphere, at, size, euler_deg(0, glm::degrees(-a), 0), i % 2);
  }
}

// Trees along a straight line, in one renderer: a trunk and a crown each.
void add_tree_line(GameObject& parent, const Palette& p, Vec3 from, Vec3 to, float spacing, uint32_t seed) {
  auto& r = add_model_renderer(parent);
  r.materials = {make_material(p.trunk), make_material(p.leaves_a), make_material(p.leaves_b)};
  Scatter rnd(seed);
  const Vec3 d = to - from;
  const int n = std::max(1, int(glm::length(d) / spacing));
  for (int i = 0; i <= n; ++i) {
    const Vec3 at = from + d * (float(i) / float(n)) + Vec3(rnd.range(-2, 2), 0, rnd.range(-2, 2));
    const float h = rnd.range(5.0f, 9.0f);
    r.add_part(MeshShape::Cylinder, at + Vec3(0, h * 0.3f, 0), {0.5f, h * 0.6f, 0.5f}, Quat(1, 0, 0, 0), 0);
    const float w = rnd.range(3.5f, 5.5f);
    r.add_part(MeshShape::Sphere, at + Vec3(0, h * 0.7f, 0), {w, h * 0.65f, w}, Quat(1, 0, 0, 0), 1 + i % 2);
  }
}

void add_forest(Scene& s, GameObject& parent, const Palette& p, float radius, uint32_t seed) {
  GameObject& forest = s.create("Tree Lines", &parent);
  // Four rows around the levels, broken into pieces so each piece is culled on its own.
  const float r = radius;
  const Vec3 corners[4] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}};
  for (int side = 0; side < 4; ++side) {
    const Vec3 a = corners[side], b = corners[(side + 1) % 4];
    for (int piece = 0; piece < 4; ++piece) {
      GameObject& row = s.create("Tree Line", &forest);
      const Vec3 from = a + (b - a) * (float(piece) / 4.0f);
      const Vec3 to = a + (b - a) * (float(piece + 1) / 4.0f);
      add_tree_line(row, p, from, to, 14.0f, seed + uint32_t(side * 4 + piece));
    }
  }
}

// Blocks of buildings in a ring: each block a renderer of a few towers with window bands and roofs.
void add_city(Scene& s, GameObject& parent, const Palette& p, float radius, int blocks, uint32_t seed) {
  GameObject& city = s.create("City Blocks", &parent);
  auto walls_a = make_material(p.building_a), walls_b = make_material(p.building_b),
       walls_c = make_material(p.building_c), roof = make_material(p.roof),
       windows = make_material(p.window, p.window_glow);
  Scatter rnd(seed);
  for (int b = 0; b < blocks; ++b) {
    const float a = (float(b) + 0.5f) / float(blocks) * 6.2831853f;
    const float d = radius * rnd.range(0.95f, 1.25f);
    GameObject& block = s.create("Block", &city);
    block.set_local_position({std::cos(a) * d, 0, std::sin(a) * d});
    block.set_local_rotation(euler_deg(0, glm::degrees(-a) + 90.0f, 0));
    auto& r = add_model_renderer(block);
    r.materials = {walls_a, walls_b, walls_c, roof, windows};
    const int towers = 3 + int(rnd.range(0, 3));
    float x = -30.0f;
    for (int t = 0; t < towers; ++t) {
      const float w = rnd.range(12, 22), depth = rnd.range(12, 20), h = rnd.range(14, 70);
      const Vec3 c{x + w * 0.5f, h * 0.5f, rnd.range(-6, 6)};
      r.add_part(MeshShape::Box, c, {w, h, depth}, Quat(1, 0, 0, 0), t % 3);
      r.add_part(MeshShape::Box, c + Vec3(0, h * 0.5f + 0.4f, 0), {w * 0.9f, 0.8f, depth * 0.9f}, Quat(1, 0, 0, 0), 3);
      // Window bands a little proud of the walls, every 3.5 m up the tower.
      for (float y = 3.0f; y < h - 2.0f; y += 3.5f)
        r.add_part(MeshShape::Box, {c.x, y, c.z}, {w + 0.1f, 1.2f, depth + 0.1f}, Quat(1, 0, 0, 0), 4);
      x += w + rnd.range(3, 8);
    }
  }
}

// ------------------------------------------------------------------------------------- street lamps

struct RoadRun {
  Vec3 start, end;  // centre line
  float half_width;
};

// The straight road pieces of the level being played: objects named "Road..." with a box mesh in
// "Game_Play", read along their longer axis. The set pieces of the other levels are skipped (they share
// the ground and stay hidden). Without a gameplay scene (an environment loaded on its own), a single
// road along +z.
std::vector<RoadRun> find_roads() {
  std::vector<RoadRun> runs;
  Scene* gp = has_engine() ? engine().find_scene("Game_Play") : nullptr;
  if (gp) {
    std::vector<const GameObject*> other_levels;
    if (const Game_Manager* gm = Game_Manager::_Instance) {
      for (size_t i = 0; i < gm->Levels.size(); ++i)
        if (int(i) != gm->Level_Number)
          if (const GameObject* set_piece = gm->Levels[i].get()) other_levels.push_back(set_piece);
    }
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (std::find(other_levels.begin(), other_levels.end(), &o) != other_levels.end()) return;
      if (o.name().rfind("Road", 0) == 0 && o.get_component<MeshRenderer>()) {
        const Vec3 sc = o.lossy_scale();
        const bool along_z = sc.z >= sc.x;
        const float len = along_z ? sc.z : sc.x;
        const Vec3 axis = along_z ? o.forward() : o.right();
        if (len >= kLampSpacing)
          runs.push_back(
              {o.position() - axis * (len * 0.5f), o.position() + axis * (len * 0.5f), (along_z ? sc.x : sc.z) * 0.5f});
      }
      for (auto& ch : o.children()) walk(*ch);
    };
    for (auto& root : gp->roots()) walk(*root);
  }
  if (runs.empty() && !gp) runs.push_back({{0, 0, -60}, {0, 0, 400}, 4.0f});
  return runs;
}

void add_street_lamp(Scene& s, GameObject& parent, const Palette& p, Vec3 at, Vec3 toward_road,
                     const std::shared_ptr<Material>& pole, const std::shared_ptr<Material>& head) {
  GameObject& lamp = s.create("Street Lamp", &parent);
  lamp.set_local_position(at);
  lamp.set_local_rotation(glm::quatLookAtLH(glm::normalize(toward_road), Vec3(0, 1, 0)));
  auto& r = add_model_renderer(lamp);
  r.materials = {pole, head};
  r.add_part(MeshShape::Cylinder, {0, 3.5f, 0}, {0.18f, 7.0f, 0.18f});
  r.add_part(MeshShape::Box, {0, 6.9f, 0.9f}, {0.12f, 0.12f, 1.9f});
  r.add_part(MeshShape::Box, {0, 6.8f, 1.8f}, {0.45f, 0.18f, 0.8f}, Quat(1, 0, 0, 0), 1);
  if (!p.lamps_lit) return;
  GameObject& bulb = s.create("Lamp Light", &lamp);
  bulb.set_local_position({0, 6.4f, 1.8f});
  auto& l = bulb.add_component<Light>(LightType::Point);
  l.color = {1.0f, 0.82f, 0.55f, 1};
  l.intensity = 2.6f;
  l.range = 20.0f;
}

void add_street_lamps(Scene& s, GameObject& parent, const Palette& p) {
  GameObject& lamps = s.create("Street Lamps", &parent);
  auto pole = make_material({0.30f, 0.31f, 0.33f, 1});
  auto head = make_material({0.9f, 0.88f, 0.8f, 1}, p.lamp_glow);
  for (const RoadRun& run : find_roads()) {
    const Vec3 d = run.end - run.start;
    const float len = glm::length(d);
    const Vec3 along = d / len;
    const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), along));
    // Alternate sides so the light falls in pools along the whole road.
    int i = 0;
    for (float t = kLampSpacing * 0.5f; t < len; t += kLampSpacing, ++i) {
      const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
      const Vec3 at = run.start + along * t + side * (sign * (run.half_width + kLampOffset));
      add_street_lamp(s, lamps, p, {at.x, 0, at.z}, side * -sign, pole, head);
    }
  }
}

// Tall poles with a ring of floodlights, at the corners of the parking area.
void add_floodlights(Scene& s, GameObject& parent, const Palette& p, float half_extent) {
  GameObject& group = s.create("Floodlights", &parent);
  auto pole = make_material({0.42f, 0.43f, 0.45f, 1});
  auto head = make_material({0.92f, 0.92f, 0.88f, 1}, p.lamp_glow);
  const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const Vec2& c : corners) {
    GameObject& mast = s.create("Floodlight", &group);
    mast.set_local_position({c.x * half_extent, 0, c.y * half_extent});
    auto& r = add_model_renderer(mast);
    r.materials = {pole, head};
    r.add_part(MeshShape::Cylinder, {0, 7, 0}, {0.4f, 14, 0.4f});
    r.add_part(MeshShape::Box, {0, 14.2f, 0}, {2.4f, 0.6f, 0.8f}, Quat(1, 0, 0, 0), 1);
    GameObject& light = s.create("Flood Light", &mast);
    light.set_local_position({0, 13.5f, 0});
    auto& l = light.add_component<Light>(LightType::Point);
    l.color = {0.95f, 0.95f, 1.0f, 1};
    l.intensity = 0.9f;
    l.range = 45.0f;
  }
}

// A mall and a parking garage behind the lots: big flat buildings with signs.
void add_lot_buildings(Scene& s, GameObject& parent, const Palette& p, float half_extent) {
  GameObject& b = s.create("Lot Buildings", &parent);
  auto& r = add_model_renderer(b);
  r.materials = {make_material(p.building_a), make_material(p.building_b), make_material(p.roof),
                 make_material(p.window, p.window_glow),
                 make_material({0.85f, 0.2f, 0.15f, 1}, {0.4f, 0.05f, 0.02f, 1})};
  const float z = half_extent + 40.0f;
  r.add_part(MeshShape::Box, {0, 6, z}, {110, 12, 40}, Quat(1, 0, 0, 0), 0);  // mall
  r.add_part(MeshShape::Box, {0, 12.4f, z}, {104, 0.8f, 36}, Quat(1, 0, 0, 0), 2);
  r.add_part(MeshShape::Box, {0, 4, z - 20.1f}, {90, 3, 0.2f}, Quat(1, 0, 0, 0), 3);      // shop windows
  r.add_part(MeshShape::Box, {0, 10, z - 20.3f}, {30, 2.5f, 0.3f}, Quat(1, 0, 0, 0), 4);  // sign
  const float x = half_extent + 45.0f;
  r.add_part(MeshShape::Box, {x, 9, 0}, {40, 18, 70}, Quat(1, 0, 0, 0), 1);  // garage
  for (float y = 3.0f; y < 18.0f; y += 4.5f)
    r.add_part(MeshShape::Box, {x - 20.1f, y, 0}, {0.2f, 1.4f, 66}, Quat(1, 0, 0, 0), 2);
}

// Countryside and city: the two surroundings the driving modes choose between.
void add_driving_surroundings(Scene& s, GameObject& root, const Palette& p, EnvironmentPreset& preset) {
  GameObject& old_env = s.create("OldDrivingEnvironmnt", &root);
  add_hill_ring(s, old_env, p, kLevelsRadius + 260.0f, 18, 11);
  add_forest(s, old_env, p, kLevelsRadius + 40.0f, 21);

  GameObject& new_env = s.create("NewDrivingEnvironmnt", &root);
  add_city(s, new_env, p, kLevelsRadius + 90.0f, 16, 31);
  add_city_dressing(s, new_env, kLevelsRadius + 90.0f, p.lamps_lit);
  add_hill_ring(s, new_env, p, kLevelsRadius + 380.0f, 12, 41);
  new_env.set_active(false);

  // The driving scenes' sky preset picks the surroundings from the saved mode and turns its sky.
  GameObject& dressing = s.create("ScrptSKYBOXSET", &root);
  auto& sky = dressing.add_component<ScrptSKYBOXSET>();
  sky.SkyboxMateril = preset.sky;
  sky.OldDrivingEnvironmnt = old_env;
  sky.NewDrivingEnvironmnt = new_env;
  sky.fogColor = preset.fog_color;
  sky.fogNearDistance = preset.fog_start;
  sky.fogFarDistance = preset.fog_end;
  auto& turn = s.create("SkyboxManager", &root).add_component<SkyboxManager>();
  turn.skyboxes = {preset.sky};
  turn.rotationSpeed = 1.0f;
}

GameObject& add_sun(Scene& s, GameObject& root, std::string name, Quat rotation, Vec4 color, float intensity) {
  GameObject& sun = s.create(std::move(name), &root);
  sun.set_local_rotation(rotation);
  auto& l = sun.add_component<Light>(LightType::Directional);
  l.color = color;
  l.intensity = intensity;
  return sun;
}

// The root of an environment scene with its look: sky (top, horizon, bottom), fog and ambient light.
EnvironmentPreset& make_preset(Scene& s, const char* root_name, const char* preset_name, Vec4 top, Vec4 horizon,
                               Vec4 bottom, Vec4 fog_color, float fog_start, float fog_end, Vec4 ambient) {
  auto& preset = s.create(root_name).add_component<EnvironmentPreset>();
  preset.preset = preset_name;
  preset.sky = gradient_sky(top, horizon, bottom);
  preset.fog_color = fog_color;
  preset.fog_start = fog_start;
  preset.fog_end = fog_end;
  preset.ambient = ambient;
  return preset;
}

}  // namespace

// ---------------------------------------------------------------------------------------- the scenes

void build_day_environment(Scene& s) {
  auto& preset =
      make_preset(s, "Day Environment", "day", {0.20f, 0.44f, 0.86f, 1}, {0.72f, 0.84f, 0.96f, 1},
                  {0.42f, 0.45f, 0.40f, 1}, {0.72f, 0.82f, 0.93f, 1}, 180.0f, 950.0f, {0.46f, 0.50f, 0.58f, 1});
  GameObject& root = preset.object();
  add_sun(s, root, "Sun", euler_deg(50, -35, 0), {1.0f, 0.96f, 0.88f, 1}, 1.15f);
  add_far_ground(s, root, kDayPalette);
  add_driving_surroundings(s, root, kDayPalette, preset);
  add_street_lamps(s, root, kDayPalette);
}

void build_night_environment(Scene& s) {
  auto& preset =
      make_preset(s, "Night Environment", "night", {0.01f, 0.015f, 0.05f, 1}, {0.05f, 0.07f, 0.15f, 1},
                  {0.02f, 0.02f, 0.03f, 1}, {0.03f, 0.04f, 0.08f, 1}, 40.0f, 480.0f, {0.05f, 0.06f, 0.10f, 1});
  GameObject& root = preset.object();
  add_sun(s, root, "Moon", euler_deg(35, 140, 0), {0.55f, 0.65f, 1.0f, 1}, 0.14f);
  add_far_ground(s, root, kNightPalette);
  add_driving_surroundings(s, root, kNightPalette, preset);
  add_street_lamps(s, root, kNightPalette);
}

void build_parking_environment(Scene& s) {
  auto& preset =
      make_preset(s, "Parking Environment", "parking", {0.52f, 0.56f, 0.61f, 1}, {0.78f, 0.80f, 0.83f, 1},
                  {0.45f, 0.45f, 0.46f, 1}, {0.74f, 0.76f, 0.80f, 1}, 70.0f, 600.0f, {0.56f, 0.58f, 0.62f, 1});
  GameObject& root = preset.object();
  // Parking levels 11-13 bring their own rain, fog or night sky, set before this scene loads.
  preset.keep_sky_if = [](const Material* current) {
    const Game_Manager* gm = Game_Manager::_Instance;
    return gm && current &&
           (current == gm->Fog_Skybox.get() || current == gm->Rain_Skybox.get() || current == gm->Night_Skybox.get());
  };
  add_sun(s, root, "Overcast Sun", euler_deg(65, 20, 0), {0.90f, 0.92f, 0.96f, 1}, 0.55f);
  add_far_ground(s, root, kParkingPalette);
  add_lot_buildings(s, root, kParkingPalette, 80.0f);
  add_floodlights(s, root, kParkingPalette, 60.0f);
  GameObject& edge = s.create("Surroundings", &root);
  add_forest(s, edge, kParkingPalette, kLevelsRadius, 51);
  add_city(s, edge, kParkingPalette, kLevelsRadius + 150.0f, 12, 61);
  add_hill_ring(s, edge, kParkingPalette, kLevelsRadius + 420.0f, 12, 71);
}

}  // namespace ks
