#pragma once
// One background thread that runs jobs in the order they were posted. The online clients each keep
// one, so a slow server for one of them never holds up another. Jobs hand their results to the game
// with post_to_main_thread; they must not touch game state themselves.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ks {

class Worker {
 public:
  explicit Worker(std::string name);
  /// Asks a running job to stop (through stopping()), drops the jobs not started, and joins.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  /// Queues a job (any thread). The lock is held only to push, never while a job runs.
  void post(std::function<void()> job);
  /// Set once the worker is being torn down: long jobs poll it and give up.
  const std::atomic<bool>& stopping() const { return m_stop; }

 private:
  void run();

  std::string m_name;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_jobs;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace ks
