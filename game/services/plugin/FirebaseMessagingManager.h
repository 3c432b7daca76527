#pragma once
// The plug-in group's push-messaging component: on its first frame it asks for the notification
// permission when the user has not granted it (on every platform), then runs the online-services
// check; when it is available it subscribes its token and message handlers to the push client and
// subscribes to "/topics/all", else it logs "Firebase init failed: " and the status. Its handlers
// need no instance and are made once per process; every instance subscribes them again.
#include "engine/component.h"
#include "platform/push_client.h"

namespace ks::plugin {

class FirebaseMessagingManager : public Component {
 public:
  FirebaseMessagingManager();
  std::string_view type_name() const override { return "FirebaseMessagingManager"; }

  void RequestPermission();
  void InitializeFirebase();

  bool subscribed() const { return m_subscribed; }
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence initialize();
  bool m_subscribed = false;
  bool m_asked = false;
};

}  // namespace ks::plugin
