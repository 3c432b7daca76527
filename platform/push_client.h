#pragma once
// The push-messaging client: an MQTT connection (libmosquitto, kept out of this header) to one broker,
// subscribed to the topics the game asks for, delivering a registration token and messages.
//
// Rules a caller relies on:
//   - Handlers run on the client's own thread, never the main thread: they may only write log lines
//     (the log takes lines from any thread) or post to the main thread.
//   - The connection is made and remade on that thread: a broker that is down, refuses or goes away
//     is tried again after 1 s, 2 s, 4 s... up to 30 s; each change of state is one log line. Topics
//     asked for are subscribed again after every reconnection.
//   - A message is a JSON object {"sender": text, "notification": {"title": text, "body": text}
//     (optional), "data": {KEY: text} (optional)} of at most max_message_bytes; anything else is
//     dropped with one log line saying why. Texts are cleaned of control characters on arrival.
//   - The password and the token never reach the log.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ks {

struct PushSettings {
  std::string host = "127.0.0.1";
  int port = 1883;
  std::string username;  ///< empty: no login
  std::string password;
  std::string ca_file;  ///< a CA certificate file: the connection is made over TLS with it
  size_t max_message_bytes = 4096;
  int reconnect_min_seconds = 1;
  int reconnect_max_seconds = 30;
  int keepalive_seconds = 30;
};

struct PushNotification {
  std::string title;
  std::string body;
};

struct PushMessage {
  std::string sender;
  std::optional<PushNotification> notification;
  std::map<std::string, std::string> data;
};

/// "HOST:PORT" (a port from 1 to 65535, a host without spaces); nothing when it is not that.
std::optional<std::pair<std::string, int>> parse_host_port(std::string_view text);
/// Text from outside made safe for one log line: control characters (C0, DEL, C1) become spaces.
std::string clean_log_text(std::string_view text);

class PushClient {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;
  enum class State { Connecting, Connected, Refused, Unreachable };

  /// The client, or nullptr when push messaging is off.
  static PushClient* instance();
  /// Makes the client (replacing one that exists) and starts connecting on its thread.
  static PushClient& create(PushSettings settings);
  /// Disconnects and joins the thread.
  static void destroy();

  PushClient(const PushClient&) = delete;
  PushClient& operator=(const PushClient&) = delete;
  ~PushClient();

  /// Adds a token handler (any thread); one added after the token came gets it at once.
  void add_token_handler(TokenHandler handler);
  void add_message_handler(MessageHandler handler);
  /// Subscribes to a topic, now or once connected (any thread); the outcome is not reported.
  void subscribe(std::string topic);

  State state() const;
  static const char* state_name(State s);
  /// "HOST:PORT", as the log names the broker.
  const std::string& broker() const;
  /// Messages delivered and dropped so far.
  size_t delivered() const;
  size_t dropped() const;

  /// Reads a message; the reason it is dropped otherwise.
  static std::optional<PushMessage> parse_message(std::string_view payload, size_t max_bytes, std::string& why);

 private:
  struct Impl;
  explicit PushClient(PushSettings settings);
  std::unique_ptr<Impl> m;
};

}  // namespace ks
