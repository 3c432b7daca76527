// The engine core: lifecycle, frame order, timed sequences, scheduled calls, scenes, objects.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/ui.h"

namespace ks {
namespace {

// Null outside the span from SetUp to TearDown, so a callback that fires while the fixture's
// engine is being destroyed is dropped by note() instead of being written to a trace no test will
// read.
std::vector<std::string>* g_trace = nullptr;
void note(std::string s) {
  if (g_trace) g_trace->push_back(std::move(s));
}

// Records every callback it receives, prefixed with its object's name.
class Recorder : public Component {
 public:
  void on_created() override { note(object().name() + ":created"); }
  void on_enabled() override { note(object().name() + ":enabled"); }
  void on_disabled() override { note(object().name() + ":disabled"); }
  void on_start() override { note(object().name() + ":start"); }
  void on_update() override {
    if (verbose) note(object().name() + ":update");
  }
  void on_late_update() override {
    if (verbose) note(object().name() + ":late");
  }
  void on_fixed_update() override {
    if (verbose) note(object().name() + ":fixed");
  }
  void on_destroyed() override { note(object().name() + ":destroyed"); }
  // Off by default because the tests compare whole traces for equality, and per-frame lines would
  // bury the lifecycle events they look for.
  bool verbose = false;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    g_trace = &trace;
  }
  void TearDown() override {
    g_trace = nullptr;
    log_set_stderr(true);
  }
  // The name comes from the number of scenes registered so far, so a second call in one test would
  // not reuse it; in a fresh engine the first is "Test0". The scene is loaded at once, so callers
  // can fill it before the first frame.
  Scene& empty_scene() {
    const int idx = e.register_scene("Test" + std::to_string(e.scene_count()), [](Scene&) {});
    return *e.load_scene_now(idx);
  }
  // Steps whole frames until the time is used up. The small margin stops float rounding from
  // adding a frame in short runs: 0.35 s at 1/60 is 21 frames, and the sum of 21 steps may land a
  // hair under 0.35.
  void run(float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) e.frame(dt);
  }
  std::vector<std::string> trace;
  Engine e;
};

TEST_F(EngineTest, SceneLoadWakesActiveObjectsInHierarchyOrderAndDefersHiddenOnes) {
  // The builder finishes before anything wakes, so hiding "hidden" and disabling "off" in here
  // leaves no disabled events in the trace. A disabled component on an active object still gets
  // its created callback, but neither enabled nor start; a component on a hidden object gets
  // nothing yet.
  e.register_scene("A", [](Scene& s) {
    GameObject& root = s.create("root");
    root.add_component<Recorder>();
    GameObject& child = s.create("child", &root);
    child.add_component<Recorder>();
    GameObject& hidden = s.create("hidden", &root);
    hidden.add_component<Recorder>();
    hidden.set_active(false);
    GameObject& off = s.create("off");
    off.add_component<Recorder>().set_enabled(false);
  });
  Scene* s = e.load_scene_now(0);
  EXPECT_EQ(trace, (std::vector<std::string>{"root:created", "root:enabled", "child:created", "child:enabled",
                                             "off:created"}));
  trace.clear();
  e.frame(0.016f);
  EXPECT_EQ(trace, (std::vector<std::string>{"root:start", "child:start"}));
  trace.clear();
  // Showing the object delivers the held-back created and enabled callbacks inside set_active
  // itself, with no frame in between.
  s->find("hidden")->set_active(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"hidden:created", "hidden:enabled"}));
  trace.clear();
  // Hiding a parent disables the whole subtree, parents first, but leaves each child's own flag
  // alone, which is why active_self() stays true for "child" below.
  s->find("root")->set_active(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"root:disabled", "child:disabled", "hidden:disabled"}));
  EXPECT_FALSE(s->find("child")->active_in_hierarchy());
  EXPECT_TRUE(s->find("child")->active_self());
}

