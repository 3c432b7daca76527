#include "platform/worker.h"

#include <pthread.h>

namespace ks {

Worker::Worker(std::string name) : m_name(std::move(name)) {
  m_thread = std::thread([this] { run(); });
  // Named threads make a stuck download easy to find in a debugger (15 characters at most).
  pthread_setname_np(m_thread.native_handle(), m_name.substr(0, 15).c_str());
}

Worker::~Worker() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_jobs.clear();
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void Worker::post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stop) return;
    m_jobs.push_back(std::move(job));
  }
  m_cv.notify_one();
}

void Worker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
  }
}

}  // namespace ks
