#include "game/services/NotificationPermission.h"

#include "engine/device.h"
#include "game/services/push_log.h"
#include "platform/permissions.h"

namespace ks {

void NotificationPermission::on_start() {
  if (device::platform() == Platform::Mobile && !permissions::has_user_authorized(push_log::kNotificationPermission))
    permissions::request(push_log::kNotificationPermission);
}

}  // namespace ks
