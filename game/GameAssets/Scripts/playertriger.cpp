#include "game/GameAssets/Scripts/playertriger.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/GamePlay.h"
#include "game/NewGameAsset/Script/ShakingCamera.h"
#include "game/saved_state/saved_keys.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {

struct RuleStep {
  const char* rule;
  int picture;  // -1: the level's own picture (currentlevelmode0)
  const char* retag;
};
// The order of the entry checks: each rule's penalty, then the reminder of the tag it leaves.
constexpr std::array<RuleStep, 5> kRules{{
    {"Doubleline", 0, "double"},
    {"stop", 4, "stopping"},
    {"nouturn", 7, "nou"},
    {"noleft", 8, "lefty"},
    {"violation", -1, "ruleshow"},
}};

void buzz() {
  if (device::vibration_supported()) device::vibrate();
}

std::string tag_of(ObjectHandle h) {
  GameObject* o = h.get();
  return o ? o->tag() : std::string();
}

void set_parent_kinematic(GameObject* o, bool on) {
  GameObject* p = o ? o->parent() : nullptr;
  if (Rigidbody* rb = p ? p->get_component<Rigidbody>() : nullptr) rb->set_kinematic(on);
}

void set_picture_enabled(GameObject* banner, bool on) {
  if (Image* img = banner ? banner->get_component<Image>() : nullptr) img->set_enabled(on);
}

void show_child(GameObject* o, size_t i, bool on) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->set_active(on);
}

int fail_latch() { return saved_keys::saved_int(saved_keys::Fail); }

// Spherical interpolation of two position vectors about the origin: the direction turns on the
// great circle while the length goes linearly, as the engine's vector slerp does.
Vec3 slerp_vec(Vec3 a, Vec3 b, float t) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  const Vec3 da = a / la, db = b / lb;
  const float dot = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
  const float theta = std::acos(dot) * t;
  Vec3 rel = db - da * dot;
  const float rl = glm::length(rel);
  Vec3 dir = rl < 1e-6f ? da : da * std::cos(theta) + (rel / rl) * std::sin(theta);
  return dir * (la + (lb - la) * t);
}

}  // namespace

playertriger::playertriger() = default;

bool playertriger::brake_held() const {
  if (GamePlay* gp = GamePlay::GP)
    if (GameObject* b = gp->brakebuton.get())
      if (PedalButton* pedal = b->get_component<PedalButton>(); pedal && pedal->pressed) return true;
  const VehicleController* car = object().get_component<VehicleController>();
  return car && (car->input().brake > 0.0f || car->input().handbrake);
}

void playertriger::reminder(std::string_view tag, int picture) {
  GamePlay* gp = GamePlay::GP;
  if (!gp) return;
  if (const Picture* p = entry_or_log(gp->unfolowimages, picture, "playertriger", "unfolowimages"))
    apply_picture(gp->violationchallan.get(), *p);
  show(gp->violationchallan);
  if (tag != "stopveh" && tag != "yield") buzz();
}

void playertriger::on_trigger_enter(Collider& other) { start_sequence(entry(other.object().handle())); }

Sequence playertriger::entry(ObjectHandle volume) {
  GamePlay* gp = GamePlay::GP;
  if (!gp || !volume.get()) co_return;
  if (tag_of(volume) == "Finish") gp->GameFail();
  // One glide: the car gliding through the volume's edge touches it again on the way in.
  if (tag_of(volume) == "Complete" && !m_glide.running()) {
    GameObject* v = volume.get();
    completepoint = v;
    show_child(v, 3, true);
    hide(gp->rcccamera);
    hide(gp->rcccanvas);
    if (auto* car = object().get_component<VehicleController>()) car->set_enabled(false);
    m_glide = start_sequence(glide());
  }
  if (tag_of(volume) == "observation") {
    volume.get()->set_active(false);
    co_await wait(2.0f);
    add_user_coins(100);
  }
  for (const RuleStep& r : kRules) {
    if (tag_of(volume) == r.rule) {
      gp = GamePlay::GP;
      if (!gp) co_return;
      const int pic = r.picture < 0 ? gp->currentlevelmode0 : r.picture;
      buzz();
      if (const Picture* p = entry_or_log(gp->unfolowimages, pic, "playertriger", "unfolowimages"))
        apply_picture(gp->violationchallan.get(), *p);
      show(gp->violationchallan);
      show_child(gp->violationchallan.get(), 0, true);
      show(gp->errorhot);
      gp->hide_life(gp->currentlife);
      gp->currentlife -= 1;
      co_await wait(2.0f);
      gp = GamePlay::GP;
      if (!gp) co_return;
      hide(gp->violationchallan);
      hide(gp->errorhot);
      show_child(gp->violationchallan.get(), 0, false);
      add_user_coins(-100);
      if (GameObject* v = volume.get()) v->set_tag(r.retag);
    }
    if (tag_of(volume) == r.retag) {
      gp = GamePlay::GP;
      reminder(r.retag, r.picture < 0 && gp ? gp->currentlevelmode0 : r.picture);
    }
  }
  if (tag_of(volume) == "Car" && object().compare_tag("Player")) set_parent_kinematic(volume.get(), true);
  if (tag_of(volume) == "stopveh") reminder("stopveh", 1);
  if (tag_of(volume) == "yield") reminder("yield", 3);
}

bool playertriger::paid_this_visit(ObjectHandle v) const {
  return std::find(m_paid.begin(), m_paid.end(), v) != m_paid.end();
}

