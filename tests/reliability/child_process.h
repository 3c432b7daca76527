#pragma once
// Runs the kerbside executable as a child whose standard error the test reads line by line with the
// moment each line arrived, and which the test may kill at a moment of its choosing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace ks::reliability {

using Clock = std::chrono::steady_clock;

struct Line {
  Clock::time_point at;
  std::string text;
};

class Child {
 public:
  /// Starts `args[0]` with the arguments; standard output goes to /dev/null.
  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(fds[1], 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    ::close(fds[1]);
    m_fd = fds[0];
  }
  ~Child() {
    if (m_pid > 0 && !m_reaped) {
      kill(m_pid, SIGKILL);
      wait();
    }
    if (m_fd >= 0) ::close(m_fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return m_pid > 0 && m_fd >= 0; }
  pid_t pid() const { return m_pid; }

  /// Reads what arrives until `until` or the end of the output; false at the end.
  bool read_until(Clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return true;
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, int(left)) <= 0) continue;
      if (!read_some()) return false;
    }
  }
  /// Reads everything up to the end of the output (after the child ended or was killed).
  void drain() {
    while (read_some()) {}
  }
  void kill_now() { kill(m_pid, SIGKILL); }
  /// Waits for the child; its raw wait status.
  int wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_reaped = true;
    return status;
  }
  const std::vector<Line>& lines() const { return m_lines; }

 private:
  bool read_some() {
    char buf[65536];
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0) return false;
    const auto now = Clock::now();
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        m_lines.push_back({now, std::move(m_partial)});
        m_partial.clear();
      } else {
        m_partial += buf[i];
      }
    }
    return true;
  }

  pid_t m_pid = -1;
  int m_fd = -1;
  bool m_reaped = false;
  std::string m_partial;
  std::vector<Line> m_lines;
};

/// A whole number from the environment, or `fallback`.
inline long env_count(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return (end && *end == '\0' && n > 0) ? n : fallback;
}

}  // namespace ks::reliability
