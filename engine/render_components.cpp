#include "engine/render_components.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"

namespace ks {

namespace {

// The drawing lists: components join when they become enabled and active and leave when they stop
// being so or are deleted, so the extractor walks only what can be seen.
std::vector<MeshRenderer*>& mesh_list() {
  // Being local to the function, the list is built on first use, so it exists before any component
  // joins it.
  static std::vector<MeshRenderer*> v;
  return v;
}
std::vector<Light*>& light_list() {
  static std::vector<Light*> v;
  return v;
}
std::vector<Camera*>& camera_list() {
  static std::vector<Camera*> v;
  return v;
}
std::vector<ParticleSystem*>& particle_list() {
  static std::vector<ParticleSystem*> v;
  return v;
}

struct TextureRegistry {
  // The living textures by id. Ids are never given twice (a RawImage may still name a dead one), and a
  // texture leaves when it dies: a weak pointer left behind would hold its storage, made together with
  // its count, for the rest of the run (every scene build paints a few pictures).
  std::unordered_map<int, std::weak_ptr<Texture>> by_id;
  int next_id = 1;  // 0 is never used
  // Textures are made on the main thread, but the last owner of a downloaded picture may let it go on
  // the download worker.
  std::mutex lock;
  std::unordered_map<std::string, std::shared_ptr<Texture>> by_path;
};

TextureRegistry& textures() {
  static TextureRegistry r;
  return r;
}

template <class V>
auto find_named(V& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------- Texture

std::shared_ptr<Texture> Texture::from_file(const std::string& path) {
  if (path.empty()) return nullptr;
  TextureRegistry& r = textures();
  std::lock_guard hold(r.lock);
  // Files stay loaded for the run: scenes come back, and a game has few picture files.
  if (auto it = r.by_path.find(path); it != r.by_path.end()) return it->second;
  auto t = std::make_shared<Texture>(r.next_id++);
  std::filesystem::path p(path);
  t->m_path = p.is_absolute() ? path : (assets_dir() / p).string();
  r.by_id.emplace(t->id(), t);
  r.by_path.emplace(path, t);
  return t;
}

std::shared_ptr<Texture> Texture::from_pixels(int width, int height, std::vector<uint8_t> rgba) {
  std::shared_ptr<Texture> t;
  {
    TextureRegistry& r = textures();
    std::lock_guard hold(r.lock);
    t = std::make_shared<Texture>(r.next_id++);
    r.by_id.emplace(t->id(), t);
  }
  t->set_pixels(width, height, std::move(rgba));
  return t;
}

std::shared_ptr<Texture> Texture::find(int id) {
  TextureRegistry& r = textures();
  std::lock_guard hold(r.lock);
  auto it = r.by_id.find(id);
  return it == r.by_id.end() ? nullptr : it->second.lock();
}

Texture::~Texture() {
  TextureRegistry& r = textures();
  std::lock_guard hold(r.lock);
  r.by_id.erase(m_id);
}

void Texture::set_pixels(int width, int height, std::vector<uint8_t> rgba) {
  // The cast comes first so that the product is computed in size_t and not in int. A 2x2 picture
  // needs exactly 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    log_error("texture {}: {}x{} pixels need {} bytes, got {}; kept the old picture", m_id, width, height,
              static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, rgba.size());
    return;
  }
  m_width = width;
  m_height = height;
  m_rgba = std::move(rgba);
  ++m_revision;
}

// --------------------------------------------------------------------------------------------- Material

void Material::set_texture(const std::string& path) { texture = Texture::from_file(path); }

void Material::set_texture_offset(std::string_view property, Vec2 offset) {
  if (property == "_MainTex") {
    texture_offset = offset;
    return;
  }
  if (auto it = find_named(m_offsets, property); it != m_offsets.end())
    it->second = offset;
  else
    m_offsets.emplace_back(std::string(property), offset);
}

Vec2 Material::texture_offset_of(std::string_view property) const {
  if (property == "_MainTex") return texture_offset;
  auto it = find_named(m_offsets, property);
  return it != m_offsets.end() ? it->second : Vec2(0.0f);
}

void Material::enable_keyword(std::string_view keyword) {
  if (keyword == "_EMISSION") m_emission = true;
  // Each keyword is stored once, and the _EMISSION flag is set beside the list; both must change
  // together, here and in disable_keyword.
  if (!is_keyword_enabled(keyword)) m_keywords.emplace_back(keyword);
}

void Material::disable_keyword(std::string_view keyword) {
  if (keyword == "_EMISSION") m_emission = false;
  std::erase(m_keywords, keyword);
}

bool Material::is_keyword_enabled(std::string_view keyword) const {
  return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

void Material::set_float(std::string_view property, float value) {
  if (property == "_OutlineWidth") m_outline_width = value;
  if (auto it = find_named(m_floats, property); it != m_floats.end())
    it->second = value;
  else
    m_floats.emplace_back(std::string(property), value);
}

float Material::get_float(std::string_view property, float fallback) const {
  auto it = find_named(m_floats, property);
  return it != m_floats.end() ? it->second : fallback;
}

void Material::set_color(std::string_view property, Vec4 value) {
  if (property == "_OutlineColor") m_outline_color = value;
  if (property == "_Color")
    color = value;
  else if (property == "_EmissionColor")
    emission_color = value;
  else if (auto it = find_named(m_colors, property); it != m_colors.end())
    it->second = value;
  else
    m_colors.emplace_back(std::string(property), value);
}

Vec4 Material::get_color(std::string_view property, Vec4 fallback) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emission_color;
  auto it = find_named(m_colors, property);
  return it != m_colors.end() ? it->second : fallback;
}

bool Material::has_property(std::string_view property) const {
  // These three are backed by fields, so they count as present even when never set.
  return property == "_Color" || property == "_EmissionColor" || property == "_MainTex" ||
         find_named(m_floats, property) != m_floats.end() || find_named(m_colors, property) != m_colors.end() ||
         find_named(m_offsets, property) != m_offsets.end();
}

// ----------------------------------------------------------------------------------------- MeshRenderer

MeshRenderer::MeshRenderer() : MeshRenderer(MeshShape::Box) {}

MeshRenderer& add_model_renderer(GameObject& o) {
  auto& r = o.add_component<MeshRenderer>();
  // The default constructor made a box and one material. Only the box goes; slot 0 keeps its
  // material for parts added with the default slot.
  r.parts.clear();
  return r;
}

std::shared_ptr<Material> gradient_sky(Vec4 top, Vec4 horizon, Vec4 bottom) {
  auto m = std::make_shared<Material>();
  m->set_color("_TopColor", top);
  m->set_color("_HorizonColor", horizon);
  m->set_color("_BottomColor", bottom);
  return m;
}

MeshRenderer::MeshRenderer(MeshShape shape, std::shared_ptr<Material> material) {
  parts.push_back({shape, Mat4(1.0f), 0});
  materials.push_back(material ? std::move(material) : std::make_shared<Material>());
}

// Leaving the list here keeps it free of dangling pointers. It does nothing if the component has
// already left.
MeshRenderer::~MeshRenderer() { on_disabled(); }

MeshPart& MeshRenderer::add_part(MeshShape shape, Vec3 position, Vec3 scale, Quat rotation, int material) {
  // Applied right to left: scale, rotate, then move. With position (0, 2, 0), scale (2, 1, 1) and
  // no rotation, the point (0.5, 0, 0) lands at (1, 2, 0).
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.0f), scale);
  parts.push_back({shape, m, material});
  // The reference lasts only until parts grows again, so finish with it before adding the next
  // part.
  return parts.back();
}

