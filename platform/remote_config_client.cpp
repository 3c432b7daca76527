#include "platform/remote_config_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/http_fetch.h"
#include "platform/json_text.h"
#include "platform/worker.h"

namespace ks {
namespace {

using Clock = std::chrono::system_clock;
using Values = std::map<std::string, RemoteValue, std::less<>>;

constexpr size_t kMaxParameters = 1000;
constexpr size_t kMaxKeyLength = 256;
constexpr size_t kMaxTextLength = 8192;
constexpr double kMaxThrottleSeconds = 3600.0;

RemoteConfigClient* g_client = nullptr;

// The first `n` bytes of a key or type for a reason line, never ending inside a character (the reason
// is one log line and must stay UTF-8), with "..." when something was left out.
std::string shortened(std::string_view text, size_t n) {
  if (text.size() <= n) return std::string(text);
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "...";
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// A download of the source, or a read of it when it is a plain path: what a worker job returns.
http::Result read_source(const std::string& source, const http::Limits& limits, const std::atomic<bool>* cancel) {
  if (http::is_fetchable(source)) return http::get(source, limits, cancel);
  http::Result r;
  std::error_code ec;
  const auto size = std::filesystem::file_size(source, ec);
  if (ec) {
    r.error = "cannot read the file (" + ec.message() + ")";
    return r;
  }
  if (size > limits.max_bytes) {
    r.error = "over the size limit of " + std::to_string(limits.max_bytes) + " bytes";
    return r;
  }
  std::ifstream in(source, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    r.error = "cannot read the file";
    return r;
  }
  r.body = text.str();
  r.ok = true;
  return r;
}

nlohmann::json to_json(const Values& values) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    if (auto* s = std::get_if<std::string>(&v))
      params[key] = {{"type", "string"}, {"value", *s}};
    else if (auto* d = std::get_if<double>(&v))
      params[key] = {{"type", "number"}, {"value", *d}};
    else
      params[key] = {{"type", "bool"}, {"value", std::get<bool>(v)}};
  }
  return {{"parameters", params}};
}

void write_cache(const std::filesystem::path& file, const std::string& text) {
  // Written aside and renamed over, so a crash mid-write leaves the previous cache whole.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      log_warning("remote config: cannot write the cache {}", file.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) log_warning("remote config: cannot write the cache {} ({})", file.string(), ec.message());
}

}  // namespace

struct RemoteConfigClient::Impl {
  RemoteConfigSettings settings;
  std::string source;       // what is fetched
  std::string source_name;  // what the log shows
  Values defaults;
  Values active;
  std::optional<Values> fetched;
  ConfigInfo info;
  int failures = 0;
  int throttles = 0;
  std::vector<std::weak_ptr<RemoteTask>> running;
  // The newest cache text and whether the worker has written it: a client closed right after an
  // activation writes it itself, so the next start still finds it.
  std::string cache_text;
  std::shared_ptr<std::atomic<bool>> cache_written;
  // Last, so it is joined first: a job never outlives the state it reports to.
  std::unique_ptr<Worker> worker;

  ~Impl() {
    worker.reset();
    if (cache_written && !cache_written->load()) write_cache(settings.cache_file, cache_text);
    for (auto& w : running)
      if (auto t = w.lock(); t && !t->is_done()) t->complete(RemoteTask::Outcome::Cancelled, "the client was closed");
  }

  Clock::time_point now() const { return settings.clock ? settings.clock() : Clock::now(); }

  const RemoteValue* find(std::string_view key) const {
    if (auto it = active.find(key); it != active.end()) return &it->second;
    if (auto it = defaults.find(key); it != defaults.end()) return &it->second;
    return nullptr;
  }

  void forget_finished() {
    std::erase_if(running, [](const std::weak_ptr<RemoteTask>& w) {
      auto t = w.lock();
      return !t || t->is_done();
    });
  }

  void fail(const std::shared_ptr<RemoteTask>& task, FetchFailureReason reason, const std::string& why) {
    info.last_fetch_status = LastFetchStatus::Failure;
    info.last_fetch_failure_reason = reason;
    log_warning("remote config: {}: {}; keeping the previous values", source_name, why);
    if (reason != FetchFailureReason::Throttled && ++failures >= settings.failures_before_throttle) {
      const double pause = std::min(settings.throttle_seconds * std::pow(2.0, throttles), kMaxThrottleSeconds);
      ++throttles;
      failures = 0;
      info.throttled_until = now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause));
      log_warning("remote config: {} fetches in a row failed; not asking {} again before {}",
                  settings.failures_before_throttle, source_name, format_date_time(info.throttled_until));
    }
    task->complete(RemoteTask::Outcome::Faulted, why);
  }

  void fetched_text(const std::shared_ptr<RemoteTask>& task, const http::Result& r) {
    if (task->is_done()) return;
    if (!r.ok) {
      if (r.error == "cancelled") {
        task->complete(RemoteTask::Outcome::Cancelled, r.error);
        return;
      }
      fail(task, FetchFailureReason::Error, r.error);
      return;
    }
    std::string why;
    auto values = parse_template(r.body, why);
    if (!values) {
      fail(task, FetchFailureReason::Invalid, "not a valid template: " + why);
      return;
    }
    fetched = std::move(*values);
    failures = 0;
    throttles = 0;
    info.last_fetch_status = LastFetchStatus::Success;
    info.fetch_time = now();
    task->complete(RemoteTask::Outcome::Completed);
  }
};

