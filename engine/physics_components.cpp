// Physics component methods (Rigidbody, Collider and the shapes) and the native access the vehicle
// package reaches through engine/physics_native.h.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_internal.h"
#include "engine/physics_native.h"

namespace ks {

// =============================================================================================
// Component methods
// =============================================================================================

namespace {

PhysicsWorld* world_for(std::string_view what, const GameObject& o) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      log_error("{} on '{}' has no physics world: create a ks::PhysicsWorld beside the Engine", what, o.name());
    }
  }
  return w;
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (m_world) m_world->native().forget(*this);
}

void Rigidbody::on_enabled() {
  if (!m_world) m_world = world_for("a rigid body", object());
  if (!m_world) return;
  WorldNative& w = m_world->native();
  w.mark(*this);
  m_native->rebuild = true;
  // Colliders below may now belong to this body.
  w.mark_subtree_colliders(object());
}

void Rigidbody::on_disabled() {
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Rigidbody::set_mass(float kg) {
  m_mass = std::max(kg, 1e-4f);
  if (m_native && m_native->body && !m_kinematic) {
    btRigidBody& b = *m_native->body;
    btVector3 inertia(0, 0, 0);
    b.getCollisionShape()->calculateLocalInertia(m_mass, inertia);
    b.setMassProps(m_mass, inertia);
    b.updateInertiaTensor();
  }
}

void Rigidbody::set_kinematic(bool on) {
  if (m_kinematic == on) return;
  m_kinematic = on;
  if (m_world && m_native) {
    // Kinematic and dynamic bodies sit in different broadphase sets and take different shapes.
    m_native->rebuild = true;
    m_world->native().mark(*this);
    m_world->native().mark_subtree_colliders(object());
  }
}

void Rigidbody::set_use_gravity(bool on) {
  m_use_gravity = on;
  if (m_world && m_native && m_native->body) m_world->native().apply_body_props(*this);
}

void Rigidbody::set_constraints(Freeze f) {
  m_freeze = f;
  if (m_world && m_native && m_native->body) m_world->native().apply_body_props(*this);
}

Vec3 Rigidbody::velocity() const {
  return m_native && m_native->body ? to_vec(m_native->body->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::set_velocity(Vec3 v) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  b.setLinearVelocity(to_bt(v) * b.getLinearFactor());
  b.activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
  return m_native && m_native->body ? to_vec(m_native->body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  b.setAngularVelocity(to_bt(w) * b.getAngularFactor());
  b.activate(true);
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(to_bt(f)); break;
    case ForceMode::Acceleration: b.applyCentralForce(to_bt(f * m_mass)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(to_bt(f)); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(to_bt(f * m_mass)); break;
  }
  b.activate(true);
}

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
  if (!m_native || !m_native->body || m_kinematic) return;
  btRigidBody& b = *m_native->body;
  switch (mode) {
    case ForceMode::Force: b.applyTorque(to_bt(t)); break;
    case ForceMode::Acceleration: b.applyTorque(to_bt(t) * m_mass); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(to_bt(t)); break;
    case ForceMode::VelocityChange: b.applyTorqueImpulse(to_bt(t) * m_mass); break;
  }
  b.activate(true);
}

void Rigidbody::move_position(Vec3 p) {
  if (!m_native) {
    object().set_position(p);
    return;
  }
  m_native->has_move_position = true;
  m_native->move_position = p;
}

void Rigidbody::move_rotation(Quat q) {
  if (!m_native) {
    object().set_rotation(q);
    return;
  }
  m_native->has_move_rotation = true;
  m_native->move_rotation = glm::normalize(q);
}

bool Rigidbody::is_sleeping() const {
  return m_native && m_native->in_world && !m_kinematic && !m_native->body->isActive();
}

void Rigidbody::wake_up() {
  if (m_native && m_native->body) m_native->body->activate(true);
}

bool Rigidbody::in_world() const { return m_native && m_native->in_world; }

void Rigidbody::dump(nlohmann::json& entry) const {
  const Vec3 v = velocity();
  entry["velocity"] = {v.x, v.y, v.z};
  entry["drag"] = m_drag;
  entry["kinematic"] = m_kinematic;
}

Collider::Collider(ShapeKind kind) : m_kind(kind) {}

Collider::~Collider() {
  if (m_world) m_world->native().forget(*this);
}

void Collider::on_enabled() {
  if (!m_world) m_world = world_for("a collider", object());
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Collider::on_disabled() {
  if (!m_world) return;
  m_world->native().mark(*this);
}

void Collider::shape_changed() {
  if (m_native) m_native->shape_dirty = true;
  if (m_world) m_world->native().mark(*this);
}

void Collider::set_trigger(bool on) {
  if (m_trigger == on) return;
  m_trigger = on;
  if (m_world) m_world->native().mark(*this);
}

void Collider::set_center(Vec3 c) {
  m_center = c;
  if (m_world && m_native) m_world->native().replace_next_step(*this);
  if (m_world && m_native && m_native->mode == ColliderNative::Mode::Child) m_world->native().mark(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  if (m_native && m_native->mode != ColliderNative::Mode::None) return m_native->body;
  for (const GameObject* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

bool Collider::in_world() const { return m_native && m_native->mode != ColliderNative::Mode::None; }

void Collider::bounds(Vec3& mn, Vec3& mx) const {
  mn = mx = Vec3(0.0f);
  if (!in_world()) return;
  btVector3 a, b;
  if (m_native->object) {
    m_native->object->getCollisionShape()->getAabb(m_native->object->getWorldTransform(), a, b);
  } else {
    const BodyNative& bn = *WorldNative::nat(*m_native->body);
    const btTransform t = bn.body->getWorldTransform() * bn.compound->getChildTransform(m_native->child_index);
    m_native->shape->getAabb(t, a, b);
  }
  mn = to_vec(a);
  mx = to_vec(b);
}

BoxCollider::BoxCollider(Vec3 size, Vec3 center, bool trigger) : Collider(ShapeKind::Box), m_size(size) {
  set_center(center);
  set_trigger(trigger);
}

void BoxCollider::set_size(Vec3 s) {
  m_size = s;
  shape_changed();
}

SphereCollider::SphereCollider(float radius, Vec3 center, bool trigger)
    : Collider(ShapeKind::Sphere), m_radius(radius) {
  set_center(center);
  set_trigger(trigger);
}

void SphereCollider::set_radius(float r) {
  m_radius = r;
  shape_changed();
}

CapsuleCollider::CapsuleCollider(float radius, float height, int axis, Vec3 center)
    : Collider(ShapeKind::Capsule), m_radius(radius), m_height(height), m_axis(axis) {
  set_center(center);
}

void CapsuleCollider::set_dimensions(float radius, float height, int axis) {
  m_radius = radius;
  m_height = height;
  m_axis = axis;
  shape_changed();
}

MeshCollider::MeshCollider(std::vector<Vec3> vertices, std::vector<int> indices)
    : Collider(ShapeKind::Mesh), m_vertices(std::move(vertices)), m_indices(std::move(indices)) {}

void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  shape_changed();
}

// =============================================================================================
// Native access for the vehicle package
// =============================================================================================

namespace physics_native {

btDiscreteDynamicsWorld& world(PhysicsWorld& w) { return w.native().world; }

void set_step_clock(PhysicsWorld& w, double* seconds) { w.native().bullet_seconds = seconds; }

btRigidBody* body(Rigidbody& rb) {
  PhysicsWorld* w = WorldNative::world_of(rb);
  if (!w) return nullptr;
  w->flush();
  const BodyNative* b = WorldNative::nat(rb);
  return b && b->in_world ? b->body.get() : nullptr;
}

PhysicsWorld* world_of(Rigidbody& rb) { return WorldNative::world_of(rb); }

void attach_action(Rigidbody& rb, btActionInterface* action) {
  PhysicsWorld* w = WorldNative::world_of(rb);
  BodyNative* b = WorldNative::nat(rb);
  if (!w || !b) return;
  detach_action(*w, action);
  b->actions.push_back(action);
  if (b->in_world) w->native().world.addAction(action);
}

void detach_action(PhysicsWorld& w, btActionInterface* action) {
  WorldNative& n = w.native();
  for (Rigidbody* rb : n.bodies) {
    BodyNative* b = WorldNative::nat(*rb);
    if (!b || std::find(b->actions.begin(), b->actions.end(), action) == b->actions.end()) continue;
    std::erase(b->actions, action);
    if (b->in_world) n.world.removeAction(action);
  }
}

Collider* collider_of(const btCollisionObject& o, int child_index) { return collider_from(o, child_index); }

int layer_of(const btCollisionObject& o) {
  const auto* c = static_cast<const Collider*>(o.getUserPointer());
  if (!c) return kDefaultLayer;
  if (o.getUserIndex() == kCompoundBody)
    if (Rigidbody* rb = WorldNative::body_of(*c)) return rb->object().layer();
  return c->object().layer();
}

}  // namespace physics_native

}  // namespace ks