void playertriger::on_trigger_stay(Collider& other) {
  GameObject& v = other.object();
  const bool station = v.compare_tag("stopveh") || v.compare_tag("yield");
  if (!station || paid_this_visit(v.handle()) || !brake_held()) return;
  m_paid.push_back(v.handle());
  start_sequence(stay_pass());
}

Sequence playertriger::stay_pass() {
  GamePlay* gp = GamePlay::GP;
  if (!gp) co_return;
  GameObject* banner = gp->violationchallan.get();
  set_picture_enabled(banner, false);
  good = true;
  show_child(banner, 1, true);
  show(gp->errorgreen);
  co_await wait(1.0f);
  gp = GamePlay::GP;
  if (!gp) co_return;
  banner = gp->violationchallan.get();
  show_child(banner, 1, false);
  set_picture_enabled(banner, true);
  hide(gp->violationchallan);
  hide(gp->errorgreen);
  log_info("observe");
  add_user_coins(100);
}

void playertriger::on_trigger_exit(Collider& other) {
  GameObject& v = other.object();
  std::erase(m_paid, v.handle());
  for (const char* station : {"stopveh", "yield"}) {
    if (!v.compare_tag(station)) continue;
    if (!good)
      start_sequence(exit_penalty());
    else
      good = false;
  }
  GamePlay* gp = GamePlay::GP;
  for (const char* t : {"ruleshow", "double", "nou", "lefty", "stopping"})
    if (v.compare_tag(t) && gp) hide(gp->violationchallan);
  if (v.compare_tag("Car") && object().compare_tag("Player")) set_parent_kinematic(&v, false);
}

Sequence playertriger::exit_penalty() {
  GamePlay* gp = GamePlay::GP;
  if (!gp) co_return;
  log_info("violate");
  show_child(gp->violationchallan.get(), 0, true);
  show(gp->errorhot);
  buzz();
  co_await wait(1.0f);
  gp = GamePlay::GP;
  if (!gp) co_return;
  GameObject* banner = gp->violationchallan.get();
  show_child(banner, 0, false);
  set_picture_enabled(banner, true);
  hide(gp->violationchallan);
  gp->hide_life(gp->currentlife);
  hide(gp->errorhot);
  gp->currentlife -= 1;
  add_user_coins(-100);
  good = false;
}

// The tag that counts is the one on the collider that was hit: a traffic car's body box is tagged
// "Car" under the object that carries its rigid body.
void playertriger::on_collision_enter(const Collision& c) {
  GameObject* hit = c.collider ? &c.collider->object() : c.other;
  if (hit) start_sequence(collision(hit->handle()));
}

Sequence playertriger::collision(ObjectHandle other) {
  if (tag_of(other) == "parkingprob") {
    // Untagged at once, not after the wait: a car pressed against a prop touches it again within
    // the 2 s, and one bump must cost one life.
    other.get()->set_tag("Untagged");
    buzz();
    GamePlay* gp = GamePlay::GP;
    if (!gp) co_return;
    ObjectHandle copy;
    if (!gp->prefabsToInstantiateatwrongway.empty()) {
      const int i = rng().range(0, int(gp->prefabsToInstantiateatwrongway.size()));
      if (GameObject* tmpl = gp->prefabsToInstantiateatwrongway[size_t(i)].get())
        copy = engine().instantiate(*tmpl, object().position() + Vec3(0.0f, 2.0f, 0.0f), object().rotation()).handle();
    }
    show(gp->errorhot);
    gp->hide_life(gp->currentlife);
    gp->currentlife -= 1;
    co_await wait(2.0f);
    gp = GamePlay::GP;
    if (gp) hide(gp->errorhot);
    if (GameObject* m = copy.get()) engine().destroy(*m);
    add_user_coins(-100);
  }
  if (tag_of(other) == "Car" && object().compare_tag("Player")) {
    log_error("FF");
    set_parent_kinematic(other.get(), true);
    other.get()->set_tag("Untagged");
  }
  if (ShakingCamera* sk = ShakingCamera::sk) sk->Shake();
}

Sequence playertriger::glide() {
  const Vec3 from_pos = object().position();
  const Quat from_rot = object().rotation();
  float elapsed = 0.0f;
  while (elapsed < duration) {
    GameObject* target = completepoint.get();
    if (!target) co_return;
    const float t = elapsed / duration;
    object().set_position_and_rotation(slerp_vec(from_pos, target->position(), t),
                                       glm::slerp(from_rot, target->rotation(), t));
    co_await next_frame();
    elapsed += engine().time().delta;
  }
  GameObject* target = completepoint.get();
  if (!target) co_return;
  object().set_position_and_rotation(target->position(), target->rotation());
  show_child(target, 1, true);
  show_child(target, 2, true);
  auto hold_car = [] {
    GamePlay* gp = GamePlay::GP;
    GameObject* car = gp ? gp->driven_car() : nullptr;
    if (Rigidbody* rb = car ? car->get_component<Rigidbody>() : nullptr) {
      rb->set_kinematic(true);
      rb->set_constraints(Freeze::All);
    }
  };
  hold_car();
  co_await wait(3.0f);
  hold_car();
  if (GamePlay* gp = GamePlay::GP) gp->GameComplete();
}

void playertriger::on_update() {
  GamePlay* gp = GamePlay::GP;
  if (!gp || gp->currentlife >= 0 || fail_latch() != 0) return;
  gp->GameFail();
  saved_keys::save_int(saved_keys::Fail, 1);
}

void playertriger::dump(nlohmann::json& entry) const {
  entry["playertriger"] = {{"good", good}, {"completepoint", completepoint ? completepoint->name() : std::string()}};
}

}  // namespace ks
