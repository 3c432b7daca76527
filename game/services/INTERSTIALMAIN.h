#pragma once
// The advert panel's timing: through three chained scheduled steps of 1 s each it shows `ADSPANEL`
// at second 1 ("ShowAdsPanel"), schedules the last step at second 2 ("WaitAdsPanel") and hides its
// own object and `ADSPANEL` at second 3 ("HideAdsPanel"). No advert is requested.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class INTERSTIALMAIN : public Component {
 public:
  INTERSTIALMAIN();
  std::string_view type_name() const override { return "INTERSTIALMAIN"; }

  ObjRef ADSPANEL;

 protected:
  void on_enabled() override;
};

}  // namespace ks
