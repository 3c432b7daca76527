#pragma once
// Physics: rigid bodies, collision shapes, trigger volumes, contact events and ray casts, on Bullet.
// Bullet itself stays behind these types: nothing here includes a Bullet header.
//
// Sections: ForceMode and Freeze · Rigidbody · Collider and its shapes · Collision and RaycastHit ·
// PhysicsWorld (the system the frame loop steps) · physics:: queries and layers.
//
// Rules the game relies on:
//   - One step of 0.02 s at a time. Each step: poses of moved static, trigger and kinematic colliders
//     are pushed to Bullet; drag is applied (drag d scales velocity by 1 / (1 + d*dt)); Bullet steps;
//     dynamic bodies write their pose back to their object; then trigger enter/stay/exit and collision
//     enter callbacks run, one record per pair of colliders.
//   - Events need a rigid body on at least one side (kinematic counts for triggers; a collision needs a
//     dynamic body). They go to the enabled components of both colliders' objects, and of the rigid
//     body's object when the collider sits on a child of it.
//   - A collider that is disabled, hidden or destroyed while touching leaves its pairs silently: no exit
//     fires. Enabling it again while overlapping gives a fresh enter.
//   - Adding, enabling, disabling and removing colliders and bodies from inside a callback is safe; the
//     world takes the change at the end of the step.
//   - Non-trigger colliders on a rigid body's object or its children form one compound body; a trigger
//     stays its own volume that follows its object. A compound child's offset from its body is taken
//     when the body is built (adding or enabling a collider rebuilds it), not every step.
//   - Layers: 32, an object's layer() decides; the collision matrix starts all-on. A compound body uses
//     the layer of the rigid body's object. Layers are read when two things first come near each
//     other: a layer changed while touching takes effect from their next meeting.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace ks {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct BodyNative;
struct ColliderNative;
struct WorldNative;
}  // namespace detail

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
/// Objects on this layer are skipped by ray casts that use the default mask and by the wheels of cars.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = ~0u;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

enum class ForceMode {
  Force,           ///< newtons, over this step
  Acceleration,    ///< m/s², over this step, mass ignored
  Impulse,         ///< N·s, at once
  VelocityChange,  ///< m/s, at once, mass ignored
};

enum class Freeze : uint8_t {
  None = 0,
  PositionX = 1 << 0,
  PositionY = 1 << 1,
  PositionZ = 1 << 2,
  RotationX = 1 << 3,
  RotationY = 1 << 4,
  RotationZ = 1 << 5,
  Position = PositionX | PositionY | PositionZ,
  Rotation = RotationX | RotationY | RotationZ,
  All = Position | Rotation,
};
constexpr Freeze operator|(Freeze a, Freeze b) { return Freeze(uint8_t(a) | uint8_t(b)); }
constexpr bool has_freeze(Freeze set, Freeze flag) { return (uint8_t(set) & uint8_t(flag)) != 0; }

// ---------------------------------------------------------------------------------------------
// Rigidbody
// ---------------------------------------------------------------------------------------------

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;
  std::string_view type_name() const override { return "Rigidbody"; }

  float mass() const { return m_mass; }
  /// Mass in kg (clamped to at least 1e-4); takes effect at once.
  void set_mass(float kg);
  /// Linear drag d: each step velocity is scaled by 1 / (1 + d*dt).
  float drag() const { return m_drag; }
  void set_drag(float d) { m_drag = d < 0 ? 0 : d; }
  float angular_drag() const { return m_angular_drag; }
  void set_angular_drag(float d) { m_angular_drag = d < 0 ? 0 : d; }
  bool is_kinematic() const { return m_kinematic; }
  /// A kinematic body is moved by its object (or move_position) and pushes dynamic ones; no forces.
  void set_kinematic(bool on);
  bool use_gravity() const { return m_use_gravity; }
  void set_use_gravity(bool on);
  Freeze constraints() const { return m_freeze; }
  /// Frozen position axes and rotation axes (world axes).
  void set_constraints(Freeze f);

  Vec3 velocity() const;
  /// Sets the linear velocity and wakes the body (frozen axes stay at zero).
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);
  void add_force(Vec3 f, ForceMode mode = ForceMode::Force);
  void add_torque(Vec3 t, ForceMode mode = ForceMode::Force);
  /// Kinematic: moves there in the next step. Dynamic: teleports, keeping the velocity.
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  /// Resting bodies sleep and skip simulation until something touches them.
  bool is_sleeping() const;
  void wake_up();
  /// In the physics world right now (enabled, its object shown, a world exists).
  bool in_world() const;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldNative;
  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angular_drag = 0.05f;
  bool m_kinematic = false;
  bool m_use_gravity = true;
  Freeze m_freeze = Freeze::None;
  PhysicsWorld* m_world = nullptr;
  std::unique_ptr<detail::BodyNative> m_native;
};

