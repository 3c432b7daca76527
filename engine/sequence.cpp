#include "engine/sequence.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"

namespace ks {
namespace {
SequenceScheduler* g_current = nullptr;

// Timer wheel: slots of 1/256 s of game time, 4096 of them (16 s). A wait longer than the wheel
// stays in its slot and is looked at once per turn; a turn costs nothing for the waits not due.
constexpr double kSlotWidth = 1.0 / 256.0;
constexpr uint64_t kSlots = 4096;
constexpr uint32_t kNone = UINT32_MAX;
}  // namespace

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log_error("timed sequence stopped by an exception: {}", e.what());
  } catch (...) {
    log_error("timed sequence stopped by an unknown exception");
  }
}

struct SequenceScheduler::Impl {
  struct Record {
    Sequence::Handle h;
    Component* owner = nullptr;
    uint32_t generation = 1;
    uint32_t next_owned = kNone;  // owner's chain
    uint32_t prev_owned = kNone;
    uint32_t next_free = kNone;
    bool live = false;
    bool running = false;
    bool stop_requested = false;
  };
  struct Timer {
    double deadline;
    void* frame_address;  // the coroutine's frame, prefetched ahead of its resume
    uint32_t record;
    uint32_t generation;
    uint64_t frame;
  };
  struct FrameEntry {
    uint32_t record;
    uint32_t generation;
    uint64_t frame;
  };
  struct Poll {
    uint32_t record;
    uint32_t generation;
    uint64_t frame;
    const AsyncOperation* op;
    SequenceHandle awaited;
  };

  std::vector<Record> records;
  uint32_t free_head = kNone;
  size_t live = 0;

  std::vector<std::vector<Timer>> wheel = std::vector<std::vector<Timer>>(kSlots);
  std::vector<Timer> staging;  // waits begun this frame: they join the wheel after this frame's pass
  uint64_t cursor = 0;
  bool cursor_set = false;

  std::vector<FrameEntry> next_frame, next_frame_work;
  std::vector<FrameEntry> end_of_frame, end_of_frame_work;
  std::vector<Poll> polls, polls_work;

  uint32_t alloc() {
    uint32_t r;
    if (free_head != kNone) {
      r = free_head;
      free_head = records[r].next_free;
    } else {
      r = uint32_t(records.size());
      records.emplace_back();
    }
    ++live;
    return r;
  }

  void release(uint32_t r) {
    Record& rec = records[r];
    if (rec.h) rec.h.destroy();
    rec.h = {};
    if (rec.owner) {
      if (rec.prev_owned != kNone)
        records[rec.prev_owned].next_owned = rec.next_owned;
      else
        rec.owner->m_sequence_head = rec.next_owned;
      if (rec.next_owned != kNone) records[rec.next_owned].prev_owned = rec.prev_owned;
    }
    rec.owner = nullptr;
    rec.next_owned = rec.prev_owned = kNone;
    rec.live = rec.running = rec.stop_requested = false;
    ++rec.generation;
    rec.next_free = free_head;
    free_head = r;
    --live;
  }

  void resume(uint32_t r) {
    records[r].running = true;
    records[r].h.resume();
    Record& rec = records[r];  // the vector may have grown during the resume
    rec.running = false;
    if (rec.h.done() || rec.stop_requested) release(r);
  }

  bool valid(uint32_t r, uint32_t gen) const {
    return r < records.size() && records[r].live && records[r].generation == gen;
  }

  std::vector<Timer>& slot_of(const Timer& t) {
    const uint64_t slot = uint64_t(std::max(0.0, std::floor(t.deadline / kSlotWidth)));
    return wheel[std::max(slot, cursor) % kSlots];
  }
  void insert(const Timer& t) { slot_of(t).push_back(t); }
};

SequenceScheduler::SequenceScheduler() : m(std::make_unique<Impl>()) { g_current = this; }

SequenceScheduler::~SequenceScheduler() {
  for (uint32_t r = 0; r < m->records.size(); ++r)
    if (m->records[r].live && m->records[r].h) m->records[r].h.destroy();
  if (g_current == this) g_current = nullptr;
}

SequenceScheduler* SequenceScheduler::current() { return g_current; }

SequenceHandle SequenceScheduler::start(Component* owner, Sequence::Handle h) {
  const uint32_t r = m->alloc();
  auto& rec = m->records[r];
  rec.h = h;
  rec.owner = owner;
  rec.live = true;
  h.promise().record = r;
  if (owner) {
    rec.next_owned = owner->m_sequence_head;
    if (rec.next_owned != kNone) m->records[rec.next_owned].prev_owned = r;
    owner->m_sequence_head = r;
  }
  SequenceHandle handle{r, rec.generation};
  m->resume(r);
  return handle;
}

void SequenceScheduler::stop(SequenceHandle h) {
  if (!m->valid(h.index, h.generation)) return;
  auto& rec = m->records[h.index];
  if (rec.running)
    rec.stop_requested = true;
  else
    m->release(h.index);
}

void SequenceScheduler::stop_owned_by(Component* owner) {
  uint32_t r = owner->m_sequence_head;
  while (r != kNone) {
    const uint32_t next = m->records[r].next_owned;
    stop({r, m->records[r].generation});
    r = next;
  }
}

