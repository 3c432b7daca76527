#include "engine/main_thread.h"

#include <atomic>

namespace ks {
namespace {

struct Post {
  std::function<void()> fn;
  Post* next = nullptr;
};

std::atomic<Post*> g_head{nullptr};

// Takes the whole stack and turns it round, so posts run oldest first.
Post* take_all() {
  Post* p = g_head.exchange(nullptr, std::memory_order_acquire);
  Post* ordered = nullptr;
  while (p) {
    Post* next = p->next;
    p->next = ordered;
    ordered = p;
    p = next;
  }
  return ordered;
}

}  // namespace

void post_to_main_thread(std::function<void()> fn) {
  auto* p = new Post{std::move(fn)};
  p->next = g_head.load(std::memory_order_relaxed);
  while (!g_head.compare_exchange_weak(p->next, p, std::memory_order_release, std::memory_order_relaxed)) {}
}

void run_main_thread_posts() {
  // What a post queues while it runs waits for the next frame, so one frame's work stays bounded.
  Post* p = take_all();
  while (p) {
    Post* next = p->next;
    if (p->fn) p->fn();
    delete p;
    p = next;
  }
}

void discard_main_thread_posts() {
  Post* p = take_all();
  while (p) {
    Post* next = p->next;
    delete p;
    p = next;
  }
}

}  // namespace ks
