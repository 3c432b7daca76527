#pragma once
// Scenario scripts: timed input for headless (and windowed) runs.
//
//   # comment
//   at 1.5 click Game_Play/Canvas/Pause_Btn
//   at 2 key up down
//   at 2.5 call //Game_Manager GP_Buttons_Fun "Resume"
//   at 3 type "Ada"           # text typed into the focused input field
//   at 9 quit
//
// SECONDS are unscaled seconds since the run began; events run in file order at the start of the
// first frame at or after their time.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/operations.h"

namespace ks {

class Engine;

struct ScenarioEvent {
  enum class Verb { Click, Key, Pointer, Touch, Call, Load, SetPref, Type, Quit };
  double at = 0;
  Verb verb = Verb::Quit;
  int line = 0;
  std::string path;     // click / call: object path; load: scene; set-pref: key; key: key name
  std::string op;       // call: operation; set-pref: type
  std::string phase;    // key/pointer/touch: down, up, move
  int touch_id = 0;
  float x = 0, y = 0;
  OpArg arg;            // call argument; set-pref value; type: the text
};

struct Scenario {
  std::string file;
  std::vector<ScenarioEvent> events;
};

struct ScenarioError {
  std::string message;  // "FILE:LINE: what is wrong"
};

/// Parses a script; on the first malformed line returns the error naming file, line and fault.
std::optional<ScenarioError> parse_scenario(const std::string& text, const std::string& file, Scenario& out);
std::optional<ScenarioError> load_scenario(const std::filesystem::path& file, Scenario& out);

/// Plays the events of a scenario as time goes on.
class ScenarioPlayer {
 public:
  explicit ScenarioPlayer(Scenario s) : m_s(std::move(s)) {}
  /// Runs every event due at `now` (unscaled seconds); returns false once a quit event ran.
  bool run_due(Engine& e, double now);
  bool finished() const { return m_next >= m_s.events.size(); }

 private:
  void run(Engine& e, const ScenarioEvent& ev);
  Scenario m_s;
  size_t m_next = 0;
  bool m_quit = false;
};

/// What a `click` does; the UI layer installs the real pointer press and release.
using ClickHandler = bool (*)(GameObject& target);
void set_click_handler(ClickHandler h);

}  // namespace ks
