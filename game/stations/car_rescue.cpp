#include "game/stations/car_rescue.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/key_bindings.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "vehicle/car_placement.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {

constexpr double kNoteEvery = 0.25;
constexpr float kMovingKmh = 3.0f;
// How far back a rescue goes at least: far enough to be off whatever caught the car.
constexpr double kBackSeconds = 1.5;
constexpr float kBackMetres = 3.0f;
// Raised over the noted point so the wheels land on the road rather than start in it.
constexpr float kLift = 0.3f;
// A station scene holds the car with a raised drag; driving drag is far below this.
constexpr float kHeldDrag = 1.0f;

float yaw_of(const GameObject& o) {
  const Vec3 f = o.forward();
  return std::atan2(f.x, f.z);
}

}  // namespace

bool RoadStrip::contains(Vec2 p) const {
  const Vec2 d = to - from;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - from, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (from + d * t)) <= half_width;
}

CarRescue::CarRescue() {
  register_op("Rescue", [this] { Rescue(); });
}

bool CarRescue::on_road(int level, Vec3 p) const {
  if (level < 0 || size_t(level) >= Roads.size() || Roads[size_t(level)].empty()) return true;
  const Vec2 at(p.x, p.z);
  return std::any_of(Roads[size_t(level)].begin(), Roads[size_t(level)].end(),
                     [&](const RoadStrip& r) { return r.contains(at); });
}

void CarRescue::forget() {
  m_count = 0;
  m_next = 0;
  m_last_note = -1.0;
}

std::string CarRescue::refusal(const Game_Manager& gm, const VehicleController* car) const {
  if (!car || !car->object().active_in_hierarchy()) return "no car in the level";
  if (!gm.CutScneEnded) return "the opening sequence is running";
  if (engine().time().scale <= 0.0f) return "the game is paused";
  if (!car->can_control()) return "the car is not under the player's control";
  if (const Rigidbody* rb = car->body(); rb && rb->drag() > kHeldDrag) return "a station scene holds the car";
  const GameObject* controls = gm.Rcc_convas.get();
  if (controls && !controls->active_in_hierarchy()) return "the driving controls are not shown";
  for (const ObjRef* panel : {&gm.Complete_Panel, &gm.Failed_Panel, &gm.Pause_Panel})
    if (const GameObject* p = panel->get(); p && p->active_in_hierarchy()) return "a panel is open";
  return {};
}

std::string CarRescue::Rescue() {
  Game_Manager* gm = Game_Manager::_Instance;
  VehicleController* car = gm ? gm->selected_controller() : nullptr;
  std::string why = gm ? refusal(*gm, car) : std::string("no level is running");
  if (!why.empty()) {
    ++m_refusals;
    m_last_refusal = why;
    log_info("rescue refused: {}", why);
    return why;
  }
  place(*gm, *car);
  return {};
}

void CarRescue::place(Game_Manager& gm, VehicleController& car) {
  GameObject& o = car.object();
  const double now = engine().time().time;
  const Vec3 here = o.position();
  const Point* best = nullptr;
  const Point* any_away = nullptr;
  for (size_t k = 0; k < m_count; ++k) {
    const Point& p = m_points[(m_next + kPoints - 1 - k) % kPoints];  // newest first
    const bool away = glm::length(Vec2(p.pos.x - here.x, p.pos.z - here.z)) >= kBackMetres;
    if (away && !any_away) any_away = &p;
    if (away && now - p.time >= kBackSeconds) {
      best = &p;
      break;
    }
  }
  if (!best) best = any_away;
  Vec3 pos;
  float yaw;
  if (best) {
    pos = best->pos;
    yaw = best->yaw;
  } else if (gm.Level_Number >= 0 && size_t(gm.Level_Number) < gm.Starting_point.size() &&
             gm.Starting_point[size_t(gm.Level_Number)].get()) {
    const GameObject& start = *gm.Starting_point[size_t(gm.Level_Number)].get();
    pos = start.position();
    yaw = yaw_of(start);
  } else {
    pos = here;
    yaw = yaw_of(o);
  }
  show(gm.FadeImg);
  place_car_at_rest(o, pos + Vec3(0.0f, kLift, 0.0f), glm::angleAxis(yaw, Vec3(0, 1, 0)));
  ++m_rescues;
  log_info("rescue: the car is back on the road at ({:.1f}, {:.1f})", pos.x, pos.z);
}

void CarRescue::on_update() {
  if (KeyBindings::pressed(Action::Rescue, engine().input())) Rescue();
}

void CarRescue::on_fixed_update() {
  Game_Manager* gm = Game_Manager::_Instance;
  VehicleController* car = gm ? gm->selected_controller() : nullptr;
  if (!car || !car->object().active_in_hierarchy()) return;
  if (car->object().handle() != m_noted_car || gm->Level_Number != m_noted_level) {
    forget();
    m_noted_car = car->object().handle();
    m_noted_level = gm->Level_Number;
  }
  if (!gm->CutScneEnded || engine().time().scale <= 0.0f) return;
  GameObject& o = car->object();
  const Vec3 p = o.position();
  const float up = o.up().y;
  // Out of the world or on its roof: nothing the player can do about it, so no asking.
  if (p.y < fall_height || up < -0.2f) {
    place(*gm, *car);
    return;
  }
  const double now = engine().time().time;
  if (m_last_note >= 0.0 && now - m_last_note < kNoteEvery) return;
  const Rigidbody* rb = car->body();
  const bool held = rb && rb->drag() > kHeldDrag;
  if (held || car->wheels_in_contact() < 4 || up < 0.9f || car->speed_kmh() < kMovingKmh) return;
  if (!on_road(gm->Level_Number, p)) return;
  m_points[m_next] = Point{p, yaw_of(o), now};
  m_next = (m_next + 1) % kPoints;
  m_count = std::min(m_count + 1, kPoints);
  m_last_note = now;
}

void CarRescue::dump(nlohmann::json& entry) const {
  entry["rescues"] = m_rescues;
  entry["refusals"] = m_refusals;
  entry["last_refusal"] = m_last_refusal;
  entry["points"] = m_count;
}

}  // namespace ks
