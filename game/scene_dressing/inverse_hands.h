#pragma once
// The pair of objects a character's limbs are put on by MovePlayerFoot and MovePlayerHands.
#include "game/scene_ref.h"

namespace ks {

struct InverseHands {
  ObjRef leftHand;
  ObjRef rightHand;
};

}  // namespace ks
