#pragma once
// The route markers of a level: at creation the current level's checkpoints (the children of its
// entry in CheckPoint_Parent, in route order) are hidden and the first is shown; each GotoNextCk
// moves on to the next, and the last one stays shown.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Checkpoint_Manager : public Component {
 public:
  Checkpoint_Manager();
  ~Checkpoint_Manager() override;
  std::string_view type_name() const override { return "Checkpoint_Manager"; }

  /// The first checkpoint manager created (while it lives).
  static inline Checkpoint_Manager* instPath = nullptr;
  /// Per level number: the parent of that level's checkpoints.
  std::vector<ObjRef> CheckPoint_Parent;
  /// The current level's checkpoints.
  std::vector<ObjRef> CkPointChilds;
  int32_t levelNo = 0;
  int32_t CkChildNo = 0;
  /// Index of the checkpoint shown.
  int32_t temp = 0;

  void GotoNextCk();

 protected:
  void on_created() override;
};

}  // namespace ks
