#pragma once
// The timeline player: keyed tracks over a fixed duration, started from 0 each time its object is
// shown.
//
// Tracks: placements (world position and rotation of a camera or any object, keyed like clips),
// activation changes (show/hide at times) and signals (a named operation of a component, called
// once when the time passes it). It runs on game time. At its end it raises its stopped event
// once, with itself as argument. Hiding its object stops it without the event: the game hides a
// cutscene precisely when it skips it, and then runs its own end-of-cutscene steps.
//
// A frame covers the time span (last time, new time]; the first frame of a play also covers 0, so
// a signal or a change at 0 happens on the first frame, and one at the duration happens on the
// last frame, before the stopped event.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"

namespace ks {

class CutscenePlayer : public Component {
 public:
  /// Length in seconds of game time; 0 or less means the last key, change or signal of its tracks.
  float duration = 0.0f;
  /// Each time the object is shown the timeline plays from 0.
  bool play_on_show = true;

  /// Time into the current (or last) play.
  float time() const { return m_time; }
  /// The duration in use (see `duration`).
  float length() const;
  bool is_playing() const { return m_playing; }
  /// Starts again from 0 (showing the object does this).
  void play();
  /// Ends the play now; raises the stopped event when it was playing.
  void stop();

  /// Moves `target` through world placements (position and rotation; scale is left alone).
  void add_placement_track(GameObject& target, std::vector<AnimKey> world_keys);
  /// Shows or hides `target` at the given times.
  void add_activation_track(GameObject& target, std::vector<std::pair<float, bool>> changes);
  /// Calls `target.call_op(op, arg)` when the time passes `time`.
  void add_signal(float time, Component& target, std::string op, OpArg arg = {});
  /// Stopped event: raised once at the end of each play with the player as argument.
  void add_stopped_handler(std::function<void(CutscenePlayer&)> fn);

  std::string_view type_name() const override { return "CutscenePlayer"; }
  /// "time", "playing".
  void dump(nlohmann::json& entry) const override;

  void on_update() override;

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  struct PlacementTrack {
    ObjRef target;
    std::vector<AnimKey> keys;
  };
  struct ActivationTrack {
    ObjRef target;
    std::vector<std::pair<float, bool>> changes;  // sorted by time
  };
  struct Signal {
    float time;
    Ref<Component> target;
    std::string op;
    OpArg arg;
  };
  void finish();

  std::vector<PlacementTrack> m_placements;
  std::vector<ActivationTrack> m_activations;
  std::vector<Signal> m_signals;                               // sorted by time
  std::deque<std::function<void(CutscenePlayer&)>> m_stopped;  // a handler may add one
  float m_time = 0.0f;
  bool m_playing = false;
  bool m_fresh = false;       // the next frame is the first of a play and covers time 0
  uint32_t m_play_count = 0;  // tells a play started from inside a callback from the one running
};

}  // namespace ks
