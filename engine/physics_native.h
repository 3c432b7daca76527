#pragma once
// The Bullet objects behind the engine's physics types, for the vehicle package's .cpp files (which
// build on Bullet's raycast vehicle). Gameplay code never includes this. Only forward declarations
// here: the Bullet headers stay in the .cpp files that use them.
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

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
/// The collider a Bullet object stands for; child_index picks the child of a compound body (pass -1
/// when unknown: the first child). nullptr for objects that carry none.
Collider* collider_of(const btCollisionObject& o, int child_index);
/// The layer that decides what this object collides with and which rays see it.
int layer_of(const btCollisionObject& o);

}  // namespace physics_native
}  // namespace ks
