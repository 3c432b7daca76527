#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Game_Manager::RULEIMGS() { co_await wait(4.0f); hide(...); }
//   start_sequence(RULEIMGS());
//
// A sequence runs at once up to its first wait. It stops when its object becomes inactive in the
// hierarchy or is destroyed, and never otherwise (disabling the component alone does not stop it).
// Waits follow game time; a wait always lasts at least until the next frame.
//
// Pitfalls (g++ 12): no braced lists inside an expression holding co_await; a capturing lambda
// coroutine outlives its lambda, so pass what it needs as parameters.
#include <coroutine>
#include <cstdint>
#include <memory>

namespace ks {

class Component;
class AsyncOperation;

class Sequence {
 public:
  struct promise_type {
    uint32_t record = UINT32_MAX;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : m_h(o.m_h) { o.m_h = {}; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (m_h) m_h.destroy();
  }
  /// Hands the coroutine over to the scheduler (used by Component::start_sequence).
  Handle release() {
    auto h = m_h;
    m_h = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : m_h(h) {}
  Handle m_h;
};

/// Identifies a running sequence; stale handles are safe to query and stop.
struct SequenceHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  /// True while the sequence has not finished or been stopped.
  bool running() const;
  /// Stops the sequence (deferred to its next suspension if it is running right now).
  void stop() const;
};

namespace detail {
void schedule_wait(uint32_t record, double seconds);
void schedule_next_frame(uint32_t record);
void schedule_end_of_frame(uint32_t record);
void schedule_poll(uint32_t record, const AsyncOperation* op, SequenceHandle awaited);
}  // namespace detail

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::schedule_wait(h.promise().record, seconds); }
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::schedule_next_frame(h.promise().record); }
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::schedule_end_of_frame(h.promise().record); }
  void await_resume() const noexcept {}
};
/// Waits until an asynchronous operation (a scene load) is done, checked once per frame.
struct WaitAsync {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept;
  void await_suspend(Sequence::Handle h) const { detail::schedule_poll(h.promise().record, op.get(), {}); }
  void await_resume() const noexcept {}
};
/// Waits until another sequence has ended.
struct WaitSequence {
  SequenceHandle other;
  bool await_ready() const noexcept { return !other.running(); }
  void await_suspend(Sequence::Handle h) const { detail::schedule_poll(h.promise().record, nullptr, other); }
  void await_resume() const noexcept {}
};

/// Waits this many seconds of game time (at least until the next frame).
inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitEndOfFrame end_of_frame() { return {}; }
inline WaitAsync wait_for(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }
inline WaitSequence wait_for(SequenceHandle s) { return {s}; }

/// Progress of something that finishes over several frames (scene loads).
class AsyncOperation {
 public:
  float progress() const { return m_progress; }
  bool is_done() const { return m_done; }
  /// With activation held back, a scene load stops at 0.9 until this is set again.
  bool allow_activation = true;

  // Set by the owner of the work.
  void set_progress(float p) { m_progress = p; }
  void finish() {
    m_progress = 1.0f;
    m_done = true;
  }

 private:
  float m_progress = 0.0f;
  bool m_done = false;
};

inline bool WaitAsync::await_ready() const noexcept { return !op || op->is_done(); }

// ---- the scheduler (used by the engine's frame loop) ----

class SequenceScheduler {
 public:
  SequenceScheduler();
  ~SequenceScheduler();

  /// Takes a fresh coroutine, runs it to its first suspension.
  SequenceHandle start(Component* owner, Sequence::Handle h);
  /// Stops every sequence owned by this component.
  void stop_owned_by(Component* owner);
  bool running(SequenceHandle h) const;
  void stop(SequenceHandle h);

  /// Frame phases.
  void run_timed(double now, uint64_t frame);
  void run_end_of_frame();
  size_t live_count() const;

  // For awaiters.
  void add_wait(uint32_t record, double deadline);
  void add_next_frame(uint32_t record);
  void add_end_of_frame(uint32_t record);
  void add_poll(uint32_t record, const AsyncOperation* op, SequenceHandle awaited);
  double now() const { return m_now; }
  void set_now(double now, uint64_t frame) {
    m_now = now;
    m_frame = frame;
  }

  static SequenceScheduler* current();

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
  double m_now = 0;
  uint64_t m_frame = 0;
  friend struct SequenceHandle;
};

}  // namespace ks