// ---------------------------------------------------------------------------------------------
// Colliders
// ---------------------------------------------------------------------------------------------

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  ShapeKind kind() const { return m_kind; }
  bool is_trigger() const { return m_trigger; }
  void set_trigger(bool on);
  /// Offset of the shape from its object, in the object's local (scaled) space.
  Vec3 center() const { return m_center; }
  void set_center(Vec3 c);
  /// The rigid body that moves this collider: on its own object or the nearest one above it.
  Rigidbody* attached_rigidbody() const;
  /// World-space bounds of the shape as placed in the last step (zero box when not in the world).
  void bounds(Vec3& min, Vec3& max) const;
  /// In the physics world right now.
  bool in_world() const;

 protected:
  explicit Collider(ShapeKind kind);
  void on_enabled() override;
  void on_disabled() override;
  /// The shape's dimensions changed: rebuild it at the next step.
  void shape_changed();

 private:
  friend class PhysicsWorld;
  friend struct detail::WorldNative;
  ShapeKind m_kind;
  bool m_trigger = false;
  Vec3 m_center{0.0f};
  PhysicsWorld* m_world = nullptr;
  std::unique_ptr<detail::ColliderNative> m_native;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  explicit BoxCollider(Vec3 size, Vec3 center = Vec3(0.0f), bool trigger = false);
  std::string_view type_name() const override { return "BoxCollider"; }
  /// Full edge lengths, before the object's scale.
  Vec3 size() const { return m_size; }
  void set_size(Vec3 s);

 private:
  Vec3 m_size{1.0f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  explicit SphereCollider(float radius, Vec3 center = Vec3(0.0f), bool trigger = false);
  std::string_view type_name() const override { return "SphereCollider"; }
  float radius() const { return m_radius; }
  void set_radius(float r);

 private:
  float m_radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  CapsuleCollider(float radius, float height, int axis = 1, Vec3 center = Vec3(0.0f));
  std::string_view type_name() const override { return "CapsuleCollider"; }
  float radius() const { return m_radius; }
  /// Total height, caps included.
  float height() const { return m_height; }
  /// 0 = X, 1 = Y, 2 = Z.
  int axis() const { return m_axis; }
  void set_dimensions(float radius, float height, int axis = 1);

 private:
  float m_radius = 0.5f;
  float m_height = 2.0f;
  int m_axis = 1;
};

/// A triangle mesh. Static or trigger: the exact triangles. On a dynamic body: their convex hull.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ShapeKind::Mesh) {}
  MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices);
  std::string_view type_name() const override { return "MeshCollider"; }
  const std::vector<Vec3>& vertices() const { return m_vertices; }
  const std::vector<int>& indices() const { return m_indices; }
  /// Three indices per triangle.
  void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);

 private:
  std::vector<Vec3> m_vertices;
  std::vector<int> m_indices;
};

// ---------------------------------------------------------------------------------------------
// Events and queries
// ---------------------------------------------------------------------------------------------

/// What on_collision_enter receives: everything about the other side, and where they met.
struct Collision {
  GameObject* other = nullptr;     ///< the other side's rigid body object, else its collider's object
  Collider* collider = nullptr;    ///< the other collider
  Rigidbody* rigidbody = nullptr;  ///< the other side's rigid body, if any
  Vec3 point{0.0f};                ///< a contact point, world space
  Vec3 normal{0.0f};               ///< from the other side towards this one
  float impulse = 0.0f;            ///< total impulse of the contact in this step (N·s)
  Vec3 relative_velocity{0.0f};    ///< this side's velocity minus the other's
};

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

// ---------------------------------------------------------------------------------------------
// The world
// ---------------------------------------------------------------------------------------------

/// The physics system. Create one beside the Engine (it registers itself with the running engine
/// and becomes the current world); physics components that go live without one log an error.
class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world components join (the most recently created one still alive), or nullptr.
  static PhysicsWorld* current();
  /// Whether w is a world that still exists (for owners of Bullet objects that outlive a world).
  static bool is_live(const PhysicsWorld* w);

  void fixed_step(float dt) override;
  void on_component_removed(Component& c) override;

  Vec3 gravity() const;
  void set_gravity(Vec3 g);
  /// Whether objects on layers a and b collide and touch (both directions).
  void set_layer_collision(int a, int b, bool on);
  bool layers_collide(int a, int b) const;
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                    bool hit_triggers);
  /// Takes pending additions and removals now (outside a step's callbacks only).
  void flush();
  /// Number of contact pairs touching after the last step (tests and dumps).
  size_t touching_pairs() const;

  detail::WorldNative& native() { return *m_native; }

 private:
  friend class Rigidbody;
  friend class Collider;
  std::unique_ptr<detail::WorldNative> m_native;
};

namespace physics {
/// First hit along the ray in the current world; triggers only when asked.
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                  uint32_t layer_mask = kDefaultRaycastLayers, bool hit_triggers = false);
/// Whether layers a and b collide (collision matrix of the current world).
void set_layer_collision(int a, int b, bool on);
bool layers_collide(int a, int b);
Vec3 gravity();
void set_gravity(Vec3 g);
}  // namespace physics

}  // namespace ks
