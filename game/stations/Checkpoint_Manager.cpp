#include "game/stations/Checkpoint_Manager.h"

#include "engine/engine.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"

namespace ks {

Checkpoint_Manager::Checkpoint_Manager() {
  register_op("GotoNextCk", [this] { GotoNextCk(); });
}

Checkpoint_Manager::~Checkpoint_Manager() {
  if (instPath == this) instPath = nullptr;
}

void Checkpoint_Manager::on_created() {
  engine().set_time_scale(1.0f);
  if (!instPath) instPath = this;
  levelNo = Main_Menu::levelNum;
  CkChildNo = 0;
  temp = 0;
  CkPointChilds.clear();
  const ObjRef* parent = entry_or_log(CheckPoint_Parent, levelNo, "Checkpoint_Manager", "CheckPoint_Parent");
  if (GameObject* p = parent ? parent->get() : nullptr) {
    for (const auto& child : p->children()) {
      child->set_active(false);
      CkPointChilds.emplace_back(child.get());
      ++CkChildNo;
    }
  }
  if (!CkPointChilds.empty()) show(CkPointChilds[0]);
}

// With three checkpoints temp goes 0, 1, 2; a further call returns because 2 + 1 is not below 3.
void Checkpoint_Manager::GotoNextCk() {
  // No checkpoints: nothing to move along (and no index to run past).
  if (CkChildNo <= 0 || temp + 1 >= CkChildNo) return;
  hide(CkPointChilds[size_t(temp)]);
  ++temp;
  show(CkPointChilds[size_t(temp)]);
}

}  // namespace ks
