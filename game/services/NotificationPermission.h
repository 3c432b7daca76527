#pragma once
// Asks for the notification permission on its first frame, on a phone only, and only when the user
// has not granted it already. At most one request per instance.
#include "engine/component.h"

namespace ks {

class NotificationPermission : public Component {
 public:
  std::string_view type_name() const override { return "NotificationPermission"; }

 protected:
  void on_start() override;
};

}  // namespace ks
