#include "app/dump.h"

#include <fstream>

#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/ui.h"
#include "engine/utf8.h"

namespace ks {

nlohmann::json make_dump(const Engine& e) {
  using nlohmann::json;
  json d;
  const GameTime& t = e.time();
  d["time"] = {{"unscaled", t.unscaled_time}, {"game", t.time}, {"scale", t.scale}, {"frames", t.frame_count}};
  if (UiSystem* ui = UiSystem::instance()) {
    const GameObject* focus = ui->nav_focus();
    d["ui"] = {{"focus", focus ? focus->path() : std::string()}, {"keys_captured", ui->keys_captured()}};
  }
  json scenes = json::array();
  for (auto& s : e.scenes())
    scenes.push_back({{"name", s->name()}, {"build_index", s->build_index()}, {"active", s.get() == e.active_scene()}});
  d["scenes"] = std::move(scenes);

  json objects = json::array();
  e.for_each_object([&](GameObject& o) {
    json entry = {{"path", o.path()},
                  {"tag", o.tag()},
                  {"shown", o.active_self()},
                  {"active_in_hierarchy", o.active_in_hierarchy()}};
    for (auto& c : o.components()) c->dump(entry);
    objects.push_back(std::move(entry));
  });
  d["objects"] = std::move(objects);

  json prefs = json::array();
  if (e.has_prefs()) {
    const_cast<Engine&>(e).prefs().for_each([&](const std::string& key, PrefsStore::Type type, const std::string& v) {
      json p = {{"key", valid_utf8(key)}};
      switch (type) {
        case PrefsStore::Type::Int:
          p["type"] = "int";
          p["value"] = std::stoll(v);
          break;
        case PrefsStore::Type::Float:
          p["type"] = "float";
          p["value"] = std::stod(v);
          break;
        case PrefsStore::Type::String:
          p["type"] = "text";
          p["value"] = valid_utf8(v);
          break;
      }
      prefs.push_back(std::move(p));
    });
  }
  d["prefs"] = std::move(prefs);

  json plays = json::array();
  for (auto& p : audio::backend().plays())
    plays.push_back({{"time", p.time},
                     {"source", p.source},
                     {"clip", p.clip},
                     {"one_shot", p.one_shot},
                     {"pitch", p.pitch},
                     {"volume", p.volume}});
  d["sounds"] = std::move(plays);
  json levels = json::array();
  for (auto& l : audio::backend().levels())
    levels.push_back({{"time", l.time}, {"source", l.source}, {"pitch", l.pitch}, {"volume", l.volume}});
  d["sound_levels"] = std::move(levels);

  json log = json::array();
  for (auto& l : log_lines()) log.push_back({{"level", log_level_name(l.level)}, {"text", l.text}});
  d["log"] = std::move(log);
  return d;
}

bool write_dump(const Engine& e, const std::filesystem::path& file) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) {
    log_error("cannot write the dump to '{}'", file.string());
    return false;
  }
  // Names and texts come from data files, scripts and the saved store: whatever slipped past the
  // places that clean them is written as U+FFFD rather than ending the run before the store closes.
  try {
    f << make_dump(e).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  } catch (const std::exception& ex) {
    log_error("cannot write the dump to '{}': {}", file.string(), ex.what());
    return false;
  }
  return bool(f);
}

}  // namespace ks
