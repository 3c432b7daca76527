#include "game/services/FirebaseRemoteConfigHandler.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/ad_gateway.h"
#include "platform/online_services.h"

namespace ks {

// ------------------------------------------------------------------------------------- StaticEvent

StaticEvent::Token StaticEvent::subscribe(std::function<void()> fn) {
  m_subs.emplace_back(m_next, std::move(fn));
  return m_next++;
}

void StaticEvent::unsubscribe(Token t) {
  std::erase_if(m_subs, [t](const auto& s) { return s.first == t; });
}

void StaticEvent::raise() {
  // A copy: a handler may subscribe or unsubscribe while the event is going round.
  const auto subs = m_subs;
  for (const auto& [token, fn] : subs)
    if (fn) fn();
}

// ------------------------------------------------------------------------------------ the handler

namespace {
bool is_table_switch_key(std::string_view key) {
  return key != "cross_promotion_image_video_link" && key != "cross_promotion_app_link";
}
}  // namespace

std::vector<FirebaseRemoteConfigHandler::remoteData> FirebaseRemoteConfigHandler::shipped_table() {
  // Positions 23/24 and 27/28 are crossed against the switches' field order; 29 and 30 are the two
  // links, which the switches look up by key.
  static const char* const keys[] = {"left_banner",
                                     "right_banner",
                                     "rectangular_banner",
                                     "top_banner",
                                     "logo_select_interstital",
                                     "weather_interstital",
                                     "play_button_interstital",
                                     "player_select_button_interstital",
                                     "level_select_interstital",
                                     "pause_button_interstital",
                                     "complete_panel_interstital",
                                     "failed_panel_interstital",
                                     "gameplay_timer_interstital",
                                     "home_Button_interstital",
                                     "next_Button_interstital",
                                     "retry_Button_interstital",
                                     "resume_Button_interstital",
                                     "cutseen_end_interstital",
                                     "player_selection_rewarded",
                                     "cutseen_skip_rewarded",
                                     "level_unlock_rewarded",
                                     "open_app",
                                     "accept_Button_interstital",
                                     "player_left_right_interstital",
                                     "avatar_selection_interstital",
                                     "gameplay_rewarded",
                                     "mode_select_interstital",
                                     "exit_button_interstital",
                                     "cross_promotion",
                                     "cross_promotion_image_video_link",
                                     "cross_promotion_app_link",
                                     "setting_ok_button_interstital",
                                     "flag_selection_interstital"};
  std::vector<remoteData> table;
  for (const char* k : keys) {
    const bool flag = is_table_switch_key(k);
    table.push_back({k, flag ? "True" : "", "", flag ? Type::Bool : Type::String});
  }
  return table;
}

FirebaseRemoteConfigHandler::FirebaseRemoteConfigHandler() {
  register_op("LoadManual_RemoteData", [this] { LoadManual_RemoteData(); });
  register_op("CheckInitilization", [this] { CheckInitilization(); });
  register_op("FetchDataAsync", [this] { FetchDataAsync(); });
}

FirebaseRemoteConfigHandler::~FirebaseRemoteConfigHandler() {
  if (m_updated_token) RemoteConfigUpdated.unsubscribe(m_updated_token);
  if (Instance == this) Instance = nullptr;
}

void FirebaseRemoteConfigHandler::on_created() {
  if (Instance) return;  // a second handler stays unregistered; its other callbacks still run
  Instance = this;
  m_persist = true;
  PrintStatus("FirebaseRemoteConfigHandler Awake called");
}

void FirebaseRemoteConfigHandler::on_enabled() {
  if (!m_updated_token) m_updated_token = RemoteConfigUpdated.subscribe([this] { LoadManual_RemoteData(); });
}

void FirebaseRemoteConfigHandler::on_disabled() {
  if (m_updated_token) RemoteConfigUpdated.unsubscribe(m_updated_token);
  m_updated_token = 0;
}

void FirebaseRemoteConfigHandler::on_start() {
  // Moved to the scene that survives loads only now: a root moved while its scene is waking up
  // would make the scene skip the root after it.
  if (m_persist && !object().parent()) engine().keep_across_scenes(object());
  CheckInitilization();
  PrintStatus("FirebaseRemoteConfigHandler Start called");
}

void FirebaseRemoteConfigHandler::PrintStatus(std::string_view text, bool /*errorLog*/) const {
  if (AdGateway* ads = AdGateway::instance(); ads && ads->is_debug()) log_info(text);
}

void FirebaseRemoteConfigHandler::CheckInitilization() {
  // No advert layer, or one that takes its units from its own configuration: nothing to wait for.
  AdGateway* ads = AdGateway::instance();
  if (!ads || !ads->uses_remote_config() || AdGateway::remote_defaults_added)
    start_sequence(InitializeFirebase_RemoteConfig(dict));
}

Sequence FirebaseRemoteConfigHandler::InitializeFirebase_RemoteConfig(RemoteDefaults defaults) {
  auto check = check_online_dependencies();
  co_await wait_for(check);
  if (!check->status.available) {
    log_info("Could not resolve all Firebase dependencies RemoteConfig: {}", check->status.name);
    co_return;
  }
  if (initialized) co_return;
  RemoteConfigClient* client = RemoteConfigClient::instance();
  if (!client) {
    log_warning("remote config: no client is running; the table keeps its values");
    co_return;
  }
  auto set = client->set_defaults(defaults);
  co_await wait_for(set);
  co_await wait_for(FetchDataAsync());
  initialized = true;
  log_info("Resolved all Firebase dependencies RemoteConfig: {}", check->status.name);
}

SequenceHandle FirebaseRemoteConfigHandler::FetchDataAsync() { return start_sequence(fetch_sequence()); }

Sequence FirebaseRemoteConfigHandler::fetch_sequence() {
  PrintStatus("Fetching data...");
  RemoteConfigClient* client = RemoteConfigClient::instance();
  if (!client) {
    PrintStatus("Fetch encountered an error.");
    co_return;
  }
  auto task = client->fetch(0.0);
  co_await wait_for(task);
  co_await wait_for(start_sequence(FetchComplete(task)));
}

Sequence FirebaseRemoteConfigHandler::FetchComplete(std::shared_ptr<RemoteTask> task) {
  if (task->is_cancelled())
    PrintStatus("Fetch canceled.");
  else if (task->is_faulted())
    PrintStatus("Fetch encountered an error.");
  else
    PrintStatus("Fetch completed successfully!");
  RemoteConfigClient* client = RemoteConfigClient::instance();
  if (!client) co_return;  // closed while the fetch ran
  const ConfigInfo info = client->info();
  m_source = client->source_name();
  m_last_status = fetch_status_name(info.last_fetch_status);
  if (info.last_fetch_status == LastFetchStatus::Failure)
    m_last_status += std::string(" (") + failure_reason_name(info.last_fetch_failure_reason) + ")";
  switch (info.last_fetch_status) {
    case LastFetchStatus::Success: {
      auto activation = client->activate();
      co_await wait_for(activation);
      if (RemoteConfigClient* c = RemoteConfigClient::instance())
        PrintStatus(
            fmt::format("Remote data loaded and ready (last fetch time {}).", format_date_time(c->info().fetch_time)));
      if (RemoteConfigUpdated.has_subscribers()) RemoteConfigUpdated.raise();
      if (Instance) Instance->LoadManual_RemoteData();
      break;
    }
    case LastFetchStatus::Failure:
      if (RemoteConfigureFailed.has_subscribers()) RemoteConfigureFailed.raise();
      if (info.last_fetch_failure_reason == FetchFailureReason::Throttled)
        PrintStatus("Fetch throttled until " + format_date_time(info.throttled_until));
      else if (info.last_fetch_failure_reason == FetchFailureReason::Error)
        PrintStatus("Fetch failed for unknown reason");
      break;
    case LastFetchStatus::Pending: PrintStatus("Latest Fetch call still pending"); break;
  }
}

void FirebaseRemoteConfigHandler::LoadManual_RemoteData() {
  PrintStatus("LoadManual_RemoteData Called");
  RemoteConfigClient* client = RemoteConfigClient::instance();
  for (remoteData& e : RemoteData) {
    std::string text;
    switch (e.valueType) {
      case Type::Bool: text = (client && client->get_bool(e.key)) ? "True" : "False"; break;
      case Type::Number: text = fmt::format("{}", client ? client->get_number(e.key) : 0.0); break;
      case Type::String: text = client ? client->get_string(e.key) : std::string(); break;
      default: log_error("Unknown value type."); break;
    }
    PrintStatus("Fetched value for key " + e.key + ": " + text);
    e.value = std::move(text);
  }
}

std::optional<std::string> FirebaseRemoteConfigHandler::GetRemoteDataValueByString(std::string_view key) const {
  for (const remoteData& e : RemoteData)
    if (e.key == key) return e.value;
  return std::nullopt;
}

std::optional<std::string> FirebaseRemoteConfigHandler::GetRemoteDataValueByIndex(int index) const {
  if (index < 0 || size_t(index) >= RemoteData.size()) return std::nullopt;
  return RemoteData[size_t(index)].value;
}

Sequence FirebaseRemoteConfigHandler::add_key_sequence(std::string key, std::shared_ptr<RemoteTask> fetch) {
  co_await wait_for(fetch);
  if (fetch->is_faulted() || fetch->is_cancelled()) co_return;  // ends silently
  RemoteConfigClient* client = RemoteConfigClient::instance();
  if (!client) co_return;
  auto activation = client->activate();
  co_await wait_for(activation);
  PrintStatus("Key added to Remote Config: " + key);
}

namespace {
// The shared steps of the AddOrUpdateKey family: a known key's value, or nothing after registering
// the default and starting the background fetch.
template <class T, class Read>
std::optional<T> known_or_register(FirebaseRemoteConfigHandler& h, const std::string& key, const T& defaultValue,
                                   Read read, std::shared_ptr<RemoteTask>& fetch) {
  RemoteConfigClient* client = RemoteConfigClient::instance();
  if (!client) return std::nullopt;
  if (client->has_key(key)) {
    T v = read(*client);
    h.PrintStatus("Already have this key: " + key);
    return v;
  }
  RemoteDefaults one;
  one.emplace(key, RemoteValue(defaultValue));
  client->set_defaults(one);
  fetch = client->fetch(0.0);
  return std::nullopt;
}
}  // namespace

std::string FirebaseRemoteConfigHandler::AddOrUpdateKey(const std::string& key, const std::string& value,
                                                        const std::string& defaultValue) {
  std::shared_ptr<RemoteTask> fetch;
  if (auto v = known_or_register<std::string>(
          *this, key, defaultValue, [&](RemoteConfigClient& c) { return c.get_string(key); }, fetch))
    return *v;
  if (fetch) start_sequence(add_key_sequence(key, fetch));
  return value;
}

double FirebaseRemoteConfigHandler::AddOrUpdateKey_Number(const std::string& key, double value, double defaultValue) {
  std::shared_ptr<RemoteTask> fetch;
  if (auto v = known_or_register<double>(
          *this, key, defaultValue, [&](RemoteConfigClient& c) { return c.get_number(key); }, fetch))
    return *v;
  if (fetch) start_sequence(add_key_sequence(key, fetch));
  return value;
}

bool FirebaseRemoteConfigHandler::AddOrUpdateKey_Bool(const std::string& key, bool value, bool defaultValue) {
  std::shared_ptr<RemoteTask> fetch;
  if (auto v = known_or_register<bool>(
          *this, key, defaultValue, [&](RemoteConfigClient& c) { return c.get_bool(key); }, fetch))
    return *v;
  if (fetch) start_sequence(add_key_sequence(key, fetch));
  return value;
}

void FirebaseRemoteConfigHandler::dump(nlohmann::json& all) const {
  nlohmann::json& entry = all["FirebaseRemoteConfigHandler"];  // beside the switches on one object
  entry["registered"] = Instance == this;
  entry["initialized"] = initialized;
  nlohmann::json table = nlohmann::json::array();
  for (const remoteData& e : RemoteData)
    table.push_back({{"key", e.key}, {"value", e.value}, {"valueType", remote_type_name(e.valueType)}});
  entry["RemoteData"] = std::move(table);
  entry["source"] = m_source;
  entry["last_fetch_status"] = m_last_status;
}

const char* remote_type_name(FirebaseRemoteConfigHandler::Type t) {
  switch (t) {
    case FirebaseRemoteConfigHandler::Type::String: return "String";
    case FirebaseRemoteConfigHandler::Type::Number: return "Number";
    case FirebaseRemoteConfigHandler::Type::Bool: return "Bool";
  }
  return "Unknown";
}

}  // namespace ks