bool SequenceScheduler::running(SequenceHandle h) const {
  return m->valid(h.index, h.generation) && !m->records[h.index].stop_requested;
}

size_t SequenceScheduler::live_count() const { return m->live; }

void SequenceScheduler::add_wait(uint32_t record, double deadline) {
  m->staging.push_back({deadline, m->records[record].h.address(), record, m->records[record].generation, m_frame});
}
void SequenceScheduler::add_next_frame(uint32_t record) {
  m->next_frame.push_back({record, m->records[record].generation, m_frame});
}
void SequenceScheduler::add_end_of_frame(uint32_t record) {
  m->end_of_frame.push_back({record, m->records[record].generation, m_frame});
}
void SequenceScheduler::add_poll(uint32_t record, const AsyncOperation* op, SequenceHandle awaited) {
  m->polls.push_back({record, m->records[record].generation, m_frame, op, awaited});
}

void SequenceScheduler::run_timed(double now, uint64_t frame) {
  set_now(now, frame);
  Impl& s = *m;

  // Waits begun in earlier frames join the wheel; this frame's stay staged, so no wait ends in the
  // frame it began.
  {
    size_t keep = 0;
    const size_t n = s.staging.size();
    for (size_t k = 0; k < n; ++k) {
      // Each wait lands at the end of a slot of its own, somewhere in the wheel: fetch it ahead.
      if (k + 8 < n) {
        const std::vector<Impl::Timer>& ahead = s.slot_of(s.staging[k + 8]);
        __builtin_prefetch(ahead.data() + ahead.size());
      }
      const Impl::Timer t = s.staging[k];
      if (t.frame < frame)
        s.insert(t);
      else
        s.staging[keep++] = t;
    }
    s.staging.resize(keep);
  }

  // Timers due: every slot from the cursor up to now's slot (the wheel holds only earlier frames' waits).
  const uint64_t target = uint64_t(std::max(0.0, std::floor(now / kSlotWidth)));
  if (!s.cursor_set) {
    s.cursor = target;
    s.cursor_set = true;
  }
  const uint64_t first = s.cursor;
  const uint64_t count = std::min<uint64_t>(target - std::min(target, first) + 1, kSlots);
  // Due waits resume slot by slot, and in the order they began within a slot: the same order on
  // every run. A resumed sequence that waits again is staged, so the wheel is not touched meanwhile.
  for (uint64_t i = 0; i < count; ++i) {
    auto& slot = s.wheel[(first + i) % kSlots];
    size_t keep = 0;
    const size_t n = slot.size();
    for (size_t j = 0; j < n; ++j) {
      // The records and frames of a slot are scattered in memory: fetch them a memory latency ahead
      // (16 resumes; 8 left the 100,000-sequence case waiting on memory).
      if (j + 16 < n) {
        // A frame and a record may each straddle two cache lines: fetch both lines.
        const char* frame_at = static_cast<const char*>(slot[j + 16].frame_address);
        const char* record_at = reinterpret_cast<const char*>(&s.records[slot[j + 16].record]);
        __builtin_prefetch(frame_at);
        __builtin_prefetch(frame_at + 64);
        __builtin_prefetch(record_at);
        __builtin_prefetch(record_at + sizeof(Impl::Record) - 1);
      }
      const Impl::Timer t = slot[j];
      if (t.deadline <= now) {
        if (s.valid(t.record, t.generation)) s.resume(t.record);
      } else {
        slot[keep++] = t;
      }
    }
    slot.resize(keep);
  }
  s.cursor = std::max(s.cursor, target);

  // Sequences waiting for the next frame.
  s.next_frame_work.clear();
  std::swap(s.next_frame_work, s.next_frame);
  for (const auto& e : s.next_frame_work) {
    if (e.frame >= frame) {
      s.next_frame.push_back(e);
      continue;
    }
    if (s.valid(e.record, e.generation)) s.resume(e.record);
  }

  // Sequences waiting for a scene load or another sequence.
  s.polls_work.clear();
  std::swap(s.polls_work, s.polls);
  for (const auto& p : s.polls_work) {
    if (!s.valid(p.record, p.generation)) continue;
    const bool ready = p.frame < frame && (p.op ? p.op->is_done() : !running(p.awaited));
    if (ready)
      s.resume(p.record);
    else
      s.polls.push_back(p);
  }
}

void SequenceScheduler::run_end_of_frame() {
  Impl& s = *m;
  s.end_of_frame_work.clear();
  std::swap(s.end_of_frame_work, s.end_of_frame);
  for (const auto& e : s.end_of_frame_work)
    if (s.valid(e.record, e.generation)) s.resume(e.record);
}

bool SequenceHandle::running() const { return g_current && g_current->running(*this); }
void SequenceHandle::stop() const {
  if (g_current) g_current->stop(*this);
}

namespace detail {
void schedule_wait(uint32_t record, double seconds) { g_current->add_wait(record, g_current->now() + seconds); }
void schedule_next_frame(uint32_t record) { g_current->add_next_frame(record); }
void schedule_end_of_frame(uint32_t record) { g_current->add_end_of_frame(record); }
void schedule_poll(uint32_t record, const AsyncOperation* op, SequenceHandle awaited) {
  g_current->add_poll(record, op, awaited);
}
}  // namespace detail

}  // namespace ks
