#include "game/services/FirebaseMessagingManager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "game/services/push_log.h"
#include "platform/online_services.h"

namespace ks::game {

void FirebaseMessagingManager::OnTokenReceived(const std::string& token) { push_log::token_received(token); }
void FirebaseMessagingManager::OnMessageReceived(const PushMessage& message) { push_log::message_received(message); }

void FirebaseMessagingManager::on_start() { start_sequence(initialize()); }

Sequence FirebaseMessagingManager::initialize() {
  auto check = check_online_dependencies();
  co_await wait_for(check);
  if (!check->status.available) {
    log_error("Could not resolve Firebase dependencies: " + check->status.name);
    co_return;
  }
  log_info("Firebase ready");
  if (PushClient* push = PushClient::instance()) {
    push->add_token_handler(&FirebaseMessagingManager::OnTokenReceived);
    push->add_message_handler(&FirebaseMessagingManager::OnMessageReceived);
    push->subscribe(push_log::kTopic);
    m_subscribed = true;
  }
}

void FirebaseMessagingManager::dump(nlohmann::json& entry) const {
  entry["messaging_game_subscribed"] = m_subscribed;  // both variants may share an object
}

}  // namespace ks::game
