#include "platform/push_client.h"

#include <mosquitto.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/json_text.h"

namespace ks {
namespace {

PushClient* g_client = nullptr;

void lib_init() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string make_token() {
  std::random_device rd;
  std::string t;
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) t += hex[rd() & 15u];
  return t;
}

}  // namespace

std::optional<std::pair<std::string, int>> parse_host_port(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon), port_text = text.substr(colon + 1);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);  // [::1]:1883
  if (host.empty() || std::any_of(host.begin(), host.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return std::nullopt;
  int port = 0;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535) return std::nullopt;
  return std::pair<std::string, int>(std::string(host), port);
}

std::string clean_log_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out += ' ';  // a C1 control character in UTF-8
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::optional<PushMessage> PushClient::parse_message(std::string_view payload, size_t max_bytes, std::string& why) {
  if (payload.size() > max_bytes) {
    why = fmt::format("{} bytes, over the {}-byte limit", payload.size(), max_bytes);
    return std::nullopt;
  }
  auto parsed = parse_json_object(payload, why, "not a JSON object");
  if (!parsed) return std::nullopt;
  const nlohmann::json& doc = *parsed;
  PushMessage msg;
  auto sender = doc.find("sender");
  if (sender == doc.end() || !sender->is_string()) {
    why = "no \"sender\" text";
    return std::nullopt;
  }
  msg.sender = clean_log_text(sender->get<std::string>());
  if (auto n = doc.find("notification"); n != doc.end() && !n->is_null()) {
    if (!n->is_object()) {
      why = "\"notification\" is not an object";
      return std::nullopt;
    }
    PushNotification note;
    for (auto [field, out] : {std::pair{"title", &note.title}, std::pair{"body", &note.body}}) {
      auto f = n->find(field);
      if (f == n->end()) continue;
      if (!f->is_string()) {
        why = fmt::format("notification {} is not text", field);
        return std::nullopt;
      }
      *out = clean_log_text(f->get<std::string>());
    }
    msg.notification = std::move(note);
  }
  if (auto d = doc.find("data"); d != doc.end() && !d->is_null()) {
    if (!d->is_object()) {
      why = "\"data\" is not an object";
      return std::nullopt;
    }
    for (const auto& [k, v] : d->items())
      msg.data[clean_log_text(k)] = clean_log_text(v.is_string() ? v.get<std::string>() : v.dump());
  }
  return msg;
}

// ------------------------------------------------------------------------------------------ client

struct PushClient::Impl {
  PushSettings settings;
  std::string broker;
  std::string token = make_token();
  mosquitto* mosq = nullptr;

  std::mutex mutex;  // guards the handlers and topics; never held while a handler runs
  std::vector<TokenHandler> token_handlers;
  std::vector<MessageHandler> message_handlers;
  std::vector<std::string> topics;
  bool token_sent = false;

  std::atomic<State> state{State::Connecting};
  std::atomic<bool> connected{false};
  std::atomic<size_t> delivered{0}, dropped{0};
  std::atomic<bool> stop{false};
  std::mutex sleep_mutex;
  std::condition_variable sleep_cv;
  std::thread thread;

  void set_state(State s, const std::string& line) {
    if (state.exchange(s) != s) log_info(line);
  }

  void on_connect(int rc) {
    if (rc != 0) {
      set_state(State::Refused,
                fmt::format("push: the broker {} refused the connection: {}", broker, mosquitto_connack_string(rc)));
      return;
    }
    connected = true;
    set_state(State::Connected, fmt::format("push: connected to {}", broker));
    std::vector<std::string> subs;
    std::vector<TokenHandler> handlers;
    {
      std::lock_guard lock(mutex);
      subs = topics;
      if (!token_sent) {
        token_sent = true;
        handlers = token_handlers;
      }
    }
    for (const auto& t : subs) mosquitto_subscribe(mosq, nullptr, t.c_str(), 1);
    for (const auto& h : handlers) h(token);
  }

  void on_message(const mosquitto_message* m) {
    std::string why;
    const std::string_view payload(static_cast<const char*>(m->payload), size_t(std::max(m->payloadlen, 0)));
    auto msg = parse_message(payload, settings.max_message_bytes, why);
    if (!msg) {
      ++dropped;
      log_warning("push: a message on {} was dropped: {}", clean_log_text(m->topic ? m->topic : ""), why);
      return;
    }
    ++delivered;
    std::vector<MessageHandler> handlers;
    {
      std::lock_guard lock(mutex);
      handlers = message_handlers;
    }
    for (const auto& h : handlers) h(*msg);
  }

