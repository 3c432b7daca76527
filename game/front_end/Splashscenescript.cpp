#include "game/front_end/Splashscenescript.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"

namespace ks {

void Splashscenescript::on_start() { start_sequence(start_up()); }

Sequence Splashscenescript::start_up() {
  isfromsplash = true;
  co_await wait(2.0f);
  show(Remote_Config);
  co_await wait(2.0f);
  if (GameObject* rc = Remote_Config.get())
    if (auto* switches = rc->get_component<adscalling>()) switches->set_enabled(true);
  co_await wait(3.5f);
  start_sequence(load_menu());
  if (adscalling::switch_on(&adscalling::open_app))
    if (AdGateway* ads = AdGateway::instance()) ads->ShowAppOpen();
}

Sequence Splashscenescript::load_menu() {
  std::shared_ptr<AsyncOperation> op = engine().load_scene_async(1);
  co_await wait_for(op);
}

void Splashscenescript::dump(nlohmann::json& entry) const { entry["isfromsplash"] = isfromsplash; }

}  // namespace ks
