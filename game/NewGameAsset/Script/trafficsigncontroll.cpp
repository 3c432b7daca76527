#include "game/NewGameAsset/Script/trafficsigncontroll.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/GamePlay.h"

namespace ks {

namespace {
void lamp(const ObjRef& o, bool lit) {
  MeshRenderer* r = o ? o->get_component<MeshRenderer>() : nullptr;
  if (!r || r->materials.size() < 2 || !r->materials[1]) return;
  if (lit)
    r->materials[1]->enable_keyword("_EMISSION");
  else
    r->materials[1]->disable_keyword("_EMISSION");
}
void show_child(GameObject* o, size_t i, bool on) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->set_active(on);
}
void set_picture_enabled(GameObject* banner, bool on) {
  if (Image* img = banner ? banner->get_component<Image>() : nullptr) img->set_enabled(on);
}
}  // namespace

trafficsigncontroll::trafficsigncontroll() = default;

void trafficsigncontroll::on_start() { start_sequence(signshuffle()); }

void trafficsigncontroll::phase(bool red, bool yellow, bool green, const Picture& pic) {
  lamp(SignRed, red);
  lamp(SignYellow, yellow);
  lamp(SignGreen, green);
  if (GamePlay* gp = GamePlay::GP) apply_picture(gp->violationchallan.get(), pic);
  Red = red;
  Yellow = yellow;
  Green = green;
}

// One coroutine goes round for good: the same as each pass starting the next one.
Sequence trafficsigncontroll::signshuffle() {
  for (;;) {
    phase(true, false, false, redd);
    co_await wait(5.0f);
    phase(false, true, false, yelloww);
    co_await wait(2.0f);
    phase(false, false, true, gree);
    co_await wait(5.0f);
    phase(false, true, false, yelloww);
    co_await wait(2.0f);
  }
}

void trafficsigncontroll::on_trigger_enter(Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  if (GamePlay* gp = GamePlay::GP) show(gp->violationchallan);
}

void trafficsigncontroll::on_trigger_exit(Collider& other) {
  if (other.object().compare_tag("Player")) start_sequence(judge());
}

Sequence trafficsigncontroll::judge() {
  GamePlay* gp = GamePlay::GP;
  if (!gp) co_return;
  if (Green || Yellow) {
    set_picture_enabled(gp->violationchallan.get(), false);
    show_child(gp->violationchallan.get(), 1, true);
    show(gp->errorgreen);
    co_await wait(1.0f);
    if (!(gp = GamePlay::GP)) co_return;
    hide(gp->errorgreen);
    show_child(gp->violationchallan.get(), 1, false);
    set_picture_enabled(gp->violationchallan.get(), true);
    hide(gp->violationchallan);
    add_user_coins(100);
  } else if (Red) {
    show_child(gp->violationchallan.get(), 0, true);
    show(gp->errorhot);
    if (device::vibration_supported()) device::vibrate();
    co_await wait(1.0f);
    if (!(gp = GamePlay::GP)) co_return;
    show_child(gp->violationchallan.get(), 0, false);
    set_picture_enabled(gp->violationchallan.get(), true);
    hide(gp->violationchallan);
    gp->hide_life(gp->currentlife);
    hide(gp->errorhot);
    gp->currentlife -= 1;
    add_user_coins(-100);
  }
}

void trafficsigncontroll::dump(nlohmann::json& entry) const {
  entry["trafficsigncontroll"] = {{"phase", Red ? "red" : Yellow ? "yellow" : Green ? "green" : "none"}};
}

}  // namespace ks
