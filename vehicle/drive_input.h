#pragma once
// What a car is asked to do this step, as plain data: the keyboard, the on-screen controls, a game
// controller, a replay or a scenario script fill it; the car never asks where it came from.

namespace ks {

struct DriveInput {
  float throttle = 0.0f;  ///< 0..1
  float brake = 0.0f;     ///< 0..1 (an automatic gearbox reverses on it once the car stands)
  float steer = 0.0f;     ///< -1 (left) .. 1 (right)
  bool handbrake = false;
};

}  // namespace ks
