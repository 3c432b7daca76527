#pragma once
// A stand-in for the classic main menu while the real one is being built: every level of the classic
// menu on one screen, a day/night choice for the driving levels and a choice of the garage's first five
// vehicles. A level button writes the saved flags and the menu's shared values as the real menu does
// and loads the gameplay scenes behind a progress bar; coming back with "Next" opens the next level at
// once, within the same runs of levels as the real menu.
//
// Operations (for buttons and scenario scripts): "LevelSelect" (int level), "ChooseWeather" ("day" or
// "night"), "ChooseVehicle" (int).
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "game/front_end/level_choice.h"

namespace ks {

class Image;

class LevelPicker : public Component {
 public:
  LevelPicker();
  std::string_view type_name() const override { return "LevelPicker"; }

  /// Weather of the driving levels; parking levels always play in the parking lot.
  Weather weather = Weather::Day;
  int vehicle = 0;

  ObjRef loading_panel;
  Ref<Image> loading_fill;
  /// Marks that show the current choices: the day and night buttons, then one per vehicle.
  ObjRef day_mark, night_mark;
  std::vector<ObjRef> vehicle_marks;

  /// Writes the flags and shared values of a level button, then opens the level.
  void LevelSelect(int level);
  void ChooseWeather(Weather w);
  void ChooseVehicle(int v);

  /// The level numbers after which "Next" goes straight on (runs 0-9, 10-19, 20-24, 29-34).
  static bool has_next_level(int level);

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  /// Shows the loading screen and loads the gameplay scenes by the saved flags.
  void open_level(int level);
  Sequence LoadMyScene(GameplayLoad load);
  void show_choices();
};

}  // namespace ks
