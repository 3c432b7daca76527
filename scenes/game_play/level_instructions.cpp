#include "scenes/game_play/level_instructions.h"

namespace ks {

const std::vector<std::string>& classic_level_instructions() {
  static const std::vector<std::string> kTexts = {
      // 0-9: country roads
      "Walk to your car, get in and fasten your seat belt. Follow the road to the finish.",
      "A police check is ahead: slow down and stop when the officer asks.",
      "Stop before the railway crossing and wait for the train to pass.",
      "Keep below the limit in every speed zone.",
      "Back up to the trailer, couple it and tow it to the finish.",
      "Hazards may fall onto the road. Slow down and steer around them.",
      "Weave through the obstacles without touching them.",
      "Every rule counts on this road: speed, stops and signals.",
      "Drive the ambulance to the finish quickly but safely.",
      "Your final test: show everything you have learned.",
      // 10-19: parking
      "Drive into the marked bay without hitting anything.",
      "The road is wet: take the turn slowly and park in the bay.",
      "Snow and fog: drive gently and find the bay.",
      "Park in the bay under the night lights.",
      "Reverse into the bay.",
      "Park parallel to the kerb between the two cars.",
      "Slalom between the cones, then park.",
      "Take the tight corner without touching the walls.",
      "Find the free bay in the crowded lot.",
      "The master test: every kind of parking in one lot.",
      // 20-24: classic lanes
      "Stay between the walls all the way to the bay.",
      "Signal right, take the right-turn lane and park.",
      "Follow the S-bend without touching the walls.",
      "Back the car into the box.",
      "Park at the kerb without touching it.",
      // 25-28: no level
      "",
      "",
      "",
      "",
      // 29-34: city driving
      "Signal left before you turn at the junction.",
      "Walk through the route first, then drive it.",
      "Watch for pedestrians and stop for them.",
      "Drive through every checkpoint in order.",
      "Stop at red lights and go on green.",
      "Deer cross this road: slow down and let them pass.",
  };
  return kTexts;
}

}  // namespace ks