TEST_F(EngineTest, FrameRunsItsPhasesInOrder) {
  Scene& s = empty_scene();
  struct Phases : Component {
    // Both sequences run to their first co_await here, so they write nothing until the engine
    // resumes them. The operation is registered before the repeating call that names it.
    void on_start() override {
      start_sequence(loop());
      start_sequence(eof());
      register_op("Called", [] { note("call"); });
      invoke_repeating("Called", 0.0f, 0.02f);
    }
    void on_fixed_update() override { note("fixed"); }
    void on_update() override { note("update"); }
    void on_late_update() override { note("late"); }
    // Never returns; it parks at each co_await. The trace places the resume from next_frame()
    // after update and before scheduled calls, while end_of_frame() resumes after late update.
    Sequence loop() {
      for (;;) {
        co_await next_frame();
        note("sequence");
      }
    }
    Sequence eof() {
      for (;;) {
        co_await end_of_frame();
        note("end-of-frame");
      }
    }
  };
  s.create("p").add_component<Phases>();
  e.frame(0.02f);  // start (sequences begin), then one physics step
  trace.clear();
  // The second frame is the one measured, because the first also holds the start callback. A frame
  // of 0.02 s matches the repeat interval, so exactly one call falls due in it.
  e.frame(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "update", "sequence", "call", "late", "end-of-frame"}));
}

// A wait follows game time: at scale 0 it never ends, at 0.01 it takes a hundred times longer.
struct WaitCase {
  float scale;
  float wait;
  float real_seconds;
  bool done;
};
class WaitScaleTest : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitScaleTest, WaitFollowsTheTimeScale) {
  const WaitCase c = GetParam();
  Scene& s = empty_scene();
  struct Waiter : Component {
    float seconds = 0;
    bool done = false;
    void on_start() override { start_sequence(go(seconds)); }
    Sequence go(float w) {
      co_await wait(w);
      done = true;
    }
  };
  auto& w = s.create("w").add_component<Waiter>();
  // Setting this after add_component is early enough, because on_start, which reads it, waits for
  // the first frame.
  w.seconds = c.wait;
  e.set_time_scale(c.scale);
  run(c.real_seconds, 0.01f);
  EXPECT_EQ(w.done, c.done);
}

// Each finite wait is probed on both sides of its end, with a margin for summed float error. At
// scale 0.01 a wait of 0.5 takes 0.5 / 0.01 = 50 real seconds, so 45 is too short and 52 is
// enough; run() covers the latter in about 5200 frames of 0.01 s.
INSTANTIATE_TEST_SUITE_P(Scales, WaitScaleTest,
                         ::testing::Values(WaitCase{1.0f, 1.0f, 0.95f, false}, WaitCase{1.0f, 1.0f, 1.05f, true},
                                           WaitCase{0.0f, 0.5f, 5.0f, false}, WaitCase{0.01f, 0.5f, 45.0f, false},
                                           WaitCase{0.01f, 0.5f, 52.0f, true}));

TEST_F(EngineTest, WaitOfZeroStillLastsUntilTheNextFrame) {
  Scene& s = empty_scene();
  struct Z : Component {
    int steps = 0;
    void on_update() override {
      // The guard starts one sequence only: go() raises steps before its first suspension, and
      // start_sequence runs that part at once, so the next update already sees 1.
      if (steps == 0) start_sequence(go());
    }
    Sequence go() {
      ++steps;
      // Even a zero wait suspends. Without that, both increments would happen in the first frame
      // and steps would read 2 there.
      co_await wait(0);
      ++steps;
    }
  };
  auto& z = s.create("z").add_component<Z>();
  e.frame(0.016f);  // first update: the sequence begins and waits
  EXPECT_EQ(z.steps, 1);
  e.frame(0.016f);
  EXPECT_EQ(z.steps, 2);
}

TEST_F(EngineTest, SequencesStopWhenTheObjectIsHiddenOrDestroyedButNotWhenTheComponentIsDisabled) {
  Scene& s = empty_scene();
  struct Ticker : Component {
    int ticks = 0;
    SequenceHandle h;
    // Started from the created callback, which runs once in an object's life, so showing the
    // object again later does not begin a new sequence.
    void on_created() override { h = start_sequence(go()); }
    Sequence go() {
      for (;;) {
        co_await wait(0.1f);
        ++ticks;
      }
    }
  };
  GameObject& a = s.create("a");
  auto& ta = a.add_component<Ticker>();
  GameObject& b = s.create("b");
  auto& tb = b.add_component<Ticker>();
  GameObject& c = s.create("c");
  auto& tc = c.add_component<Ticker>();
  // Copied out because the component goes away with its object, after which tc can no longer be
  // read; the handle itself can still be asked.
  const SequenceHandle hc = tc.h;
  // Waits of 0.1 s end near 0.1, 0.2 and 0.3, giving 3 ticks. The next run brings the total to
  // 0.85 s, hence 8 for the sequence that keeps going.
  run(0.35f);
  EXPECT_EQ(ta.ticks, 3);
  ta.set_enabled(false);
  b.set_active(false);
  e.destroy(c);
  run(0.5f);
  EXPECT_EQ(ta.ticks, 8) << "disabling the component leaves its sequences running";
  EXPECT_EQ(tb.ticks, 3) << "hiding the object stops them";
  EXPECT_FALSE(tb.h.running());
  EXPECT_FALSE(hc.running());
  b.set_active(true);
  run(0.5f);
  EXPECT_EQ(tb.ticks, 3) << "a stopped sequence does not come back when the object is shown again";
}

