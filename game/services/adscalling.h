#pragma once
// The advert switches: one text per advert placement (and the two cross-promotion links). A placement
// is on only when its text is exactly "True"; "true", "False" and empty text are all off. Callers read
// the shared instance, which may be absent: then every switch counts as off.
//
// Each time it is enabled it publishes itself and copies the remote handler's table into its fields
// once, in field order, as kCopyTable says; with the network not reachable it logs "No net" and
// keeps every field. From its first frame on it persists across scene loads (as a root). A later
// refresh of the table does not reach the switches until the component is enabled again. A field
// whose source is missing (no handler, a shorter table) keeps its value; a link key the table lacks
// reads as empty text.
#include <array>
#include <string>

#include "engine/component.h"

namespace ks {

class adscalling : public Component {
 public:
  ~adscalling() override;
  std::string_view type_name() const override { return "adscalling"; }

  /// The switch holder enabled last, or nullptr.
  static inline adscalling* instance = nullptr;

  /// True only when a holder exists and its `field` reads exactly "True".
  static bool switch_on(std::string adscalling::*field);

  /// Where one field is copied from: a table position, or (position -1) an entry found by key.
  struct CopySource {
    std::string adscalling::*field;
    const char* name;
    int position;
    const char* key;
  };
  static const std::array<CopySource, 33> kCopyTable;

  /// The copy from the handler's table (what enabling does once the network is reachable).
  void copy_from_table();
  void dump(nlohmann::json& entry) const override;

  // The placements, in their fixed order (the remote table feeds them by position).
  std::string left_banner = "True";
  std::string right_banner = "True";
  std::string rectangular_banner = "True";
  std::string top_banner = "True";
  std::string logo_select_interstital = "True";
  std::string weather_interstital = "True";
  std::string play_button_interstital = "True";
  std::string player_select_button_interstital = "True";
  std::string level_select_interstital = "True";
  std::string pause_button_interstital = "True";
  std::string complete_panel_interstital = "True";
  std::string failed_panel_interstital = "True";
  std::string gameplay_timer_interstital = "True";
  std::string home_Button_interstital = "True";
  std::string next_Button_interstital = "True";
  std::string retry_Button_interstital = "True";
  std::string resume_Button_interstital = "True";
  std::string cutseen_end_interstital = "True";
  std::string player_selection_rewarded = "True";
  std::string cutseen_skip_rewarded = "True";
  std::string level_unlock_rewarded = "True";
  std::string open_app = "True";
  std::string accept_Button_interstital = "True";
  std::string avatar_selection_interstital = "True";
  std::string player_left_right_interstital = "True";
  std::string gameplay_rewarded = "True";
  std::string mode_select_interstital = "True";
  std::string cross_promotion_image_video_link;
  std::string cross_promotion_app_link;
  std::string cross_promotion = "True";
  std::string exit_button_interstital = "True";
  std::string setting_ok_button_interstital = "True";
  std::string flag_selection_interstital = "True";

 protected:
  void on_enabled() override;
  void on_start() override;
};

}  // namespace ks
