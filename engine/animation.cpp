#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

// ---- clips ----

float AnimClip::length() const {
  // back() is the latest key only because the tracks were sorted when the clip was added.
  float len = keys.empty() ? 0.0f : keys.back().time;
  for (auto& [path, track] : child_tracks)
    if (!track.empty()) len = std::max(len, track.back().time);
  return len;
}

AnimKey sample_keys(const std::vector<AnimKey>& keys, float t) {
  if (keys.empty()) return {};
  // Finds the first key strictly later than t, so a time shared by several keys takes the last of
  // them: with keys at 0, 1, 1 and 2, t = 1 yields the second key at 1, which makes an instant
  // jump possible.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  if (it == keys.begin()) return keys.front();
  if (it == keys.end()) return keys.back();
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  const float span = b.time - a.time;
  // With keys at 1 and 3, t = 1.5 gives (1.5 - 1) / 2 = 0.25.
  const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  AnimKey out;
  out.time = t;
  out.position = glm::mix(a.position, b.position, f);
  out.rotation = glm::slerp(a.rotation, b.rotation, f);
  out.scale = glm::mix(a.scale, b.scale, f);
  return out;
}

AnimClip make_slide_clip(std::string name, Vec3 from, Vec3 to, float seconds) {
  AnimClip c;
  c.name = std::move(name);
  c.channels = kAnimPosition;
  c.keys.push_back({0.0f, from});
  // A negative duration becomes 0 so the keys stay in time order; both then sit at 0 and sampling
  // gives `to` at once.
  c.keys.push_back({std::max(seconds, 0.0f), to});
  return c;
}

namespace {

// Stable, so keys with equal times keep the order they were added in, which decides the one that
// holds at that time.
void sort_keys(std::vector<AnimKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
}

void sort_clip(AnimClip& c) {
  sort_keys(c.keys);
  for (auto& [path, track] : c.child_tracks) sort_keys(track);
}

void pose(GameObject& o, const std::vector<AnimKey>& keys, float t, uint8_t channels) {
  // Sampling no keys gives a default placement, which would snap the object to its parent's
  // origin; an empty track leaves it alone.
  if (keys.empty()) return;
  const AnimKey k = sample_keys(keys, t);
  if (channels & kAnimPosition) o.set_local_position(k.position);
  if (channels & kAnimRotation) o.set_local_rotation(k.rotation);
  if (channels & kAnimScale) o.set_local_scale(k.scale);
}

}  // namespace

namespace detail {

void ClipBinding::bind(GameObject& root) {
  children.resize(clip.child_tracks.size());
  for (size_t i = 0; i < clip.child_tracks.size(); ++i) {
    GameObject* c = root.find_child(clip.child_tracks[i].first);
    if (!c) log_warning("animation '{}' on '{}': no child '{}'", clip.name, root.name(), clip.child_tracks[i].first);
    children[i] = c;
  }
}

void ClipBinding::apply(GameObject& root, float t) const {
  const float len = clip.length();
  // A looping clip of zero length takes the clamp branch, since fmod by 0 gives NaN.
  if (clip.loop && len > 0.0f) {
    t = std::fmod(t, len);
    // fmod keeps the sign of t: at length 2, -0.5 stays -0.5 and becomes 1.5 here, so a clip
    // played backwards wraps too.
    if (t < 0.0f) t += len;
  } else {
    t = std::clamp(t, 0.0f, len);
  }
  // Every track is sampled at the same t, wrapped by the longest one, so a shorter track holds its
  // last key until the loop restarts.
  pose(root, clip.keys, t, clip.channels);
  for (size_t i = 0; i < children.size(); ++i)
    if (GameObject* c = children[i].get()) pose(*c, clip.child_tracks[i].second, t, clip.channels);
}

}  // namespace detail

// ---- Animator ----

void Animator::add_state(std::string name, AnimClip clip) {
  sort_clip(clip);
  if (const int i = find_state(name); i >= 0) {
    m_states[size_t(i)].binding.clip = std::move(clip);
    // The new clip may have other child tracks, and apply pairs them with the handles by index, so
    // the running state is bound again at once; other states are bound when entered. The clock
    // carries on.
    if (i == m_current) m_states[size_t(i)].binding.bind(object());
    return;
  }
  m_states.push_back({std::move(name), {std::move(clip), {}}});
  // Covers a component enabled before it had a state; one that is not active yet starts through
  // on_enabled.
  if (m_current < 0 && is_active_and_enabled()) enter(0, 0.0f);
}

void Animator::add_bool_transition(std::string param, bool value, std::string to_state, std::string from_state) {
  const int to = find_state(to_state);
  const int from = from_state.empty() ? -1 : find_state(from_state);
  if (to < 0 || (!from_state.empty() && from < 0)) {
    log_error(
        "Animator on '{}': transition on '{}' names a state that is not there ('{}' from '{}'): add the "
        "states first",
        object().name(), param, to_state, from_state);
    return;
  }
  m_transitions.push_back({param_index(std::move(param)), value, to, from});
}

