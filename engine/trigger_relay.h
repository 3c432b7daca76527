#pragma once
// A trigger volume that calls operations by name when a chosen object comes in or goes out: a
// checkpoint that moves the route on (GotoNextCk), the railway crossing's zone that lowers and raises
// the gates as the train passes (Gate1_CLOSE ... Gate2_opn). The game's components stay free of
// scene wiring; this is the wiring.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

class TriggerRelay : public Component {
 public:
  std::string_view type_name() const override { return "TriggerRelay"; }

  struct Call {
    Ref<Component> target;
    std::string op;
  };

  /// Reacts to objects with this tag (empty: any tag)...
  std::string tag;
  /// ...or only to this object (the train), when set. A collider on a child counts as its body's object.
  ObjRef source;
  /// Fire once, then stay silent.
  bool once = false;
  std::vector<Call> on_enter;
  std::vector<Call> on_exit;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;

 private:
  bool matches(Collider& other) const;
  void run(const std::vector<Call>& calls);
  bool m_fired = false;
};

}  // namespace ks