const std::shared_ptr<Material>& MeshRenderer::shared_material(size_t slot) const {
  // Static, so the reference returned for a slot out of range stays valid.
  static const std::shared_ptr<Material> none;
  return slot < materials.size() ? materials[slot] : none;
}

void MeshRenderer::set_material(std::shared_ptr<Material> m, size_t slot) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  materials[slot] = std::move(m);
  // The new material counts as shared, so the next call to material() clones it again instead of
  // changing it for its other holders.
  if (slot < m_own.size()) m_own[slot] = false;
}

Material& MeshRenderer::material(size_t slot) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  if (m_own.size() < materials.size()) m_own.resize(materials.size(), false);
  if (!m_own[slot]) {
    // An empty slot gets a default material. Otherwise the clone replaces the shared one in this
    // renderer only, and later calls return that same clone.
    materials[slot] = materials[slot] ? materials[slot]->clone() : std::make_shared<Material>();
    m_own[slot] = true;
  }
  return *materials[slot];
}

void MeshRenderer::dump(nlohmann::json& entry) const {
  nlohmann::json slots = nlohmann::json::array();
  for (const auto& m : materials) {
    if (!m) {
      // An empty slot is written as null so that positions in the array still match slot numbers.
      slots.push_back(nullptr);
      continue;
    }
    slots.push_back({{"color", {m->color.r, m->color.g, m->color.b, m->color.a}}, {"emission", m->emission_on()}});
  }
  entry["materials"] = std::move(slots);
}