TEST_F(EngineTest, ASequenceThatHidesItsOwnObjectEndsSafely) {
  Scene& s = empty_scene();
  struct SelfHide : Component {
    int after = 0;
    void on_start() override { start_sequence(go()); }
    Sequence go() {
      co_await wait(0.1f);
      // This stops the very sequence that is executing, so the engine has to keep its coroutine
      // frame alive until the next co_await. The second wait is then never resumed, and after
      // stays at 1.
      object().set_active(false);
      ++after;  // still runs to the next suspension, then is gone
      co_await wait(0.1f);
      ++after;
    }
  };
  auto& c = s.create("x").add_component<SelfHide>();
  run(0.5f);
  EXPECT_EQ(c.after, 1);
  // Zero live sequences shows that the stopped one was released and not merely left suspended for
  // good.
  EXPECT_EQ(e.sequences().live_count(), 0u);
}

TEST_F(EngineTest, StartingASequenceOnAHiddenObjectIsRefusedWithAClearError) {
  Scene& s = empty_scene();
  struct C : Component {
    Sequence go() { co_return; }
  };
  GameObject& o = s.create("o");
  auto& c = o.add_component<C>();
  o.set_active(false);
  // The refusal comes back as a handle that is not running, so callers need no exception handling.
  // The reason goes to the log, where the test expects it as the newest line.
  EXPECT_FALSE(c.start_sequence(c.go()).running());
  auto lines = log_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().text.find("show the object first"), std::string::npos);
}

TEST_F(EngineTest, ScheduledCallsRunOnTimeRepeatCancelAndSurviveHiding) {
  Scene& s = empty_scene();
  struct Caller : Component {
    int once = 0, rep = 0;
    void on_created() override {
      register_op("Once", [this] { ++once; });
      register_op("Rep", [this] { ++rep; });
    }
  };
  GameObject& o = s.create("o");
  auto& c = o.add_component<Caller>();
  // Both delays count from time zero, before any frame has run. The first run reaches 0.45 s and
  // the second 0.55 s, so "Once" at 0.5 falls in the stretch where the object is hidden.
  c.invoke("Once", 0.5f);
  c.invoke_repeating("Rep", 0.1f, 0.2f);
  EXPECT_TRUE(c.is_invoking("Once"));
  run(0.45f);
  EXPECT_EQ(c.once, 0);
  o.set_active(false);
  run(0.1f);
  EXPECT_EQ(c.once, 1) << "a scheduled call outlives deactivation";
  EXPECT_FALSE(c.is_invoking("Once"));
  EXPECT_EQ(c.rep, 3);  // at 0.1, 0.3, 0.5
  c.cancel_invoke("Rep");
  run(1.0f);
  EXPECT_EQ(c.rep, 3);
  // A name with no registered operation leaves nothing pending.
  c.invoke("Nope", 0.1f);
  EXPECT_FALSE(c.is_invoking("Nope"));
  // Leaves a call pending whose callback captures the component, then destroys the owner. Running
  // past the 0.1 s delay exercises the dropping of that call; c must not be read from here on.
  c.invoke("Once", 0.1f);
  e.destroy(o);
  e.frame(0.01f);
  run(0.3f);
  EXPECT_EQ(e.find_path("//o"), nullptr);
}

