#pragma once
// Text that comes from outside (data files, the saved store, scripts, the network) may hold bytes
// that are not UTF-8. The log and the dump are JSON-bound and nlohmann-json throws on such bytes when
// it writes, so text is made valid where it enters them.
#include <string>
#include <string_view>

namespace ks {

/// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);
/// `s` with every byte that does not start or belong to a well-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view s);

}  // namespace ks
