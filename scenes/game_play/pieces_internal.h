#pragma once
// Shared by the pieces' .cpp files only: the heights and helpers every kind of piece uses, and each
// file's builders that another file calls. The files, one concept each:
//   pieces.cpp           paint, the models (cars, people, animals) and the piece switch
//   pieces_ground.cpp    roads and ground, scenery
//   pieces_stations.cpp  the stations: the volumes the car's trigger handler and the station
//                        components react to
//   pieces_events.cpp    traffic, pedestrians, deer, the railway, the trailer
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/anim_clip.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "scenes/game_play/pieces.h"
#include "scenes/scene_kit.h"
#include "vehicle/car_setup.h"
#include "vehicle/walking_character.h"

namespace ks {

class NewDrivingLevlsMange;

namespace piece_parts {

constexpr Quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};
// Station volumes reach well above any car's body: a box lower than the body is never overlapped.
constexpr float kVolumeHeight = 3.0f;
// Heights of the layers painted on the ground, far enough apart not to flicker at a distance.
constexpr float kRoadTop = 0.04f;
constexpr float kJunctionTop = 0.07f;
constexpr float kPaintTop = 0.075f;
// Station cameras outrank the chase camera (depth 0) while they are shown; cutscenes outrank both.
constexpr float kStationCameraDepth = 5.0f;

inline Quat yaw_rot(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)); }

inline GameObject& make(Scene& s, GameObject& parent, std::string name, Vec3 pos, float yaw = 0.0f) {
  GameObject& o = s.create(std::move(name), &parent);
  o.set_local_position(pos);
  if (yaw != 0.0f) o.set_local_rotation(yaw_rot(yaw));
  return o;
}

inline std::string piece_name(LevelContext& ctx, const Piece& p, std::string_view fallback) {
  return p.name.empty() ? fmt::format("{}_{}", fallback, ++ctx.counter) : p.name;
}

// Along a ground line from -> to: its middle, length and heading.
struct Span {
  Vec3 mid;
  float length;
  float yaw;
  Vec3 along;
  Vec3 side;  // to the right of the heading
};
inline Span span_of(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  Span s;
  s.length = glm::length(d);
  s.mid = Vec3((from.x + to.x) * 0.5f, 0.0f, (from.y + to.y) * 0.5f);
  s.yaw = glm::degrees(std::atan2(d.x, d.y));
  s.along = Vec3(d.x, 0.0f, d.y) / s.length;
  s.side = Vec3(s.along.z, 0.0f, -s.along.x);
  return s;
}

inline BoxCollider& add_volume(GameObject& o, Vec3 size, const std::string& tag = {}) {
  if (!tag.empty()) o.set_tag(tag);
  return o.add_component<BoxCollider>(size, Vec3(0.0f, size.y * 0.5f, 0.0f), true);
}

inline Camera& add_station_camera(Scene& s, GameObject& parent, std::string name, Vec3 local, Vec3 look_local) {
  GameObject& cam = make(s, parent, std::move(name), local);
  cam.set_local_rotation(look_rotation(local, look_local));
  auto& c = cam.add_component<Camera>();
  c.depth = kStationCameraDepth;
  c.field_of_view = 50.0f;
  cam.set_active(false);
  return c;
}

// ---- models (pieces.cpp) ----
/// Height of the car's origin above the ground when it rests on its wheels.
float ride_height(const CarSetup& c);
const CarSetup& setup_of_style(std::string_view style);
void add_wheel_parts(MeshRenderer& r, Vec3 at, float radius, int tyre_slot, int hub_slot);
AnimKey body_key(float t, Vec3 pos, Quat rot);
FigureLook look_for(uint32_t seed, std::optional<Vec4> shirt);
GameObject& build_deer_body(Scene& s, GameObject& parent, Paint& paint);
AnimClip deer_run_clip();
AnimClip deer_death_clip();
AnimClip spin_clip(const char* child, Vec3 at, float seconds);

// ---- roads, ground and scenery (pieces_ground.cpp) ----
GameObject& add_building(LevelContext& ctx, GameObject& parent, std::string name, Vec3 pos, float yaw, Vec3 size,
                         Vec4 color, std::string_view style);
void build_ground(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_road(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_junction(LevelContext& ctx, GameObject& parent, const Piece& p);
void add_stripes(MeshRenderer& r, float width, float depth, int slot);
void build_zebra(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_building(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_buildings(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_trees(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_tree(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_fence(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_prop(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_parked_car(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_sign(LevelContext& ctx, GameObject& parent, const Piece& p);

// ---- stations (pieces_stations.cpp) ----
/// A sign of that style at the right-hand kerb of a road piece width wide, z along the road.
void build_roadside_sign(LevelContext& ctx, GameObject& parent, float width, float z, const char* style,
                         const char* name);
/// The finish line: see build_finish.
GameObject& add_finish_volume(LevelContext& ctx, GameObject& parent, std::string name, Vec3 pos, float yaw, float width,
                              bool celebration);
void build_coins(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_finish(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_bay(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_bay_lines(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_speed(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_fuel(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_police(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_electric_box(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_street_light(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_health(LevelContext& ctx, GameObject& parent, const Piece& p);
NewDrivingLevlsMange& add_rule_station(LevelContext& ctx, GameObject& parent, std::string name, const Piece& p);
void build_indicator(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_walkthrough(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_checkpoint(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_traffic_light(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_traffic_camera(LevelContext& ctx, GameObject& parent, const Piece& p);

// ---- events (pieces_events.cpp) ----
void build_traffic(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_pedestrian(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_deer(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_railway(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_trailer(LevelContext& ctx, GameObject& parent, const Piece& p);
void build_traffic_pace(LevelContext& ctx, GameObject& parent, const Piece& p);

}  // namespace piece_parts

}  // namespace ks
