#pragma once
// A picture downloaded from an address and decoded (libcurl and stb_image on a worker thread), handed
// to the game as a texture at the start of a later frame. Byte, size and time limits keep a bad or
// hostile address from costing memory or a frame: over any of them the request fails with a reason.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/sequence.h"

namespace ks {

class Texture;

struct PictureLimits {
  size_t max_bytes = 4 * 1024 * 1024;
  int max_side = 4096;                 ///< widest and tallest picture accepted, in pixels
  long long max_pixels = 4096 * 2048;  ///< width x height
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 15000;
};

class PictureRequest : public AsyncOperation {
 public:
  std::string url;
  bool ok = false;
  std::string error;  ///< why it failed: "HTTP status 404", "4100 x 10 pixels, over the 4096-pixel side"
  std::shared_ptr<Texture> texture;
};

/// A picture's bytes decoded into RGBA rows (top row first), or the reason they are refused: over the
/// byte limit, not a picture stb_image reads, or over the side or pixel limit by its header (checked
/// before a pixel is decoded). Any thread.
struct DecodedPicture {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
DecodedPicture decode_picture(std::span<const uint8_t> data, const PictureLimits& limits);

/// Starts a download (main thread); the request is done at the start of the frame after it ended.
std::shared_ptr<PictureRequest> download_picture(const std::string& url);
/// The limits later downloads follow (tests narrow them).
PictureLimits& picture_limits();
/// Stops the media downloads (pictures and video probes) and joins their thread; requests still
/// running stay not done.
void stop_media_downloads();

}  // namespace ks
