#pragma once
// A traffic light of the driving course. From the scene start it cycles red 5 s, yellow 2 s,
// green 5 s, yellow 2 s (14 s a round), lights the matching lamp (emission of material 1) and keeps
// the course banner's picture on its colour, shown or not. The player's car leaving its trigger
// volume on green or yellow passes (+100 coins a second later); on red it loses a life and 100
// coins a second later. Every exit is judged; lights are not synchronised with each other.
#include "engine/component.h"
#include "engine/sequence.h"
#include "game/GameAssets/Scripts/Picture.h"
#include "game/scene_ref.h"

namespace ks {

class trafficsigncontroll : public Component {
 public:
  trafficsigncontroll();
  std::string_view type_name() const override { return "trafficsigncontroll"; }

  ObjRef SignGreen, SignYellow, SignRed;
  Picture gree, redd, yelloww;
  bool Green = false, Yellow = false, Red = false;

  void on_trigger_enter(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence signshuffle();
  Sequence judge();
  void phase(bool red, bool yellow, bool green, const Picture& pic);
};

}  // namespace ks
