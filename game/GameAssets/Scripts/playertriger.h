#pragma once
// The judge on the player's car in the second generation's courses. The route is lined with trigger
// volumes whose tag names a rule ("Doubleline", "stop", "nouturn", "noleft", "violation",
// "stopveh", "yield", "observation") and with tagged obstacles ("parkingprob", "Car"); entering,
// staying in, leaving or hitting them shows the rule banner of `GamePlay::GP`, vibrates, takes a life
// icon, pays or deducts coins ("User_Coin", no lower bound) and ends the level.
//
// A rule volume's tag is its state: the first entry penalises and retags it ("Doubleline" becomes
// "double", "stop" "stopping", "nouturn" "nou", "noleft" "lefty", "violation" "ruleshow"), so every
// later entry shows only the reminder banner, which the exit hides. Each engine call starts its own
// timed sequence; two penalties within their 2-s waits both count.
//
// Braking means the on-screen brake pedal held, or the car's own brake input (keyboard or
// controller), so the stations can be passed without touch controls. A "stopveh" or "yield" volume
// pays its +100 once per visit: the stay test holds on every physics step, and paying each step
// would turn one stop into thousands of coins.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_ref.h"

namespace ks {

class playertriger : public Component {
 public:
  playertriger();
  std::string_view type_name() const override { return "playertriger"; }

  bool good = false;
  /// Seconds of the glide onto the completion point.
  float duration = 0.2f;
  /// The completion volume once entered: the glide's target.
  ObjRef completepoint;

  /// Whether the player brakes right now (brake pedal or the car's brake input).
  bool brake_held() const;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
  void on_collision_enter(const Collision& c) override;
  void on_update() override;

  void dump(nlohmann::json& entry) const override;

 private:
  Sequence entry(ObjectHandle volume);
  Sequence penalty(ObjectHandle volume, int picture, const char* new_tag);
  Sequence stay_pass();
  Sequence exit_penalty();
  Sequence collision(ObjectHandle other);
  Sequence glide();
  void reminder(std::string_view tag, int picture);
  bool paid_this_visit(ObjectHandle v) const;
  std::vector<ObjectHandle> m_paid;
  SequenceHandle m_glide;
};

}  // namespace ks
