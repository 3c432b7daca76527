#include "game/scene_dressing/ManageTigerAnimatiions.h"

namespace ks {

void ManageTigerAnimatiions::on_update() {
  Animator* tiger = TigerAnimator.get();
  Animator* character = ChrecterAnimator.get();
  if (!tiger || !character) return;
  const std::string_view state = character->current_state_name();
  const char* want = state == "Idle" ? "idle" : state == "Locomotion" ? "walk" : nullptr;
  // Asking for the state it is already in changes nothing, so the name lookup is spared then.
  if (want && tiger->current_state_name() != want) tiger->play(want);
}

}  // namespace ks