TEST_F(EngineTest, OperationsTakeTheirArgumentKinds) {
  Scene& s = empty_scene();
  struct Ops : Component {
    std::string got;
    void on_created() override {
      register_op_text("GP_Buttons_Fun", [this](const std::string& b) { got = "text:" + b; });
      register_op_int("SetLevel", [this](int v) { got = "int:" + std::to_string(v); });
      // Scaled by ten and cut to an integer so the expected text does not depend on how floats
      // print: 2.5 becomes "float:25".
      register_op_float("SetSpeed", [this](float v) { got = "float:" + std::to_string(int(v * 10)); });
    }
  };
  auto& c = s.create("o").add_component<Ops>();
  struct Case {
    const char* op;
    OpArg arg;
    bool ok;
    const char* got;
  };
  const Case cases[] = {
      {"GP_Buttons_Fun", std::string("Home"), true, "text:Home"},
      {"SetLevel", 7, true, "int:7"},
      {"SetSpeed", 2, true, "float:20"},  // an integer widens to a number
      {"SetSpeed", 2.5f, true, "float:25"},
      {"SetLevel", std::string("x"), false, ""},
      {"Missing", {}, false, ""},
  };
  for (const Case& k : cases) {
    // Cleared for each case, so an empty string after a refused call proves that no handler ran,
    // not just that call_op returned false.
    c.got.clear();
    EXPECT_EQ(c.call_op(k.op, k.arg), k.ok) << k.op;
    EXPECT_EQ(c.got, k.got) << k.op;
  }
}

TEST_F(EngineTest, ReplacingLoadKeepsOnlySurvivorsAndAdditiveLoadsStack) {
  e.register_scene("Base", [](Scene& s) { s.create("base_obj").add_component<Recorder>(); });
  e.register_scene("Env", [](Scene& s) { s.create("env_obj"); });
  e.register_scene("Menu", [](Scene& s) { s.create("menu_obj"); });
  e.load_scene_now(0);
  GameObject& keeper = e.create_object("keeper");
  e.keep_across_scenes(keeper);
  // Only queued here; the frame below applies it. An additive load leaves "Base" as the active
  // scene.
  e.load_scene("Env", LoadMode::Additive);
  EXPECT_EQ(e.scenes().size(), 1u) << "loads happen at the end of the frame";
  e.frame(0.016f);
  ASSERT_EQ(e.scenes().size(), 2u);
  EXPECT_EQ(e.active_scene()->name(), "Base");
  EXPECT_NE(e.find_path("Env/env_obj"), nullptr);
  // A handle is kept instead of a pointer because the object is about to be destroyed, and a
  // handle can report that.
  const ObjectHandle base_obj = e.find_path("Base/base_obj")->handle();
  trace.clear();
  // The default mode replaces, so both loaded scenes go and the count drops from 2 to 1. Only
  // base_obj carries a Recorder, so env_obj leaves no trace line.
  e.load_scene(2);
  e.frame(0.016f);
  ASSERT_EQ(e.scenes().size(), 1u);
  EXPECT_EQ(e.active_scene()->build_index(), 2);
  EXPECT_FALSE(base_obj.is_valid());
  EXPECT_EQ(trace, (std::vector<std::string>{"base_obj:disabled", "base_obj:destroyed"}));
  EXPECT_TRUE(keeper.handle().is_valid());
  EXPECT_EQ(e.find_path("DontDestroyOnLoad/keeper"), &keeper);
}

TEST_F(EngineTest, AsyncLoadReportsProgressAndHoldsAtNinetyPercentUntilAllowed) {
  e.register_scene("First", [](Scene& s) { s.create("a"); });
  e.register_scene("Second", [](Scene& s) { s.create("b"); });
  e.load_scene_now(0);
  auto op = e.load_scene_async("Second");
  // Cleared before the first frame so the load cannot activate early. The six frames below are
  // enough for progress to climb to the 0.9 hold, and a single frame completes it once activation
  // is allowed.
  op->allow_activation = false;
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    e.frame(0.016f);
    seen.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(e.active_scene()->name(), "First");
  op->allow_activation = true;
  e.frame(0.016f);
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(e.active_scene()->name(), "Second");
}

TEST_F(EngineTest, ASequenceCanAwaitASceneLoad) {
  e.register_scene("First", [](Scene& s) {
    struct Loader : Component {
      bool after = false;
      void on_start() override { start_sequence(go()); }
      Sequence go() {
        // The load is asked for in the first frame, when on_start runs. It is additive, so the
        // scene holding this sequence stays loaded while it waits.
        co_await wait_for(engine().load_scene_async("Second", LoadMode::Additive));
        after = true;
      }
    };
    s.create("loader").add_component<Loader>();
  });
  e.register_scene("Second", [](Scene& s) { s.create("b"); });
  e.load_scene_now(0);
  for (int i = 0; i < 10; ++i) e.frame(0.016f);
  EXPECT_NE(e.find_path("Second/b"), nullptr);
}

