#include "scenes/game_play/game_play_keys.h"

#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace ks {

namespace {

KeyShortcut* shortcut(GameObject& canvas, const char* path, Action a, bool back = false) {
  GameObject* o = canvas.find_child(path);
  if (!o) {
    log_warning("gameplay keys: no {} on the screen", path);
    return nullptr;
  }
  return &add_key_shortcut(*o, a, back);
}

}  // namespace

void add_game_play_keys(GameObject& canvas) {
  if (auto* c = canvas.get_component<Canvas>()) c->keyboard_navigation = false;

  // One key for the three buttons of getting in and out: only one of them is ever shown.
  shortcut(canvas, "EnterVehicleBtn", Action::EnterExit);
  shortcut(canvas, "ExitVehicleBtn", Action::EnterExit);
  shortcut(canvas, "ExitVehicleBtnFinish", Action::EnterExit);
  shortcut(canvas, "Skip_Cutscene", Action::Confirm);
  shortcut(canvas, "Pause_Btn", Action::Pause, true);

  const std::string rcc = "Rcc_convas/RCC_Controls/";
  shortcut(canvas, (rcc + "SeatBelt").c_str(), Action::SeatBelt);
  shortcut(canvas, (rcc + "Horn").c_str(), Action::Horn);
  shortcut(canvas, (rcc + "HeadLightOn").c_str(), Action::Lights);
  shortcut(canvas, (rcc + "HeadLightOff").c_str(), Action::Lights);
  shortcut(canvas, (rcc + "RaceBtnRcc/Nos_Button_AD").c_str(), Action::Boost);
  shortcut(canvas, (rcc + "RaceBtnRcc/Nos_Button_Use").c_str(), Action::Boost);
  // The hard brake is the handbrake's key: the pedal is held while the key is.
  shortcut(canvas, (rcc + "BrakeBtn").c_str(), Action::Handbrake);
  // G changes gear: whichever of the two buttons is not the gear in.
  if (KeyShortcut* rev = shortcut(canvas, (rcc + "Drive_Reverse").c_str(), Action::Gear))
    if (GameObject* lamp = canvas.find_child(rcc + "Drive_Forward/RED")) rev->condition = lamp->handle();
  if (KeyShortcut* fwd = shortcut(canvas, (rcc + "Drive_Forward").c_str(), Action::Gear))
    if (GameObject* lamp = canvas.find_child(rcc + "Drive_Reverse/GREEN")) fwd->condition = lamp->handle();

  // The panels: Escape (controller B) is each one's back button.
  if (KeyShortcut* next = shortcut(canvas, "Complete_Panel/Window/Next_Button", Action::Confirm))
    next->focus_first = true;
  shortcut(canvas, "Complete_Panel/Window/Home", Action::Count, true);
  shortcut(canvas, "Complete_Panel/Window/Restart", Action::Restart);
  shortcut(canvas, "Failed_Panel/Window/Home", Action::Count, true);
  if (KeyShortcut* again = shortcut(canvas, "Failed_Panel/Window/Restart", Action::Restart)) again->focus_first = true;
  if (KeyShortcut* resume = shortcut(canvas, "Pause_Panel/Window/Resume", Action::Pause, true))
    resume->focus_first = true;
  shortcut(canvas, "Pause_Panel/Window/Restart", Action::Restart);
  // Escape is the pause panel's resume, so HOME has a key of its own.
  shortcut(canvas, "Pause_Panel/Window/Home", Action::Home);
}

}  // namespace ks
