// The push message payload reader: any bytes either read into a message whose every text is safe for
// a log line (valid UTF-8, no control characters) or are dropped with a reason; the logging of a
// message that was read never fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/utf8.h"
#include "game/services/push_log.h"
#include "platform/push_client.h"

namespace {

bool safe(const std::string& s) {
  if (!ks::is_valid_utf8(s)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ks::log_set_stderr(false), true);
  (void)quiet;
  std::string why;
  const auto msg =
      ks::PushClient::parse_message(std::string_view(reinterpret_cast<const char*>(data), size), 4096, why);
  if (!msg) {
    if (why.empty() || !ks::is_valid_utf8(why)) __builtin_trap();
    return 0;
  }
  if (size > 4096) __builtin_trap();
  if (!safe(msg->sender)) __builtin_trap();
  if (msg->notification && (!safe(msg->notification->title) || !safe(msg->notification->body))) __builtin_trap();
  for (const auto& [k, v] : msg->data)
    if (!safe(k) || !safe(v)) __builtin_trap();
  ks::push_log::message_received(*msg);
  ks::log_reset();
  return 0;
}