TEST_F(EngineTest, ABadSceneBuilderLeavesNoSceneAndTheGameGoesOn) {
  e.register_scene("Good", [](Scene& s) { s.create("g"); });
  e.register_scene("Bad", [](Scene& s) {
    s.create("half").add_component<Recorder>();
    // Thrown after an object with a Recorder was already created. The empty trace below shows that
    // waking comes after the builder returns, so a half-built scene is dropped without a single
    // callback.
    throw SceneBuildError("levels.json: level 3: 'Total_Points' must be a number");
  });
  e.load_scene_now(0);
  e.load_scene(1, LoadMode::Additive);
  e.frame(0.016f);
  EXPECT_EQ(e.scenes().size(), 1u);
  EXPECT_TRUE(trace.empty()) << "nothing of the bad scene woke up";
  auto lines = log_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().text.find("'Total_Points' must be a number"), std::string::npos);
}

TEST_F(EngineTest, DestroyAfterADelayAndStaleHandles) {
  Scene& s = empty_scene();
  GameObject& o = s.create("o");
  s.create("child", &o);
  const ObjectHandle h = o.handle();
  // The two runs reach 3.9 s and 4.1 s, one on each side of the delay. The child has no delay of
  // its own and goes with its parent.
  e.destroy(o, 4.0f);
  run(3.9f);
  EXPECT_TRUE(h.is_valid());
  run(0.2f);
  EXPECT_FALSE(h.is_valid());
  EXPECT_EQ(e.find_path("//child"), nullptr);
  GameObject& again = s.create("again");
  EXPECT_NE(again.handle(), h) << "a reused slot gets a new generation";
}

// A reference must read empty once what it names is gone, however it went, and must never be fooled
// by a new component that reuses the slot of the old one.
TEST_F(EngineTest, ReferencesReadEmptyOnceTheirTargetIsGone) {
  enum class Gone { ComponentDestroyed, ObjectDestroyed, SceneReplaced };
  for (Gone how : {Gone::ComponentDestroyed, Gone::ObjectDestroyed, Gone::SceneReplaced}) {
    SCOPED_TRACE(int(how));
    Scene& s = empty_scene();
    GameObject& o = s.create("o");
    Recorder& r = o.add_component<Recorder>();
    const Ref<Recorder> ref = r;
    const ObjRef obj = o;
    ASSERT_EQ(ref.get(), &r);
    ASSERT_EQ(obj.get(), &o);
    switch (how) {
      case Gone::ComponentDestroyed: e.destroy_component(r); break;
      case Gone::ObjectDestroyed: e.destroy(o); break;
      case Gone::SceneReplaced:
        e.load_scene_now(e.register_scene("Other" + std::to_string(e.scene_count()), [](Scene&) {}));
        break;
    }
    e.frame(1.0f / 60.0f);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.is_set());
    EXPECT_EQ(obj.get() == nullptr, how != Gone::ComponentDestroyed);
    // The freed slot goes to the next component made; the old reference still reads empty.
    Scene& again = e.active_scene() ? *e.active_scene() : empty_scene();
    Recorder& fresh = again.create("fresh").add_component<Recorder>();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(Ref<Recorder>(fresh).get(), &fresh);
  }
  const Ref<Recorder> unset;
  EXPECT_FALSE(unset.is_set());
  EXPECT_EQ(unset.get(), nullptr);
}

TEST_F(EngineTest, CopiesOfATemplateAreBuiltAtAPlacement) {
  Scene& s = empty_scene();
  GameObject& tmpl = s.create("streetlight");
  tmpl.set_tag("streetlight");
  // The builder runs on each copy and not on the template, so the template has no Recorder and the
  // trace holds the clone's events alone. The tag is carried over without the builder's help.
  tmpl.set_template([](GameObject& copy) {
    copy.add_component<Recorder>();
    copy.scene()->create("pole", &copy);
  });
  GameObject& c = e.instantiate(tmpl, {1, 2, 3}, euler_deg(0, 90, 0));
  EXPECT_EQ(c.name(), "streetlight(Clone)");
  EXPECT_EQ(c.tag(), "streetlight");
  EXPECT_NEAR(c.position().z, 3.0f, 1e-5f);
  ASSERT_NE(c.find_child("pole"), nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"streetlight(Clone):created", "streetlight(Clone):enabled"}));
}