// ------------------------------------------------------------------------------------------ client

RemoteConfigClient* RemoteConfigClient::instance() { return g_client; }

RemoteConfigClient& RemoteConfigClient::create(RemoteConfigSettings settings) {
  destroy();
  g_client = new RemoteConfigClient(std::move(settings));
  return *g_client;
}

void RemoteConfigClient::destroy() {
  delete g_client;
  g_client = nullptr;
}

RemoteConfigClient::RemoteConfigClient(RemoteConfigSettings settings) : m(std::make_shared<Impl>()) {
  m->settings = std::move(settings);
  m->source =
      m->settings.source.empty() ? (assets_dir() / "remote_config" / "template.json").string() : m->settings.source;
  m->source_name = m->settings.source.empty() ? "the shipped template" : http::loggable(m->source);
  m->worker = std::make_unique<Worker>("remote config");
  const auto& cache = m->settings.cache_file;
  std::error_code ec;
  if (!cache.empty() && std::filesystem::exists(cache, ec)) {
    http::Limits limits;
    limits.max_bytes = m->settings.max_bytes;
    const http::Result r = read_source(cache.string(), limits, nullptr);
    std::string why = r.error;
    std::optional<Values> values;
    if (r.ok) values = parse_template(r.body, why);
    if (values)
      m->active = std::move(*values);
    else
      log_warning("remote config: the cache {} is not used: {}", cache.string(), why);
  }
}

RemoteConfigClient::~RemoteConfigClient() = default;

std::shared_ptr<RemoteTask> RemoteConfigClient::set_defaults(const RemoteDefaults& defaults) {
  for (const auto& [k, v] : defaults) m->defaults[k] = v;
  auto task = std::make_shared<RemoteTask>();
  // Completed at the next frame like every other step, so callers never depend on the order.
  post_to_main_thread([task] { task->complete(RemoteTask::Outcome::Completed); });
  return task;
}

std::shared_ptr<RemoteTask> RemoteConfigClient::fetch(double cache_expiration_seconds) {
  auto task = std::make_shared<RemoteTask>();
  m->forget_finished();
  m->running.push_back(task);
  const auto now = m->now();
  std::weak_ptr<Impl> weak = m;
  if (now < m->info.throttled_until) {
    const std::string why = "throttled until " + format_date_time(m->info.throttled_until);
    post_to_main_thread([weak, task, why] {
      if (auto impl = weak.lock(); impl && !task->is_done()) impl->fail(task, FetchFailureReason::Throttled, why);
    });
    return task;
  }
  if (cache_expiration_seconds > 0 && m->info.last_fetch_status == LastFetchStatus::Success &&
      now - m->info.fetch_time < std::chrono::duration<double>(cache_expiration_seconds)) {
    post_to_main_thread([task] { task->complete(RemoteTask::Outcome::Completed); });
    return task;
  }
  m->info.last_fetch_status = LastFetchStatus::Pending;
  http::Limits limits{m->settings.connect_timeout_ms, m->settings.total_timeout_ms, m->settings.max_bytes};
  const std::atomic<bool>* cancel = &m->worker->stopping();
  // The job holds no pointer to the client: it reports through a weak handle on the main thread.
  m->worker->post([source = m->source, limits, cancel, weak, task] {
    http::Result r = read_source(source, limits, cancel);
    post_to_main_thread([weak, task, r = std::move(r)] {
      if (auto impl = weak.lock()) impl->fetched_text(task, r);
    });
  });
  return task;
}

std::shared_ptr<RemoteTask> RemoteConfigClient::activate() {
  auto task = std::make_shared<RemoteTask>();
  if (m->fetched) {
    m->active = std::move(*m->fetched);
    m->fetched.reset();
    task->activated = true;
    if (!m->settings.cache_file.empty()) {
      m->cache_text = to_json(m->active).dump(2);
      m->cache_written = std::make_shared<std::atomic<bool>>(false);
      m->worker->post([file = m->settings.cache_file, text = m->cache_text, done = m->cache_written] {
        write_cache(file, text);
        *done = true;
      });
    }
  }
  post_to_main_thread([task] { task->complete(RemoteTask::Outcome::Completed); });
  return task;
}

