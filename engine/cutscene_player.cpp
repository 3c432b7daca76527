#include "engine/cutscene_player.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

// Reads only the last entry of each track, which is the latest because of the sorting. With
// duration 0, a last key at 2 s and a last signal at 3.5 s the result is 3.5; with nothing added
// it is 0 and a play ends on its first frame.
float CutscenePlayer::length() const {
  if (duration > 0.0f) return duration;
  float len = 0.0f;
  for (auto& t : m_placements)
    if (!t.keys.empty()) len = std::max(len, t.keys.back().time);
  for (auto& t : m_activations)
    if (!t.changes.empty()) len = std::max(len, t.changes.back().first);
  if (!m_signals.empty()) len = std::max(len, m_signals.back().time);
  return len;
}

void CutscenePlayer::play() {
  ++m_play_count;
  m_time = 0.0f;
  m_playing = true;
  m_fresh = true;
}

void CutscenePlayer::stop() {
  if (!m_playing) return;
  // Cleared before the handlers run, so a handler that calls stop() again returns early instead of
  // raising the event twice.
  m_playing = false;
  finish();
}

void CutscenePlayer::add_placement_track(GameObject& target, std::vector<AnimKey> world_keys) {
  std::stable_sort(world_keys.begin(), world_keys.end(),
                   [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
  m_placements.push_back({target.handle(), std::move(world_keys)});
}

void CutscenePlayer::add_activation_track(GameObject& target, std::vector<std::pair<float, bool>> changes) {
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  m_activations.push_back({target.handle(), std::move(changes)});
}

void CutscenePlayer::add_signal(float time, Component& target, std::string op, OpArg arg) {
  Signal s{time, &target, std::move(op), std::move(arg)};
  auto at = std::upper_bound(m_signals.begin(), m_signals.end(), time,
                             [](float t, const Signal& other) { return t < other.time; });
  m_signals.insert(at, std::move(s));
}

void CutscenePlayer::add_stopped_handler(std::function<void(CutscenePlayer&)> fn) {
  m_stopped.push_back(std::move(fn));
}

void CutscenePlayer::on_enabled() {
  if (play_on_show) play();
}

void CutscenePlayer::on_disabled() {
  // Hidden (skipped): no stopped event, see the header.
  m_playing = false;
}

void CutscenePlayer::on_update() {
  if (!m_playing) return;
  const uint32_t this_play = m_play_count;
  const float len = length();
  const float prev = m_time;
  const bool first = m_fresh;
  m_fresh = false;
  const float now = std::min(prev + engine().time().delta, len);
  m_time = now;
  auto due = [&](float t) { return t <= now && (first ? true : t > prev); };
  auto interrupted = [&] { return !m_playing || m_play_count != this_play; };

  for (const PlacementTrack& t : m_placements) {
    if (t.keys.empty()) continue;
    if (GameObject* o = t.target.get()) {
      const AnimKey k = sample_keys(t.keys, now);
      o->set_position_and_rotation(k.position, k.rotation);
    }
  }

  // Shows and hides before signals, so an operation called at the same moment sees them done.
  for (const ActivationTrack& t : m_activations) {
    GameObject* o = nullptr;
    for (const auto& [at, show] : t.changes) {
      if (!due(at)) continue;
      if (!o && !(o = t.target.get())) break;
      o->set_active(show);
      if (interrupted()) return;
    }
  }

  for (size_t i = 0; i < m_signals.size(); ++i) {
    const Signal& s = m_signals[i];
    if (s.time > now) break;
    if (!due(s.time)) continue;
    Component* target = s.target.get();
    if (!target) continue;
    if (!target->call_op(s.op, s.arg))
      log_warning("cutscene '{}': signal at {} s: {} has no operation '{}'", object().name(), s.time,
                  target->type_name(), s.op);
    if (interrupted()) return;
  }

  if (now >= len) {
    m_playing = false;
    finish();
  }
}

void CutscenePlayer::finish() {
  // push_back on a deque leaves references to existing elements valid, and size() is read again on
  // each pass, so a handler added during the event runs in it too.
  for (size_t i = 0; i < m_stopped.size(); ++i) m_stopped[i](*this);
}

void CutscenePlayer::dump(nlohmann::json& entry) const {
  entry["time"] = m_time;
  entry["playing"] = m_playing;
}

}  // namespace ks
