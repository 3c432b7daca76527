#pragma once
// The frame-rate overlay for testing on a device: the machine's memory at start ("4.0 G" and
// "4096 M" for 4096 MB; the part after the point is the megabytes past the last whole 1024, so 3584 MB
// reads "3.512 G"), and every frame the frames per second of the last frame.
#include <string>

#include "engine/component.h"
#include "engine/ui.h"
#include "game/scene_ref.h"

namespace ks {

class FPSCounter : public Component {
 public:
  std::string_view type_name() const override { return "FPSCounter"; }

  Ref<Text> FPSDisplay;
  Ref<Text> RAMDisplayGBs;
  Ref<Text> RAMDisplayMBs;
  float fps = 0.0f;

  /// The two memory texts for M megabytes.
  static std::string gigabytes_text(int mb);
  static std::string megabytes_text(int mb);

  void on_update() override;
  /// "fps".
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