TEST_F(EngineTest, ReparentingKeepsOrResetsTheWorldPlacement) {
  Scene& s = empty_scene();
  GameObject& p = s.create("p");
  p.set_position({10, 0, 0});
  p.set_rotation(euler_deg(0, 90, 0));
  GameObject& a = s.create("a");
  a.set_position({10, 0, 5});
  GameObject& b = s.create("b");
  b.set_local_position({0, 0, 1});
  // With true, the local placement is recomputed so the world position holds. With false, the
  // local one is kept: b's (0,0,1) is turned onto +X by the parent and added to x = 10, giving 11.
  a.set_parent(&p, true);
  b.set_parent(&p, false);
  EXPECT_NEAR(glm::distance(a.position(), Vec3(10, 0, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(b.position(), Vec3(11, 0, 0)), 0.0f, 1e-4f);  // +Z turned 90 degrees is +X
  EXPECT_EQ(p.child(0), &a);
  EXPECT_EQ(p.child(1), &b);
  EXPECT_EQ(p.child(2), nullptr);
  // Read after reparenting, so that only the parent's move can account for the increase.
  const uint32_t v = b.placement_version();
  p.set_position({0, 0, 0});
  EXPECT_GT(b.placement_version(), v) << "a parent's move changes the child's world placement";
}

// World placements set under parents land where asked, for the object and for its children, however
// they are set: position and rotation one by one or both at once.
TEST_F(EngineTest, WorldPlacementUnderMovedTurnedAndScaledParentsLandsWhereAsked) {
  struct Case {
    const char* name;
    Vec3 parent_pos;
    Vec3 parent_euler;
    Vec3 parent_scale;
    bool together;
  };
  const Case cases[] = {
      {"root parent, apart", Vec3(0), Vec3(0), Vec3(1), false},
      {"moved and turned, apart", Vec3(10, 2, -4), Vec3(0, 90, 0), Vec3(1), false},
      {"moved and turned, together", Vec3(10, 2, -4), Vec3(0, 90, 0), Vec3(1), true},
      {"turned on two axes and scaled unevenly, together", Vec3(-3, 5, 7), Vec3(30, -60, 0), Vec3(2, 0.5f, 3), true},
  };
  Scene& s = empty_scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& grand = s.create("grand");
    grand.set_position(c.parent_pos);
    grand.set_rotation(euler_deg(c.parent_euler.x, c.parent_euler.y, c.parent_euler.z));
    grand.set_local_scale(c.parent_scale);
    GameObject& o = s.create("o", &grand);
    GameObject& child = s.create("child", &o);
    child.set_local_position({0, 0, 2});
    const Vec3 want_pos(4, 1, 9);
    const Quat want_rot = euler_deg(0, 45, 10);
    (void)child.position();  // the child's world placement is cached before the move
    const uint32_t v = child.placement_version();
    if (c.together) {
      o.set_position_and_rotation(want_pos, want_rot);
    } else {
      o.set_position(want_pos);
      o.set_rotation(want_rot);
    }
    EXPECT_NEAR(glm::distance(o.position(), want_pos), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(o.rotation(), want_rot)), 1.0f, 1e-5f);
    EXPECT_GT(child.placement_version(), v);
    // The child rides along, at its own place in o's new frame.
    const Vec3 ahead = Vec3(o.world_matrix() * Vec4(0, 0, 2, 1));
    EXPECT_NEAR(glm::distance(child.position(), ahead), 0.0f, 1e-3f);
    EXPECT_GT(glm::distance(child.position(), Vec3(0, 0, 2)), 0.5f);
  }
}

