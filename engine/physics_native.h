#pragma once
// The Bullet objects behind the engine's physics types, for the vehicle package's .cpp files (which
// build on Bullet's raycast vehicle). Gameplay code never includes this. Only forward declarations
// here: the Bullet headers stay in the .cpp files that use them.
#include "engine/math.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;
class btActionInterface;
class btBroadphaseInterface;

namespace ks {
class PhysicsWorld;
class Rigidbody;
class Collider;

namespace physics_native {

/// The Bullet world behind a PhysicsWorld.
btDiscreteDynamicsWorld& world(PhysicsWorld& w);
/// The body behind a rigid body, after taking the world's pending changes; nullptr when it is not in
/// a world (disabled, hidden, or no world exists). Do not call from inside a contact callback.
btRigidBody* body(Rigidbody& rb);
/// Ties an action (a raycast vehicle) to a body: it is in the Bullet world exactly while the body is,
/// and it is dropped when the body goes away. The caller keeps owning it.
void attach_action(Rigidbody& rb, btActionInterface* action);
/// Unties an action from whichever body of the world holds it (safe when that body is gone).
void detach_action(PhysicsWorld& w, btActionInterface* action);
/// The world a rigid body belongs to, or nullptr.
PhysicsWorld* world_of(Rigidbody& rb);
/// The collider a Bullet object stands for; child_index picks the child of a compound body (pass -1
/// when unknown: the first child). nullptr for objects that carry none.
Collider* collider_of(const btCollisionObject& o, int child_index);
/// The layer that decides what this object collides with and which rays see it.
int layer_of(const btCollisionObject& o);

struct RayHit {
  const btCollisionObject* object = nullptr;
  int child = -1;  ///< child of a compound body, else -1
  float fraction = 1.0f;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
};
/// Says whether a ray may stop at an object (child: the compound child hit, or -1).
using RayAccept = bool (*)(const btCollisionObject& o, int child, const void* context);
/// Closest hit between from and to among the objects accept takes. Exact against boxes: Bullet's own
/// convex ray test is iterative and loses millimetres on large boxes, which makes wheels jitter.
/// A ray that starts inside a box does not hit that box.
bool ray_closest(PhysicsWorld& w, Vec3 from, Vec3 to, RayAccept accept, const void* context, RayHit& out);
/// The same test over any Bullet broadphase (a world built by hand, as the benchmarks' plain-Bullet
/// side is, casts its wheel rays exactly as the engine's cars do).
bool ray_closest(btBroadphaseInterface& broadphase, Vec3 from, Vec3 to, RayAccept accept, const void* context,
                 RayHit& out);

/// While set, every step adds the wall time of Bullet's own stepSimulation to *seconds (benchmarks
/// measure the engine's step against it). nullptr stops it.
void set_step_clock(PhysicsWorld& w, double* seconds);

}  // namespace physics_native
}  // namespace ks
