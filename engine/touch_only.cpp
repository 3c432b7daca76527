#include "engine/touch_only.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/ui.h"

namespace ks {

bool TouchOnly::touch_in_use() {
  if (always_shown || !has_engine()) return true;
  Engine& e = engine();
  if (e.platform() == Platform::Mobile) return true;
  // The desktop starts on the keys; a touch brings the controls, a key or the controller puts them away.
  return e.input().touch_mode();
}

void TouchOnly::on_enabled() { m_applied = false; }

void TouchOnly::on_update() { apply(touch_in_use()); }

void TouchOnly::apply(bool visible) {
  if (m_applied && visible == m_visible) return;
  m_applied = true;
  // The UI system lets a put-away widget keep its own key: its answers depend on this.
  if (visible != m_visible) note_widget_change();
  m_visible = visible;
  auto* group = object().get_component<CanvasGroup>();
  if (!group) group = &object().add_component<CanvasGroup>();
  group->alpha = visible ? 1.0f : 0.0f;
  group->blocks_raycasts = visible;
}

void TouchOnly::dump(nlohmann::json& entry) const { entry["touch_controls_shown"] = m_visible; }

}  // namespace ks
