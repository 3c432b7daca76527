#include "game/front_end/orbit_drag_area.h"

#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"

namespace ks {

void OrbitDragArea::on_pointer_down(const PointerEvent& e) {
  if (auto* o = RotationAround_Gameobject::instance; o && o->is_active_and_enabled()) o->on_pointer_down(e);
}

void OrbitDragArea::on_pointer_up(const PointerEvent& e) {
  if (auto* o = RotationAround_Gameobject::instance; o && o->is_active_and_enabled()) o->on_pointer_up(e);
}

void OrbitDragArea::on_drag(const PointerEvent& e) {
  if (auto* o = RotationAround_Gameobject::instance; o && o->is_active_and_enabled()) o->on_drag(e);
}

}  // namespace ks