// Children placed in world space one after another share their parent's inverse basis until the
// parent (or anything above it) next moves: whatever changed in between, a child placed after it lands
// where asked, to the bit where a parent that never placed a child before would put it.
TEST_F(EngineTest, AChildPlacedInWorldSpaceSeesEveryChangeAboveIt) {
  struct Case {
    const char* name;
    void (*change)(GameObject& grand, GameObject& parent, GameObject& elsewhere);
  };
  const Case cases[] = {
      {"nothing", [](GameObject&, GameObject&, GameObject&) {}},
      {"parent moved",
       [](GameObject&, GameObject& p, GameObject&) {
         p.set_position({3, -1, 8});
       }},
      {"parent turned", [](GameObject&, GameObject& p, GameObject&) { p.set_rotation(euler_deg(10, -70, 5)); }},
      {"parent placed at once",
       [](GameObject&, GameObject& p, GameObject&) {
         p.set_position_and_rotation({-2, 0, 4}, euler_deg(0, 120, 0));
       }},
      {"parent scaled",
       [](GameObject&, GameObject& p, GameObject&) {
         p.set_local_scale({2, 0.5f, 3});
       }},
      {"parent moved locally",
       [](GameObject&, GameObject& p, GameObject&) {
         p.set_local_position({0, 7, 0});
       }},
      {"grandparent moved",
       [](GameObject& g, GameObject&, GameObject&) {
         g.set_position({-9, 2, 1});
       }},
      {"grandparent turned",
       [](GameObject& g, GameObject&, GameObject&) { g.set_local_rotation(euler_deg(0, 0, 45)); }},
      {"parent moved under another object",
       [](GameObject&, GameObject& p, GameObject& elsewhere) { p.set_parent(&elsewhere, false); }},
  };
  Scene& s = empty_scene();
  // A grandparent, parent and a far object set up the same way each time.
  auto tree = [&s](const char* tag) {
    struct Tree {
      GameObject *grand, *parent, *elsewhere;
    };
    GameObject& g = s.create(std::string("grand ") + tag);
    g.set_position({1, 2, 3});
    g.set_rotation(euler_deg(0, 30, 0));
    GameObject& p = s.create(std::string("parent ") + tag, &g);
    p.set_local_position({0, 0, 5});
    p.set_local_rotation(euler_deg(20, 0, 0));
    GameObject& far = s.create(std::string("elsewhere ") + tag);
    far.set_position({40, 0, -10});
    far.set_rotation(euler_deg(0, -90, 0));
    return Tree{&g, &p, &far};
  };
  const Vec3 want_pos(4, 1, 9);
  const Quat want_rot = euler_deg(0, 45, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto warm = tree("warm");
    GameObject& first = s.create("first", warm.parent);
    first.set_position_and_rotation({0, 1, 0}, Quat(1, 0, 0, 0));  // the parent's inverse is made here
    c.change(*warm.grand, *warm.parent, *warm.elsewhere);
    GameObject& placed = s.create("placed", warm.parent);
    GameObject& moved = s.create("moved", warm.parent);
    placed.set_position_and_rotation(want_pos, want_rot);
    moved.set_position(want_pos);

    const auto cold = tree("cold");
    c.change(*cold.grand, *cold.parent, *cold.elsewhere);
    GameObject& reference = s.create("reference", cold.parent);
    reference.set_position_and_rotation(want_pos, want_rot);

    EXPECT_NEAR(glm::distance(placed.position(), want_pos), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation(), want_rot)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(moved.position(), want_pos), 0.0f, 1e-4f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(placed.local_position()[i], reference.local_position()[i]) << "axis " << i;
      EXPECT_EQ(moved.local_position()[i], reference.local_position()[i]) << "axis " << i;
    }
  }
}

