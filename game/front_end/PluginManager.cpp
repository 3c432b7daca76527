#include "game/front_end/PluginManager.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

void PluginManager::on_created() {
  if (object().parent() == nullptr)
    engine().keep_across_scenes(object());
  else
    log_warning("PluginManager on '{}' is not a root object: it cannot survive scene changes", object().path());
}

}  // namespace ks
