#pragma once
// What the game sees of drawing: pictures, materials, mesh renderers, lights, cameras, particle systems
// and the scene-wide sky and fog settings. Plain engine state, no GL: the renderer's scene extractor
// reads it once a frame (render/scene_extract.h), so everything here also works headless.
//
//   Texture          a picture from a file or made in code (a download, a generated pattern)
//   Material         colour, picture and its offset, emission and its keyword, named properties
//   MeshRenderer     built-in meshes (one or several parts) with their material slots
//   Light            directional (the sun), point or spot
//   Camera           depth, field of view, clip planes, per-layer cull distances, background
//   ParticleSystem   a CPU simulation of camera-facing particles in a fixed pool
//   RenderSettings   the sky material, fog, ambient light and the default sun
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ks {

// ---------------------------------------------------------------------------------------------- Texture

/// A picture. Made once and shared; the renderer uploads it on first use and again after each change.
class Texture {
 public:
  /// The texture of a picture file (relative paths are under the assets folder); one per path.
  static std::shared_ptr<Texture> from_file(const std::string& path);
  /// A picture from 8-bit RGBA pixels, top row first.
  static std::shared_ptr<Texture> from_pixels(int width, int height, std::vector<uint8_t> rgba);
  /// The texture with that id, or null when it is gone.
  static std::shared_ptr<Texture> find(int id);

  ~Texture();
  /// A small number that names this texture (what RawImage::texture_id holds).
  int id() const { return m_id; }
  /// The file, empty for pictures made in code.
  const std::string& path() const { return m_path; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& pixels() const { return m_rgba; }
  /// Replaces the pixels; the renderer uploads them before the next frame.
  void set_pixels(int width, int height, std::vector<uint8_t> rgba);
  /// Grows with every change of the pixels.
  uint32_t revision() const { return m_revision; }

  /// The renderer keeps its own id and the revision it uploaded here (see render/scene_extract.h).
  struct RenderCache {
    uint64_t renderer = 0;  ///< serial of the renderer the id belongs to
    int id = -1;
    uint32_t revision = 0;
  };
  mutable RenderCache render_cache;

  explicit Texture(int id) : m_id(id) {}

 private:
  int m_id;
  std::string m_path;
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_rgba;
  uint32_t m_revision = 1;
};

// --------------------------------------------------------------------------------------------- Material

/// How a surface looks. Shared by the renderers that hold it, so a change shows on all of them.
/// Named properties follow the usual shader names: "_Color" and "_EmissionColor" are the fields below,
/// "_MainTex" is the main picture; any other name is kept in a small list (writes are rare).
class Material {
 public:
  Material() = default;
  explicit Material(Vec4 color) : color(color) {}
  /// A copy with its own properties (what a renderer's own material is made from).
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  std::string name;
  Vec4 color{1.0f};
  std::shared_ptr<Texture> texture;
  Vec2 texture_offset{0.0f};
  Vec2 texture_scale{1.0f};
  /// Added to the lit colour while the "_EMISSION" keyword is on.
  Vec4 emission_color{0.0f};

  /// Sets the main picture from a file (empty clears it).
  void set_texture(const std::string& path);
  /// "_MainTex" moves the main picture; other names are kept for whoever reads them.
  void set_texture_offset(std::string_view property, Vec2 offset);
  Vec2 texture_offset_of(std::string_view property) const;

  void enable_keyword(std::string_view keyword);
  void disable_keyword(std::string_view keyword);
  bool is_keyword_enabled(std::string_view keyword) const;
  /// Whether emission is drawn: the "_EMISSION" keyword, kept as a flag so drawing needs no lookup.
  bool emission_on() const { return m_emission; }
  /// "_OutlineWidth" and "_OutlineColor" of hover-outline materials, kept as fields for drawing.
  float outline_width() const { return m_outline_width; }
  Vec4 outline_color() const { return m_outline_color; }

  void set_float(std::string_view property, float value);
  /// The value of a float property, fallback when never set.
  float get_float(std::string_view property, float fallback = 0.0f) const;
  void set_color(std::string_view property, Vec4 value);
  Vec4 get_color(std::string_view property, Vec4 fallback = Vec4(0.0f)) const;
  bool has_property(std::string_view property) const;

 private:
  std::vector<std::string> m_keywords;
  std::vector<std::pair<std::string, float>> m_floats;
  std::vector<std::pair<std::string, Vec4>> m_colors;
  std::vector<std::pair<std::string, Vec2>> m_offsets;
  bool m_emission = false;
  float m_outline_width = 0.0f;
  Vec4 m_outline_color{0.0f};
};

// ----------------------------------------------------------------------------------------- MeshRenderer

/// The built-in meshes, unit-sized and centred (the renderer's Mesh has the same order).
enum class MeshShape : uint8_t { Box, Cylinder, Plane, Ramp, Sphere, Quad };

/// One piece of a model: a shape placed relative to the object, drawn with one material slot.
struct MeshPart {
  MeshShape shape = MeshShape::Box;
  Mat4 local{1.0f};
  int material = 0;
};

class MeshRenderer;

/// The parts of one renderer, read like a vector. Renderers with identical parts (the same tree, the
/// same cone) can share one exactly sized copy (share_identical_parts); a write to a shared list
/// first gives it a copy of its own, so sharing never shows.
class MeshParts {
 public:
  MeshParts() = default;

  const MeshPart* begin() const { return m_list ? m_list->data() : nullptr; }
  const MeshPart* end() const { return begin() + size(); }
  size_t size() const { return m_list ? m_list->size() : 0; }
  bool empty() const { return size() == 0; }
  const MeshPart& operator[](size_t i) const { return (*m_list)[i]; }
  const MeshPart& back() const { return m_list->back(); }
  MeshPart& operator[](size_t i) { return own()[i]; }
  MeshPart& back() { return own().back(); }
  void push_back(const MeshPart& part) { own().push_back(part); }
  void clear() {
    if (m_list && m_list.use_count() == 1)
      m_list->clear();  // keeps its storage for the parts that usually follow
    else
      m_list.reset();
  }

  /// Whether another renderer reads the same storage.
  bool shared() const { return m_list && m_list.use_count() > 1; }

 private:
  friend void share_identical_parts(const std::vector<MeshRenderer*>& renderers);
  std::vector<MeshPart>& own() { return m_list && m_list.use_count() == 1 ? *m_list : own_copy(); }
  std::vector<MeshPart>& own_copy();
  std::shared_ptr<std::vector<MeshPart>> m_list;
};

/// Draws its parts at its object's placement. Several parts make a composed model (a car body, its
/// lamps); a part's material slot picks from `materials`.
class MeshRenderer : public Component {
 public:
  MeshRenderer();
  explicit MeshRenderer(MeshShape shape, std::shared_ptr<Material> material = {});
  ~MeshRenderer() override;
  std::string_view type_name() const override { return "MeshRenderer"; }

  MeshParts parts;
  std::vector<std::shared_ptr<Material>> materials;

  /// Adds a part placed relative to the object.
  MeshPart& add_part(MeshShape shape, Vec3 position, Vec3 scale = Vec3(1.0f), Quat rotation = Quat(1, 0, 0, 0),
                     int material = 0);
  /// The material in a slot (null when the slot is empty); changes show on every holder.
  const std::shared_ptr<Material>& shared_material(size_t slot = 0) const;
  void set_material(std::shared_ptr<Material> m, size_t slot = 0);
  /// This renderer's own material in a slot, copied from the shared one the first time it is asked for.
  Material& material(size_t slot = 0);

  void dump(nlohmann::json& entry) const override;

  /// Every renderer that is enabled on an object active in the hierarchy (the drawing list).
  static const std::vector<MeshRenderer*>& live();

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  std::vector<bool> m_own;
  size_t m_live_slot = SIZE_MAX;
};

/// Once a scene is built: renderers whose parts are the same (bit for bit) read one copy of them,
/// stored in exactly its size. Nothing drawn changes.
void share_identical_parts(const std::vector<MeshRenderer*>& renderers);

// ------------------------------------------------------------------------------------------------ Light

/// A mesh renderer for a model built part by part with add_part (a plain one starts with a unit box).
MeshRenderer& add_model_renderer(GameObject& o);
/// A sky material drawn as a gradient of three colours (top, horizon, below the horizon).
std::shared_ptr<Material> gradient_sky(Vec4 top, Vec4 horizon, Vec4 bottom);

enum class LightType : uint8_t { Directional, Point, Spot };

/// A light on its object: directional lights shine along the object's forward axis and the brightest
/// one is the sun; point and spot lights sit at the object (spots shine along its forward axis).
class Light : public Component {
 public:
  Light() = default;
  explicit Light(LightType type) : type(type) {}
  ~Light() override;
  std::string_view type_name() const override { return "Light"; }

  LightType type = LightType::Point;
  Vec4 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spot_angle = 30.0f;  ///< full cone angle, degrees

  static const std::vector<Light*>& live();

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  size_t m_live_slot = SIZE_MAX;
};

// ----------------------------------------------------------------------------------------------- Camera

/// A view of the scene. The enabled camera of highest depth is the one drawn.
class Camera : public Component {
 public:
  Camera() = default;
  ~Camera() override;
  std::string_view type_name() const override { return "Camera"; }

  enum class Clear : uint8_t { Sky, SolidColor };

  float depth = 0.0f;
  float field_of_view = 60.0f;  ///< vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  Clear clear = Clear::Sky;
  Vec4 background{0.19f, 0.3f, 0.47f, 1.0f};
  /// Per-layer draw distances; 0 means the far clip plane.
  std::array<float, 32> layer_cull_distances{};

  void set_layer_cull_distances(const std::array<float, 32>& d) { layer_cull_distances = d; }

  /// The enabled camera of highest depth on an active object (the first enabled wins a tie), or null.
  static Camera* main();
  static const std::vector<Camera*>& live();

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  size_t m_live_slot = SIZE_MAX;
};

// --------------------------------------------------------------------------------------- ParticleSystem

/// Sprites thrown from the object and fading over their life: coins' sparkle, boost flames, rain, snow,
/// fireflies, fireworks. Advanced in game time (so it pauses with the game) from the engine's random
/// generator (so runs repeat). Particles live in a fixed pool of max_particles.
class ParticleSystem : public Component {
 public:
  ParticleSystem();
  ~ParticleSystem() override;
  std::string_view type_name() const override { return "ParticleSystem"; }

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
  };

  bool play_on_awake = true;  ///< plays each time the object is shown
  bool looping = true;
  float duration = 5.0f;  ///< seconds of emission per cycle
  float rate = 20.0f;     ///< particles per second while emitting
  int burst = 0;          ///< particles thrown at once when a cycle starts
  float lifetime = 1.5f;
  float speed = 2.0f;
  float spread = 25.0f;  ///< half-angle of the cone around the object's up axis, degrees
  Vec3 emit_box{0.0f};   ///< size of the box (in the object's axes) particles start in; 0 = a point
  Vec3 gravity{0.0f};    ///< acceleration, m/s^2, world axes
  float size = 0.3f;
  float end_size = -1.0f;  ///< size at the end of life; below 0 keeps `size`
  Vec4 color{1.0f};
  Vec4 end_color{1.0f, 1.0f, 1.0f, 0.0f};
  std::shared_ptr<Texture> texture;  ///< null draws soft round spots
  int max_particles = 256;

  /// Starts emitting (from a fresh cycle); particles still alive stay.
  void play();
  /// Stops emitting; with clear, live particles go too, else they die out.
  void stop(bool clear = false);
  /// Emitting or with particles still alive.
  bool is_playing() const { return m_emitting || m_count > 0; }
  bool is_emitting() const { return m_emitting; }
  /// Throws n particles now, emitting or not.
  void emit(int n);
  /// Advances by dt seconds (called every frame with the game's frame time).
  void simulate(float dt);

  int particle_count() const { return m_count; }
  const Particle* particles() const { return m_pool.data(); }
  /// Colour of a particle by the fraction of its life gone.
  Vec4 color_at(float life01) const { return color + (end_color - color) * life01; }
  float size_at(const Particle& p) const;

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

  static const std::vector<ParticleSystem*>& live();

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  void spawn();
  std::vector<Particle> m_pool;
  int m_count = 0;
  bool m_emitting = false;
  float m_cycle_time = 0.0f;
  float m_emit_debt = 0.0f;
  size_t m_live_slot = SIZE_MAX;
};

// --------------------------------------------------------------------------------------- RenderSettings

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

/// The scene-wide look. A sky material is read as: its picture (an all-round panorama) tinted by its
/// colour, or without one a gradient of the colours "_TopColor", "_HorizonColor", "_BottomColor"; and
/// its float "_Rotation" turns it about the vertical axis in degrees.
struct RenderSettings {
  std::shared_ptr<Material> skybox;
  bool fog = false;
  FogMode fog_mode = FogMode::Linear;
  Vec4 fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  float fog_density = 0.01f;
  float fog_start = 0.0f;
  float fog_end = 300.0f;
  Vec4 ambient_light{0.42f, 0.45f, 0.5f, 1.0f};
  /// The sun when the scenes have no enabled directional light.
  Vec3 sun_direction{0.35f, -0.8f, 0.45f};
  Vec4 sun_color{1.0f, 0.95f, 0.85f, 1.0f};
  float sun_intensity = 1.0f;

  /// The one set of settings in force; scenes write what they need when they start.
  static RenderSettings& current();
  /// Back to the defaults (a fresh run, tests).
  static void reset() { current() = RenderSettings{}; }
};

/// Gradient colours of a sky material without a picture, and the defaults used when a colour is unset.
inline const Vec4 kSkyTopDefault{0.25f, 0.45f, 0.85f, 1.0f};
inline const Vec4 kSkyHorizonDefault{0.75f, 0.85f, 0.95f, 1.0f};
inline const Vec4 kSkyBottomDefault{0.35f, 0.33f, 0.3f, 1.0f};

}  // namespace ks
