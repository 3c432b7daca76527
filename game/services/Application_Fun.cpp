#include "game/services/Application_Fun.h"

#include "engine/device.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/adscalling.h"

namespace ks {

void Application_Fun(const std::string& promoAppLink) {
  if (promoAppLink.empty()) return;
  device::open_url(promoAppLink);  // refuses, with a log line, anything but http and https
}

bool cross_promotion_shown() { return adscalling::switch_on(&adscalling::cross_promotion); }

std::string promo_app_link() {
  const FirebaseRemoteConfigHandler* h = FirebaseRemoteConfigHandler::Instance;
  return h ? h->GetRemoteDataValueByString("cross_promotion_app_link").value_or(std::string()) : std::string();
}

}  // namespace ks
