#include "scenes/second/second_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "game/GameAssets/Scripts/SoundManager.h"
#include "game/NewGameAsset/Script/CameraRoation.h"
#include "game/saved_state/saved_keys.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

void SoundCue::on_enabled() {
  if (SoundManager* sm = SoundManager::_SoundManager) sm->call_op(op);
}

void CoinReadout::on_update() {
  m_wait -= engine().time().unscaled_delta;
  if (m_wait > 0.0f) return;
  m_wait = 0.25f;
  const int coins = engine().has_prefs() ? engine().prefs().get_int(saved_keys::User_Coin) : 0;
  if (coins == m_shown) return;
  m_shown = coins;
  if (Text* t = object().get_component<Text>()) t->text = std::to_string(coins);
}

void DeviceText::on_update() {
  const int pad_in_use = engine().input().last_device() == InputDevice::Pad ? 1 : 0;
  if (pad_in_use == m_shown) return;
  m_shown = pad_in_use;
  if (Text* t = object().get_component<Text>()) t->set_text(pad_in_use ? pad : keys);
}

void ShowroomKeys::on_late_update() {
  const MainMenu* mm = MainMenu::mm;
  CameraRoation* orbit = object().get_component<CameraRoation>();
  if (!mm || !mm->a || !orbit || !orbit->enabled()) return;
  const Input& in = engine().input();
  // Typing a name or binding a key: the letters are not the camera's.
  if (UiSystem* ui = UiSystem::instance(); ui && ui->focused()) return;
  auto key_axis = [&in](Action minus, Action plus) {
    return (KeyBindings::held(plus, in) ? 1.0f : 0.0f) - (KeyBindings::held(minus, in) ? 1.0f : 0.0f);
  };
  float turn = key_axis(Action::ShowroomLeft, Action::ShowroomRight);
  float tilt = key_axis(Action::ShowroomDown, Action::ShowroomUp);
  if (in.pad_connected()) {
    const float sx = in.pad_axis(PadAxis::RightX), sy = in.pad_axis(PadAxis::RightY);
    if (std::fabs(sx) > 0.2f) turn += sx;
    if (std::fabs(sy) > 0.2f) tilt -= sy;  // the stick's up is negative
  }
  if (turn == 0.0f && tilt == 0.0f) return;
  const float step = degrees_per_second * engine().time().unscaled_delta;
  orbit->orbit_by(std::clamp(turn, -1.0f, 1.0f) * step, std::clamp(tilt, -1.0f, 1.0f) * step * 0.25f);
}

void play_click() {
  if (SoundManager* sm = SoundManager::_SoundManager) sm->playButtonClickSound();
}

void add_second_audio_service(Scene& s) {
  GameObject& o = s.create("SoundManager");
  auto& music = o.add_component<AudioSource>();
  auto& sfx = o.add_component<AudioSource>();
  auto& result = o.add_component<AudioSource>();
  auto& sm = o.add_component<SoundManager>();
  sm.musicSource = music;
  sm.sfxSource = sfx;
  sm.levelFail_CompleteSource = result;
  ClipLibrary& lib = clips();
  sm.mainMenuSound = lib.get("music_menu");
  sm.gamePlaySound = lib.get("music_gameplay");
  sm.buttonClick = lib.get("click");
  sm.ENGINESOUND = lib.get("engine_start");
  sm.buttonhorn = lib.get("horn");
  sm.CHECKPOINTClick = lib.get("checkpoint");
  sm.buttoncoin = lib.get("coin");
  sm.levelFailed = lib.get("jingle_fail");
  sm.levelComplete = lib.get("jingle_win");
}

