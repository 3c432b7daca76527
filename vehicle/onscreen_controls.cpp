#include "vehicle/onscreen_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/touch_only.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {
constexpr float kStickDeadZone = 0.15f;
// The middle of the screen steers straight: a small band there, so a resting mouse drives straight.
constexpr float kTiltDeadZone = 0.05f;

float pedal_value(const ObjRef& h) {
  const GameObject* o = h.get();
  if (!o || !o->active_in_hierarchy()) return 0.0f;
  const auto* p = o->get_component<PedalButton>();
  return p && p->is_active_and_enabled() ? p->value() : 0.0f;
}

bool held(const ObjRef& h) {
  const GameObject* o = h.get();
  if (!o || !o->active_in_hierarchy()) return false;
  const auto* s = o->get_component<Selectable>();
  return s && s->pressed();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// SteeringWheel
// ---------------------------------------------------------------------------------------------

float SteeringWheel::pointer_angle(Vec2 p) const {
  const Vec2 c = object().get_component<RectTransform>()
                     ? object().get_component<RectTransform>()->screen_rect().center()
                     : Vec2(0.0f);
  // Pixels grow downwards, so atan2 here grows clockwise on screen: turning right is positive.
  return std::atan2(p.y - c.y, p.x - c.x) * 180.0f / kPi;
}

void SteeringWheel::on_pointer_down(const PointerEvent& e) {
  m_held = true;
  // Only the starting angle is stored, so grabbing the wheel anywhere on its rim does not turn it;
  // on_drag adds up differences from here.
  m_last_pointer = pointer_angle(e.position);
}

void SteeringWheel::on_drag(const PointerEvent& e) {
  if (!m_held) return;
  const float now = pointer_angle(e.position);
  float d = now - m_last_pointer;
  // The shorter way round: crossing the left side must not spin the wheel a whole turn.
  if (d > 180.0f) d -= 360.0f;
  // Example: a finger going from 170 to -170 degrees gives d = -340, which becomes a 20 degree
  // clockwise turn.
  if (d < -180.0f) d += 360.0f;
  // Updated even when the clamp below holds the wheel at its stop, so turning the finger back
  // moves the wheel at once, without first unwinding the excess.
  m_last_pointer = now;
  m_angle = std::clamp(m_angle + d, -max_angle, max_angle);
  show_angle();
}

void SteeringWheel::on_pointer_up(const PointerEvent&) { m_held = false; }

void SteeringWheel::on_update() {
  if (m_held || m_angle == 0.0f) return;
  // Real time: the wheel springs back even while the game is paused behind a panel.
  const float step = return_speed * engine().time().unscaled_delta;
  // Clamping at zero stops the last step from overshooting and making the wheel swing about the
  // centre. With the default settings full lock takes 270 / 720 = 0.375 s to return.
  m_angle = m_angle > 0 ? std::max(0.0f, m_angle - step) : std::min(0.0f, m_angle + step);
  show_angle();
}

// Centres at once instead of springing back, so the wheel is straight and unheld when it is shown
// again.
void SteeringWheel::on_disabled() {
  m_held = false;
  m_angle = 0.0f;
  show_angle();
}

void SteeringWheel::show_angle() {
  // Clockwise on screen is a negative turn about the view axis.
  object().set_local_rotation(glm::angleAxis(glm::radians(-m_angle), Vec3(0, 0, 1)));
}

// ---------------------------------------------------------------------------------------------
// OnScreenControls
// ---------------------------------------------------------------------------------------------

float OnScreenControls::tilt_steer(const Input& in) {
  if (in.pad_connected()) {
    const float x = in.pad_axis(PadAxis::LeftX);
    // A stick inside the dead zone does not return 0 here; it falls through and lets the pointer
    // steer.
    if (std::fabs(x) >= kStickDeadZone) return std::clamp(x, -1.0f, 1.0f);
  }
  const float w = in.screen_size().x;
  if (w <= 0) return 0.0f;
  // Maps the width to -1..1: on a 1920 pixel screen x = 1440 gives 0.5, while x = 1000 gives about
  // 0.04, which the dead zone turns into 0.
  const float t = std::clamp(in.pointer_position().x / w * 2.0f - 1.0f, -1.0f, 1.0f);
  return std::fabs(t) < kTiltDeadZone ? 0.0f : t;
}

DriveInput OnScreenControls::read() const {
  DriveInput d;
  d.throttle = pedal_value(accelerator);
  d.brake = pedal_value(brake);
  switch (ControlSettings::control_kind) {
    case ControlSettings::ControlKind::TouchButtons:
      d.steer = (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
      break;
    case ControlSettings::ControlKind::SteeringWheel:
      if (const GameObject* w = wheel.get(); w && w->active_in_hierarchy())
        if (const auto* sw = w->get_component<SteeringWheel>()) d.steer = sw->value();
      break;
    case ControlSettings::ControlKind::Tilt: d.steer = tilt_steer(engine().input()); break;
  }
  return d;
}

void OnScreenControls::show_steering_kind() {
  // Widgets are switched only when the kind changes, so visibility set elsewhere is left alone
  // between changes.
  if (m_shown_kind == ControlSettings::control_kind) return;
  m_shown_kind = ControlSettings::control_kind;
  const bool buttons = m_shown_kind == ControlSettings::ControlKind::TouchButtons;
  const bool wheel_kind = m_shown_kind == ControlSettings::ControlKind::SteeringWheel;
  if (GameObject* o = left.get()) o->set_active(buttons);
  if (GameObject* o = right.get()) o->set_active(buttons);
  if (GameObject* o = wheel.get()) o->set_active(wheel_kind);
}

void OnScreenControls::on_update() {
  show_steering_kind();
  // On the desktop a touch takes the controls over from the keys until the next key press.
  if (ControlSettings::input_source != ControlSettings::InputSource::Mobile && !engine().input().touch_mode()) return;
  VehicleController* car = target ? target.get() : VehicleController::active_player();
  if (!car) return;
  DriveInput d = read();
  if (ControlSettings::control_kind == ControlSettings::ControlKind::TouchButtons) {
    d.steer = ramp.update(d.steer, car->speed_kmh(), engine().time().delta);
  } else {
    ramp.reset();
  }
  car->set_input(d);
  m_driven = car;
}

void OnScreenControls::on_disabled() {
  // Hidden with a finger on the accelerator: the car must not keep the last input for ever.
  if (m_driven &&
      (ControlSettings::input_source == ControlSettings::InputSource::Mobile || engine().input().touch_mode()))
    if (VehicleController* car = target ? target.get() : VehicleController::active_player(); car == m_driven.get())
      car->set_input(DriveInput{});
  m_driven = {};
  m_shown_kind = ControlSettings::ControlKind{-1};
}

// ---------------------------------------------------------------------------------------------
// Building the panel
// ---------------------------------------------------------------------------------------------

namespace {
GameObject& labelled(Image& img, const char* label, float font_size = 30.0f) {
  GameObject& o = img.object();
  GameObject& lo = o.scene()->create("Label", &o);
  lo.add_component<RectTransform>().stretch();
  Text& t = lo.add_component<Text>();
  t.text = label;
  t.font_size = font_size;
  t.bold = true;
  // The label stretches over its whole parent, so as a raycast target it could catch touches meant
  // for the control beneath.
  t.raycast_target = false;
  return o;
}
}  // namespace

OnScreenControls& build_onscreen_controls(GameObject& canvas) {
  GameObject& root = canvas.scene()->create("RCC_Controls", &canvas);
  root.add_component<RectTransform>().stretch();
  root.add_component<CanvasGroup>();

  const Vec4 pad_color(1.0f, 1.0f, 1.0f, 0.35f);
  const Vec2 bottom_left(0.0f, 0.0f), bottom_right(1.0f, 0.0f);

  GameObject& left =
      labelled(ui::make_image(root, "Leftbtn", bottom_left, Vec2(40, 40), Vec2(150, 150), pad_color), "<", 60);
  left.add_component<Button>();
  GameObject& right =
      labelled(ui::make_image(root, "Rightbtn", bottom_left, Vec2(220, 40), Vec2(150, 150), pad_color), ">", 60);
  right.add_component<Button>();

  GameObject& wheel =
      labelled(ui::make_image(root, "SteeringWheel", bottom_left, Vec2(40, 40), Vec2(300, 300), pad_color), "WHEEL");
  wheel.get_component<RectTransform>()->pivot = Vec2(0.5f);
  wheel.get_component<RectTransform>()->anchored_position = Vec2(190, 190);
  wheel.add_component<SteeringWheel>();

  GameObject& gas =
      labelled(ui::make_image(root, "Racebtn", bottom_right, Vec2(-40, 40), Vec2(140, 220), pad_color), "GAS");
  gas.add_component<PedalButton>(PedalButton::Pedal::Throttle);
  GameObject& brk =
      labelled(ui::make_image(root, "BrakeBtn", bottom_right, Vec2(-200, 40), Vec2(140, 160), pad_color), "BRAKE", 26);
  brk.add_component<PedalButton>(PedalButton::Pedal::Brake);
  GameObject& nos = labelled(
      ui::make_image(root, "NosBtn", bottom_right, Vec2(-40, 290), Vec2(140, 120), Vec4(0.3f, 0.6f, 1.0f, 0.6f)),
      "NOS");
  nos.add_component<Button>();

  // Only a touch screen needs them; the boost button is the game's own and stays.
  for (GameObject* o : {&left, &right, &wheel, &gas, &brk}) o->add_component<TouchOnly>();

  OnScreenControls& c = root.add_component<OnScreenControls>();
  c.accelerator = gas.handle();
  c.brake = brk.handle();
  c.left = left.handle();
  c.right = right.handle();
  c.wheel = wheel.handle();
  c.boost = nos.handle();
  return c;
}

}  // namespace ks
