#include "app/scenario.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/prefs_store.h"

namespace ks {
namespace {

// One handler shared by all players. While it is null, a click on an existing object is logged as
// an error.
ClickHandler g_click = nullptr;

PadAxis pad_axis_from_name(std::string_view n) {
  constexpr const char* names[] = {"leftx", "lefty", "rightx", "righty", "lt", "rt"};
  for (size_t i = 0; i < std::size(names); ++i)
    if (n == names[i]) return PadAxis(i);
  return PadAxis::Count;
}

const char* pad_axis_name(PadAxis a) {
  constexpr const char* names[] = {"leftx", "lefty", "rightx", "righty", "lt", "rt"};
  return size_t(a) < std::size(names) ? names[size_t(a)] : "";
}

// The quotes are dropped from the text but remembered, since a bare 5 is a number and a quoted "5"
// is a text.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and "quoted texts" (with \" and \\ escapes); '#' outside quotes ends it.
std::optional<std::string> tokenize(const std::string& line, std::vector<Token>& out) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a token would start, so Btn#2 stays one word, while a '#' after a blank
    // ends the line.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        // A backslash takes the next character as it is, whatever it is: \" gives a quote and \n
        // gives a plain n. As the last character of the line it is kept, and the text then counts
        // as unterminated.
        if (d == '\\' && i < line.size()) {
          t.text.push_back(line[i++]);
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          t.text.push_back(d);
        }
      }
      if (!closed) return "unterminated text (a \" is missing)";
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text.push_back(line[i++]);
    }
    // An empty pair of quotes still makes a token, so an empty text can be passed as an argument.
    out.push_back(std::move(t));
  }
  return std::nullopt;
}

