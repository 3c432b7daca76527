#include "game/desktop/BeltReminder.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {
constexpr float kTriggerDown = 0.5f;
}

void BeltReminder::on_update() {
  const Input& in = engine().input();
  bool down = KeyBindings::held(Action::Accelerate, in) ||
              (in.pad_connected() && in.pad_axis(PadAxis::TriggerRight) > kTriggerDown);
  if (const GameObject* a = accelerator.get(); a && a->active_in_hierarchy())
    if (const auto* pedal = a->get_component<PedalButton>()) down = down || pedal->pressed;
  const bool pressed = down && !m_was_down;
  m_was_down = down;
  if (!pressed) return;
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) return;
  const VehicleController* car = gm->selected_controller();
  const GameObject* controls = gm->Rcc_convas.get();
  GameObject* reminder = gm->SeatBletNotDone.get();
  // In the car (its driving controls are up) and the belt not yet fastened.
  if (!car || car->can_control() || !controls || !controls->active_in_hierarchy() || !reminder) return;
  reminder->set_active(true);
  ++shown_count;
}

void BeltReminder::dump(nlohmann::json& entry) const { entry["shown_count"] = shown_count; }

}  // namespace ks
