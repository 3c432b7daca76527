#pragma once
// The boost and the brake-light glow of the driving screen. A boost shows the exhaust flame of the
// chosen car, pulls the chase camera back, holds the accelerator down and lifts the top speed to
// 150 km/h for 3.5 s; its end puts everything back (top speed 120) and swaps the boost buttons back
// to the advert one. While boost mode is armed and no boost runs, the boost particles show below
// 70 km/h and hide above it.
//
// The boost's timer is a sequence of this component: put it on an object that stays shown for the
// whole level (not under the driving controls, which station scenes hide).
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/sequence.h"
#include "game/scene_ref.h"

namespace ks {

class Game_Manager;
class PedalButton;
class VehicleController;

class BrakeLightsMange : public Component {
 public:
  BrakeLightsMange();
  std::string_view type_name() const override { return "BrakeLightsMange"; }

  /// The boost particle effects around the car.
  std::vector<ObjRef> Boast_ParticlesALL;
  /// Boost mode armed for the level.
  bool USEINGNOSE = false;
  /// A boost is running.
  bool Usingnospart = false;
  /// The player's car, found at start.
  Ref<VehicleController> CURENTCARV3;
  /// The brake-light glow of every car model (any component: enabled is what counts).
  std::vector<Ref<Component>> All_CarsbACKlights;
  ObjRef BBoast_Particles;
  ObjRef OrngeBBoast_Particles;
  ObjRef RedBBoast_Particles;
  /// Overlay hidden when a boost ends.
  ObjRef BlurImg;
  /// The on-screen accelerator.
  Ref<PedalButton> RACEBTN;
  /// The menu's chosen vehicle number, taken at creation.
  int32_t CurrentVehicleNum = 0;
  /// The level's controller (Game_Manager::_Instance when not set).
  Ref<Game_Manager> GM;

  /// Arms boost mode and finds the player's car again.
  void USENOSRACE();
  void USENOSOFFRACE();
  /// Starts a boost; its end comes 3.5 s later whatever else happens.
  void USEBOASTBTN();
  void USEBOASTBTNOFF();
  void EnableALL();
  void DisableALL();

  void on_update() override;

 protected:
  void on_created() override;
  void on_start() override;

 private:
  Sequence boost_timer();
  Game_Manager* game_manager() const;
  void set_boost_view(bool on);
};

}  // namespace ks
