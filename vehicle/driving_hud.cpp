#include "vehicle/driving_hud.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/ui.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {
constexpr float kBlinkHz = 1.5f;  // as the car's own lamps
const Vec4 kLampOff{0.25f, 0.28f, 0.32f, 0.9f};
const Vec4 kLampOn{0.35f, 0.95f, 0.35f, 1.0f};

void write(ObjectHandle h, std::string s) {
  if (GameObject* o = h.get())
    if (Text* t = o->get_component<Text>()) t->set_text(std::move(s));
}

void lamp(ObjectHandle h, bool on) {
  if (GameObject* o = h.get())
    if (Image* i = o->get_component<Image>()) i->color = on ? kLampOn : kLampOff;
}
}  // namespace

void DrivingHud::on_update() {
  const VehicleController* car = target ? target : VehicleController::active_player();
  const int speed = car ? int(std::lround(car->speed_kmh())) : 0;
  if (speed != m_speed) {
    m_speed = speed;
    write(speed_text, std::to_string(speed));
  }
  // -2 neutral, -1 reverse, 0.. forward gears.
  const int gear = !car ? 0 : (car->neutral_gear ? -2 : car->gear());
  if (gear != m_gear_code) {
    m_gear_code = gear;
    write(gear_text, gear == -2 ? "N" : gear == -1 ? "R" : "D" + std::to_string(gear + 1));
  }
  int lamps = 0;
  if (car && car->indicator != Indicator::Off) {
    const double t = engine().time().unscaled_time * kBlinkHz;
    if (t - std::floor(t) < 0.5) {
      const bool left = car->indicator == Indicator::Left || car->indicator == Indicator::All;
      const bool right = car->indicator == Indicator::Right || car->indicator == Indicator::All;
      lamps = (left ? 1 : 0) | (right ? 2 : 0);
    }
  }
  if (lamps != m_lamps) {
    m_lamps = lamps;
    lamp(left_lamp, lamps & 1);
    lamp(right_lamp, lamps & 2);
  }
}

void DrivingHud::dump(nlohmann::json& entry) const {
  entry["speed_kmh"] = m_speed;
  entry["gear"] = m_gear_code == -2 ? "N" : m_gear_code == -1 ? "R" : "D" + std::to_string(m_gear_code + 1);
  entry["left_lamp"] = (m_lamps & 1) != 0;
  entry["right_lamp"] = (m_lamps & 2) != 0;
}

DrivingHud& build_driving_hud(GameObject& canvas) {
  // Sized for the 1280x720 canvas: the figures stand 54 units tall, 81 pixels at 1920x1080.
  Image& panel = ui::make_image(canvas, "Speedometer", {0.5f, 0.0f}, {0.0f, 136.0f}, {420.0f, 96.0f},
                                {0.05f, 0.06f, 0.09f, 0.72f});
  panel.raycast_target = false;
  GameObject& p = panel.object();
  Text& speed = ui::make_text(p, "Speed", {0.5f, 0.5f}, {-60.0f, 4.0f}, {140.0f, 80.0f}, "0", 54.0f);
  speed.bold = true;
  speed.align = Text::Align::Right;
  Text& unit = ui::make_text(p, "Unit", {0.5f, 0.5f}, {48.0f, -14.0f}, {70.0f, 34.0f}, "km/h", 22.0f);
  unit.align = Text::Align::Left;
  Text& gear = ui::make_text(p, "Gear", {0.5f, 0.5f}, {118.0f, 6.0f}, {64.0f, 60.0f}, "D1", 34.0f);
  gear.bold = true;
  gear.color = {1.0f, 0.82f, 0.3f, 1.0f};
  Image& l = ui::make_image(p, "Left_Lamp", {0.0f, 0.5f}, {14.0f, 0.0f}, {40.0f, 40.0f}, kLampOff);
  Image& r = ui::make_image(p, "Right_Lamp", {1.0f, 0.5f}, {-14.0f, 0.0f}, {40.0f, 40.0f}, kLampOff);
  for (Image* i : {&l, &r}) i->raycast_target = false;
  ui::make_text(l.object(), "Arrow", {0.5f, 0.5f}, {0, 0}, {40, 40}, "◀", 26.0f).raycast_target = false;
  ui::make_text(r.object(), "Arrow", {0.5f, 0.5f}, {0, 0}, {40, 40}, "▶", 26.0f).raycast_target = false;
  for (Text* t : {&speed, &unit, &gear}) t->raycast_target = false;

  DrivingHud& hud = p.add_component<DrivingHud>();
  hud.speed_text = speed.object().handle();
  hud.gear_text = gear.object().handle();
  hud.left_lamp = l.object().handle();
  hud.right_lamp = r.object().handle();
  return hud;
}

}  // namespace ks
