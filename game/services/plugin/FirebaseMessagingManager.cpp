#include "game/services/plugin/FirebaseMessagingManager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "game/services/push_log.h"
#include "platform/online_services.h"
#include "platform/permissions.h"

namespace ks::plugin {
namespace {
// Made once for the process, as the handlers need no instance.
const PushClient::TokenHandler& token_handler() {
  static const PushClient::TokenHandler h = [](const std::string& token) { push_log::token_received(token); };
  return h;
}
const PushClient::MessageHandler& message_handler() {
  static const PushClient::MessageHandler h = [](const PushMessage& m) { push_log::message_received(m); };
  return h;
}
}  // namespace

FirebaseMessagingManager::FirebaseMessagingManager() {
  register_op("RequestPermission", [this] { RequestPermission(); });
  register_op("InitializeFirebase", [this] { InitializeFirebase(); });
}

void FirebaseMessagingManager::on_start() {
  RequestPermission();
  InitializeFirebase();
}

void FirebaseMessagingManager::RequestPermission() {
  if (m_asked) return;  // one request per instance; the system decides whether it shows a dialog
  m_asked = true;
  if (!permissions::has_user_authorized(push_log::kNotificationPermission))
    permissions::request(push_log::kNotificationPermission);
}

void FirebaseMessagingManager::InitializeFirebase() { start_sequence(initialize()); }

Sequence FirebaseMessagingManager::initialize() {
  auto check = check_online_dependencies();
  co_await wait_for(check);
  if (!check->status.available) {
    log_error("Firebase init failed: " + check->status.name);
    co_return;
  }
  if (PushClient* push = PushClient::instance()) {
    push->add_token_handler(token_handler());
    push->add_message_handler(message_handler());
    push->subscribe(push_log::kTopic);
    m_subscribed = true;
  }
}

void FirebaseMessagingManager::dump(nlohmann::json& entry) const {
  entry["messaging_plugin_subscribed"] = m_subscribed;  // both variants may share an object
}

}  // namespace ks::plugin
