#pragma once
// The second generation's start scene. A returning player goes straight on to the menu (build
// index 1); a first launch grants the 500 starting coins once, opens the profile 3 s later, and the
// menu is loaded only when the player has left the daily-reward panel (`SplashToMain`, then 6 s).
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "game/scene_ref.h"

namespace ks {

class SplashScene : public Component {
 public:
  SplashScene();
  ~SplashScene() override;
  std::string_view type_name() const override { return "SplashScene"; }

  ObjRef DailyReward;
  ObjRef splashImage;
  ObjRef profile;
  bool reward = false;
  bool sceneload = false;
  Ref<Text> loading_Text;
  Ref<Image> LoadingBar;
  static inline SplashScene* ss = nullptr;

  void PlayerProfile();
  void EngineStart();
  void SplashToMain();
  void load();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;

 private:
  Sequence menu_load();
};

}  // namespace ks
