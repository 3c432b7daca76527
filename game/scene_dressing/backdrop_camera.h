#pragma once
// The view behind the result panels. When the level hides every gameplay camera (completion hides the
// chase camera and the walking phase), the lowest camera of the scene keeps the last view that was
// drawn, so the panel stands over the street where the level ended rather than over black.
#include "engine/render_components.h"

namespace ks {

class BackdropCamera : public Component {
 public:
  std::string_view type_name() const override { return "BackdropCamera"; }
  void on_late_update() override;
};

}  // namespace ks
