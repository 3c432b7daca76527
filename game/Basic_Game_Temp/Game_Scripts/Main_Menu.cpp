/*
 * Publishes the menu created last and withdraws it only while still published.
 */
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"

namespace ks {

Main_Menu::~Main_Menu() {
  if (_ins == this) _ins = nullptr;
}

void Main_Menu::on_created() { _ins = this; }

}  // namespace ks
