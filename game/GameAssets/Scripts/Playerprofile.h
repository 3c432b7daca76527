#pragma once
// The player profile screen of the second splash: character and flag choices marked with their
// selected look, name and age fields, and a save that stores the four keys ("player_age" as typed)
// and shows the saving indicator for 2 s. Opening the screen marks the saved choices while the
// pending indices start at 0, so saving without a click stores choice 0.
#include <vector>

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/Picture.h"
#include "game/scene_ref.h"

namespace ks {

class Playerprofile : public Component {
 public:
  Playerprofile();
  std::string_view type_name() const override { return "Playerprofile"; }

  std::vector<ObjRef> character;
  std::vector<ObjRef> Flag;
  Picture selected_character, unselected_character;
  Picture selected_Flag, unselected_flag;
  Ref<InputField> name_player, age_player;
  int ch_index = 0;
  int fl_index = 0;
  ObjRef saving;
  ObjRef shaska;

  void clickcharacter(int ch_in);
  void clickflag(int fl_in);
  void saveplayerprofile();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  static void mark(const std::vector<ObjRef>& choices, int chosen, const Picture& on, const Picture& off);
  Sequence save_sequence();
};

}  // namespace ks
