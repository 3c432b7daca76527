#include "platform/permissions.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace ks::permissions {
namespace {

struct State {
  std::map<std::string, Answer, std::less<>> answers;
  std::filesystem::path file;
  bool headless_allow = false;
  bool windowed = false;
  int asked = 0;
  ObjectHandle dialog;
};

State& st() {
  static State s;
  return s;
}

const char* answer_text(Answer a) { return a == Answer::Granted ? "granted" : "denied"; }

void save() {
  State& s = st();
  if (s.file.empty()) return;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [name, a] : s.answers)
    if (a != Answer::Unasked) doc[name] = answer_text(a);
  std::ofstream out(s.file, std::ios::trunc);
  out << doc.dump(2) << "\n";
  if (!out) log_warning("permissions: cannot write {}", s.file.string());
}

void answer_with(const std::string& name, bool allow) {
  State& s = st();
  s.answers[name] = allow ? Answer::Granted : Answer::Denied;
  log_info("permission {} {}", name, answer_text(s.answers[name]));
  save();
}

// The desktop's version of the system dialog: above the game and the advert layer, in the scene
// that survives scene changes, gone once answered.
void show_dialog(const std::string& name) {
  Engine& e = engine();
  GameObject& canvas = ui::make_canvas(e.persistent_scene(), "Permission Dialog", 200);
  st().dialog = canvas.handle();
  ui::make_panel(canvas, "Shade", {0, 0, 0, 0.55f});
  ui::make_image(canvas, "Box", {0.5f, 0.5f}, {0, 0}, {620, 260}, {0.13f, 0.15f, 0.2f, 1});
  Text& t =
      ui::make_text(canvas, "Question", {0.5f, 0.5f}, {0, 50}, {560, 110}, "Allow Kerbside to show notifications?", 32);
  t.wrap = true;
  const ObjectHandle dialog = canvas.handle();
  auto add = [&](const char* label, float x, bool allow) {
    Button& b = ui::make_button(canvas, label, {0.5f, 0.5f}, {x, -70}, {230, 64}, label, {0.25f, 0.45f, 0.8f, 1});
    b.on_click_add([name, allow, dialog] {
      answer_with(name, allow);
      if (GameObject* d = dialog.get()) engine().destroy(*d);
    });
  };
  add("Allow", -130, true);
  add("Don't allow", 130, false);
}

}  // namespace

bool has_user_authorized(std::string_view name) { return answer(name) == Answer::Granted; }

Answer answer(std::string_view name) {
  auto it = st().answers.find(name);
  return it == st().answers.end() ? Answer::Unasked : it->second;
}

void request(std::string_view name_view) {
  State& s = st();
  const std::string name(name_view);
  if (answer(name) != Answer::Unasked) return;
  if (s.dialog.get()) return;  // already on screen
  ++s.asked;
  if (!s.windowed || !has_engine()) {
    answer_with(name, s.headless_allow);
    return;
  }
  log_info("permission {} asked", name);
  show_dialog(name);
}

int asked_count() { return st().asked; }

void set_store_file(const std::filesystem::path& file) {
  State& s = st();
  s.file = file;
  std::ifstream in(file);
  if (!in) return;
  try {
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& [k, v] : doc.items())
      if (v == "granted" || v == "denied") s.answers[k] = v == "granted" ? Answer::Granted : Answer::Denied;
  } catch (const nlohmann::json::exception&) {
    log_warning("permissions: {} is not valid; asking again", file.string());
  }
}

void set_headless_answer(bool allow) { st().headless_allow = allow; }
void set_windowed(bool windowed) { st().windowed = windowed; }

void reset() { st() = State{}; }

}  // namespace ks::permissions
