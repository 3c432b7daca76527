#pragma once
// The body box of a figure in the road. It carries a person's weight (a Rigidbody of about 70 kg,
// moved by the figure's walk), so the car that meets it loses a little speed instead of bouncing off
// a wall; and once the car's handler has taken the hit (it rewrites the box's tag), the box stops
// meeting anything, so the car drives on through the falling figure rather than pushing it down the
// road.
#include <string>

#include "engine/component.h"

namespace ks {

class FigureHitBox : public Component {
 public:
  std::string_view type_name() const override { return "FigureHitBox"; }
  /// The tag the box carries until it is hit.
  std::string live_tag = "People";
  bool knocked() const { return m_knocked; }

  void on_fixed_update() override;

 private:
  bool m_knocked = false;
};

}  // namespace ks
