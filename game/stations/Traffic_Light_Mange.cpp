#include "game/stations/Traffic_Light_Mange.h"

#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

Traffic_Light_Mange::Traffic_Light_Mange() {
  register_op("delay_lights", [this] { restart_cycle(); });
}

// A sequence outlives the component being switched off (only hiding the object ends it), so the
// cycle is ended by hand: otherwise a light switched off and on again would run two cycles, the old
// one flipping the lamps out of turn.
void Traffic_Light_Mange::restart_cycle() {
  m_cycle.stop();
  m_cycle = start_sequence(delay_lights());
}

void Traffic_Light_Mange::on_enabled() { restart_cycle(); }

void Traffic_Light_Mange::on_disabled() { m_cycle.stop(); }

void Traffic_Light_Mange::phase(bool red, bool yellow, bool green) {
  set_shown(Red_Light, red);
  set_shown(Yellow_Light, yellow);
  set_shown(Green_Light, green);
  Is_Red_Light = red;
  Is_Yellow_Light = yellow;
  Is_Green_Light = green;
}

// One sequence goes round for good: the same as each round starting the next and ending, without
// a new sequence every ten seconds.
Sequence Traffic_Light_Mange::delay_lights() {
  for (;;) {
    phase(true, false, false);
    co_await wait(4.0f);
    phase(false, true, false);
    co_await wait(2.0f);
    phase(false, false, true);
    co_await wait(4.0f);
  }
}

void Traffic_Light_Mange::on_trigger_enter(Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) return;
  if (Is_Red_Light) {
    gm->show_rule_banner(true);
    gm->set_rule_text(true, Greentxt);
    gm->Rule_Imges_OFF();
  } else if (Is_Yellow_Light || Is_Green_Light) {
    gm->show_rule_banner(false);
    gm->set_rule_text(false, Redtxt);
    gm->Rule_Imges_OFF();
  }
}

}  // namespace ks
