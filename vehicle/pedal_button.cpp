#include "vehicle/pedal_button.h"

#include <algorithm>

namespace ks {
namespace {
std::vector<PedalButton*>& registry() {
  static std::vector<PedalButton*> pedals;
  return pedals;
}
}  // namespace

// An engine torn down deletes its components without disabling them first.
PedalButton::~PedalButton() { std::erase(registry(), this); }

const std::vector<PedalButton*>& PedalButton::live() { return registry(); }

float PedalButton::strongest(Pedal p) {
  float v = 0.0f;
  for (const PedalButton* b : registry())
    if (b->pedal == p) v = std::max(v, b->value());
  return v;
}

void PedalButton::on_enabled() { registry().push_back(this); }

// A hidden pedal does not drive, whatever its pressed state says.
void PedalButton::on_disabled() {
  std::erase(registry(), this);
  // A hidden pedal never hears its finger lift: let go now, or it would drive again once shown.
  pressed = false;
}

}  // namespace ks
