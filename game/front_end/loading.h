#pragma once
// Two buttons' scene loader: A loads build index 2, B build index 3, each behind `panel`.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class loading : public Component {
 public:
  loading();
  std::string_view type_name() const override { return "loading"; }

  ObjRef panel;

  void A();
  void B();

  void dump(nlohmann::json& entry) const override;

 private:
  void load(int build_index);
};

}  // namespace ks
