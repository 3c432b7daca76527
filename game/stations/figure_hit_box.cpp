#include "game/stations/figure_hit_box.h"

#include <vector>

#include "engine/object.h"
#include "engine/physics.h"

namespace ks {

void FigureHitBox::on_fixed_update() {
  if (m_knocked || object().compare_tag(live_tag)) return;
  m_knocked = true;
  std::vector<Collider*> colliders;
  object().get_components(colliders);
  for (Collider* c : colliders) c->set_enabled(false);
}

}  // namespace ks
