#include "scenes/remote_config_holder.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "game/services/adscalling.h"

namespace ks {

FirebaseRemoteConfigHandler& add_remote_config_components(GameObject& o, bool switches_enabled) {
  auto& handler = o.add_component<FirebaseRemoteConfigHandler>();
  handler.RemoteData = FirebaseRemoteConfigHandler::shipped_table();
  auto& switches = o.add_component<adscalling>();
  switches.set_enabled(switches_enabled);
  return handler;
}

GameObject& create_switch_holder(Engine& e) {
  GameObject& o = e.persistent_scene().create("Remote_Config");
  add_remote_config_components(o, true);
  return o;
}

}  // namespace ks
