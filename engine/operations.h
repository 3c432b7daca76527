#pragma once
// Named operations: what buttons, scheduled calls, cutscene signals and scenario scripts call on a
// component by its exact name. An operation takes no argument or one int, float, text or object.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace ks {

class GameObject;

using OpArg = std::variant<std::monostate, int, float, std::string, GameObject*>;

enum class OpArgKind { None, Int, Float, Text, Object };

struct Operation {
  std::string name;
  OpArgKind kind = OpArgKind::None;
  std::function<void(const OpArg&)> fn;
};

/// Converts a call's argument to what the operation takes; false when it cannot (a text to an int...).
/// Ints widen to floats; a missing argument becomes 0, 0.0, "" or no object.
bool coerce_op_arg(OpArgKind kind, const OpArg& in, OpArg& out);
const char* op_arg_kind_name(OpArgKind kind);

}  // namespace ks
