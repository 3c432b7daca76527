// Physics queries: the exact ray test that the engine's ray casts and the vehicle's wheel rays share.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_internal.h"
#include "engine/physics_native.h"

namespace ks {

// =============================================================================================
// Queries
// =============================================================================================

namespace {

// Closest hit along a segment: candidates from the broadphase, then an exact slab test for boxes
// (compound children included) and Bullet's own test for every other shape.
struct ExactRay : btBroadphaseRayCallback {
  ExactRay(const btVector3& a, const btVector3& b, physics_native::RayAccept acc, const void* ctx)
      : from(a), to(b), accept(acc), context(ctx) {
    btVector3 dir = to - from;
    const btScalar len = dir.length();
    dir = len > 0 ? dir / len : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1 : 0;
    }
    m_lambda_max = len;
    from_t.setIdentity();
    from_t.setOrigin(from);
    to_t.setIdentity();
    to_t.setOrigin(to);
  }

  btVector3 from, to;
  btTransform from_t, to_t;
  physics_native::RayAccept accept;
  const void* context;
  btScalar best = 1;
  const btCollisionObject* hit = nullptr;
  int hit_child = -1;
  btVector3 normal{0, 0, 0};

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* cs = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < cs->getNumChildShapes(); ++i)
        if (accept(*o, i, context))
          test(*o, i, cs->getChildShape(i), o->getWorldTransform() * cs->getChildTransform(i));
    } else if (accept(*o, -1, context)) {
      test(*o, -1, shape, o->getWorldTransform());
    }
    return true;
  }

  void test(const btCollisionObject& o, int child, const btCollisionShape* shape, const btTransform& t) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inv = t.inverse();
      const btVector3 p = inv * from;
      const btVector3 d = inv * to - p;
      btScalar t0 = 0, t1 = 1;
      int axis = -1;
      btScalar side = 0;
      for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < btScalar(1e-12)) {
          if (p[i] < -h[i] || p[i] > h[i]) return;
          continue;
        }
        btScalar a = (-h[i] - p[i]) / d[i], b = (h[i] - p[i]) / d[i];
        const btScalar s = d[i] > 0 ? btScalar(-1) : btScalar(1);
        if (a > b) std::swap(a, b);
        if (a > t0) {
          t0 = a;
          axis = i;
          side = s;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return;
      }
      if (axis < 0 || t0 >= best) return;  // starts inside, or behind a nearer hit
      btVector3 n(0, 0, 0);
      n[axis] = side;
      record(o, child, t0, t.getBasis() * n);
      return;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_closestHitFraction = best;
    btCollisionWorld::rayTestSingle(from_t, to_t, const_cast<btCollisionObject*>(&o), shape, t, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < best) record(o, child, cb.m_closestHitFraction, cb.m_hitNormalWorld);
  }

  void record(const btCollisionObject& o, int child, btScalar fraction, const btVector3& n) {
    best = fraction;
    hit = &o;
    hit_child = child;
    normal = n.length2() > 0 ? n.normalized() : n;
  }
};

struct RayQuery {
  uint32_t mask;
  bool triggers;
};

bool accept_for_query(const btCollisionObject& o, int child, const void* ctx) {
  const auto& q = *static_cast<const RayQuery*>(ctx);
  if (!o.getUserPointer()) return false;
  if (!q.triggers && !o.hasContactResponse()) return false;
  const Collider* c = collider_from(o, child);
  const int layer = c ? c->object().layer() : kDefaultLayer;
  return layer < 0 || layer >= kLayerCount || ((q.mask >> layer) & 1u);
}

}  // namespace

namespace physics_native {

bool ray_closest(PhysicsWorld& w, Vec3 from, Vec3 to, RayAccept accept, const void* context, RayHit& out) {
  return ray_closest(w.native().broadphase, from, to, accept, context, out);
}

bool ray_closest(btBroadphaseInterface& broadphase, Vec3 from, Vec3 to, RayAccept accept, const void* context,
                 RayHit& out) {
  ExactRay ray(to_bt(from), to_bt(to), accept, context);
  broadphase.rayTest(ray.from, ray.to, ray);
  if (!ray.hit) return false;
  out.object = ray.hit;
  out.child = ray.hit_child;
  out.fraction = float(ray.best);
  out.point = to_vec(ray.from.lerp(ray.to, ray.best));
  out.normal = to_vec(ray.normal);
  return true;
}

}  // namespace physics_native

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                                bool hit_triggers) {
  m_native->apply_pending();
  const float len = glm::length(direction);
  if (len <= 0.0f || !(max_distance > 0.0f)) return std::nullopt;
  const Vec3 d = direction / len;
  const float dist = std::min(max_distance, kMaxRayLength);
  const RayQuery q{layer_mask, hit_triggers};
  physics_native::RayHit r;
  if (!physics_native::ray_closest(*this, origin, origin + d * dist, accept_for_query, &q, r)) return std::nullopt;
  Collider* c = collider_from(*r.object, r.child);
  if (!c) return std::nullopt;
  RaycastHit h;
  h.collider = c;
  h.object = &c->object();
  h.rigidbody = c->attached_rigidbody();
  h.point = r.point;
  h.normal = r.normal;
  h.distance = r.fraction * dist;
  return h;
}

namespace physics {

std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                                  bool hit_triggers) {
  PhysicsWorld* w = PhysicsWorld::current();
  if (!w) return std::nullopt;
  return w->raycast(origin, direction, max_distance, layer_mask, hit_triggers);
}

}  // namespace physics

}  // namespace ks