  void pause(int seconds) {
    std::unique_lock lock(sleep_mutex);
    sleep_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return stop.load(); });
  }

  void run() {
    int delay = std::max(settings.reconnect_min_seconds, 1);
    bool first = true;
    while (!stop) {
      int rc = first ? mosquitto_connect_async(mosq, settings.host.c_str(), settings.port, settings.keepalive_seconds)
                     : mosquitto_reconnect_async(mosq);
      first = false;
      if (rc == MOSQ_ERR_SUCCESS) {
        while (!stop && (rc = mosquitto_loop(mosq, 100, 1)) == MOSQ_ERR_SUCCESS)
          if (connected) delay = std::max(settings.reconnect_min_seconds, 1);
      }
      const bool was_connected = connected.exchange(false);
      if (stop) break;
      if (was_connected)
        set_state(State::Unreachable, fmt::format("push: lost the connection to {}; trying again", broker));
      else if (state != State::Refused)
        set_state(State::Unreachable, fmt::format("push: cannot reach the broker {} ({}); trying again", broker,
                                                  rc == MOSQ_ERR_ERRNO ? "no answer" : mosquitto_strerror(rc)));
      pause(delay);
      delay = std::min(delay * 2, std::max(settings.reconnect_max_seconds, 1));
    }
    mosquitto_disconnect(mosq);
  }
};

PushClient* PushClient::instance() { return g_client; }

PushClient& PushClient::create(PushSettings settings) {
  destroy();
  g_client = new PushClient(std::move(settings));
  return *g_client;
}

void PushClient::destroy() {
  delete g_client;
  g_client = nullptr;
}

PushClient::PushClient(PushSettings settings) : m(std::make_unique<Impl>()) {
  lib_init();
  m->settings = std::move(settings);
  m->broker = fmt::format("{}:{}", m->settings.host, m->settings.port);
  // The token doubles as the client id: the broker tells installs apart by it.
  m->mosq = mosquitto_new(m->token.c_str(), true, m.get());
  if (!m->mosq) {
    log_error("push: cannot make an MQTT client; push messaging is off");
    return;
  }
  mosquitto_connect_callback_set(m->mosq,
                                 [](mosquitto*, void* self, int rc) { static_cast<Impl*>(self)->on_connect(rc); });
  mosquitto_message_callback_set(
      m->mosq, [](mosquitto*, void* self, const mosquitto_message* msg) { static_cast<Impl*>(self)->on_message(msg); });
  if (!m->settings.username.empty())
    mosquitto_username_pw_set(m->mosq, m->settings.username.c_str(),
                              m->settings.password.empty() ? nullptr : m->settings.password.c_str());
  if (!m->settings.ca_file.empty()) {
    const int rc = mosquitto_tls_set(m->mosq, m->settings.ca_file.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      log_error("push: cannot use the CA file {} for TLS ({}); push messaging is off", m->settings.ca_file,
                mosquitto_strerror(rc));
      mosquitto_destroy(m->mosq);
      m->mosq = nullptr;
      return;
    }
  }
  log_info("push: connecting to {}{}{}", m->broker, m->settings.ca_file.empty() ? "" : " over TLS",
           m->settings.username.empty() ? "" : " with a login");
  m->thread = std::thread([impl = m.get()] { impl->run(); });
  pthread_setname_np(m->thread.native_handle(), "push client");
}

PushClient::~PushClient() {
  m->stop = true;
  { std::lock_guard lock(m->sleep_mutex); }
  m->sleep_cv.notify_all();
  if (m->thread.joinable()) m->thread.join();
  if (m->mosq) mosquitto_destroy(m->mosq);
}

void PushClient::add_token_handler(TokenHandler handler) {
  bool now = false;
  {
    std::lock_guard lock(m->mutex);
    m->token_handlers.push_back(handler);
    now = m->token_sent;
  }
  if (now) handler(m->token);
}

void PushClient::add_message_handler(MessageHandler handler) {
  std::lock_guard lock(m->mutex);
  m->message_handlers.push_back(std::move(handler));
}

void PushClient::subscribe(std::string topic) {
  {
    std::lock_guard lock(m->mutex);
    m->topics.push_back(topic);
  }
  if (m->mosq && m->connected) mosquitto_subscribe(m->mosq, nullptr, topic.c_str(), 1);
}

PushClient::State PushClient::state() const { return m->state; }

const char* PushClient::state_name(State s) {
  switch (s) {
    case State::Connecting: return "connecting";
    case State::Connected: return "connected";
    case State::Refused: return "refused";
    case State::Unreachable: return "unreachable";
  }
  return "?";
}

const std::string& PushClient::broker() const { return m->broker; }
size_t PushClient::delivered() const { return m->delivered; }
size_t PushClient::dropped() const { return m->dropped; }

}  // namespace ks
