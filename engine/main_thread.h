#pragma once
// Work finished on another thread (a download, a fetch, a push message) comes back to the game here.
// Any thread may post; the engine runs what was posted at the very start of each frame, in the order
// it was posted. Posting never blocks and the frame never waits on a lock another thread holds: the
// list is a lock-free stack that the frame takes whole.
#include <functional>

namespace ks {

/// Queues `fn` to run on the main thread at the start of the next frame (any thread; never blocks).
void post_to_main_thread(std::function<void()> fn);
/// Runs everything posted so far, oldest first (the engine calls this as a frame begins).
void run_main_thread_posts();
/// Drops what is still queued without running it (tests, and the end of a run).
void discard_main_thread_posts();

}  // namespace ks
