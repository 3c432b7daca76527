#include "engine/operations.h"

namespace ks {

const char* op_arg_kind_name(OpArgKind kind) {
  switch (kind) {
    case OpArgKind::None: return "no argument";
    case OpArgKind::Int: return "an integer";
    case OpArgKind::Float: return "a number";
    case OpArgKind::Text: return "a text";
    case OpArgKind::Object: return "an object";
  }
  return "?";
}

bool coerce_op_arg(OpArgKind kind, const OpArg& in, OpArg& out) {
  const bool none = std::holds_alternative<std::monostate>(in);
  switch (kind) {
    case OpArgKind::None:
      out = std::monostate{};
      return true;  // an argument given to an operation that takes none is ignored
    case OpArgKind::Int:
      if (none)
        out = 0;
      else if (auto* i = std::get_if<int>(&in))
        out = *i;
      else
        return false;
      return true;
    case OpArgKind::Float:
      if (none)
        out = 0.0f;
      else if (auto* i = std::get_if<int>(&in))
        out = float(*i);
      else if (auto* f = std::get_if<float>(&in))
        out = *f;
      else
        return false;
      return true;
    case OpArgKind::Text:
      if (none)
        out = std::string();
      else if (auto* s = std::get_if<std::string>(&in))
        out = *s;
      else
        return false;
      return true;
    case OpArgKind::Object:
      if (none)
        out = static_cast<GameObject*>(nullptr);
      else if (auto* o = std::get_if<GameObject*>(&in))
        out = *o;
      else
        return false;
      return true;
  }
  return false;
}

}  // namespace ks
