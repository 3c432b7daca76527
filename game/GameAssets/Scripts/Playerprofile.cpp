#include "game/GameAssets/Scripts/Playerprofile.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "game/saved_state/saved_keys.h"

namespace ks {

Playerprofile::Playerprofile() {
  register_op_int("clickcharacter", [this](int i) { clickcharacter(i); });
  register_op_int("clickflag", [this](int i) { clickflag(i); });
  register_op("saveplayerprofile", [this] { saveplayerprofile(); });
}

void Playerprofile::mark(const std::vector<ObjRef>& choices, int chosen, const Picture& on, const Picture& off) {
  for (size_t i = 0; i < choices.size(); ++i) apply_picture(choices[i].get(), int(i) == chosen ? on : off);
}

void Playerprofile::on_start() {
  PrefsStore* p = engine().has_prefs() ? &engine().prefs() : nullptr;
  mark(character, p ? p->get_int(saved_keys::character_index) : 0, selected_character, unselected_character);
  mark(Flag, p ? p->get_int(saved_keys::flag_index) : 0, selected_Flag, unselected_flag);
}

void Playerprofile::clickcharacter(int ch_in) {
  ch_index = ch_in;
  mark(character, ch_in, selected_character, unselected_character);
}

void Playerprofile::clickflag(int fl_in) {
  fl_index = fl_in;
  mark(Flag, fl_in, selected_Flag, unselected_flag);
}

void Playerprofile::saveplayerprofile() {
  const std::string name = name_player ? name_player->text() : std::string();
  const std::string age = age_player ? age_player->text() : std::string();
  if (engine().has_prefs()) {
    PrefsStore& p = engine().prefs();
    p.set_int(saved_keys::flag_index, fl_index);
    p.set_int(saved_keys::character_index, ch_index);
    p.set_string(saved_keys::player_name, name);
    p.set_string(saved_keys::player_age, age);
  }
  log_info(" flag_index {}", fl_index);
  log_info(" character_index {}", ch_index);
  log_info(" player_name {}", name);
  log_info(" player_age {}", age);
  start_sequence(save_sequence());
}

Sequence Playerprofile::save_sequence() {
  show(saving);
  co_await wait(2.0f);
  hide(saving);
  show(shaska);
}

void Playerprofile::dump(nlohmann::json& entry) const {
  entry["Playerprofile"] = {{"ch_index", ch_index}, {"fl_index", fl_index}};
}

}  // namespace ks
