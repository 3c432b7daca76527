#include "game/services/Ad_Show.h"

#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"

namespace ks {

void Ad_Show::on_enabled() {
  if (AdGateway* ads = AdGateway::instance(); ads && adscalling::switch_on(&adscalling::rectangular_banner))
    ads->ShowBanner(2);
}

void Ad_Show::on_disabled() {
  if (AdGateway* ads = AdGateway::instance()) ads->HideBanner(2);
}

}  // namespace ks