// The index serves as the state's identity in m_current and in transitions. It stays valid because
// states are appended or replaced in place, never removed or reordered.
int Animator::find_state(std::string_view name) const {
  for (size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return int(i);
  return -1;
}

int Animator::find_param(std::string_view name) const {
  for (size_t i = 0; i < m_params.size(); ++i)
    if (m_params[i].name == name) return int(i);
  return -1;
}

int Animator::param_index(std::string name) {
  if (const int i = find_param(name); i >= 0) return i;
  // A new parameter starts false, so a transition waiting for false can fire before anyone sets
  // it.
  m_params.push_back({std::move(name), false});
  return int(m_params.size() - 1);
}

bool Animator::has_state(std::string_view state) const { return find_state(state) >= 0; }

void Animator::enter(int state, float time) {
  m_current = state;
  m_time = time;
  m_states[size_t(state)].binding.bind(object());
}

void Animator::play(std::string_view state) {
  const int i = find_state(state);
  if (i < 0) {
    // A caller may ask for the same wrong name every frame; it is logged again only after a
    // different unknown name.
    if (m_last_unknown != state) {
      m_last_unknown = state;
      log_warning("Animator on '{}': no state named '{}'", object().name(), state);
    }
    return;
  }
  if (i != m_current) enter(i, 0.0f);
}

void Animator::play(std::string_view state, float normalized_time) {
  const int i = find_state(state);
  if (i < 0) {
    play(state);  // logs
    return;
  }
  // Half way through a 4 s clip sets the clock to 2 s. The value is not clamped here; apply wraps
  // or clamps when it poses.
  enter(i, normalized_time * m_states[size_t(i)].binding.clip.length());
}

void Animator::set_bool(std::string_view param, bool v) {
  int i = find_param(param);
  // The string is built only for a new parameter, so setting a known one each frame makes no copy
  // of the name.
  if (i < 0) i = param_index(std::string(param));
  m_params[size_t(i)].value = v;
}

bool Animator::get_bool(std::string_view param) const {
  const int i = find_param(param);
  return i >= 0 && m_params[size_t(i)].value;
}

std::string_view Animator::current_state_name() const {
  return m_current >= 0 ? std::string_view(m_states[size_t(m_current)].name) : std::string_view();
}

float Animator::normalized_time() const {
  if (m_current < 0) return 0.0f;
  const float len = m_states[size_t(m_current)].binding.clip.length();
  // A clip without length counts as finished, so code waiting for 1 does not wait forever.
  return len > 0.0f ? m_time / len : 1.0f;
}

void Animator::on_enabled() {
  // Shown again: the machine starts over in its first state, as a freshly shown one does.
  m_current = -1;
  if (!m_states.empty()) enter(0, 0.0f);
}

void Animator::on_update() {
  for (const Transition& t : m_transitions) {
    // Skipping the current state keeps a parameter that stays set from restarting its target every
    // frame.
    if (m_params[size_t(t.param)].value != t.value || t.to == m_current) continue;
    if (t.from >= 0 && t.from != m_current) continue;
    enter(t.to, 0.0f);
    // One transition per frame, the earliest added winning; a chain from A through B to C
    // therefore takes two frames.
    break;
  }
  if (m_current < 0) return;
  // Runs after the transitions, so a state just entered is first posed one scaled delta into its
  // clip.
  m_time += engine().time().delta * speed;
  m_states[size_t(m_current)].binding.apply(object(), m_time);
}

void Animator::on_late_update() { apply_ik(); }

void Animator::set_ik_bone(IkGoal g, std::string name) {
  Bone& b = m_bones[size_t(g)];
  b.name = std::move(name);
  // Forces a new search under the new name; clearing `written` keeps the previous bone's saved
  // pose from being applied to the new one.
  b.looked_up = false;
  b.written = false;
}

GameObject* Animator::ik_bone(IkGoal g) {
  Bone& b = m_bones[size_t(g)];
  if (!b.looked_up) {
    // Set before the search, so a bone that does not exist is looked for once, not every frame.
    b.looked_up = true;
    b.handle = {};
    for (auto& child : object().children())
      if (GameObject* found = child->find_in_subtree(b.name)) {
        b.handle = found->handle();
        break;
      }
  }
  return b.handle.get();
}

void Animator::add_ik_handler(Component& owner, std::function<void(Animator&)> fn) {
  m_ik_handlers.push_back({&owner, std::move(fn)});
}

void Animator::apply_ik() {
  for (size_t i = 0; i < m_ik_handlers.size(); ++i) {
    IkHandler& h = m_ik_handlers[i];
    Component* owner = h.owner.get();
    if (!owner || !owner->is_active_and_enabled()) continue;
    h.fn(*this);
  }
  for (size_t g = 0; g < m_ik.size(); ++g) {
    const Goal& goal = m_ik[g];
    Bone& b = m_bones[g];
    const float wp = clamp01(goal.position_weight);
    const float wr = clamp01(goal.rotation_weight);
    if (wp <= 0.0f && wr <= 0.0f && !b.written) continue;
    GameObject* bone = ik_bone(IkGoal(g));
    if (!bone) continue;
    // A bone still where this pass left it has not been posed since: start from the pose we kept.
    const bool untouched =
        b.written && bone->local_position() == b.written_position && bone->local_rotation() == b.written_rotation;
    if (!untouched) {
      b.base_position = bone->local_position();
      b.base_rotation = bone->local_rotation();
    }
    if (wr <= 0.0f) {
      // The position goal alone, in one go: the bone's world position on its kept pose worked out
      // here as the world placement would (the same sums in the same order), and the new local
      // position written once, instead of posing the bone, placing its world and moving it again.
      Vec3 local = b.base_position;
      if (wp > 0.0f) {
        if (const GameObject* parent = bone->parent()) {
          const Mat4& w = parent->world_matrix();
          const Vec3 at(w[0] * local.x + w[1] * local.y + w[2] * local.z + w[3] * 1.0f);
          local = glm::inverse(glm::mat3(w)) * (glm::mix(at, goal.position, wp) - Vec3(w[3]));
        } else {
          local = glm::mix(local, goal.position, wp);
        }
      }
      bone->set_local_rotation(b.base_rotation);
      bone->set_local_position(local);
    } else {
      bone->set_local_position(b.base_position);
      bone->set_local_rotation(b.base_rotation);
      if (wp > 0.0f) bone->set_position(glm::mix(bone->position(), goal.position, wp));
      bone->set_rotation(glm::slerp(bone->rotation(), goal.rotation, wr));
    }
    b.written = wp > 0.0f || wr > 0.0f;
    b.written_position = bone->local_position();
    b.written_rotation = bone->local_rotation();
  }
}

void Animator::dump(nlohmann::json& entry) const { entry["state"] = std::string(current_state_name()); }

// ---- LegacyAnimation ----

int LegacyAnimation::find(std::string_view name) const {
  for (size_t i = 0; i < m_clips.size(); ++i)
    if (m_clips[i].name == name) return int(i);
  return -1;
}

void LegacyAnimation::add_clip(AnimClip clip, std::string name) {
  sort_clip(clip);
  if (const int i = find(name); i >= 0) {
    m_clips[size_t(i)].binding.clip = std::move(clip);
    // Replacing the clip being played needs new child handles at once; it goes on from the same
    // time.
    if (i == m_playing) m_clips[size_t(i)].binding.bind(object());
    return;
  }
  m_clips.push_back({std::move(name), {std::move(clip), {}}});
  if (m_default < 0) m_default = int(m_clips.size() - 1);
}

void LegacyAnimation::set_clip(AnimClip clip) {
  // Copied first, because the clip is moved away before the name is looked up.
  std::string name = clip.name;
  add_clip(std::move(clip), name);
  m_default = find(name);
}

std::string_view LegacyAnimation::clip_name() const {
  return m_default >= 0 ? std::string_view(m_clips[size_t(m_default)].name) : std::string_view();
}

bool LegacyAnimation::has_clip(std::string_view name) const { return find(name) >= 0; }

bool LegacyAnimation::play(std::string_view name) {
  const int i = find(name);
  if (i < 0) {
    log_warning("LegacyAnimation on '{}': no clip named '{}'", object().name(), name);
    return false;
  }
  m_playing = i;
  m_time = 0.0f;
  m_clips[size_t(i)].binding.bind(object());
  return true;
}

bool LegacyAnimation::play() {
  if (m_default < 0) return false;
  return play(m_clips[size_t(m_default)].name);
}

void LegacyAnimation::stop() { m_playing = -1; }

bool LegacyAnimation::is_playing(std::string_view name) const {
  return m_playing >= 0 && m_clips[size_t(m_playing)].name == name;
}

void LegacyAnimation::on_enabled() {
  if (play_automatically && m_default >= 0) play();
}

void LegacyAnimation::on_update() {
  if (m_playing < 0) return;
  const detail::ClipBinding& b = m_clips[size_t(m_playing)].binding;
  m_time += engine().time().delta;
  b.apply(object(), m_time);
  // Tested after posing, so the frame that passes the end still applies the last keys: at 1.1 s a
  // 1 s clip is clamped to 1, then stops.
  if (!b.clip.loop && m_time >= b.clip.length()) m_playing = -1;
}

void LegacyAnimation::dump(nlohmann::json& entry) const {
  entry["clip"] = m_playing >= 0 ? m_clips[size_t(m_playing)].name : std::string();
}

}  // namespace ks
