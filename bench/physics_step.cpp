// Physics step cost of a level-sized world, through the engine and in hand-written Bullet.
//
// The world: a road, 60 static boxes along it, 30 trigger volumes across it, 10 loose crates and a
// sedan driving through the volumes at a capped 50 km/h. The engine side runs whole frames of one
// physics step each (per-step callbacks, the step, contact events, per-frame work); the Bullet side
// builds the same bodies with the same shapes (every moving body a compound, as the engine makes
// them) and the same Bullet settings, casts its wheel rays with the engine's own exact ray test, and
// steps them with the same drive. The table row: engine / Bullet at or below 1.15.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/table_row.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/physics_native.h"
#include "vehicle/vehicle_controller.h"

namespace {

using namespace ks;

// Both sides loop this many steps, and RatioReporter divides a run's time by it, so one constant
// keeps the per-step figures comparable.
constexpr int kSteps = 500;  // 10 s of game time
constexpr int kStatics = 60;
constexpr int kTriggers = 30;
constexpr int kLoose = 10;

// Boxes stand in facing pairs: i / 2 is integer division, so 0 and 1 share z 0 and the last pair,
// 58 and 59, stands at z 145. With a half size of 2 their bases rest on the road's top at y 0.
Vec3 static_pos(int i) { return Vec3(i % 2 ? 9.0f : -9.0f, 2.0f, 5.0f * float(i / 2)); }
Vec3 trigger_pos(int i) { return Vec3(0.0f, 1.0f, 10.0f + 5.0f * float(i)); }
// Crates alternate between x -5 and 5, outside the 8 m wide trigger volumes, at z 20 to 128. A
// centre at 0.6 leaves a 1 m crate 0.1 m above the road, so it drops and settles in the first
// steps.
Vec3 loose_pos(int i) { return Vec3(-5.0f + (i % 2) * 10.0f, 0.6f, 20.0f + 12.0f * float(i)); }

// ---------------------------------------------------------------------------------------------
// Through the engine
// ---------------------------------------------------------------------------------------------

struct EngineLevel {
  // Declared before world, so the world is built after the engine and destroyed before it.
  Engine eng;
  PhysicsWorld world;
  VehicleController* car = nullptr;

  EngineLevel() {
    GameObject& road = eng.create_object("Road");
    road.set_position(Vec3(0, -0.5f, 0));
    road.add_component<BoxCollider>(Vec3(400, 1, 1000));
    for (int i = 0; i < kStatics; ++i) {
      GameObject& o = eng.create_object("House");
      o.set_position(static_pos(i));
      o.add_component<BoxCollider>(Vec3(4, 4, 4));
    }
    for (int i = 0; i < kTriggers; ++i) {
      GameObject& o = eng.create_object("Zone");
      o.set_tag("speed");
      o.set_position(trigger_pos(i));
      o.add_component<BoxCollider>(Vec3(8, 2, 1), Vec3(0), true);
    }
    for (int i = 0; i < kLoose; ++i) {
      GameObject& o = eng.create_object("Crate");
      o.set_position(loose_pos(i));
      o.add_component<BoxCollider>(Vec3(1));
      o.add_component<Rigidbody>().set_mass(20.0f);
    }
    GameObject& c = eng.create_object("Car");
    c.set_position(Vec3(0, 0.6f, 0));
    car = &c.add_component<VehicleController>(car_preset(CarPreset::Sedan));
    car->max_speed_kmh = 50.0f;
    DriveInput d;
    d.throttle = 1.0f;
    car->set_input(d);
    world.flush();  // the Bullet world built before the clock starts, as the plain side's is
  }
  void step() { eng.frame(GameTime::kFixedDelta); }
};

// ---------------------------------------------------------------------------------------------
// Plain Bullet, built the way the engine configures it
// ---------------------------------------------------------------------------------------------

// The engine's wheel rays: its exact ray test over the broadphase, skipping the car and the volumes.
struct SkipTriggersRaycaster : btVehicleRaycaster {
  btBroadphaseInterface* broadphase = nullptr;
  const btCollisionObject* self = nullptr;
  static bool solid(const btCollisionObject& o, int, const void* self) { return &o != self && o.hasContactResponse(); }
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    physics_native::RayHit hit;
    const Vec3 a(from.x(), from.y(), from.z()), b(to.x(), to.y(), to.z());
    if (!physics_native::ray_closest(*broadphase, a, b, solid, self, hit)) return nullptr;
    result.m_hitPointInWorld = btVector3(hit.point.x, hit.point.y, hit.point.z);
    result.m_hitNormalInWorld = btVector3(hit.normal.x, hit.normal.y, hit.normal.z);
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
  }
};

struct BulletLevel {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  SkipTriggersRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  CarSetup s = car_preset(CarPreset::Sedan);
  int gear = 0;

