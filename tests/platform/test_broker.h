#pragma once
// The Debian mosquitto broker on a free loopback port, started and stopped by the test that owns it,
// with an optional login (a password file made with mosquitto_passwd). publish() speaks just enough
// MQTT 3.1.1 over a plain socket to log in and publish one message at QoS 0, so the tests need no
// client library of their own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace ks::test {

class TestBroker {
 public:
  static constexpr const char* kBinary = "/usr/sbin/mosquitto";

  explicit TestBroker(std::string user = {}, std::string password = {})
      : m_user(std::move(user)), m_password(std::move(password)) {
    m_dir = std::filesystem::temp_directory_path() /
            ("ks_broker_" + std::to_string(::getpid()) + "_" + std::to_string(++serial()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_port = free_port();
    std::ofstream conf(m_dir / "mosquitto.conf");
    conf << "listener " << m_port << " 127.0.0.1\n"
         << "persistence false\n"
         << "log_dest file " << (m_dir / "broker.log").string() << "\n";
    if (::getuid() == 0) conf << "user root\n";  // else it would drop to a user who cannot read m_dir
    if (m_user.empty()) {
      conf << "allow_anonymous true\n";
    } else {
      const std::string cmd = "mosquitto_passwd -b -c '" + (m_dir / "passwd").string() + "' '" + m_user + "' '" +
                              m_password + "' >/dev/null 2>&1";
      m_ok = std::system(cmd.c_str()) == 0;
      conf << "allow_anonymous false\npassword_file " << (m_dir / "passwd").string() << "\n";
    }
  }
  ~TestBroker() {
    stop();
    std::filesystem::remove_all(m_dir);
  }

  static bool installed() { return ::access(kBinary, X_OK) == 0; }
  /// Starts the broker and waits (up to 5 s) until it takes connections.
  bool start() {
    if (m_pid > 0) return true;
    const std::string conf = (m_dir / "mosquitto.conf").string();  // nothing may allocate after the fork
    m_pid = ::fork();
    if (m_pid == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);  // its warnings about running as root
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execl(kBinary, "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 250; ++i) {
      if (can_connect()) return m_ok;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  int port() const { return m_port; }
  std::string host_port() const { return "127.0.0.1:" + std::to_string(m_port); }

  /// Logs in (with the broker's login when it has one) and publishes; false when the broker said no.
  bool publish(const std::string& topic, const std::string& payload) const {
    const int fd = connect_socket();
    if (fd < 0) return false;
    std::string vh = str("MQTT");
    vh += char(4);
    vh += char(0x02 | (m_user.empty() ? 0 : 0xC0));
    vh += std::string("\x00\x3c", 2);
    std::string body = vh + str("ks-test-publisher-" + std::to_string(::getpid()));
    if (!m_user.empty()) body += str(m_user) + str(m_password);
    bool ok = send_all(fd, packet(0x10, body));
    unsigned char ack[4] = {0};
    ok = ok && read_exact(fd, ack, 4) && ack[0] == 0x20 && ack[3] == 0;
    ok = ok && send_all(fd, packet(0x30, str(topic) + payload)) && send_all(fd, std::string("\xe0\x00", 2));
    ::close(fd);
    return ok;
  }

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }
  static int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }
  int connect_socket() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(m_port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  bool can_connect() const {
    const int fd = connect_socket();
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  static std::string str(const std::string& s) {
    std::string out;
    out += char((s.size() >> 8) & 0xff);
    out += char(s.size() & 0xff);
    return out + s;
  }
  static std::string packet(int type, const std::string& body) {
    std::string out(1, char(type));
    size_t n = body.size();
    do {
      unsigned char b = n % 128;
      n /= 128;
      if (n) b |= 0x80;
      out += char(b);
    } while (n);
    return out + body;
  }
  static bool send_all(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += size_t(n);
    }
    return true;
  }
  static bool read_exact(int fd, unsigned char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 3000) <= 0) return false;
      const ssize_t r = ::recv(fd, buf + got, n - got, 0);
      if (r <= 0) return false;
      got += size_t(r);
    }
    return true;
  }

  std::string m_user, m_password;
  std::filesystem::path m_dir;
  int m_port = 0;
  pid_t m_pid = -1;
  bool m_ok = true;
};

}  // namespace ks::test
