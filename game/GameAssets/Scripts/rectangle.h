#pragma once
// A marker on the menu's rectangle advert slot; it has no fields and no behaviour.
#include "engine/component.h"

namespace ks {

class rectangle : public Component {
 public:
  std::string_view type_name() const override { return "rectangle"; }
};

}  // namespace ks
