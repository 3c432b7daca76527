#pragma once
// Keeps its object across scene changes from its creation on.
#include "engine/component.h"

namespace ks {

class PluginManager : public Component {
 public:
  std::string_view type_name() const override { return "PluginManager"; }

 protected:
  void on_created() override;
};

}  // namespace ks