ConfigInfo RemoteConfigClient::info() const { return m->info; }

std::vector<std::string> RemoteConfigClient::keys() const {
  std::set<std::string> all;
  for (const auto& [k, v] : m->active) all.insert(k);
  for (const auto& [k, v] : m->defaults) all.insert(k);
  return {all.begin(), all.end()};
}

bool RemoteConfigClient::has_key(std::string_view key) const { return m->find(key) != nullptr; }

std::string RemoteConfigClient::get_string(std::string_view key) const {
  const RemoteValue* v = m->find(key);
  if (!v) return {};
  if (auto* s = std::get_if<std::string>(v)) return *s;
  if (auto* d = std::get_if<double>(v)) return fmt::format("{}", *d);
  return std::get<bool>(*v) ? "true" : "false";
}

double RemoteConfigClient::get_number(std::string_view key) const {
  const RemoteValue* v = m->find(key);
  if (!v) return 0.0;
  if (auto* d = std::get_if<double>(v)) return *d;
  if (auto* b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
  const std::string& s = std::get<std::string>(*v);
  double d = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  return (ec == std::errc() && end == s.data() + s.size() && std::isfinite(d)) ? d : 0.0;
}

bool RemoteConfigClient::get_bool(std::string_view key) const {
  const RemoteValue* v = m->find(key);
  if (!v) return false;
  if (auto* b = std::get_if<bool>(v)) return *b;
  if (auto* d = std::get_if<double>(v)) return *d != 0.0;
  const std::string s = lower(std::get<std::string>(*v));
  return s == "true" || s == "1" || s == "yes" || s == "on";
}

const std::string& RemoteConfigClient::source_name() const { return m->source_name; }
const RemoteConfigSettings& RemoteConfigClient::settings() const { return m->settings; }
int RemoteConfigClient::failures_in_a_row() const { return m->failures; }

std::optional<Values> RemoteConfigClient::parse_template(std::string_view text, std::string& why) {
  auto parsed = parse_json_object(text, why, "the template is not a JSON object");
  if (!parsed) return std::nullopt;
  const nlohmann::json& doc = *parsed;
  for (const auto& [k, v] : doc.items())
    if (k != "parameters" && k != "version") {
      why = fmt::format("unknown field '{}'", shortened(k, 40));
      return std::nullopt;
    }
  auto params = doc.find("parameters");
  if (params == doc.end() || !params->is_object()) {
    why = "no \"parameters\" object";
    return std::nullopt;
  }
  if (params->size() > kMaxParameters) {
    why = fmt::format("{} parameters, more than {}", params->size(), kMaxParameters);
    return std::nullopt;
  }
  Values out;
  for (const auto& [key, p] : params->items()) {
    const std::string name = shortened(key, 40);
    if (key.empty() || key.size() > kMaxKeyLength) {
      why = fmt::format("parameter '{}': a key must have 1 to {} characters", name, kMaxKeyLength);
      return std::nullopt;
    }
    if (!p.is_object() || !p.contains("type") || !p.contains("value") || !p["type"].is_string()) {
      why = fmt::format("parameter '{}': expected {{\"type\": ..., \"value\": ...}}", name);
      return std::nullopt;
    }
    const std::string type = p["type"].get<std::string>();
    const nlohmann::json& value = p["value"];
    if (type == "bool" && value.is_boolean())
      out.emplace(key, value.get<bool>());
    else if (type == "number" && value.is_number() && std::isfinite(value.get<double>()))
      out.emplace(key, value.get<double>());
    else if (type == "string" && value.is_string() && value.get_ref<const std::string&>().size() <= kMaxTextLength)
      out.emplace(key, value.get<std::string>());
    else if (type != "bool" && type != "number" && type != "string") {
      why = fmt::format("parameter '{}': unknown type '{}'", name, shortened(type, 20));
      return std::nullopt;
    } else {
      why = fmt::format("parameter '{}': the value is not a {}{}", name, type,
                        type == "string" ? fmt::format(" of at most {} characters", kMaxTextLength) : "");
      return std::nullopt;
    }
  }
  return out;
}

std::string format_date_time(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

const char* fetch_status_name(LastFetchStatus s) {
  switch (s) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "?";
}

const char* failure_reason_name(FetchFailureReason r) {
  switch (r) {
    case FetchFailureReason::Invalid: return "Invalid";
    case FetchFailureReason::Throttled: return "Throttled";
    case FetchFailureReason::Error: return "Error";
  }
  return "?";
}

}  // namespace ks