Button& second_button(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string label,
                      Vec4 color, Component* target, std::string op, OpArg arg) {
  Button& b = ui::make_button(parent, std::move(name), anchor, pos, size, std::move(label), color);
  if (GameObject* lo = b.object().find_child("Text")) {
    Text* t = lo->get_component<Text>();
    t->color = Vec4(1.0f);
    t->bold = true;
    t->font_size = std::min(28.0f, size.y * 0.45f);
  }
  b.on_click_add(play_click);
  if (target && !op.empty()) {
    if (auto* i = std::get_if<int>(&arg)) {
      Component* c = target;
      const int v = *i;
      const std::string name_of_op = op;
      const ObjectHandle owner = c->object().handle();
      b.on_click_add([c, v, name_of_op, owner] {
        if (owner.get()) c->call_op(name_of_op, v);
      });
    } else if (auto* t = std::get_if<std::string>(&arg)) {
      b.on_click_call(*target, op, *t);
    } else {
      b.on_click_call(*target, op);
    }
  }
  return b;
}

Text& second_text(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text,
                  float font_size, Vec4 color) {
  Text& t = ui::make_text(parent, std::move(name), anchor, pos, size, std::move(text), font_size);
  t.color = color;
  t.raycast_target = false;
  return t;
}

GameObject& ground_slab(Scene& s, GameObject& parent, std::string name, Vec3 pos, float yaw, Vec2 size,
                        std::shared_ptr<Material> mat, float lift) {
  GameObject& o = s.create(std::move(name), &parent);
  o.set_local_position(pos + Vec3(0.0f, lift, 0.0f));
  o.set_local_rotation(yaw_of(yaw));
  auto& r = add_model_renderer(o);
  r.materials = {std::move(mat)};
  r.add_part(MeshShape::Box, {0.0f, -0.05f, 0.0f}, {size.x, 0.1f, size.y});
  return o;
}

void build_course_road(Scene& s, GameObject& parent, const CourseRoad& r, Paint& paint, int index) {
  const Vec2 d = r.to - r.from;
  const float len = glm::length(d);
  const float yaw = glm::degrees(std::atan2(d.x, d.y));
  const Vec2 mid = (r.from + r.to) * 0.5f;
  GameObject& road = ground_slab(s, parent, "Road_" + std::to_string(index), {mid.x, 0.0f, mid.y}, yaw, {r.width, len},
                                 paint.asphalt, 0.01f);
  auto& solid = road.add_component<BoxCollider>(Vec3(r.width, 0.1f, len), Vec3(0.0f, -0.05f, 0.0f));
  (void)solid;
  auto* rr = road.get_component<MeshRenderer>();
  rr->materials.push_back(paint.line_yellow);
  rr->materials.push_back(paint.line_white);
  if (r.lines == "double") {
    for (float x : {-0.18f, 0.18f})
      rr->add_part(MeshShape::Box, {x, 0.005f, 0.0f}, {0.12f, 0.02f, len}, Quat(1, 0, 0, 0), 1);
  } else if (r.lines == "dashed") {
    for (float z = -len * 0.5f + 1.5f; z < len * 0.5f - 1.5f; z += 6.0f)
      rr->add_part(MeshShape::Box, {0.0f, 0.005f, z + 1.5f}, {0.15f, 0.02f, 3.0f}, Quat(1, 0, 0, 0), 2);
  }
  for (float side : {-1.0f, 1.0f})
    rr->add_part(MeshShape::Box, {side * (r.width * 0.5f - 0.3f), 0.005f, 0.0f}, {0.15f, 0.02f, len}, Quat(1, 0, 0, 0),
                 2);
}

const CarSetup& course_car_setup(std::string_view body) {
  if (auto p = car_preset_from_name(body)) return car_preset(*p);
  return car_preset(CarPreset::Sedan);
}

void add_course_wheels(Scene& s, GameObject& car, const CarSetup& setup, Paint& paint) {
  static constexpr const char* kNames[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  auto* vc = car.get_component<VehicleController>();
  for (size_t i = 0; i < 4; ++i) {
    GameObject& w = s.create(kNames[i], &car);
    w.set_local_position(setup.wheel_positions[i] - Vec3(0.0f, setup.suspension_rest, 0.0f));
    auto& r = add_model_renderer(w);
    r.materials = {paint.tyre};
    const float d = setup.wheel_radius * 2.0f;
    r.add_part(MeshShape::Cylinder, Vec3(0.0f), {d, 0.24f, d}, glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    if (vc) vc->wheels[i] = w.handle();
  }
}

}  // namespace ks
