#pragma once
// The rules of the gameplay screen that follow the level's state rather than a button:
//   - the level's instructions show from the start until the car can first be driven, and then
//     stay away (their typed text is gone once they are hidden);
//   - the skip-cutscene button is there only while an opening cutscene plays;
//   - the countdown's panel shows once a countdown writes into it;
//   - the package's boost button carries the game's two boost buttons: it takes their place when
//     neither is shown (parking levels) and passes its interactable switch (off during station
//     scenes) on to them;
//   - on the first frame, the driving aids the level builder made (BrakeLightsMange, Gear_manage) get
//     the screen objects they point at, where the builder left those fields empty.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

class Image;
class Selectable;
class Text;

class GamePlayHud : public Component {
 public:
  std::string_view type_name() const override { return "GamePlayHud"; }

  ObjRef instructions;
  ObjRef skip_button;
  /// The countdown's text and the panel behind it.
  Ref<Text> time_text;
  Ref<Image> time_panel;
  ObjRef race_button;
  ObjRef nos_ad;
  ObjRef nos_use;
  ObjRef blur_img;
  ObjRef accelerator;
  ObjRef gear_forward_mark;
  ObjRef gear_reverse_mark;

  void on_late_update() override;

 protected:
  void on_start() override;

 private:
  // The buttons' components, found once rather than by a walk over each object's components every
  // frame; found again when the object changes or the component goes.
  Ref<Image> m_race_pad;
  Ref<Selectable> m_race_selectable, m_ad_selectable, m_use_selectable;
  bool m_instructions_done = false;
};

}  // namespace ks
