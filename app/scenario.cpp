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

ClickHandler g_click = nullptr;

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
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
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
    out.push_back(std::move(t));
  }
  return std::nullopt;
}

bool parse_int(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parse_double(const std::string& s, double& v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// A call's argument: an integer, a decimal number, or a text in double quotes.
std::optional<std::string> parse_arg(const Token& t, OpArg& out) {
  if (t.quoted) {
    out = t.text;
    return std::nullopt;
  }
  int i;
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
  if (!parse_double(tok[1].text, ev.at) || ev.at < 0)
    return fmt::format("'{}' is not a time in seconds", tok[1].text);
  const std::string& verb = tok[2].text;
  const size_t nargs = tok.size() - 3;
  auto want = [&](size_t lo, size_t hi) -> std::optional<std::string> {
    if (nargs < lo || nargs > hi)
      return fmt::format("'{}' takes {} argument{}, got {}", verb, lo == hi ? fmt::format("{}", lo)
                                                                            : fmt::format("{} to {}", lo, hi),
                         hi == 1 ? "" : "s", nargs);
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
  } else if (verb == "quit") {
    if (auto e = want(0, 0)) return e;
    ev.verb = ScenarioEvent::Verb::Quit;
  } else {
    return fmt::format("unknown verb '{}'", verb);
  }
  return std::nullopt;
}

}  // namespace

void set_click_handler(ClickHandler h) { g_click = h; }

std::optional<ScenarioError> parse_scenario(const std::string& text, const std::string& file, Scenario& out) {
  out.file = file;
  out.events.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::vector<Token> tok;
    if (auto e = tokenize(line, tok)) return ScenarioError{fmt::format("{}:{}: {}", file, n, *e)};
    if (tok.empty()) continue;
    ScenarioEvent ev;
    ev.line = n;
    if (auto e = parse_line(tok, ev)) return ScenarioError{fmt::format("{}:{}: {}", file, n, *e)};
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
  while (!m_quit && m_next < m_s.events.size() && m_s.events[m_next].at <= now + 1e-9) run(e, m_s.events[m_next++]);
  return !m_quit;
}

void ScenarioPlayer::run(Engine& e, const ScenarioEvent& ev) {
  using V = ScenarioEvent::Verb;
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
    case V::Key:
      e.input().set_key(key_from_name(ev.path), ev.phase == "down");
      return;
    case V::Pointer:
      e.input().set_pointer_position({ev.x, ev.y});
      if (ev.phase != "move") e.input().set_mouse_button(0, ev.phase == "down");
      return;
    case V::Touch:
      e.input().set_touch(ev.touch_id, {ev.x, ev.y},
                          ev.phase == "down" ? TouchPhase::Began
                                             : (ev.phase == "up" ? TouchPhase::Ended : TouchPhase::Moved));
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
      if (auto* i = std::get_if<int>(&ev.arg)) e.prefs().set_int(ev.path, *i);
      else if (auto* f = std::get_if<float>(&ev.arg)) e.prefs().set_float(ev.path, *f);
      else if (auto* s = std::get_if<std::string>(&ev.arg)) e.prefs().set_string(ev.path, *s);
      return;
    }
    case V::Quit:
      m_quit = true;
      return;
  }
}

}  // namespace ks
