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

// Steps through a text a character (code point) at a time, for a caret and for length limits. A byte
// that starts or belongs to no well-formed sequence is a character of its own, so a step always moves
// and never lands inside a well-formed sequence.

/// Where the character after byte `i` starts (s.size() at the end).
size_t utf8_next(std::string_view s, size_t i);
/// Where the character before byte `i` starts (0 at the start).
size_t utf8_prev(std::string_view s, size_t i);
/// Characters in `s`.
size_t utf8_length(std::string_view s);
/// The byte where character number `n` starts (s.size() when s has n characters or fewer).
size_t utf8_offset(std::string_view s, size_t n);

}  // namespace ks
