#include "game/GameAssets/Scripts/GamePlay.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "game/saved_state/saved_keys.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

using saved_keys::save_int;
using saved_keys::saved_int;

void add_user_coins(int64_t delta) {
  // Saturating, as the classic points are: a balance at the top of its counter stays there instead
  // of wrapping round to a debt.
  const int32_t step =
      int32_t(std::clamp<int64_t>(delta, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  save_int(saved_keys::User_Coin, saved_keys::saturating_add(saved_int(saved_keys::User_Coin), step));
}

GamePlay::GamePlay() {
  register_op("gamestart", [this] { gamestart(); });
  register_op_object("SKIP_CUTSCNE", [this](GameObject* o) { SKIP_CUTSCNE(o); });
  register_op("letsgo", [this] { letsgo(); });
  register_op("letsletsgo", [this] { letsletsgo(); });
  register_op("lets", [this] { lets(); });
  register_op("GamePause", [this] { GamePause(); });
  register_op("GameResume", [this] { GameResume(); });
  register_op("GameSetting", [this] { GameSetting(); });
  register_op("Gamesettingoff", [this] { Gamesettingoff(); });
  register_op("GameRestart", [this] { GameRestart(); });
  register_op("GameComplete", [this] { GameComplete(); });
  register_op("GameFail", [this] { GameFail(); });
  register_op("GameNext", [this] { GameNext(); });
  register_op("BackToHome", [this] { BackToHome(); });
  register_op("Load_Scene", [this] { Load_Scene(); });
  register_op("loadi", [this] { loadi(); });
  register_op("downleft", [this] { downleft(); });
  register_op("upleft", [this] { upleft(); });
  register_op("downright", [this] { downright(); });
  register_op("upright", [this] { upright(); });
  // Hooks the scene's panels call; they have no behaviour of their own.
  for (const char* hook : {"rect", "rectangleappear", "rectangledisappear", "sound"}) register_op(hook, [] {});
}

GamePlay::~GamePlay() {
  if (GP == this) GP = nullptr;
}

void GamePlay::on_destroyed() {
  if (GP == this) GP = nullptr;
}

int GamePlay::mode() { return saved_int(saved_keys::SelectedMode); }

GameObject* GamePlay::driven_car() const {
  const int v = saved_int(saved_keys::SelectedVehicle);
  const ObjRef* car = entry_or_log(Vehicles, v, "GamePlay", "Vehicles");
  return car ? car->get() : nullptr;
}

void GamePlay::hide_life(int index) {
  if (index >= 0 && size_t(index) < life.size()) hide(life[size_t(index)]);
}

void GamePlay::on_created() {
  engine().set_time_scale(1.0f);
  currentlevelmode0 = saved_int(saved_keys::selected_level_key(mode()));
  GP = this;
  // Left to this game: the latch would otherwise stay set after the first level lost for lack of
  // lives, and no later level could be lost that way.
  save_int(saved_keys::Fail, 0);
  gamestart();
}

void GamePlay::on_start() {
  const int m = mode();
  if (m != 0 && m != 1) return;
  show(m == 0 ? instructionpanel : letsbegintherace);
  currentlevelmode0 = saved_int(saved_keys::selected_level_key(m));
  if (Text* t = levelindex.get()) t->text = std::to_string(currentlevelmode0 + 1);
  if (m == 1) {
    show(rcccanvas);
    show(rcccamera);
  }
}

void GamePlay::gamestart() {
  const int m = mode();
  if (m != 0 && m != 1) return;
  show(enviroment);
  GameObject* car = driven_car();
  if (m == 1) {
    if (const ObjRef* root = entry_or_log(levelmode1, currentlevelmode0, "GamePlay", "levelmode1")) show(*root);
    const ObjRef* start = entry_or_log(vehicleposition, currentlevelmode0, "GamePlay", "vehicleposition");
    if (car && start && start->get()) {
      car->set_local_position((*start)->position());
      car->set_local_rotation((*start)->rotation());
    }
  }
  if (car) car->set_active(true);
  show(rcccamera);
  show(rcccanvas);
  start_sequence(timer());
}

// One coroutine stands for the chain: showing, waiting and starting the next link is the same as
// looping, without a new sequence every two seconds.
Sequence GamePlay::timer() {
  for (;;) {
    if (Text* t = timevalue.get()) t->text = std::to_string(time);
    co_await wait(2.0f);
    time -= 1;
    if (time < 0) {
      GameFail();
      co_return;
    }
  }
}

void GamePlay::SKIP_CUTSCNE(GameObject* /*stopped_player*/) {
  if (CutscenePlayer* c = CURRENTCUTSCNE_PLAYING.get()) c->object().set_active(false);
  if (const ObjRef* route = entry_or_log(CHECKPOINTSALL, currentlevelmode0, "GamePlay", "CHECKPOINTSALL")) show(*route);
  gamestart();
}

void GamePlay::letsgo() {
  hide(instructionpanel);
  show(letsbegintherace);
}

void GamePlay::letsletsgo() {
  invoke("lets", 2.0f);
  gamestart();
}

void GamePlay::lets() { hide(letsbegintherace); }

void GamePlay::freeze_car(bool frozen) {
  GameObject* car = driven_car();
  if (Rigidbody* rb = car ? car->get_component<Rigidbody>() : nullptr) rb->set_kinematic(frozen);
}

void GamePlay::pause_like(const ObjRef& panel) {
  show(adspanel);
  hide(rcccamera);
  hide(rcccanvas);
  freeze_car(true);
  show(panel);
  invoke("rect", 2.0f);
}

void GamePlay::resume_like(const ObjRef& panel) {
  freeze_car(false);
  hide(panel);
  show(rcccamera);
  show(rcccanvas);
}

void GamePlay::GamePause() { pause_like(pause_panel); }
void GamePlay::GameResume() { resume_like(pause_panel); }
void GamePlay::GameSetting() { pause_like(setting); }
void GamePlay::Gamesettingoff() { resume_like(setting); }

void GamePlay::GameRestart() {
  show(adspanel);
  freeze_car(false);
  scene_index = engine().active_scene() ? engine().active_scene()->build_index() : 1;
  Load_Scene();
}

void GamePlay::GameComplete() {
  const int m = mode();
  const std::string unlock_key = saved_keys::total_level_unlock_key(m);
  if (currentlevelmode0 == saved_int(unlock_key)) {
    save_int(unlock_key, saved_keys::saturating_add(saved_int(unlock_key), 1));
    add_user_coins(int64_t(1000) * saved_int(saved_keys::selected_level_key(m)));
  }
  if (GameObject* car = driven_car()) car->set_active(false);
  show(adspanel);
  invoke("rect", 2.0f);
  show(complete_panel);
  invoke("sound", 2.5f);
}

void GamePlay::GameFail() {
  show(adspanel);
  invoke("rect", 2.0f);
  show(fail_panel);
  hide(rcccamera);
  hide(rcccanvas);
}

void GamePlay::GameNext() {
  show(adspanel);
  const int m = mode();
  if (m != 0 && m != 1) return;
  const size_t count = m == 1 ? levelmode1.size() : levelsmode0.size();
  if (currentlevelmode0 < int(count) - 1) {
    save_int(saved_keys::selected_level_key(m), currentlevelmode0 + 1);
    scene_index = engine().active_scene() ? engine().active_scene()->build_index() : 1;
  } else {
    scene_index = 1;
  }
  Load_Scene();
}

void GamePlay::BackToHome() {
  scene_index = 1;
  Load_Scene();
}

void GamePlay::Load_Scene() {
  show(loading_panel);
  invoke("loadi", 2.0f);
}

void GamePlay::loadi() {
  show(adspanel);
  start_sequence(LoadScene());
}

Sequence GamePlay::LoadScene() {
  co_await wait(2.0f);
  if (scene_index < 0 || scene_index >= engine().scene_count()) {
    log_error("GamePlay: no scene with build index {} to load", scene_index);
    co_return;
  }
  std::shared_ptr<AsyncOperation> op = engine().load_scene_async(scene_index);
  while (!op->is_done()) {
    if (Text* t = loading_Text.get()) t->text = std::to_string(int(op->progress() * 100.0f)) + "%";
    if (Image* bar = LoadingBar.get()) bar->fill_amount = op->progress();
    co_await next_frame();
  }
}

void GamePlay::downleft() {
  VehicleController* car = VehicleController::active_player();
  if (car && car->indicator != Indicator::Left) car->indicator = Indicator::Left;
}
void GamePlay::upleft() {
  if (VehicleController* car = VehicleController::active_player()) car->indicator = Indicator::Off;
}
void GamePlay::downright() {
  VehicleController* car = VehicleController::active_player();
  if (car && car->indicator != Indicator::Right) car->indicator = Indicator::Right;
}
void GamePlay::upright() {
  if (VehicleController* car = VehicleController::active_player()) car->indicator = Indicator::Off;
}

void GamePlay::dump(nlohmann::json& entry) const {
  nlohmann::json banner = {{"shown", shown(violationchallan)}};
  if (GameObject* b = violationchallan.get()) {
    banner["picture"] = picture_caption(b);
    const Image* img = b->get_component<Image>();
    banner["picture_enabled"] = img && img->enabled();
    banner["violation_mark"] = b->child(0) && b->child(0)->active_self();
    banner["pass_mark"] = b->child(1) && b->child(1)->active_self();
  }
  int lives_shown = 0;
  for (const ObjRef& l : life) lives_shown += shown(l) ? 1 : 0;
  entry["GamePlay"] = {{"mode", mode()},
                       {"currentlevelmode0", currentlevelmode0},
                       {"currentlife", currentlife},
                       {"lives_shown", lives_shown},
                       {"time", time},
                       {"User_Coin", saved_int(saved_keys::User_Coin)},
                       {"scene_index", scene_index},
                       {"errorhot", shown(errorhot)},
                       {"errorgreen", shown(errorgreen)},
                       {"violationchallan", std::move(banner)}};
}

}  // namespace ks
