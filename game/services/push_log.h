#pragma once
// The log lines both FirebaseMessagingManager variants write for push events. They run on the push
// client's thread and touch nothing but the log, so a message that arrives after the scene that
// subscribed has gone is still logged safely.
#include <string>

#include "platform/push_client.h"

namespace ks::push_log {

inline constexpr const char* kTopic = "/topics/all";
inline constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";

/// "FCM Token: ..." noting that a token arrived; the token itself is never written.
void token_received(const std::string& token);
/// "Message from: SENDER", then "Title: ..." and "Body: ..." when there is a notification part.
void message_received(const PushMessage& message);

}  // namespace ks::push_log
