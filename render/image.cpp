#include "render/image.h"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/file_read.h"
#include "engine/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace ks::render {

namespace {

constexpr size_t kMaxImageFileBytes = size_t(64) << 20;
constexpr int kMaxImageSide = 8192;

// Owns data from here on: the pixels are copied, then stb's buffer is freed, so a caller must not
// use it afterwards.
Image take(unsigned char* data, int w, int h) {
  Image img;
  if (!data) return img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

// The header is read first: a small file can claim a picture that would take gigabytes to decode.
Image decode_checked(const uint8_t* bytes, size_t size, std::string_view source) {
  if (size == 0 || size > kMaxImageFileBytes) {
    log_error("picture {}: {} bytes is not a picture this game reads", source, size);
    return {};
  }
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n)) {
    log_error("picture {}: {}", source, stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
    return {};
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    log_error("picture {}: {}x{} pixels is larger than {} on a side", source, w, h, kMaxImageSide);
    return {};
  }
  unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!data) log_error("picture {}: {}", source, stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
  return take(data, w, h);
}

}  // namespace

Image load_image(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (auto err = read_file_bytes(path, kMaxImageFileBytes, bytes)) {
    log_error("picture {}: {}", path, *err);
    return {};
  }
  return decode_checked(bytes.data(), bytes.size(), path);
}

Image decode_image(const uint8_t* bytes, size_t size) { return decode_checked(bytes, size, "in memory"); }

bool image_size(const std::string& path, int& width, int& height) {
  int n = 0;
  return stbi_info(path.c_str(), &width, &height, &n) != 0;
}

bool write_png(const std::string& path, int width, int height, const uint8_t* rgba) {
  if (stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) == 0) {
    log_error("screenshot {}: cannot write the file", path);
    return false;
  }
  return true;
}

Image read_framebuffer(int width, int height) {
  Image img;
  if (width <= 0 || height <= 0) return img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  // A wider alignment left set would pad rows: at 8, three pixels (12 bytes) would take 16 and
  // overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL's rows start at the bottom; pictures start at the top.
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // With height 5, rows 0 and 4 swap, then 1 and 3; row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = img.rgba.data() + y * row;
    uint8_t* b = img.rgba.data() + (height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The window is opaque whatever blending left in the alpha channel.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace ks::render