TEST_F(EngineTest, PathsFindObjectsByScenePathOrAnywhereByName) {
  e.register_scene("Main_Menu", [](Scene& s) {
    GameObject& canvas = s.create("Canvas");
    GameObject& panel = s.create("Main_Menu_Panel", &canvas);
    panel.set_active(false);
  });
  e.load_scene_now(0);
  // The first part of a path names a loaded scene, and a leading "//" searches by name alone.
  EXPECT_NE(e.find_path("Main_Menu/Canvas/Main_Menu_Panel"), nullptr);
  EXPECT_NE(e.find_path("//Main_Menu_Panel"), nullptr) << "inactive objects are found by path";
  EXPECT_EQ(e.find_object("Main_Menu_Panel"), nullptr) << "but not by the active-only search";
  EXPECT_EQ(e.find_path("Main_Menu/Canvas/Nope"), nullptr);
  EXPECT_EQ(e.find_path("Other/Canvas"), nullptr);
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

TEST_F(EngineTest, LoadsActivateInTheOrderTheyWereAskedFor) {
  e.register_scene("Menu", [](Scene& s) { s.create("m"); });
  e.register_scene("Base", [](Scene& s) { s.create("b"); });
  e.register_scene("Env", [](Scene& s) { s.create("env"); });
  e.load_scene_now(0);
  auto base = e.load_scene_async("Base");
  // Holding the first load must also hold the later one. If "Env" went in first, the replacing
  // load of "Base" would then unload it.
  base->allow_activation = false;
  e.load_scene("Env", LoadMode::Additive);
  for (int i = 0; i < 5; ++i) e.frame(0.016f);
  EXPECT_EQ(e.find_path("//env"), nullptr) << "the environment waits for its base scene";
  EXPECT_EQ(e.active_scene()->name(), "Menu");
  base->allow_activation = true;
  // One frame activates both, the replacing load first and the additive one on top.
  e.frame(0.016f);
  EXPECT_EQ(e.active_scene()->name(), "Base");
  EXPECT_NE(e.find_path("Env/env"), nullptr) << "and is added after it, not wiped by it";
}

// A loader that holds its load back and then goes (its object destroyed, its sequence ended with it)
// leaves nobody to let the load go: it must not hold every later load for the rest of the run.
TEST_F(EngineTest, ALoadHeldBackByACallerThatIsGoneGoesAheadAndLaterLoadsFollow) {
  e.register_scene("Menu", [](Scene& s) { s.create("m"); });
  e.register_scene("Base", [](Scene& s) { s.create("b"); });
  e.register_scene("Env", [](Scene& s) { s.create("env"); });
  e.load_scene_now(0);
  {
    auto held = e.load_scene_async("Base");
    held->allow_activation = false;
    e.frame(0.016f);
  }
  e.load_scene("Env", LoadMode::Additive);
  for (int i = 0; i < 5; ++i) e.frame(0.016f);
  EXPECT_EQ(e.active_scene()->name(), "Base");
  EXPECT_NE(e.find_path("Env/env"), nullptr);
  e.load_scene("Menu");
  e.frame(0.016f);
  EXPECT_EQ(e.active_scene()->name(), "Menu") << "loads are not held for good";
}

// ---- component lookups: the type-name cast is skipped by family tags and by remembered classes ----

// A component whose lookup by its second base needs a pointer adjustment.
struct SecondBase {
  virtual ~SecondBase() = default;
  int payload = 7;
};
class TwoBases : public Component, public SecondBase {};
template <int N>
class Numbered : public Component {};

template <int... N>
void add_numbered(GameObject& o, std::integer_sequence<int, N...>) {
  (o.add_component<Numbered<N>>(), ...);
}
template <int... N>
int found_numbered(const GameObject& o, std::integer_sequence<int, N...>) {
  return (0 + ... + int(o.get_component<Numbered<N>>() != nullptr && &o.get_component<Numbered<N>>()->object() == &o));
}

TEST_F(EngineTest, ComponentLookupsFindWidgetsByFamilyAndOtherClassesThroughTheirBases) {
  GameObject& a = e.create_object("A");
  Recorder& rec = a.add_component<Recorder>();
  TwoBases& two = a.add_component<TwoBases>();
  Image& img = a.add_component<Image>();
  Button& btn = a.add_component<Button>();
  // The same classes in another order on a second object: answers remembered from A must not leak.
  GameObject& b = e.create_object("B");
  Button& btn_b = b.add_component<Button>();
  TwoBases& two_b = b.add_component<TwoBases>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a.get_component<Recorder>(), &rec);
    EXPECT_EQ(a.get_component<SecondBase>(), static_cast<SecondBase*>(&two));
    EXPECT_EQ(a.get_component<SecondBase>()->payload, 7);
    EXPECT_EQ(a.get_component<Graphic>(), &img);
    EXPECT_EQ(a.get_component<Image>(), &img);
    EXPECT_EQ(a.get_component<Selectable>(), &btn);
    EXPECT_EQ(a.get_component<Button>(), &btn);
    EXPECT_EQ(a.get_component<Text>(), nullptr);
    EXPECT_EQ(a.get_component<Slider>(), nullptr);
    EXPECT_EQ(a.get_component<Canvas>(), nullptr);
    EXPECT_EQ(b.get_component<Selectable>(), &btn_b);
    EXPECT_EQ(b.get_component<SecondBase>(), static_cast<SecondBase*>(&two_b));
    EXPECT_EQ(b.get_component<Recorder>(), nullptr);
    EXPECT_EQ(b.get_component<Graphic>(), nullptr);
    std::vector<Selectable*> all;
    a.get_components(all);
    EXPECT_EQ(all, std::vector<Selectable*>{&btn});
  }
  e.destroy_component(btn);
  EXPECT_EQ(a.get_component<Selectable>(), nullptr) << "a removed widget is not found";
}

TEST_F(EngineTest, ComponentLookupsStayRightAcrossMoreClassesThanAreRemembered) {
  GameObject& o = e.create_object("Many");
  add_numbered(o, std::make_integer_sequence<int, 40>{});
  for (int round = 0; round < 2; ++round) EXPECT_EQ(found_numbered(o, std::make_integer_sequence<int, 40>{}), 40);
  GameObject& half = e.create_object("Half");
  add_numbered(half, std::make_integer_sequence<int, 20>{});
  EXPECT_EQ(found_numbered(half, std::make_integer_sequence<int, 40>{}), 20);
}

}  // namespace
}  // namespace ks
