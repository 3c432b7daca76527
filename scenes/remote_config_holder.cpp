#include "scenes/remote_config_holder.h"

#include <memory>

#include "engine/engine.h"
#include "engine/object.h"
#include "game/services/FirebaseMessagingManager.h"
#include "game/services/NotificationPermission.h"
#include "game/services/adscalling.h"

namespace ks {

FirebaseRemoteConfigHandler& add_remote_config_components(GameObject& o, bool switches_enabled) {
  auto& handler = o.add_component<FirebaseRemoteConfigHandler>();
  handler.RemoteData = FirebaseRemoteConfigHandler::shipped_table();
  auto& switches = o.add_component<adscalling>();
  switches.set_enabled(switches_enabled);
  return handler;
}

void add_push_components(GameObject& o) {
  // Push messages are logged, and on a phone the notification permission is asked. The game group's
  // variant: the plug-in one would ask on the desktop too, in a dialog over whatever is showing.
  o.add_component<game::FirebaseMessagingManager>();
  o.add_component<NotificationPermission>();
}

GameObject& create_switch_holder(Engine& e) {
  GameObject& o = e.persistent_scene().create("Remote_Config");
  add_remote_config_components(o, true);
  add_push_components(o);
  // The splash copies the table once, 2 s after its handler started, when the first fetch has
  // normally been activated. Without a splash the switches are copied at once from the shipped
  // values and once more when that first activation has refreshed the table, so a --remote-config
  // template reaches the switches in the same run. The handler refreshes first: it subscribed
  // when it was enabled, before this.
  auto token = std::make_shared<StaticEvent::Token>(0);
  *token = FirebaseRemoteConfigHandler::RemoteConfigUpdated.subscribe([holder = o.handle(), token] {
    FirebaseRemoteConfigHandler::RemoteConfigUpdated.unsubscribe(*token);
    GameObject* g = holder.get();
    adscalling* sw = g ? g->get_component<adscalling>() : nullptr;
    if (sw && sw->enabled()) {
      sw->set_enabled(false);
      sw->set_enabled(true);
    }
  });
  return o;
}

}  // namespace ks
