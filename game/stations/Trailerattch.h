#pragma once
// The trailer coupling of level 4. When its object enters a volume tagged "trailer", the jeep is
// moved to the volume's first child and swapped for the coupled trailer with a short coupling scene;
// 2.5 s later the jeep is back, towing, and the chase camera pulls out to distance 15, height 3.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Trailerattch : public Component {
 public:
  Trailerattch();
  std::string_view type_name() const override { return "Trailerattch"; }

  /// The trailer as seen when coupled.
  ObjRef Trailer_Lvl5;
  /// The car of level 4.
  ObjRef Jeep_Lvl5;
  /// Pick-up marker.
  ObjRef Awrws_Pick;
  /// Drop-off marker.
  ObjRef Awrwa_Drop;
  /// The short coupling scene.
  ObjRef Cut_Scene_Jeep_Lvl5;
  /// The coupling volume's object.
  ObjRef colider_trailer;

  /// End of the coupling scene (called by name 2.5 s after the coupling).
  void Jeep_Lvl5fun();

  void on_trigger_enter(Collider& other) override;
};

}  // namespace ks
