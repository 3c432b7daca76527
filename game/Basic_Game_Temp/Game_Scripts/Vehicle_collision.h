#pragma once
// On each drivable car of the classic levels: turns what the car drives into and crashes against into
// level events, told to the level controller through Game_Manager::_Instance.
//
// Trigger volumes by tag, tested in this order, the first match deciding: "Finish", "fuel",
// "policechk", "electric box", "streetlight", "speed", "Car", "coin". Collisions by tag: "Failed",
// "People", "hit"; after them every collision of a parking level plays the crash sound.
//
// Station volumes carry their scene pieces as children, by position: the fuel volume's first child
// is its camera and second its attendant; the police volume's first child is where the car stops,
// second its camera, third the police figure; the finish volume's first child is hidden at a
// celebration finish and its second child holds the four dancers (an Animator on each of its
// children 0-3). "The car's drag" is the linear drag of this car's own physics body.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "game/scene_ref.h"

namespace ks {

class Camera;
class Game_Manager;

class Vehicle_collision : public Component {
 public:
  Vehicle_collision();
  std::string_view type_name() const override { return "Vehicle_collision"; }

  // ---- fields, in the game's order ----
  /// The fuel station's scene camera (first child of the fuel volume), remembered on entry.
  ObjRef CameraFuelvl1;
  /// The fuel station's attendant (second child of the fuel volume).
  ObjRef ChrectrFuelvl1;
  /// The police check's scene camera (second child of the police volume).
  ObjRef CameraFuelvl2;
  /// The police figure (third child of the police volume).
  ObjRef ChrectrFuelvl2;
  /// The street light last hit (its placement is where the falling copy appears).
  ObjRef strretlighthit;
  /// Objects knocked over so far.
  std::vector<ObjRef> Hited_Obj;
  /// Health of parking levels; changed by Game_Manager's HealthShow and Health_Add.
  int32_t Vehicle_Health = 3;
  /// Driver figure: hidden at start, shown while the player is in the car.
  ObjRef DriverObj;
  bool IsLevelCompleted = false;
  Ref<Animator> IndicatrAnimtor;
  /// Dancers at the finish of levels 29-39; grows by four at each such finish.
  std::vector<Ref<Animator>> DancersFinishANimtr;

  // ---- timed steps ----
  /// 0.2 s, then the driving controls go.
  Sequence Delay_rccconvas();
  /// Parking finish: 4.5 s of confetti, then the level is completed.
  Sequence delay_completefriest();
  /// The fuel-station scene's 4 s.
  Sequence delayfuel();
  /// The police-check scene: controls gone after 1 s, scene over 4 s later.
  Sequence delaypolicechk();
  /// 4 s after a knock-over: hides everything knocked over so far.
  Sequence delayhitedobj();

  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(const Collision& c) override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  void finish_line(Game_Manager& gm, Collider& volume);
  void fuel_station(Game_Manager& gm, Collider& volume);
  void police_check(Game_Manager& gm, Collider& volume);
  void electric_box(Collider& volume);
  void street_light(Game_Manager& gm, Collider& volume);
  void speed_check(Game_Manager& gm);
  void coin(Game_Manager& gm, Collider& volume);
  void set_drag(float drag);
  /// The camera on the first child of the first child of the chase camera.
  static Camera* chase_view(Game_Manager& gm);
  static void set_chase_view(Game_Manager& gm, bool on);
  static void set_boost_button(Game_Manager& gm, bool interactable);
};

}  // namespace ks
