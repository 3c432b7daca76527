#pragma once
// Putting a car somewhere as a scene means it: a station scene that parks the car at its stop point,
// the trailer coupling that brings the jeep back at the hitch, the rescue that sets it back on the
// road. A teleport alone keeps the body's old momentum, so a car placed facing the other way drives
// off backwards at the speed it came in with; these placements leave it standing.
#include "engine/math.h"

namespace ks {

class GameObject;

/// Moves the car there, with no linear or angular velocity and its front wheels straight.
void place_car_at_rest(GameObject& car, Vec3 position, Quat rotation);
/// Takes the car's motion away where it stands.
void stop_car(GameObject& car);

}  // namespace ks
