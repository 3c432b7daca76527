#pragma once
// The classic main menu. For now only the values it hands to the gameplay scene in memory: they live
// as long as the application, start as 0 and false, and a level played without the menu sees those.
#include <cstdint>

#include "engine/component.h"

namespace ks {

class Main_Menu : public Component {
 public:
  ~Main_Menu() override;
  std::string_view type_name() const override { return "Main_Menu"; }

  /// The menu of the running scene, or nullptr.
  static inline Main_Menu* _ins = nullptr;
  /// Level number chosen in the menu.
  static inline int32_t levelNum = 0;
  /// Index of the chosen garage vehicle.
  static inline int32_t Vehicle_no = 0;
  /// The level was opened by a rewarded advert: completing it unlocks nothing.
  static inline bool IsFrom_Rewarded = false;
  /// Set by the level's next button: the menu opens the following level at once.
  static inline bool IsNextLevel = false;

 protected:
  void on_created() override;
};

}  // namespace ks
