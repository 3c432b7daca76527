#include "game/front_end/ProfileSelctionScrpt.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/ui.h"
#include "game/front_end/Splashscenescript.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"

namespace ks {
namespace k = saved_keys;

namespace {

void interstitial_if(std::string adscalling::*sw) {
  if (adscalling::switch_on(sw))
    if (AdGateway* ads = AdGateway::instance()) ads->ShowInterstitialWithLoading();
}

// A saved index is outside input: one past the list shows no picture instead of failing.
void set_picture(const Ref<Image>& image, const std::vector<std::string>& sprites, int32_t index,
                 std::string_view list_name) {
  Image* img = image.get();
  if (!img) return;
  if (index < 0 || size_t(index) >= sprites.size()) {
    log_warning("ProfileSelctionScrpt: no picture {} in {} ({} pictures)", index, list_name, sprites.size());
    img->sprite.clear();
    return;
  }
  img->sprite = sprites[size_t(index)];
}

}  // namespace

ProfileSelctionScrpt::ProfileSelctionScrpt() {
  register_op_int("AvatarSlectionFun", [this](int v) { AvatarSlectionFun(v); });
  register_op_int("CountrySlectionFun", [this](int v) { CountrySlectionFun(v); });
  register_op_int("CompanyLogoSlectionFun", [this](int v) { CompanyLogoSlectionFun(v); });
  register_op("ShowInfoCompnyFun", [this] { ShowInfoCompnyFun(); });
  register_op("ShowInfoPanelEnd", [this] { ShowInfoPanelEnd(); });
  register_op("Accept_Button_Interstital", [this] { Accept_Button_Interstital(); });
}

void ProfileSelctionScrpt::on_start() {
  if (Splashscenescript::isfromsplash) {
    hide(MainMenuPanel);
    show(WelcomePanel);
    Splashscenescript::isfromsplash = false;
  } else {
    show(MainMenuPanel);
    hide(WelcomePanel);
  }
  if (AdGateway* ads = AdGateway::instance()) {
    ads->HideAllBanners();
    if (adscalling::switch_on(&adscalling::left_banner)) ads->ShowBanner(0);
    if (adscalling::switch_on(&adscalling::right_banner)) ads->ShowBanner(1);
    if (adscalling::switch_on(&adscalling::top_banner)) ads->ShowBanner(3);
  }
}

void ProfileSelctionScrpt::on_update() {
  if (IsPlayerNamePanel)
    if (Button* b = SaveBtnName.get()) {
      InputField* f = PlayerNmeInput.get();
      b->interactable = f && !f->text().empty();
    }
  if (IsCompnyNamePanel)
    if (Button* b = SaveBtnCompny.get()) {
      InputField* f = CompanyNmeInput.get();
      b->interactable = f && !f->text().empty();
    }
}

void ProfileSelctionScrpt::AvatarSlectionFun(int32_t avatarnum) {
  engine().prefs().set_int(k::AvatarSelected, avatarnum);
  hide(AvatarPanel);
  interstitial_if(&adscalling::avatar_selection_interstital);
}

void ProfileSelctionScrpt::CountrySlectionFun(int32_t countrynum) {
  engine().prefs().set_int(k::CountrySelected, countrynum);
  hide(CountryPanel);
  show(ShowInfoPanel);
  interstitial_if(&adscalling::flag_selection_interstital);
}

void ProfileSelctionScrpt::CompanyLogoSlectionFun(int32_t CompanyLogo) {
  engine().prefs().set_int(k::CompanyLogoSelected, CompanyLogo);
  interstitial_if(&adscalling::logo_select_interstital);
}

void ProfileSelctionScrpt::ShowInfoCompnyFun() {
  PrefsStore& p = engine().prefs();
  set_picture(AvatarImage, AvatarAllSprites, p.get_int(k::AvatarSelected), "AvatarAllSprites");
  set_picture(LogoImage, LogoAllSprites, p.get_int(k::CompanyLogoSelected), "LogoAllSprites");
  set_picture(CountryImage, CountryAllSprites, p.get_int(k::CountrySelected), "CountryAllSprites");
}

void ProfileSelctionScrpt::ShowInfoPanelEnd() {
  hide(ShowInfoPanel);
  show(MainMenuPanel);
}

void ProfileSelctionScrpt::Accept_Button_Interstital() { interstitial_if(&adscalling::accept_Button_interstital); }

void ProfileSelctionScrpt::dump(nlohmann::json& entry) const {
  entry["IsPlayerNamePanel"] = IsPlayerNamePanel;
  entry["IsCompnyNamePanel"] = IsCompnyNamePanel;
}

}  // namespace ks
