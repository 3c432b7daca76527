#pragma once
// Picture files for the renderer: decoding with stb_image, PNG writing with stb_image_write, and reading
// back the current framebuffer for screenshots. The stb code is compiled privately in image.cpp.
#include <cstdint>
#include <string>
#include <vector>

namespace ks::render {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< top row first
  bool empty() const { return rgba.empty(); }
  /// The pixel at column x, row y (from the top), as 0xRRGGBBAA read in byte order.
  const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

/// Decodes a picture file (PNG, JPEG, ...) to RGBA; empty with a log line naming the reason on failure.
Image load_image(const std::string& path);
/// Decodes a picture held in memory, e.g. a download.
Image decode_image(const uint8_t* bytes, size_t size);
/// Width and height of a picture file without decoding it; false when it is not a picture.
bool image_size(const std::string& path, int& width, int& height);
/// Writes RGBA pixels, top row first, as a PNG.
bool write_png(const std::string& path, int width, int height, const uint8_t* rgba);
/// Reads the current GL read framebuffer (the back buffer before a swap) into top-row-first RGBA.
Image read_framebuffer(int width, int height);

}  // namespace ks::render
