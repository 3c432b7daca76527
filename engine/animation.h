#pragma once
// Animation: a state machine of keyframed placement clips (`Animator`), a clip player without states
// (`LegacyAnimation`), inverse-kinematics goals for hands and feet, and, through the includes at the
// end, the cutscene player and the spline path follower.
//
// All of it runs on game time (engine().time().delta), so it stands still at time scale 0.
// Per frame: Animator and LegacyAnimation advance and pose their objects in the per-frame callback;
// the Animator's IK pass (handlers, then goals applied) runs in the after-frame callback, when
// every per-frame move is done. Nothing allocates per frame; names are resolved when a state or
// clip starts.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

enum class IkGoal : uint8_t { LeftHand, RightHand, LeftFoot, RightFoot };

namespace detail {
// One clip bound to the objects it moves: the root and each child track's object.
struct ClipBinding {
  AnimClip clip;
  std::vector<ObjRef> children;  // one per child track, resolved when the clip starts
  void bind(GameObject& root);
  /// Poses the bound objects at clip time t (wrapped for a looping clip).
  void apply(GameObject& root, float t) const;
};
}  // namespace detail

/// An animation state machine on one layer: named states, each playing a clip, and transitions
/// taken from bool parameters. Each time it is shown it starts again in its first state (the
/// parameters keep their values).
class Animator : public Component {
 public:
  /// Adds a state playing `clip`; the first state added is the one it starts in.
  void add_state(std::string name, AnimClip clip);
  /// While `param` holds `value`, the machine goes to `to_state` (from any state, or only from
  /// `from_state` when that is given). Checked each frame before the clip advances.
  void add_bool_transition(std::string param, bool value, std::string to_state, std::string from_state = {});
  /// Enters a state from its beginning; when it is already the current state it goes on, so a
  /// caller may ask for it every frame. An unknown name is logged and ignored.
  void play(std::string_view state);
  /// Enters a state at a point of its clip (0 its beginning, 1 its end), even when it is current.
  void play(std::string_view state, float normalized_time);
  void set_bool(std::string_view param, bool v);
  /// False for a parameter never set.
  bool get_bool(std::string_view param) const;
  bool has_state(std::string_view state) const;
  /// Name of the state playing on layer 0 ("" before any state exists).
  std::string_view current_state_name() const;
  /// Time in the current state over its clip's length: 1 at the end, growing on for loops.
  float normalized_time() const;
  /// Playback rate of every state.
  float speed = 1.0f;

  // ---- inverse kinematics ----
  void set_ik_position(IkGoal g, Vec3 p) { m_ik[size_t(g)].position = p; }
  void set_ik_rotation(IkGoal g, Quat q) { m_ik[size_t(g)].rotation = q; }
  /// 0 leaves the bone where the animation put it, 1 puts it on the goal.
  void set_ik_position_weight(IkGoal g, float w) { m_ik[size_t(g)].position_weight = w; }
  void set_ik_rotation_weight(IkGoal g, float w) { m_ik[size_t(g)].rotation_weight = w; }
  Vec3 ik_position(IkGoal g) const { return m_ik[size_t(g)].position; }
  Quat ik_rotation(IkGoal g) const { return m_ik[size_t(g)].rotation; }
  float ik_position_weight(IkGoal g) const { return m_ik[size_t(g)].position_weight; }
  float ik_rotation_weight(IkGoal g) const { return m_ik[size_t(g)].rotation_weight; }
  /// The object a goal moves: found by name in this object's subtree; defaults "LeftHand",
  /// "RightHand", "LeftFoot", "RightFoot".
  void set_ik_bone(IkGoal g, std::string name);
  /// The object a goal moves right now (nullptr when there is none).
  GameObject* ik_bone(IkGoal g);
  /// Runs in each frame's IK pass, before the goals are applied, while `owner` is enabled and shown:
  /// where a component points the goals at other objects.
  void add_ik_handler(Component& owner, std::function<void(Animator&)> fn);

  std::string_view type_name() const override { return "Animator"; }
  /// "state": the current state's name.
  void dump(nlohmann::json& entry) const override;

  void on_update() override;
  void on_late_update() override;

 protected:
  void on_enabled() override;

 private:
  struct State {
    std::string name;
    detail::ClipBinding binding;
  };
  struct Param {
    std::string name;
    bool value = false;
  };
  struct Transition {
    int param;
    bool value;
    int to;
    int from;  // -1: any state
  };
  struct Goal {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float position_weight = 0.0f;
    float rotation_weight = 0.0f;
  };
  struct Bone {
    explicit Bone(std::string n) : name(std::move(n)) {}
    std::string name;
    ObjRef handle;
    bool looked_up = false;
    // What the animation left (local), and what the IK pass wrote, to tell our own write from a
    // new pose so that goals never pile up frame after frame.
    Vec3 base_position{0.0f};
    Quat base_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 written_position{0.0f};
    Quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool written = false;
  };
  struct IkHandler {
    Ref<Component> owner;  // may have been destroyed since it registered
    std::function<void(Animator&)> fn;
  };

  int find_state(std::string_view name) const;
  int find_param(std::string_view name) const;
  int param_index(std::string name);
  void enter(int state, float time);
  void apply_ik();

  std::vector<State> m_states;
  std::vector<Param> m_params;
  std::vector<Transition> m_transitions;
  std::array<Goal, 4> m_ik{};
  std::array<Bone, 4> m_bones{Bone("LeftHand"), Bone("RightHand"), Bone("LeftFoot"), Bone("RightFoot")};
  std::deque<IkHandler> m_ik_handlers;  // a handler may add one
  std::string m_last_unknown;
  int m_current = -1;
  float m_time = 0.0f;
};

/// Plays one clip at a time by name, without states or transitions (the older clip player).
class LegacyAnimation : public Component {
 public:
  /// Adds a clip under a name (replacing one of that name).
  void add_clip(AnimClip clip, std::string name);
  void add_clip(AnimClip clip) {
    std::string n = clip.name;
    add_clip(std::move(clip), std::move(n));
  }
  /// Adds (or replaces) the clip under its own name and makes it the one play() plays.
  void set_clip(AnimClip clip);
  /// Name of the clip play() plays: the one set, else the first added.
  std::string_view clip_name() const;
  /// Starts a clip from its beginning; false (and logged) for an unknown name.
  bool play(std::string_view name);
  /// Starts the default clip; false when there is none.
  bool play();
  /// Stops where it is (the pose stays).
  void stop();
  /// True from play() until a non-looping clip has reached its end; a looping clip plays on.
  bool is_playing() const { return m_playing >= 0; }
  bool is_playing(std::string_view name) const;
  bool has_clip(std::string_view name) const;
  size_t clip_count() const { return m_clips.size(); }
  /// Each time the object is shown, the default clip starts.
  bool play_automatically = true;

  std::string_view type_name() const override { return "LegacyAnimation"; }
  /// "clip": the clip playing, or "" when none.
  void dump(nlohmann::json& entry) const override;

  void on_update() override;

 protected:
  void on_enabled() override;

 private:
  struct Entry {
    std::string name;
    detail::ClipBinding binding;
  };
  int find(std::string_view name) const;

  std::vector<Entry> m_clips;
  int m_default = -1;
  int m_playing = -1;
  float m_time = 0.0f;
};

}  // namespace ks

#include "engine/cutscene_player.h"
#include "engine/path_follower.h"
