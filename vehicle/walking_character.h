#pragma once
// The walking character of the classic levels: a capsule body that walks and runs where the player
// points and turns to face its way, its own third-person camera, an on-screen stick, and a person
// made of primitives with the clips that move its limbs.
//
//   WalkInput          what the walker is asked to do, as plain data
//   WalkJoystick       an on-screen stick: a UI image under a finger gives -1..1 on both axes
//   WalkingCharacter   drives its Rigidbody from the keys (WASD or arrows, shift to run), a
//                      controller's left stick (pushed far: run) or a WalkJoystick, in its camera's
//                      frame; sets the Animator state "Idle", "Walk" or "Run" from its speed
//   WalkingCamera      trails the character from behind and above and eases round to its back
//   build_figure       a person of boxes and spheres; figure_*_clip poses its limbs
//
// Movement runs in the physics step, so it is as repeatable as the cars: the same keys give the same
// walk to the bit. Nothing here allocates per frame.
#include <cstdint>
#include <string_view>

#include "engine/anim_clip.h"
#include "engine/component.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"

namespace ks {

class Animator;
class Rigidbody;
class Scene;

struct WalkInput {
  Vec2 move{0.0f};  ///< x to the right, y forward, in the camera's frame; length up to 1
  bool run = false;
};

class WalkJoystick : public Component, public PointerHandler {
 public:
  std::string_view type_name() const override { return "WalkJoystick"; }

  /// How far from the centre, in canvas units, the stick reaches full deflection.
  float radius = 70.0f;
  /// The knob picture moved under the finger (a child); may be empty.
  ObjRef knob;

  /// -1..1 on each axis, +y forward (up the screen); zero while no finger holds it.
  Vec2 value() const { return m_value; }
  bool held() const { return m_held; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;

 protected:
  void on_disabled() override;

 private:
  void follow(Vec2 screen_px);
  void show_knob();
  Vec2 m_value{0.0f};
  bool m_held = false;
};

/// The walk the keys and a controller ask for right now (no stick: zero from it).
WalkInput read_walk_input(const Input& in, const WalkJoystick* stick);

class WalkingCharacter : public Component {
 public:
  std::string_view type_name() const override { return "WalkingCharacter"; }

  float walk_speed = 2.2f;     ///< m/s at full deflection
  float run_speed = 5.5f;      ///< m/s with run held
  float acceleration = 14.0f;  ///< m/s² towards the wanted speed
  float turn_speed = 600.0f;   ///< degrees per second towards the way it walks
  /// The object whose facing frames the move (the walking camera); empty: world axes.
  ObjRef camera;
  /// An on-screen stick read beside the keys; may be empty.
  ObjRef joystick;

  /// Input from a script or a test instead of the devices, until cleared.
  void set_scripted_input(const WalkInput& in) {
    m_scripted = in;
    m_use_scripted = true;
  }
  void clear_scripted_input() { m_use_scripted = false; }

  /// Horizontal speed in m/s after the last step.
  float speed() const { return m_speed; }
  /// "Idle", "Walk" or "Run": what the Animator was last told.
  std::string_view gait() const { return m_gait; }

  void on_fixed_update() override;
  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
  void on_disabled() override;

 private:
  WalkInput current_input() const;
  Ref<Rigidbody> m_body;
  Ref<Animator> m_animator;
  WalkInput m_scripted;
  bool m_use_scripted = false;
  float m_speed = 0.0f;
  std::string_view m_gait = "Idle";
};

class WalkingCamera : public Component {
 public:
  std::string_view type_name() const override { return "WalkingCamera"; }

  /// The character followed.
  ObjRef target;
  float distance = 5.2f;
  float height = 2.6f;
  /// Height above the character's feet that the camera looks at.
  float look_height = 1.2f;
  /// How quickly the camera closes on its place (1/s) and swings round behind the character (1/s).
  float follow_rate = 7.0f;
  float swing_rate = 2.5f;
  /// Degrees per second a controller's right stick turns the view.
  float orbit_speed = 120.0f;
  /// Layers that stand between the character and the camera and pull it in (walls, buildings); the
  /// character's own layer should be left out.
  uint32_t obstruction_mask = ~0u;

  /// Puts the camera straight behind the character at once (also done each time it is shown and
  /// whenever the character jumps further than a stride, as when it is placed beside a car).
  void snap();

  void on_late_update() override;

 protected:
  void on_enabled() override { m_placed = false; }

 private:
  float m_yaw = 0.0f;  // degrees, about +Y, 0 looking along +Z
  Vec3 m_last_target{0.0f};
  bool m_placed = false;
};

// ---------------------------------------------------------------------------------------- figures

struct FigureLook {
  Vec4 skin{0.87f, 0.68f, 0.52f, 1.0f};
  Vec4 shirt{0.2f, 0.4f, 0.75f, 1.0f};
  Vec4 trousers{0.18f, 0.2f, 0.28f, 1.0f};
  Vec4 hair{0.2f, 0.14f, 0.08f, 1.0f};
  Vec4 shoes{0.1f, 0.1f, 0.1f, 1.0f};
  /// Whole-figure size (1 is about 1.75 m tall).
  float scale = 1.0f;
  /// A peaked cap in the shirt's colour (police, attendants).
  bool cap = false;
};

/// Builds a person under `parent`: "Body" holding "Torso", "Head", "Arm_L", "Arm_R", "Leg_L",
/// "Leg_R" (limbs hinge at their object: shoulder and hip). Feet on the parent's origin, facing +Z.
GameObject& build_figure(Scene& s, GameObject& parent, const FigureLook& look);

/// Where a limb of build_figure hinges in its "Body" ("Arm_L", "Leg_R", "Torso", "Head"; else the origin).
Vec3 figure_hinge(std::string_view limb);

/// Clips for an Animator on the parent of a figure's "Body" (tracks are "Body/..."). Rotation of the
/// limbs only, so the figure can be moved by other means while it plays.
AnimClip figure_idle_clip();
/// One stride every `period` seconds, limbs swinging `swing_deg` each way.
AnimClip figure_walk_clip(float period = 0.9f, float swing_deg = 28.0f);
AnimClip figure_run_clip();
/// Adds "Idle", "Walk" and "Run" (Idle first, so it starts standing).
void add_walker_states(Animator& a);

}  // namespace ks
