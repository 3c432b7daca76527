#pragma once
// The classic main menu's part in cross-promotion. At its start the menu shows `Cross_Promotion`
// exactly when cross_promotion_shown() and keeps promo_app_link() as `promoAppLink`; its button
// calls Application_Fun(promoAppLink) (the button's own `Link` argument is not used).
#include <string>

namespace ks {

/// Opens the address with the system's opener when it is an http or https address, started directly
/// and never through a shell; an empty address opens nothing, anything else is refused with a log line.
void Application_Fun(const std::string& promoAppLink);
/// Whether the switch `cross_promotion` reads exactly "True".
bool cross_promotion_shown();
/// The remote table's "cross_promotion_app_link", or empty text when there is no handler or entry.
std::string promo_app_link();

}  // namespace ks
