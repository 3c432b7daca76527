#include "game/services/INTERSTIALMAIN.h"

namespace ks {

INTERSTIALMAIN::INTERSTIALMAIN() {
  register_op("ShowAdsPanel", [this] {
    show(ADSPANEL);
    invoke("WaitAdsPanel", 1.0f);
  });
  register_op("WaitAdsPanel", [this] { invoke("HideAdsPanel", 1.0f); });
  register_op("HideAdsPanel", [this] {
    object().set_active(false);
    hide(ADSPANEL);
  });
}

void INTERSTIALMAIN::on_enabled() { invoke("ShowAdsPanel", 1.0f); }

}  // namespace ks
