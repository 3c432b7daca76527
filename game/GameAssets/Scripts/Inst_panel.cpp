#include "game/GameAssets/Scripts/Inst_panel.h"

#include "game/GameAssets/Scripts/GamePlay.h"

namespace ks {

void Inst_panel::on_enabled() {
  for (const ObjRef& page : instructionpanel) hide(page);
  if (!GamePlay::GP) return;
  if (const ObjRef* page =
          entry_or_log(instructionpanel, GamePlay::GP->currentlevelmode0, "Inst_panel", "instructionpanel"))
    show(*page);
}

}  // namespace ks
