// Physics contacts: one record per collider pair and step, enter / stay / exit worked out against the
// step before, and delivery to the components after the step, never inside it.
#include <algorithm>
#include <cstdint>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_internal.h"

namespace ks {

namespace detail {

// =============================================================================================
// Contacts
// =============================================================================================

void WorldNative::collect() {
  pairs_cur.clear();
  const int nm = dispatcher.getNumManifolds();
  for (int i = 0; i < nm; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject& o0 = *m->getBody0();
    const btCollisionObject& o1 = *m->getBody1();
    const bool trigger = !o0.hasContactResponse() || !o1.hasContactResponse();
    const float slop = trigger ? kTriggerSlop : kContactSlop;
    const size_t manifold_first = pairs_cur.size();
    // The points of one manifold nearly always name the same two shapes (a box resting on the road
    // has four): such a point only adds its impulse to the record the previous one joined.
    int last_index0 = -1, last_index1 = -1;
    size_t last_record = SIZE_MAX;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > slop) continue;
      if (last_record != SIZE_MAX && p.m_index0 == last_index0 && p.m_index1 == last_index1) {
        pairs_cur[last_record].impulse += p.getAppliedImpulse();
        continue;
      }
      Collider* c0 = collider_from(o0, p.m_index0);
      Collider* c1 = collider_from(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->m_native || !c1->m_native) continue;
      // Other points of the manifold may still join a pair it has already recorded.
      bool merged = false;
      for (size_t q = manifold_first; q < pairs_cur.size() && !merged; ++q) {
        PairRecord& seen = pairs_cur[q];
        if ((seen.a == c0 && seen.b == c1) || (seen.a == c1 && seen.b == c0)) {
          seen.impulse += p.getAppliedImpulse();
          merged = true;
          last_record = q;
        }
      }
      last_index0 = p.m_index0;
      last_index1 = p.m_index1;
      if (merged) continue;
      last_record = pairs_cur.size();
      const bool swap = c0->m_native->serial > c1->m_native->serial;
      PairRecord r;
      r.a = swap ? c1 : c0;
      r.b = swap ? c0 : c1;
      r.key = (uint64_t(r.a->m_native->serial) << 32) | r.b->m_native->serial;
      r.trigger = trigger;
      r.dead = false;
      r.swap = swap;
      r.impulse = p.getAppliedImpulse();
      r.source = &p;
      r.body0 = &o0;
      r.body1 = &o1;
      pairs_cur.push_back(r);
    }
  }
  std::sort(pairs_cur.begin(), pairs_cur.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  // One record per pair: Bullet reports a pair once per contact point and per manifold.
  size_t w = 0;
  for (size_t i = 0; i < pairs_cur.size(); ++i) {
    if (w > 0 && pairs_cur[w - 1].key == pairs_cur[i].key) {
      pairs_cur[w - 1].impulse += pairs_cur[i].impulse;
      continue;
    }
    if (w != i) pairs_cur[w] = pairs_cur[i];
    ++w;
  }
  pairs_cur.resize(w);
  describe_new_collisions();
}

// The point, normal and relative velocity of each collision that begins this step, read before any
// callback runs (a callback may change velocities). Both lists are in key order.
void WorldNative::describe_new_collisions() {
  size_t i = 0;
  for (PairRecord& r : pairs_cur) {
    while (i < pairs_prev.size() && pairs_prev[i].key < r.key) ++i;
    if (r.trigger || (i < pairs_prev.size() && pairs_prev[i].key == r.key)) continue;
    const btManifoldPoint& p = *r.source;
    r.point = to_vec(p.getPositionWorldOnB());
    const Vec3 n = to_vec(p.m_normalWorldOnB);  // from body1 towards body0
    r.normal = r.swap ? -n : n;
    const auto* b0 = btRigidBody::upcast(r.body0);
    const auto* b1 = btRigidBody::upcast(r.body1);
    btVector3 v0(0, 0, 0), v1(0, 0, 0);
    if (b0) v0 = b0->getVelocityInLocalPoint(p.getPositionWorldOnA() - b0->getCenterOfMassPosition());
    if (b1) v1 = b1->getVelocityInLocalPoint(p.getPositionWorldOnB() - b1->getCenterOfMassPosition());
    Vec3 rel = to_vec(v0 - v1);
    if (r.swap) rel = -rel;
    r.relative_velocity = rel;
  }
}

namespace {

enum class Phase { Enter, Stay, Exit };

// Calls go to every live component of the collider's object, then of its body's object when that is
// another one. Indices, not iterators: a callback may add components.
template <class F>
void deliver(Collider& self, F&& call) {
  GameObject& o = self.object();
  Rigidbody* rb = WorldNative::body_of(self);
  if (o.active_in_hierarchy()) {
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i]->is_active_and_enabled()) call(*comps[i]);
  }
  if (rb && &rb->object() != &o && rb->object().active_in_hierarchy()) {
    const auto& comps = rb->object().components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i]->is_active_and_enabled()) call(*comps[i]);
  }
}

void deliver_trigger(Phase ph, Collider& self, Collider& other) {
  deliver(self, [&](Component& c) {
    if (ph == Phase::Enter)
      c.on_trigger_enter(other);
    else if (ph == Phase::Stay)
      c.on_trigger_stay(other);
    else
      c.on_trigger_exit(other);
  });
}

void deliver_collision(const PairRecord& r, bool side_a) {
  Collider& self = side_a ? *r.a : *r.b;
  Collider& other = side_a ? *r.b : *r.a;
  Collision col;
  col.collider = &other;
  col.rigidbody = WorldNative::body_of(other);
  // A hit on any part of a car is a hit on the car.
  col.other = col.rigidbody ? &col.rigidbody->object() : &other.object();
  col.point = r.point;
  col.normal = side_a ? r.normal : -r.normal;
  col.impulse = r.impulse;
  col.relative_velocity = side_a ? r.relative_velocity : -r.relative_velocity;
  deliver(self, [&](Component& c) { c.on_collision_enter(col); });
}

}  // namespace

void WorldNative::dispatch() {
  // Walk the previous and the current pairs in key order: new ones enter, kept ones stay,
  // vanished ones exit.
  exits.clear();
  dispatching = true;
  size_t i = 0, j = 0;
  while (i < pairs_prev.size() || j < pairs_cur.size()) {
    const bool take_prev = j >= pairs_cur.size() || (i < pairs_prev.size() && pairs_prev[i].key < pairs_cur[j].key);
    const bool same = !take_prev && i < pairs_prev.size() && pairs_prev[i].key == pairs_cur[j].key;
    if (take_prev) {
      PairRecord& r = pairs_prev[i++];
      if (r.dead || !r.trigger) continue;
      deliver_trigger(Phase::Exit, *r.a, *r.b);
      if (!r.dead) deliver_trigger(Phase::Exit, *r.b, *r.a);
      continue;
    }
    PairRecord& r = pairs_cur[j++];
    if (same) ++i;
    if (r.dead) continue;
    if (r.trigger) {
      const Phase ph = same ? Phase::Stay : Phase::Enter;
      deliver_trigger(ph, *r.a, *r.b);
      if (!r.dead) deliver_trigger(ph, *r.b, *r.a);
    } else if (!same) {
      deliver_collision(r, true);
      if (!r.dead) deliver_collision(r, false);
    }
  }
  dispatching = false;
  std::erase_if(pairs_cur, [](const PairRecord& r) { return r.dead; });
  pairs_prev.swap(pairs_cur);
  pairs_cur.clear();
}

}  // namespace detail

}  // namespace ks