const std::vector<MeshRenderer*>& MeshRenderer::live() { return mesh_list(); }

void MeshRenderer::on_enabled() {
  // SIZE_MAX means not listed; any other value is this renderer's index. The check stops a second
  // enable from listing it twice.
  if (m_live_slot != SIZE_MAX) return;
  m_live_slot = mesh_list().size();
  mesh_list().push_back(this);
}

void MeshRenderer::on_disabled() {
  auto& list = mesh_list();
  if (m_live_slot == SIZE_MAX || m_live_slot >= list.size() || list[m_live_slot] != this) return;
  // The last entry fills the gap, so removal takes constant time but changes the order. Removing B
  // from A B C D gives A D C, and D's slot becomes 1.
  list[m_live_slot] = list.back();
  list[m_live_slot]->m_live_slot = m_live_slot;
  list.pop_back();
  // Must come last: when this renderer is itself the last entry, the slot update above writes to
  // this same object.
  m_live_slot = SIZE_MAX;
}

std::vector<MeshPart>& MeshParts::own_copy() {
  m_list = m_list ? std::make_shared<std::vector<MeshPart>>(*m_list) : std::make_shared<std::vector<MeshPart>>();
  return *m_list;
}

namespace {

bool same_part(const MeshPart& a, const MeshPart& b) {
  return a.shape == b.shape && a.material == b.material && std::memcmp(&a.local, &b.local, sizeof(Mat4)) == 0;
}

// Lists alike are rare enough apart that their length and their first and last parts tell most of
// them apart; the full comparison settles the rest. (Hashing every part cost more than the sharing.)
size_t hash_parts(const std::vector<MeshPart>& parts) {
  size_t h = parts.size();
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  for (const MeshPart* p : {&parts.front(), &parts.back()}) {
    mix(size_t(p->shape));
    mix(size_t(uint32_t(p->material)));
    uint64_t bits[8];
    std::memcpy(bits, &p->local, sizeof bits);
    for (uint64_t b : bits) mix(size_t(b));
  }
  return h;
}

}  // namespace

void share_identical_parts(const std::vector<MeshRenderer*>& renderers) {
  using List = std::shared_ptr<std::vector<MeshPart>>;
  // Sorted by hash (then by order, so the first of a kind keeps its storage): each run of one hash
  // is a handful of lists to compare.
  struct Entry {
    size_t hash;
    size_t order;
    List* list;
  };
  std::vector<Entry> entries;
  entries.reserve(renderers.size());
  for (MeshRenderer* r : renderers) {
    List& list = r->parts.m_list;
    if (list && !list->empty()) entries.push_back({hash_parts(*list), entries.size(), &list});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.hash != b.hash ? a.hash < b.hash : a.order < b.order; });
  std::vector<List> kept;
  for (size_t run = 0; run < entries.size();) {
    size_t end = run;
    while (end < entries.size() && entries[end].hash == entries[run].hash) ++end;
    kept.clear();
    for (size_t i = run; i < end; ++i) {
      List& list = *entries[i].list;
      auto same = std::find_if(kept.begin(), kept.end(), [&](const List& k) {
        return k == list || (k->size() == list->size() && std::equal(k->begin(), k->end(), list->begin(), same_part));
      });
      if (same != kept.end()) {
        list = *same;
        continue;
      }
      if (list->capacity() != list->size()) {
        if (list.use_count() > 1)
          list = std::make_shared<std::vector<MeshPart>>(*list);  // the copy is exactly sized
        else
          list->shrink_to_fit();
      }
      kept.push_back(list);
    }
    run = end;
  }
}

