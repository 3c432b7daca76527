#include "game/services/push_log.h"

#include "engine/log.h"

namespace ks::push_log {

void token_received(const std::string& token) {
  log_info("FCM Token: received ({} characters, not shown)", token.size());
}

void message_received(const PushMessage& message) {
  log_info("Message from: " + clean_log_text(message.sender));
  if (message.notification) {
    log_info("Title: " + clean_log_text(message.notification->title));
    log_info("Body: " + clean_log_text(message.notification->body));
  }
}

}  // namespace ks::push_log
