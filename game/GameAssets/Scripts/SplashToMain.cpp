#include "game/GameAssets/Scripts/SplashToMain.h"

#include "game/GameAssets/Scripts/SplashScene.h"

namespace ks {

SplashToMain::SplashToMain() {
  register_op("end", [this] { end(); });
}

void SplashToMain::on_enabled() {
  if (SplashScene::ss && !SplashScene::ss->sceneload) invoke("end", 3.0f);
}

void SplashToMain::end() {
  object().set_active(false);
  SplashScene* ss = SplashScene::ss;
  if (ss && ss->reward) {
    show(ss->DailyReward);
    ss->reward = false;
  }
}

}  // namespace ks