  btCollisionShape* box(Vec3 half) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
    return shapes.back().get();
  }
  // A moving body's shape as the engine builds it: its colliders as children of a compound.
  btCollisionShape* compound_of(btCollisionShape* child, Vec3 at) {
    auto compound = std::make_unique<btCompoundShape>(true, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)), child);
    shapes.push_back(std::move(compound));
    return shapes.back().get();
  }
  btRigidBody* body(btCollisionShape* shape, float mass, Vec3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    rb->setDamping(0, 0);
    btRigidBody* raw = rb.get();
    world.addRigidBody(raw);
    objects.push_back(std::move(rb));
    return raw;
  }

  BulletLevel() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    body(box(Vec3(200, 0.5f, 500)), 0, Vec3(0, -0.5f, 0));
    for (int i = 0; i < kStatics; ++i) body(box(Vec3(2)), 0, static_pos(i));
    for (int i = 0; i < kTriggers; ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(box(Vec3(4, 1, 0.5f)));
      const Vec3 p = trigger_pos(i);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      o->setActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(o));
    }
    for (int i = 0; i < kLoose; ++i) body(compound_of(box(Vec3(0.5f)), Vec3(0.0f)), 20.0f, loose_pos(i));

    chassis = body(compound_of(box(s.half_extents), s.body_center), s.mass, Vec3(0, 0.6f, 0));
    chassis->setDamping(s.linear_drag, s.angular_drag);
    chassis->setActivationState(DISABLE_DEACTIVATION);
    raycaster.broadphase = &broadphase;
    raycaster.self = chassis;
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = s.suspension_stiffness;
    t.m_suspensionCompression = s.suspension_compression;
    t.m_suspensionDamping = s.suspension_damping;
    t.m_maxSuspensionTravelCm = s.suspension_travel * 100.0f;
    t.m_frictionSlip = s.friction_slip;
    t.m_maxSuspensionForce = s.mass * 9.81f * 2.0f;
    vehicle = std::make_unique<btRaycastVehicle>(t, chassis, &raycaster);
    vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
      const Vec3 w = s.wheel_positions[size_t(i)];
      vehicle
          ->addWheel(btVector3(w.x, w.y, w.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), s.suspension_rest,
                     s.wheel_radius, t, i < 2)
          .m_rollInfluence = s.roll_influence;
    }
    world.addAction(vehicle.get());
  }
  ~BulletLevel() {
    world.removeAction(vehicle.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // The same drive as the controller's at full throttle: torque over rpm, up-shifts, the speed cap.
  void step() {
    const float dt = GameTime::kFixedDelta;
    const btVector3 v = chassis->getLinearVelocity();
    const float vf = chassis->getWorldTransform().getBasis().getColumn(2).dot(v);
    const float ratio = s.gear_ratios[size_t(gear)];
    float rpm = std::max(s.idle_rpm, vf / s.wheel_radius * 9.5493f * ratio * s.final_drive);
    if (rpm > 0.9f * s.max_rpm && gear < s.gear_count - 1) ++gear;
    rpm = std::max(s.idle_rpm, vf / s.wheel_radius * 9.5493f * s.gear_ratios[size_t(gear)] * s.final_drive);
    float force = torque_share(s, rpm) * s.max_engine_torque * s.gear_ratios[size_t(gear)] * s.final_drive * 0.9f /
                  s.wheel_radius;
    force *= clamp01((50.0f - vf * 3.6f) / 3.0f);
    for (int i = 0; i < 4; ++i) {
      vehicle->applyEngineForce(i < 2 ? force * 0.5f : 0.0f, i);
      vehicle->setBrake(0.0f, i);
    }
    world.stepSimulation(dt, 0, dt);
  }
};

// ---------------------------------------------------------------------------------------------

template <class Level>
void run_level(benchmark::State& state) {
  log_set_stderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from a fresh level, so every run covers the same 500 steps from
    // standstill. Building and tearing down happen with the timer paused.
    auto level = std::make_unique<Level>();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) level->step();
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_EngineWorld(benchmark::State& state) { run_level<EngineLevel>(state); }
void BM_PlainBullet(benchmark::State& state) { run_level<BulletLevel>(state); }
BENCHMARK(BM_EngineWorld)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainBullet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Collects per-step times so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> us_per_step;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        std::string name = r.benchmark_name();
        // The library appends options such as the minimum time after a slash. Cutting there leaves
        // the plain function name that main() looks up.
        name = name.substr(0, name.find('/'));
        // The adjusted time comes in the benchmark's own unit, so this relies on both being
        // registered in milliseconds. A 4 ms run gives 4 * 1000 / 500 = 8 us per step. With
        // repetitions, the last one reported stays.
        us_per_step[name] = r.GetAdjustedRealTime() * 1e3 / kSteps;  // ms per run -> us per step
      }
  }
};

}  // namespace

// Both worlds must do the same work: the car ends up at the same place at the same speed.
void print_drive() {
  EngineLevel e;
  BulletLevel b;
  for (int i = 0; i < kSteps; ++i) {
    e.step();
    b.step();
  }
  const Vec3 ep = e.car->object().position();
  const btVector3 bp = b.chassis->getWorldTransform().getOrigin();
  std::printf(
      "after %d steps: engine car at z %.1f m, %.1f km/h, %zu touching pairs; Bullet car at z %.1f m, %.1f km/h\n",
      kSteps, ep.z, e.car->speed_kmh(), e.world.touching_pairs(), bp.z(),
      b.chassis->getLinearVelocity().length() * 3.6f);
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  log_set_stderr(false);
  print_drive();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto e = reporter.us_per_step.find("BM_EngineWorld");
  const auto b = reporter.us_per_step.find("BM_PlainBullet");
  if (e != reporter.us_per_step.end() && b != reporter.us_per_step.end() && b->second > 0)
    bench::table_row("physics step: engine / plain Bullet, same rays and shapes", e->second, b->second, "us",
                     bench::Bound::Ratio_at_most, 1.15);
  return 0;
}
