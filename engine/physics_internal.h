#pragma once
// The Bullet side of the engine's physics, shared by the physics .cpp files only: what each component
// keeps on the Bullet side, the world's own record, and the conversions. Nothing outside engine/
// includes this; the vehicle package has its seam in engine/physics_native.h.
//
// Every Bullet object carries a typed pointer back to its owner: the user pointer of a collider's own
// object and of each compound child shape is its Collider*; a compound body's user pointer is its
// first child's Collider* (user index kCompoundBody tells the two apart).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math.h"
#include "engine/physics.h"

namespace ks {

namespace detail {

constexpr int kSingleCollider = 0;
constexpr int kCompoundBody = 1;
// A contact counts as touching up to this gap: resting contacts hover around zero and must not
// flicker out and in again. Triggers want a real overlap.
constexpr float kContactSlop = 0.01f;
constexpr float kTriggerSlop = 0.0f;
constexpr float kMaxRayLength = 1.0e5f;

inline btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 to_vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion to_bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform make_transform(Vec3 p, Quat q) { return btTransform(to_bt(glm::normalize(q)), to_bt(p)); }

inline Vec3 abs3(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

/// Every world made and not yet destroyed, newest last.
std::vector<PhysicsWorld*>& live_worlds();
/// The collider a Bullet object stands for (a compound body's child by index, else its first child).
Collider* collider_from(const btCollisionObject& o, int child_index);

struct ColliderNative {
  enum class Mode : uint8_t { None, Static, Trigger, Child };
  Mode mode = Mode::None;
  uint32_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionObject> object;  // Static: a btRigidBody of mass 0; Trigger: a btCollisionObject
  Rigidbody* body = nullptr;                  // the rigid body that moves it (Child, or Trigger on a body)
  int child_index = -1;
  Vec3 built_scale{0.0f};
  bool built_convex = false;
  bool shape_dirty = true;
  bool listed = false;  // in the world's dirty list
  bool registered = false;
};

struct BodyNative {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;
  std::vector<Collider*> children;
  std::vector<btActionInterface*> actions;  // in the Bullet world with the body
  uint32_t seen_version = UINT32_MAX;
  bool in_world = false;
  bool rebuild = true;  // compound or body kind changed: remove, rebuild, add again
  bool listed = false;
  bool registered = false;
  bool has_move_position = false;
  bool has_move_rotation = false;
  Vec3 move_position{0.0f};
  Quat move_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // The body object's world placement as a Bullet transform, made at its placement version
  // pose_version: a moved kinematic car and the volume riding on it share one.
  uint32_t pose_version = UINT32_MAX;
  btTransform pose;
};

struct PairRecord {
  uint64_t key;
  Collider* a;  // lower serial
  Collider* b;
  bool trigger;
  bool dead;
  bool swap;  // the source point's body 0 is b's side
  float impulse;
  // Where the pair met. Only a collision's enter reads these, so they are worked out for the pairs
  // that were not touching the step before only, from the first point recorded for the pair.
  const btManifoldPoint* source;
  const btCollisionObject* body0;
  const btCollisionObject* body1;
  Vec3 point;
  Vec3 normal;             // towards a
  Vec3 relative_velocity;  // a minus b
};

// A collider with its own Bullet object (static, trigger), as the step's placement check walks them:
// the object and the placement version last pushed to Bullet side by side, so the walk over every
// such collider touches one array and each object's version only.
struct Follower {
  const GameObject* object;
  Collider* collider;
  uint32_t seen_version;
};

struct WorldNative;

// What the pair rules need to know about one side.
struct SideInfo {
  Rigidbody* rb = nullptr;
  int layer = 0;
  bool trigger = false;
  bool dynamic = false;
};

struct PairFilter : btOverlapFilterCallback {
  WorldNative* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldNative {
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB, held from
  // the start); a level touches a few dozen pairs at once. Past a pool Bullet allocates one by one.
  static btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }

  explicit WorldNative(PhysicsWorld& o);
  ~WorldNative();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config{pool_sizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  uint32_t layer_masks[kLayerCount];

  std::vector<Collider*> colliders;  // registered with this world
  std::vector<Rigidbody*> bodies;    // registered with this world
  // Colliders with their own Bullet object: static ones and volumes on no body (their objects are
  // watched, see GameObject::watch_placement), and volumes riding on a body (moved with it).
  std::vector<Follower> following;
  std::vector<Follower> riders;
  uint64_t seen_watched_moves = 0;  // GameObject::watched_moves() at the last check of `following`
  bool recheck_following = true;
  std::vector<Rigidbody*> live_bodies;  // bodies in the Bullet world
  std::vector<Collider*> dirty_colliders;
  std::vector<Rigidbody*> dirty_bodies;
  std::vector<Collider*> scratch;
  std::vector<PairRecord> pairs_prev, pairs_cur, exits;
  // Shapes replaced while a compound or a pair may still point at them; dropped after the changes.
  std::vector<std::unique_ptr<btCollisionShape>> retired_shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> retired_meshes;
  uint32_t next_serial = 1;
  bool dispatching = false;
  bool stepping = false;
  bool refilter_all = false;
  bool warned_dispatch_flush = false;
  double* bullet_seconds = nullptr;  // benchmarks: where Bullet's own step time adds up

  // registration
  void register_collider(Collider& c);
  void register_body(Rigidbody& rb);
  void mark(Collider& c);
  void mark(Rigidbody& rb);
  void mark_subtree_colliders(GameObject& root);
  void forget(Collider& c);
  void forget(Rigidbody& rb);

  // pending changes
  void apply_pending();
  void reconcile(Collider& c);
  void rebuild_body(Rigidbody& rb);
  void remove_body(Rigidbody& rb);
  void detach(Collider& c);
  void purge_pairs(const Collider& c);
  /// The collider's pose is pushed to Bullet again at the next step, moved or not.
  void replace_next_step(const Collider& c);
  Rigidbody* find_body_for(const Collider& c) const;
  void refilter();

  // the step
  void step(float dt);
  void sync_in(float dt);
  void rescale_volume(Collider& c, Vec3 scale);
  const btTransform& object_pose(Rigidbody& rb);
  void write_back();
  void collect();
  void describe_new_collisions();
  void dispatch();
  void wake_region(const btVector3& mn, const btVector3& mx);

  // helpers (the static ones reach the components' private parts for code outside this struct)
  static ColliderNative* nat(const Collider& c) { return c.m_native.get(); }
  static BodyNative* nat(const Rigidbody& rb) { return rb.m_native.get(); }
  static PhysicsWorld* world_of(const Rigidbody& rb) { return rb.m_world; }
  static Rigidbody* body_of(const Collider& c) { return c.m_native ? c.m_native->body : nullptr; }
  static SideInfo side_of(const btCollisionObject& o, const Collider& c);
  bool should_pair(const btCollisionObject& o0, const btCollisionObject& o1) const;
  bool layers_collide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (layer_masks[a] >> b) & 1u;
  }
  btTransform collider_world_transform(const Collider& c) const;
  /// The same for a trigger riding on rb, read from the body's object where that is exact.
  btTransform riding_transform(const Collider& c, Rigidbody& rb, Vec3 scale);
  bool build_shape(Collider& c, bool convex);
  void apply_body_props(Rigidbody& rb);
};

}  // namespace detail

using detail::BodyNative;
using detail::ColliderNative;
using detail::PairRecord;
using detail::WorldNative;

using detail::abs3;
using detail::collider_from;
using detail::kCompoundBody;
using detail::kContactSlop;
using detail::kMaxRayLength;
using detail::kSingleCollider;
using detail::kTriggerSlop;
using detail::live_worlds;
using detail::make_transform;
using detail::to_bt;
using detail::to_quat;
using detail::to_vec;

}  // namespace ks
