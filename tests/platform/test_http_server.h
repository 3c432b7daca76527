#pragma once
// A small HTTP server on the loopback address that a test starts and stops itself, serving canned
// answers by path: good and bad bodies, error statuses, and the faults a real network has (an
// answer cut short, one that trickles, one held back until the test lets it go, a server that
// accepts and never answers). Each connection is one request, answered on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ks::test {

class TestHttpServer {
 public:
  enum class Kind {
    Normal,
    Truncated,  ///< announces twice the body's length, sends the body and closes
    Silent,     ///< reads the request and never answers
    Held,       ///< answers once release() is called (or after 10 s, so a fault cannot hang a test)
  };
  struct Answer {
    int status = 200;
    std::string body;
    Kind kind = Kind::Normal;
    std::string content_type = "application/json";
  };

  TestHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 16);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_accept = std::thread([this] { accept_loop(); });
  }
  ~TestHttpServer() {
    m_stop = true;
    release();
    m_accept.join();
    std::vector<std::thread> conns;
    {
      std::lock_guard lock(m_mutex);
      conns.swap(m_conns);
    }
    for (auto& t : conns) t.join();
    ::close(m_listen);
  }

  void route(const std::string& path, Answer a) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(a);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int port() const { return m_port; }
  int requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_counts.find(path);
    return it == m_counts.end() ? 0 : it->second;
  }
  /// Lets held answers go.
  void release() {
    {
      std::lock_guard lock(m_mutex);
      m_released = true;
    }
    m_cv.notify_all();
  }

 private:
  void accept_loop() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(m_mutex);
      m_conns.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string req;
    char buf[2048];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 16384 && !m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, size_t(n));
    }
    const size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
    const std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
    Answer a{404, "no such path", Kind::Normal, "text/plain"};
    {
      std::lock_guard lock(m_mutex);
      ++m_counts[path];
      if (auto it = m_routes.find(path); it != m_routes.end()) a = it->second;
    }
    if (a.kind == Kind::Silent) {
      while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      if (a.kind == Kind::Held) {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
      }
      const size_t announced = a.kind == Kind::Truncated ? a.body.size() * 2 + 10 : a.body.size();
      const std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: " + a.content_type +
                               "\r\nContent-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
      send_all(fd, head);
      send_all(fd, a.body);
    }
    ::close(fd);
  }

  static void send_all(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += size_t(n);
    }
  }

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_accept;
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_released = false;
  std::map<std::string, Answer> m_routes;
  std::map<std::string, int> m_counts;
  std::vector<std::thread> m_conns;
};

}  // namespace ks::test
