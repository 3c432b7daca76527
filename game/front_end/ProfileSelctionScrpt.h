#pragma once
// The profile screens of the classic menu: the welcome panel once per cold start (instead of the main
// panel), the avatar, country flag and company logo choices kept in the saved state, the typed names
// whose confirm buttons stay off while empty, and the summary card of the choices.
#include <string>
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Button;
class Image;
class InputField;

class ProfileSelctionScrpt : public Component {
 public:
  ProfileSelctionScrpt();
  std::string_view type_name() const override { return "ProfileSelctionScrpt"; }

  ObjRef AvatarPanel;
  ObjRef CountryPanel;
  ObjRef MainMenuPanel;
  ObjRef WelcomePanel;
  /// Nothing reads it.
  ObjRef LoadingAdvPanel;
  ObjRef ShowInfoPanel;
  Ref<InputField> PlayerNmeInput;
  Ref<InputField> CompanyNmeInput;
  Ref<Button> SaveBtnName;
  Ref<Button> SaveBtnCompny;
  bool IsPlayerNamePanel = false;
  bool IsCompnyNamePanel = false;
  /// Pictures (files under assets/), indexed by the saved choices.
  std::vector<std::string> AvatarAllSprites;
  std::vector<std::string> LogoAllSprites;
  std::vector<std::string> CountryAllSprites;
  Ref<Image> AvatarImage;
  Ref<Image> LogoImage;
  Ref<Image> CountryImage;

  void AvatarSlectionFun(int32_t avatarnum);
  void CountrySlectionFun(int32_t countrynum);
  void CompanyLogoSlectionFun(int32_t CompanyLogo);
  void ShowInfoCompnyFun();
  void ShowInfoPanelEnd();
  void Accept_Button_Interstital();

  void on_update() override;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
