#pragma once
// Scenario scripts: timed input for headless (and windowed) runs.
//
//   # comment
//   at 1.5 click Game_Play/Canvas/Pause_Btn
//   at 2 key up down
//   at 2 pad a down            (a controller button; pad-axis leftx 0.5 moves a stick or trigger)
//   at 2.5 call //Game_Manager GP_Buttons_Fun "Resume"
//   at 3 type "Ada"           # text typed into the focused input field
//   at 9 quit
//
// SECONDS are unscaled seconds since the run began; events run in file order at the start of the
// first frame at or after their time.
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/operations.h"

namespace ks {

class Engine;

struct ScenarioEvent {
  enum class Verb { Click, Key, Pointer, Touch, Call, Load, SetPref, Type, Quit, Pad, PadAxis };
  double at = 0;
  Verb verb = Verb::Quit;
  int line = 0;
  std::string path;   // click / call: object path; load: scene; set-pref: key; key: key name
  std::string op;     // call: operation; set-pref: type
  std::string phase;  // key/pointer/touch: down, up, move
  int touch_id = 0;
  float x = 0, y = 0;
  OpArg arg;         // call argument; set-pref value; type: the text
  std::string text;  // the line after its time, as written (what a recording copies)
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
  /// Told of every event that is not input (clicks, calls, loads, saved values) as it runs.
  void set_listener(std::function<void(const ScenarioEvent&, double now)> fn) { m_listener = std::move(fn); }

 private:
  void run(Engine& e, const ScenarioEvent& ev, double now);
  Scenario m_s;
  std::function<void(const ScenarioEvent&, double)> m_listener;
  size_t m_next = 0;
  bool m_quit = false;
};

/// Writes the input a run receives as a scenario script that plays it again: every key, pointer,
/// touch and controller change of a frame at that frame's time, and the script's own clicks, calls,
/// loads and saved values as they ran. With the headless run's fixed frame time a replay reaches the
/// same end state; a windowed recording replays at its frames' times.
class InputRecorder {
 public:
  /// Opens the file; false (and a log line) when it cannot be written.
  bool open(const std::filesystem::path& file);
  bool is_open() const { return m_out != nullptr; }
  /// The input of the frame about to run at `now` (after the window and the script fed it).
  void frame(double now, const Input& in);
  void event(const ScenarioEvent& ev, double now);
  /// Ends the recording with a quit at the time of the first frame that did not run.
  void finish(double now);
  ~InputRecorder();

 private:
  void line(double now, const std::string& what);
  std::FILE* m_out = nullptr;
  std::filesystem::path m_file;
  Vec2 m_pointer{0.0f};
  std::array<float, size_t(PadAxis::Count)> m_axes{};
  bool m_pad_connected = false;
};

/// What a `click` does; the UI layer installs the real pointer press and release.
using ClickHandler = bool (*)(GameObject& target);
void set_click_handler(ClickHandler h);

}  // namespace ks
