#pragma once
// Reading the game's own data files (the classic level file, the second generation's course file):
// every error names the file and the place in it ("classic.json: levels[3].pieces[2].width: ..."),
// and an object remembers which of its keys were read, so that a misspelt or stray field is reported
// instead of silently ignored. Each reader adds its own numbers and limits on top.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/scene.h"

namespace ks::json_fields {

using nlohmann::json;

/// Throws the scene builder's error with the place in the file and what is wrong there.
[[noreturn]] inline void fail(std::string_view source, const std::string& where, std::string_view reason) {
  throw SceneBuildError(fmt::format("{}: {}: {}", source, where, reason));
}

/// The whole of a data file; a text that is not JSON is the builder's error, with nlohmann's line and
/// column (a number too large for a double, 1e999, is an out_of_range, not a parse_error).
inline json parse_document(std::string_view text, std::string_view source) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    throw SceneBuildError(fmt::format("{}: not valid JSON: {}", source, e.what()));
  }
}

/// What a value is, for "expected ..., found a text".
inline const char* json_kind(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    case json::value_t::binary: return "binary data";
    default: return "a number";
  }
}

/// One JSON object being read.
class Fields {
 public:
  Fields(std::string_view source, const json& j, std::string where)
      : m_source(source), m_j(j), m_where(std::move(where)) {
    if (!j.is_object()) fail(m_source, m_where, fmt::format("expected an object, found {}", json_kind(j)));
  }

  std::string_view source() const { return m_source; }
  const std::string& where() const { return m_where; }
  /// The place of a key of this object.
  std::string at(std::string_view key) const {
    return m_where.empty() ? std::string(key) : m_where + "." + std::string(key);
  }
  bool has(std::string_view key) const { return m_j.contains(key); }

  const json& req(std::string_view key) {
    auto it = m_j.find(key);
    if (it == m_j.end()) fail(m_source, at(key), "missing");
    m_used.emplace_back(key);
    return *it;
  }
  const json* opt(std::string_view key) {
    auto it = m_j.find(key);
    if (it == m_j.end()) return nullptr;
    m_used.emplace_back(key);
    return &*it;
  }

  std::string as_str(const json& v, std::string_view key) const {
    if (!v.is_string()) fail(m_source, at(key), fmt::format("expected a text, found {}", json_kind(v)));
    return v.get<std::string>();
  }
  bool as_bool(const json& v, std::string_view key) const {
    if (!v.is_boolean()) fail(m_source, at(key), fmt::format("expected true or false, found {}", json_kind(v)));
    return v.get<bool>();
  }
  std::string req_str(std::string_view key) { return as_str(req(key), key); }
  std::string opt_str(std::string_view key, std::string fallback = {}) {
    const json* v = opt(key);
    return v ? as_str(*v, key) : fallback;
  }
  bool opt_bool(std::string_view key, bool fallback) {
    const json* v = opt(key);
    return v ? as_bool(*v, key) : fallback;
  }

  std::string one_of(std::string_view key, std::string value, std::initializer_list<std::string_view> allowed) const {
    return one_of(key, std::move(value), std::vector<std::string_view>(allowed));
  }
  template <class List>
  std::string one_of(std::string_view key, std::string value, const List& allowed) const {
    for (std::string_view a : allowed)
      if (value == a) return value;
    std::string list;
    for (std::string_view a : allowed) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", a);
    fail(m_source, at(key), fmt::format("\"{}\" is not one of {}", value, list));
  }

  /// The list under `key` (absent: empty), each entry read by `fn(entry, where)`.
  template <class F>
  void each(std::string_view key, F&& fn) {
    const json* v = opt(key);
    if (!v) return;
    if (!v->is_array()) fail(m_source, at(key), fmt::format("expected a list, found {}", json_kind(*v)));
    for (size_t i = 0; i < v->size(); ++i) fn((*v)[i], fmt::format("{}[{}]", at(key), i));
  }

  /// Every key of the object must have been read.
  void finish(std::string_view what) const {
    for (auto it = m_j.begin(); it != m_j.end(); ++it)
      if (std::find(m_used.begin(), m_used.end(), it.key()) == m_used.end())
        fail(m_source, at(it.key()), fmt::format("unknown field for {}", what));
  }

 protected:
  const json& object() const { return m_j; }

 private:
  std::string_view m_source;
  const json& m_j;
  std::string m_where;
  std::vector<std::string> m_used;
};

}  // namespace ks::json_fields