// ------------------------------------------------------------------------------------------------ Light

Light::~Light() { on_disabled(); }

const std::vector<Light*>& Light::live() { return light_list(); }

void Light::on_enabled() {
  if (m_live_slot != SIZE_MAX) return;
  m_live_slot = light_list().size();
  light_list().push_back(this);
}

void Light::on_disabled() {
  auto& list = light_list();
  if (m_live_slot == SIZE_MAX || m_live_slot >= list.size() || list[m_live_slot] != this) return;
  list[m_live_slot] = list.back();
  list[m_live_slot]->m_live_slot = m_live_slot;
  list.pop_back();
  m_live_slot = SIZE_MAX;
}

// ----------------------------------------------------------------------------------------------- Camera

Camera::~Camera() { on_disabled(); }

const std::vector<Camera*>& Camera::live() { return camera_list(); }

Camera* Camera::main() {
  // The list keeps the order cameras were enabled in, except where a removal swapped one forward; a tie
  // in depth goes to the earliest in the list.
  Camera* best = nullptr;
  // With depths 0, 1, 1 the second camera wins, since the strict comparison does not let an equal
  // depth replace it.
  for (Camera* c : camera_list())
    if (!best || c->depth > best->depth) best = c;
  return best;
}

void Camera::on_enabled() {
  if (m_live_slot != SIZE_MAX) return;
  m_live_slot = camera_list().size();
  camera_list().push_back(this);
}

void Camera::on_disabled() {
  // Cameras keep their enable order (it breaks ties), so removal shifts instead of swapping.
  auto& list = camera_list();
  if (m_live_slot == SIZE_MAX || m_live_slot >= list.size() || list[m_live_slot] != this) return;
  list.erase(list.begin() + static_cast<long>(m_live_slot));
  // Every camera behind the gap moved down by one, so its stored index must follow, or its own
  // removal would fail the check above.
  for (size_t i = m_live_slot; i < list.size(); ++i) list[i]->m_live_slot = i;
  m_live_slot = SIZE_MAX;
}

// --------------------------------------------------------------------------------------- ParticleSystem

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() { on_disabled(); }

const std::vector<ParticleSystem*>& ParticleSystem::live() { return particle_list(); }

void ParticleSystem::on_enabled() {
  if (m_live_slot == SIZE_MAX) {
    m_live_slot = particle_list().size();
    particle_list().push_back(this);
  }
  // Runs even if the system was already listed, so each enabling restarts the cycle and throws the
  // burst again.
  if (play_on_awake) play();
}

void ParticleSystem::on_disabled() {
  // A hidden effect is gone, not paused: showing it again starts afresh.
  m_emitting = false;
  m_count = 0;
  auto& list = particle_list();
  if (m_live_slot == SIZE_MAX || m_live_slot >= list.size() || list[m_live_slot] != this) return;
  list[m_live_slot] = list.back();
  list[m_live_slot]->m_live_slot = m_live_slot;
  list.pop_back();
  m_live_slot = SIZE_MAX;
}

void ParticleSystem::play() {
  if (static_cast<int>(m_pool.size()) != std::max(max_particles, 0)) {
    m_pool.resize(static_cast<size_t>(std::max(max_particles, 0)));
    // A smaller pool drops the particles beyond its end: going from 256 to 100 with 180 alive
    // leaves 100.
    m_count = std::min(m_count, static_cast<int>(m_pool.size()));
  }
  m_emitting = true;
  m_cycle_time = 0.0f;
  m_emit_debt = 0.0f;
  if (burst > 0) emit(burst);
}

