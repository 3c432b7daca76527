#include "game/GameAssets/Scripts/SplashScene.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "game/GameAssets/Scripts/SoundManager.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

SplashScene::SplashScene() {
  register_op("PlayerProfile", [this] { PlayerProfile(); });
  register_op("EngineStart", [this] { EngineStart(); });
  register_op("SplashToMain", [this] { SplashToMain(); });
  register_op("load", [this] { load(); });
}

SplashScene::~SplashScene() {
  if (ss == this) ss = nullptr;
}

void SplashScene::on_created() { ss = this; }

void SplashScene::on_start() {
  show(splashImage);
  PrefsStore* p = engine().has_prefs() ? &engine().prefs() : nullptr;
  if (p && p->get_int(saved_keys::First_time) != 0) {
    sceneload = true;
    start_sequence(menu_load());
    return;
  }
  if (p) {
    p->set_int(saved_keys::User_Coin, 500);
    p->set_int(saved_keys::First_time, 1);
  }
  invoke("PlayerProfile", 3.0f);
}

void SplashScene::PlayerProfile() { show(profile); }

void SplashScene::EngineStart() {
  if (SoundManager* sm = SoundManager::_SoundManager) sm->playENGINESTARTSound();
  show(splashImage);
  hide(profile);
  reward = true;
}

void SplashScene::SplashToMain() {
  sceneload = true;
  show(splashImage);
  hide(DailyReward);
  invoke("load", 6.0f);
}

void SplashScene::load() { start_sequence(menu_load()); }

Sequence SplashScene::menu_load() {
  std::shared_ptr<AsyncOperation> op = engine().load_scene_async(1);
  while (!op->is_done()) {
    if (Text* t = loading_Text.get()) t->text = std::to_string(int(op->progress() * 100.0f)) + "%";
    if (Image* bar = LoadingBar.get()) bar->fill_amount = op->progress();
    co_await next_frame();
  }
}

void SplashScene::dump(nlohmann::json& entry) const {
  entry["SplashScene"] = {{"reward", reward}, {"sceneload", sceneload}};
}

}  // namespace ks
