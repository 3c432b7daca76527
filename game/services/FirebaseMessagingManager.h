#pragma once
// The game group's push-messaging component: on its first frame it runs the online-services check;
// when it is available it logs "Firebase ready", subscribes OnTokenReceived and OnMessageReceived to
// the push client and subscribes to "/topics/all". It never asks for the notification permission
// (the plug-in group's variant in plugin/ does). The subscriptions last for the process.
#include "engine/component.h"
#include "platform/push_client.h"

namespace ks::game {

class FirebaseMessagingManager : public Component {
 public:
  std::string_view type_name() const override { return "FirebaseMessagingManager"; }

  /// Both run on the push client's thread and only log (see push_log.h).
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const PushMessage& message);

  bool subscribed() const { return m_subscribed; }
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence initialize();
  bool m_subscribed = false;
};

}  // namespace ks::game
