/*
 * Keeps the shared holder pointer current: enabling replaces it, and destruction clears it only if
 * it still points here.
 */
#include "game/services/adscalling.h"

namespace ks {

adscalling::~adscalling() {
  if (instance == this) instance = nullptr;
}

bool adscalling::switch_on(std::string adscalling::*field) {
  return instance != nullptr && instance->*field == "True";
}

void adscalling::on_enabled() { instance = this; }

}  // namespace ks
