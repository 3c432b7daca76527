#pragma once
// What the second generation's scene builders share: the audio service every scene carries (the
// first one made survives, later copies remove themselves), buttons that click and call an
// operation, flat ground and roads, a showroom or course car's looks, and the scene-side cue that
// plays a sound of the service when its object shows.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "scenes/game_play/pieces.h"
#include "scenes/second/course_data.h"

namespace ks {

class Scene;
class GameObject;

/// Calls one operation of the audio service (`SoundManager::_SoundManager`) each time its object
/// shows; a scene's music, a panel's jingle.
class SoundCue : public Component {
 public:
  std::string_view type_name() const override { return "SoundCue"; }
  std::string op;

 protected:
  void on_enabled() override;
};

/// Shows the saved coin balance ("User_Coin") on the Text of its object. The store is read four
/// times a second, not every frame, and the text is rebuilt only when the balance changed.
class CoinReadout : public Component {
 public:
  std::string_view type_name() const override { return "CoinReadout"; }
  void on_update() override;

 private:
  float m_wait = 0.0f;
  int m_shown = INT32_MIN;
};

/// Shows one of two texts on the Text of its object: `pad` while a controller is the input in use,
/// `keys` otherwise (a prompt that names the controls the player holds).
class DeviceText : public Component {
 public:
  std::string_view type_name() const override { return "DeviceText"; }
  std::string keys, pad;
  void on_update() override;

 private:
  int m_shown = -1;
};

/// The showroom's orbit on keys and a controller: the showroom's turn keys (A and D, or the right stick
/// across) turn the camera round the car, its tilt keys (W and S, the stick up and down) tilt it, while
/// the menu's orbit is on. The keys are the bindings table's, changed on the controls screen. The
/// arrows stay with the menu's focus.
class ShowroomKeys : public Component {
 public:
  std::string_view type_name() const override { return "ShowroomKeys"; }
  float degrees_per_second = 90.0f;
  void on_late_update() override;
};

/// Plays the service's button click, when the service exists.
void play_click();

/// The audio service "SoundManager" as a root of the scene, with its three sources and clips.
void add_second_audio_service(Scene& s);

/// A button with a label that clicks and calls `op` (with an optional int or text) on `target`.
Button& second_button(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string label,
                      Vec4 color, Component* target = nullptr, std::string op = {}, OpArg arg = {});
/// A text in the house look.
Text& second_text(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text,
                  float font_size, Vec4 color = Vec4(1.0f));

/// A flat slab on the ground: w x d metres centred at `pos`, turned by yaw, `lift` above the ground.
GameObject& ground_slab(Scene& s, GameObject& parent, std::string name, Vec3 pos, float yaw, Vec2 size,
                        std::shared_ptr<Material> mat, float lift = 0.0f);
/// A road with its middle paint.
void build_course_road(Scene& s, GameObject& parent, const CourseRoad& r, Paint& paint, int index);

/// The car body style's set-up (hatchback, sedan, pickup, sports, van, jeep).
const CarSetup& course_car_setup(std::string_view body);
/// Visible wheels of a car under `car` (placed for a car whose origin is its centre of mass).
void add_course_wheels(Scene& s, GameObject& car, const CarSetup& setup, Paint& paint);

/// Yaw as a rotation.
inline Quat yaw_of(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)); }

}  // namespace ks
