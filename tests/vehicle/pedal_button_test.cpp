/*
 * Checks that deactivating a pedal's object clears its press for good, both in the pedal itself
 * and in the static query for the throttle.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "vehicle/pedal_button.h"

namespace ks {
namespace {

TEST(PedalButton, AHiddenPedalLetsGoAndStaysReleasedWhenShownAgain) {
  Engine e;
  e.register_scene("s", [](Scene&) {});
  Scene& s = *e.load_scene_now(0);
  GameObject& o = s.create("Racebtn");
  auto& pedal = o.add_component<PedalButton>(PedalButton::Pedal::Throttle);
  pedal.pressed = true;
  EXPECT_FLOAT_EQ(PedalButton::strongest(PedalButton::Pedal::Throttle), 1.0f);
  o.set_active(false);
  EXPECT_FLOAT_EQ(PedalButton::strongest(PedalButton::Pedal::Throttle), 0.0f);
  // Showing the object must not bring the old press back; it needs a new one.
  o.set_active(true);
  EXPECT_FALSE(pedal.pressed);
  EXPECT_FLOAT_EQ(PedalButton::strongest(PedalButton::Pedal::Throttle), 0.0f);
}

}  // namespace
}  // namespace ks
