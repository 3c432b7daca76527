// The decoder of remote pictures: any bytes either decode into a picture within the limits, whose
// pixels are all there, or are refused with a reason.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/web_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ks::PictureLimits limits;
  limits.max_bytes = 1 << 20;
  limits.max_side = 1024;
  limits.max_pixels = 512 * 512;  // kept small: a fuzz run should try inputs, not fill pixels
  const ks::DecodedPicture p = ks::decode_picture(std::span<const uint8_t>(data, size), limits);
  if (!p.ok) {
    if (p.error.empty()) __builtin_trap();
    return 0;
  }
  if (p.width <= 0 || p.height <= 0 || p.width > limits.max_side || p.height > limits.max_side) __builtin_trap();
  if (static_cast<long long>(p.width) * p.height > limits.max_pixels) __builtin_trap();
  if (p.rgba.size() != size_t(p.width) * size_t(p.height) * 4) __builtin_trap();
  return 0;
}
