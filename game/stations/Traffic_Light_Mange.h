#pragma once
// A traffic light with a trigger volume. Each time it is enabled it runs its cycle from red: red 4 s,
// yellow 2 s, green 4 s, and round again for as long as it stays enabled. The player's car
// (tagged "Player") entering on red gets the followed banner with Greentxt; on yellow or green the
// not-followed banner with Redtxt, which costs no warning. Before the cycle's first step nothing.
#include <string>

#include "engine/component.h"
#include "engine/sequence.h"
#include "game/scene_ref.h"

namespace ks {

class Traffic_Light_Mange : public Component {
 public:
  Traffic_Light_Mange();
  std::string_view type_name() const override { return "Traffic_Light_Mange"; }

  ObjRef Red_Light;
  ObjRef Yellow_Light;
  ObjRef Green_Light;
  bool Is_Red_Light = false;
  bool Is_Yellow_Light = false;
  bool Is_Green_Light = false;
  /// Message of a violation.
  std::string Redtxt;
  /// Message of a correct passage.
  std::string Greentxt;

  /// The light cycle.
  Sequence delay_lights();

  void on_trigger_enter(Collider& other) override;

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  void restart_cycle();
  void phase(bool red, bool yellow, bool green);
  SequenceHandle m_cycle;
};

}  // namespace ks