// Succeeds only if the whole text is one int: "12a" leaves a rest and fails, as does a number too
// large for int. from_chars also refuses leading blanks and a plus sign.
bool parse_int(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parse_double(const std::string& s, double& v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts "inf" and "nan", which would be useless as a time or coordinate, so
  // isfinite turns them down.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// A call's argument: an integer, a decimal number, or a text in double quotes.
std::optional<std::string> parse_arg(const Token& t, OpArg& out) {
  if (t.quoted) {
    out = t.text;
    return std::nullopt;
  }
  int i;
  // The integer is tried first because any integer would also pass as a decimal: 3 becomes an int,
  // 3.0 a float. An integer beyond the range of int falls through and becomes a float.
  if (parse_int(t.text, i)) {
    out = i;
    return std::nullopt;
  }
  double d;
  if (parse_double(t.text, d)) {
    out = float(d);
    return std::nullopt;
  }
  return fmt::format("argument '{}' is not an integer, a decimal number or a text in double quotes", t.text);
}

std::optional<std::string> parse_line(const std::vector<Token>& tok, ScenarioEvent& ev) {
  if (tok[0].text != "at" || tok[0].quoted) return std::string("a line must start with 'at SECONDS'");
  if (tok.size() < 3) return std::string("expected 'at SECONDS VERB ...'");
  if (!parse_double(tok[1].text, ev.at) || ev.at < 0) return fmt::format("'{}' is not a time in seconds", tok[1].text);
  const std::string& verb = tok[2].text;
  const size_t nargs = tok.size() - 3;
  auto want = [&](size_t lo, size_t hi) -> std::optional<std::string> {
    if (nargs < lo || nargs > hi)
      return fmt::format("'{}' takes {} argument{}, got {}", verb,
                         lo == hi ? fmt::format("{}", lo) : fmt::format("{} to {}", lo, hi), hi == 1 ? "" : "s", nargs);
    return std::nullopt;
  };
  auto phase_ok = [](const std::string& p, bool move) { return p == "down" || p == "up" || (move && p == "move"); };
  auto coords = [&](size_t at) -> std::optional<std::string> {
    double x, y;
    if (!parse_double(tok[at].text, x) || !parse_double(tok[at + 1].text, y))
      return fmt::format("'{} {}' are not screen coordinates", tok[at].text, tok[at + 1].text);
    ev.x = float(x);
    ev.y = float(y);
    return std::nullopt;
  };

  if (verb == "click") {
    if (auto e = want(1, 1)) return e;
    ev.verb = ScenarioEvent::Verb::Click;
    ev.path = tok[3].text;
  } else if (verb == "key") {
    if (auto e = want(2, 2)) return e;
    ev.verb = ScenarioEvent::Verb::Key;
    ev.path = tok[3].text;
    if (key_from_name(ev.path) == Key::Unknown) return fmt::format("unknown key '{}'", ev.path);
    ev.phase = tok[4].text;
    if (!phase_ok(ev.phase, false)) return fmt::format("key state must be down or up, got '{}'", ev.phase);
  } else if (verb == "pointer") {
    if (auto e = want(3, 3)) return e;
    ev.verb = ScenarioEvent::Verb::Pointer;
    ev.phase = tok[3].text;
    if (!phase_ok(ev.phase, true)) return fmt::format("pointer action must be down, move or up, got '{}'", ev.phase);
    if (auto e = coords(4)) return e;
  } else if (verb == "touch") {
    if (auto e = want(4, 4)) return e;
    ev.verb = ScenarioEvent::Verb::Touch;
    if (!parse_int(tok[3].text, ev.touch_id) || ev.touch_id < 0)
      return fmt::format("touch id '{}' is not a whole number", tok[3].text);
    ev.phase = tok[4].text;
    if (!phase_ok(ev.phase, true)) return fmt::format("touch action must be down, move or up, got '{}'", ev.phase);
    if (auto e = coords(5)) return e;
  } else if (verb == "call") {
    if (auto e = want(2, 3)) return e;
    ev.verb = ScenarioEvent::Verb::Call;
    ev.path = tok[3].text;
    ev.op = tok[4].text;
    if (nargs == 3)
      if (auto e = parse_arg(tok[5], ev.arg)) return e;
  } else if (verb == "load") {
    if (auto e = want(1, 1)) return e;
    ev.verb = ScenarioEvent::Verb::Load;
    ev.path = tok[3].text;
  } else if (verb == "set-pref") {
    if (auto e = want(3, 3)) return e;
    ev.verb = ScenarioEvent::Verb::SetPref;
    ev.op = tok[3].text;
    ev.path = tok[4].text;
    const Token& v = tok[5];
    if (ev.op == "int") {
      int i;
      if (v.quoted || !parse_int(v.text, i)) return fmt::format("'{}' is not an integer", v.text);
      ev.arg = i;
    } else if (ev.op == "float") {
      double d;
      if (v.quoted || !parse_double(v.text, d)) return fmt::format("'{}' is not a number", v.text);
      ev.arg = float(d);
    } else if (ev.op == "text") {
      ev.arg = v.text;
    } else {
      return fmt::format("pref type must be int, float or text, got '{}'", ev.op);
    }
  } else if (verb == "type") {
    if (auto e = want(1, 1)) return e;
    if (!tok[3].quoted) return fmt::format("type takes a text in double quotes, got '{}'", tok[3].text);
    ev.verb = ScenarioEvent::Verb::Type;
    ev.arg = tok[3].text;
  } else if (verb == "pad") {
    if (auto e = want(2, 2)) return e;
    ev.verb = ScenarioEvent::Verb::Pad;
    ev.path = tok[3].text;
    if (pad_button_from_name(ev.path) == PadButton::Count)
      return fmt::format("unknown controller button '{}'", ev.path);
    ev.phase = tok[4].text;
    if (!phase_ok(ev.phase, false)) return fmt::format("pad button state must be down or up, got '{}'", ev.phase);
  } else if (verb == "pad-axis") {
    if (auto e = want(2, 2)) return e;
    ev.verb = ScenarioEvent::Verb::PadAxis;
    ev.path = tok[3].text;
    if (pad_axis_from_name(ev.path) == PadAxis::Count) return fmt::format("unknown controller axis '{}'", ev.path);
    double v;
    if (!parse_double(tok[4].text, v) || v < -1 || v > 1)
      return fmt::format("'{}' is not an axis value from -1 to 1", tok[4].text);
    ev.x = float(v);
  } else if (verb == "quit") {
    if (auto e = want(0, 0)) return e;
    ev.verb = ScenarioEvent::Verb::Quit;
  } else {
    return fmt::format("unknown verb '{}'", verb);
  }
  return std::nullopt;
}

// The line after "at SECONDS", as written.
std::string rest_after_time(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  for (int word = 0; word < 2 && i != std::string::npos; ++word) {
    i = line.find_first_of(" \t", i);
    if (i != std::string::npos) i = line.find_first_not_of(" \t", i);
  }
  if (i == std::string::npos) return {};
  std::string rest = line.substr(i);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
  return rest;
}

}  // namespace

void set_click_handler(ClickHandler h) { g_click = h; }

std::optional<ScenarioError> parse_scenario(const std::string& text, const std::string& file, Scenario& out) {
  out.file = file;
  out.events.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  double previous_at = 0.0;
  int previous_line = 0;
  while (std::getline(in, line)) {
    ++n;
    std::vector<Token> tok;
    if (auto e = tokenize(line, tok)) return ScenarioError{fmt::format("{}:{}: {}", file, n, *e)};
    if (tok.empty()) continue;
    ScenarioEvent ev;
    ev.line = n;
    ev.text = rest_after_time(line);
    if (auto e = parse_line(tok, ev)) return ScenarioError{fmt::format("{}:{}: {}", file, n, *e)};
    // Events run in file order as time passes: a line earlier than the one before would run late.
    if (previous_line > 0 && ev.at < previous_at)
      return ScenarioError{fmt::format("{}:{}: at {} is earlier than line {} (at {}); lines go in time order", file, n,
                                       tok[1].text, previous_line, previous_at)};
    previous_at = ev.at;
    previous_line = n;
    out.events.push_back(std::move(ev));
  }
  return std::nullopt;
}

std::optional<ScenarioError> load_scenario(const std::filesystem::path& file, Scenario& out) {
  std::string text;
  // A script is a few hundred lines; a generated soak script a few megabytes.
  if (auto err = read_file_text(file, size_t(256) << 20, text))
    return ScenarioError{fmt::format("{}: cannot be read ({})", file.string(), *err)};
  return parse_scenario(text, file.string(), out);
}

bool ScenarioPlayer::run_due(Engine& e, double now) {
  // A small tolerance, so that "at 2" is not pushed a frame late by the sum of frame times.
  while (!m_quit && m_next < m_s.events.size() && m_s.events[m_next].at <= now + 1e-9)
    run(e, m_s.events[m_next++], now);
  return !m_quit;
}

void ScenarioPlayer::run(Engine& e, const ScenarioEvent& ev, double now) {
  using V = ScenarioEvent::Verb;
  if (m_listener && ev.verb != V::Key && ev.verb != V::Pointer && ev.verb != V::Touch && ev.verb != V::Pad &&
      ev.verb != V::PadAxis && ev.verb != V::Quit)
    m_listener(ev, now);
  const std::string where = fmt::format("{}:{}", m_s.file, ev.line);
  switch (ev.verb) {
    case V::Click: {
      GameObject* o = e.find_path(ev.path);
      if (!o) {
        log_error("{}: click: no object at '{}'", where, ev.path);
        return;
      }
      if (!g_click) {
        log_error("{}: click: '{}' has no UI widget", where, ev.path);
        return;
      }
      if (!g_click(*o)) log_error("{}: click: '{}' has no UI widget to press", where, ev.path);
      return;
    }
    case V::Key: e.input().set_key(key_from_name(ev.path), ev.phase == "down"); return;
    case V::Pointer:
      e.input().set_pointer_position({ev.x, ev.y});
      if (ev.phase != "move") e.input().set_mouse_button(0, ev.phase == "down");
      return;
    case V::Touch:
      e.input().set_touch(
          ev.touch_id, {ev.x, ev.y},
          ev.phase == "down" ? TouchPhase::Began : (ev.phase == "up" ? TouchPhase::Ended : TouchPhase::Moved));
      return;
    case V::Call: {
      GameObject* o = e.find_path(ev.path);
      if (!o) {
        log_error("{}: call: no object at '{}'", where, ev.path);
        return;
      }
      Component* c = o->find_op_owner(ev.op);
      if (!c) {
        log_error("{}: call: '{}' has no operation '{}'", where, ev.path, ev.op);
        return;
      }
      if (!c->call_op(ev.op, ev.arg)) log_error("{}: call: {} could not take that argument", where, ev.op);
      return;
    }
    case V::Load: {
      int idx;
      auto [p, ec] = std::from_chars(ev.path.data(), ev.path.data() + ev.path.size(), idx);
      if (ec == std::errc() && p == ev.path.data() + ev.path.size())
        e.load_scene(idx);
      else
        e.load_scene(ev.path);
      return;
    }
    case V::SetPref: {
      if (!e.has_prefs()) {
        log_error("{}: set-pref: no saved store is open", where);
        return;
      }
      if (auto* i = std::get_if<int>(&ev.arg))
        e.prefs().set_int(ev.path, *i);
      else if (auto* f = std::get_if<float>(&ev.arg))
        e.prefs().set_float(ev.path, *f);
      else if (auto* s = std::get_if<std::string>(&ev.arg))
        e.prefs().set_string(ev.path, *s);
      return;
    }
    case V::Type: e.input().type_text(std::get<std::string>(ev.arg)); return;
    case V::Pad:
      e.input().set_pad_connected(true);
      e.input().set_pad_button(pad_button_from_name(ev.path), ev.phase == "down");
      return;
    case V::PadAxis:
      e.input().set_pad_connected(true);
      e.input().set_pad_axis(pad_axis_from_name(ev.path), ev.x);
      return;
    case V::Quit: m_quit = true; return;
  }
}

// ---------------------------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------------------------

bool InputRecorder::open(const std::filesystem::path& file) {
  m_out = std::fopen(file.string().c_str(), "w");
  if (!m_out) {
    log_error("record: {} cannot be written", file.string());
    return false;
  }
  m_file = file;
  std::fputs("# A recorded kerbside session: play it with --script (and the same --level, --vehicle and --weather).\n",
             m_out);
  log_info("record: writing the session's input to {}", file.string());
  return true;
}

InputRecorder::~InputRecorder() {
  if (m_out) std::fclose(m_out);
}

void InputRecorder::line(double now, const std::string& what) {
  // The shortest text that reads back as the same double, so a replay runs on the same frame.
  fmt::print(m_out, "at {} {}\n", now, what);
}

void InputRecorder::frame(double now, const Input& in) {
  if (!m_out) return;
  for (size_t i = 1; i < size_t(Key::Count); ++i) {
    const Key k = Key(i);
    const bool p = in.key_pressed(k), r = in.key_released(k);
    if (!p && !r) continue;
    const char* name = key_name(k);
    // Both edges in one frame: the key's state now says which came last.
    if (p && r) {
      line(now, fmt::format("key {} {}", name, in.key(k) ? "up" : "down"));
      line(now, fmt::format("key {} {}", name, in.key(k) ? "down" : "up"));
    } else {
      line(now, fmt::format("key {} {}", name, p ? "down" : "up"));
    }
  }
  const Vec2 at = in.pointer_position();
  const bool pressed = in.mouse_pressed(0), released = in.mouse_released(0);
  if (at != m_pointer && !pressed && !released) line(now, fmt::format("pointer move {} {}", at.x, at.y));
  if (pressed && released) {
    line(now, fmt::format("pointer {} {} {}", in.mouse_button(0) ? "up" : "down", at.x, at.y));
    line(now, fmt::format("pointer {} {} {}", in.mouse_button(0) ? "down" : "up", at.x, at.y));
  } else if (pressed || released) {
    line(now, fmt::format("pointer {} {} {}", pressed ? "down" : "up", at.x, at.y));
  }
  m_pointer = at;
  for (const Touch& t : in.touches()) {
    const char* phase = t.phase == TouchPhase::Began                                        ? "down"
                        : (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) ? "up"
                        : t.phase == TouchPhase::Moved                                      ? "move"
                                                                                            : nullptr;
    if (phase) line(now, fmt::format("touch {} {} {} {}", t.id, phase, t.position.x, t.position.y));
  }
  if (in.pad_connected() || m_pad_connected) {
    for (size_t i = 0; i < size_t(PadButton::Count); ++i) {
      const PadButton b = PadButton(i);
      if (in.pad_pressed(b)) line(now, fmt::format("pad {} down", pad_button_name(b)));
      if (in.pad_released(b)) line(now, fmt::format("pad {} up", pad_button_name(b)));
    }
    for (size_t i = 0; i < size_t(PadAxis::Count); ++i) {
      const float v = in.pad_axis(PadAxis(i));
      if (v != m_axes[i]) line(now, fmt::format("pad-axis {} {}", pad_axis_name(PadAxis(i)), v));
      m_axes[i] = v;
    }
    m_pad_connected = in.pad_connected();
  }
}

void InputRecorder::event(const ScenarioEvent& ev, double now) {
  if (m_out) line(now, ev.text);
}

void InputRecorder::finish(double now) {
  if (!m_out) return;
  line(now, "quit");
  std::fclose(m_out);
  m_out = nullptr;
  log_info("record: {} written", m_file.string());
}

}  // namespace ks
