#pragma once
// A private X server for tests and benchmarks that open a window: starts Xvfb on a free display number,
// points DISPLAY at it and stops it again. Header-only so the benchmarks can share it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace ks::testing {

class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb() { stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  /// Starts the server with a screen of that size; false when Xvfb is missing or never comes up.
  bool start(int width = 1280, int height = 720) {
    if (m_pid > 0) return true;
    for (int n = 90 + static_cast<int>(getpid() % 200); n < 400; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string display = ":" + std::to_string(n);
      std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, const_cast<char* const*>(argv), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc != 0) return false;
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 100; ++i) {
        if (std::filesystem::exists(socket)) {
          m_pid = pid;
          m_display = display;
          setenv("DISPLAY", display.c_str(), 1);
          return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // lost a race for this number: try the next
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
    return false;
  }

  void stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

}  // namespace ks::testing