void ParticleSystem::stop(bool clear) {
  m_emitting = false;
  if (clear) m_count = 0;
}

float ParticleSystem::size_at(const Particle& p) const {
  if (end_size < 0) return p.size;
  // A lifetime of 0 counts as fully aged, which avoids dividing by zero. From size 0.3 to end size
  // 0.1, at age 0.75 of 1.5, t is 0.5 and the result 0.2.
  float t = p.lifetime > 0 ? clamp01(p.age / p.lifetime) : 1.0f;
  return p.size + (end_size - p.size) * t;
}

void ParticleSystem::spawn() {
  if (m_count >= static_cast<int>(m_pool.size())) return;  // a full pool drops new particles
  const GameObject& o = object();
  Quat rot = o.rotation();
  // Each draw advances the shared generator, so adding or removing one changes the later random
  // choices of a seeded run.
  Random& r = rng();
  // A direction within the cone around the object's up axis, spread evenly over the cap.
  float cos_max = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  // Equal steps in z cover equal areas of a sphere, so z is drawn evenly and not the angle. A
  // spread of 25 gives z from about 0.906 to 1; 180 gives the whole sphere.
  float z = r.range(cos_max, 1.0f);
  float phi = r.range(0.0f, 6.2831853f);
  float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 dir = rot * Vec3(s * std::cos(phi), z, s * std::sin(phi));
  // emit_box holds full edge lengths: an edge of 4 places particles from -2 to 2 along that axis
  // of the object.
  Vec3 offset = rot * (Vec3(r.range(-0.5f, 0.5f), r.range(-0.5f, 0.5f), r.range(-0.5f, 0.5f)) * emit_box);
  Particle& p = m_pool[static_cast<size_t>(m_count++)];
  p.position = o.position() + offset;
  p.velocity = dir * speed;
  p.age = 0.0f;
  // The varied lifetime, 1.2 to 1.5 seconds for a setting of 1.5, keeps a burst from vanishing all
  // at once.
  p.lifetime = lifetime * r.range(0.8f, 1.0f);
  p.size = size;
}

void ParticleSystem::emit(int n) {
  if (static_cast<int>(m_pool.size()) != std::max(max_particles, 0))
    m_pool.resize(static_cast<size_t>(std::max(max_particles, 0)));
  for (int i = 0; i < n; ++i) spawn();
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  for (int i = 0; i < m_count;) {
    Particle& p = m_pool[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle takes the dead one's place, keeping the live ones packed at the
      // front. The index stays put so that the moved particle is also advanced in this step.
      p = m_pool[static_cast<size_t>(--m_count)];
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!m_emitting) return;
  m_cycle_time += dt;
  // The step that reaches the end of a single cycle emits nothing; particles already alive play
  // out in later calls.
  if (!looping && m_cycle_time >= duration) {
    m_emitting = false;
    return;
  }
  if (looping && duration > 0 && m_cycle_time >= duration) {
    // The overshoot carries into the new cycle: 5.02 with a duration of 5 becomes 0.02. A step
    // longer than several cycles still throws one burst.
    m_cycle_time = std::fmod(m_cycle_time, duration);
    if (burst > 0) emit(burst);
  }
  // Fractions of a particle are carried over between frames. A rate of 20 at 60 frames per second
  // adds about 0.33 a frame, so roughly every third frame spawns one. Particles dropped by a full
  // pool are not owed later.
  m_emit_debt += rate * dt;
  int n = static_cast<int>(m_emit_debt);
  m_emit_debt -= static_cast<float>(n);
  emit(n);
}

void ParticleSystem::on_update() { simulate(engine().time().delta); }

void ParticleSystem::dump(nlohmann::json& entry) const {
  entry["playing"] = is_playing();
  entry["particles"] = m_count;
}

// --------------------------------------------------------------------------------------- RenderSettings

RenderSettings& RenderSettings::current() {
  // One object for the whole run; reset() assigns over it, so references to it stay valid.
  static RenderSettings s;
  return s;
}

}  // namespace ks
