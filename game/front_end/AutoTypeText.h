#pragma once
// Types a level's instructions into its label one character at a time, with a typing sound. The
// text is the entry of Instructions at the menu's level number; a number outside the list shows an
// empty label.
#include <string>
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class AudioSource;
struct AudioClip;

class AutoTypeText : public Component {
 public:
  std::string_view type_name() const override { return "AutoTypeText"; }

  /// Seconds per character.
  float letterSpeed = 0.1f;
  std::string word;
  bool IsSoundPlay = false;
  const AudioClip* Typing_Sound = nullptr;
  Ref<AudioSource> typing;
  /// One per level number.
  std::vector<std::string> Instructions;

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;
  void on_disabled() override;

 private:
  Sequence type_text();
};

}  // namespace ks
