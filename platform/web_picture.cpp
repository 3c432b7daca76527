#include "platform/web_picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO  // pictures come from memory only
// A web picture is a PNG, a BMP or a JPEG. stb_image reads the first two; its other readers stay
// out, its JPEG reader (as Debian ships it) above all: it writes past a Huffman table whose code
// counts add up past 256 and shifts by more than 32 bits on a code it cannot find, both found by
// fuzzing with pictures a hostile address could serve. JPEGs go to libjpeg-turbo instead.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include <stb_image.h>
// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

#include <fmt/format.h>

#include "engine/main_thread.h"
#include "engine/render_components.h"
#include "platform/http_fetch.h"
#include "platform/media_worker.h"

namespace ks {
namespace {

std::unique_ptr<Worker> g_media;
using Decoded = DecodedPicture;

Decoded fetch_and_decode(const std::string& url, const PictureLimits& limits, const std::atomic<bool>* cancel) {
  if (url.empty()) return {false, "no address to load", 0, 0, {}};
  http::Limits hl{limits.connect_timeout_ms, limits.total_timeout_ms, limits.max_bytes};
  const http::Result r = http::get(url, hl, cancel);
  if (!r.ok) return {false, r.error, 0, 0, {}};
  return decode_picture(std::span(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size()), limits);
}

// A PNG whose first data chunk is empty makes stb_image copy zero bytes to a buffer it has not made
// yet (memcpy from null: undefined, and the sanitizers stop on it). Empty data chunks carry nothing,
// so they are left out of a copy; any other input comes back as it was. `cut_short` is set when a
// data chunk claims more bytes than there are.
std::span<const uint8_t> without_empty_png_data(std::span<const uint8_t> data, std::vector<uint8_t>& copy,
                                                bool& cut_short) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const size_t n = data.size();
  if (n < 8 || !std::equal(kSignature, kSignature + 8, data.begin())) return data;
  // Chunks: length (4 bytes), type (4), data, CRC (4); the last one may be cut short.
  std::vector<std::pair<size_t, size_t>> empty;  // [from, to) of each empty data chunk
  for (size_t at = 8; at + 8 <= n;) {
    const size_t length =
        size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
    const bool whole = length <= n - at - 8;
    const bool idat = std::equal(data.begin() + long(at + 4), data.begin() + long(at + 8), "IDAT");
    if (length == 0 && idat) empty.emplace_back(at, std::min(n, at + 12));
    // The decoder makes room for a data chunk before it reads it: one that claims more bytes than
    // the file holds would have it allocate up to gigabytes for nothing.
    cut_short = cut_short || (idat && !whole);
    if (!whole) break;  // cut short: the decoder reads no further either
    at += 12 + length;
  }
  if (empty.empty()) return data;
  copy.clear();
  size_t from = 0;
  for (const auto& [a, b] : empty) {
    copy.insert(copy.end(), data.begin() + long(from), data.begin() + long(a));
    from = b;
  }
  copy.insert(copy.end(), data.begin() + long(from), data.end());
  return copy;
}

// ---- JPEG, through libjpeg-turbo ----

bool is_jpeg(std::span<const uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_jpeg_error(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings (corrupt data the library steps over) are counted by the library; nothing is printed.
void on_jpeg_message(j_common_ptr, int) {}

struct JpegOut {
  int width = 0, height = 0;
  bool too_big = false;
  unsigned char* rgba = nullptr;  // malloc'd: this side of the long jump holds no C++ object
  long warnings = 0;
  char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg reports a fault by a long jump back here, so this frame holds C data only.
bool read_jpeg(const uint8_t* data, size_t size, int max_side, long long max_pixels, JpegOut* out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_jpeg_error;
  err.mgr.emit_message = on_jpeg_message;
  err.message[0] = '\0';
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump)) {
    std::memcpy(out->message, err.message, sizeof(out->message));
    jpeg_destroy_decompress(&cinfo);
    std::free(out->rgba);
    out->rgba = nullptr;
    return false;
  }
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  out->width = int(cinfo.image_width);
  out->height = int(cinfo.image_height);
  if (out->width > max_side || out->height > max_side ||
      static_cast<long long>(out->width) * out->height > max_pixels) {
    out->too_big = true;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  const size_t stride = size_t(cinfo.output_width) * 4;
  out->rgba = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
  if (!out->rgba) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgba + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  out->warnings = err.mgr.num_warnings;
  out->width = int(cinfo.output_width);
  out->height = int(cinfo.output_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

DecodedPicture decode_jpeg(std::span<const uint8_t> data, const PictureLimits& limits) {
  DecodedPicture d;
  JpegOut out;
  const bool read = read_jpeg(data.data(), data.size(), limits.max_side, limits.max_pixels, &out);
  if (out.too_big) {
    if (out.width > limits.max_side || out.height > limits.max_side)
      d.error = fmt::format("{} x {} pixels, over the {}-pixel side", out.width, out.height, limits.max_side);
    else
      d.error = fmt::format("{} x {} pixels, over the {}-pixel limit", out.width, out.height, limits.max_pixels);
    return d;
  }
  if (!read) {
    d.error = fmt::format("not a picture ({})", out.message[0] ? out.message : "cannot decode the JPEG");
    return d;
  }
  // Corrupt data the library stepped over would show as a picture of noise: refused as broken.
  if (out.warnings > 0 || out.width <= 0 || out.height <= 0) {
    std::free(out.rgba);
    d.error = "not a picture (corrupt JPEG data)";
    return d;
  }
  d.rgba.assign(out.rgba, out.rgba + size_t(out.width) * size_t(out.height) * 4);
  std::free(out.rgba);
  d.width = out.width;
  d.height = out.height;
  d.ok = true;
  return d;
}

}  // namespace

DecodedPicture decode_picture(std::span<const uint8_t> data, const PictureLimits& limits) {
  DecodedPicture d;
  if (data.size() > limits.max_bytes || data.size() > size_t(std::numeric_limits<int>::max())) {
    d.error = fmt::format("{} bytes, over the {}-byte limit", data.size(), limits.max_bytes);
    return d;
  }
  if (is_jpeg(data)) return decode_jpeg(data, limits);
  std::vector<uint8_t> copy;
  bool cut_short = false;
  data = without_empty_png_data(data, copy, cut_short);
  if (cut_short) {
    d.error = "not a picture (a PNG data chunk longer than the file)";
    return d;
  }
  const int len = int(data.size());
  int w = 0, h = 0, n = 0;
  // The header alone first: a huge picture is refused before a byte of it is decoded.
  if (!stbi_info_from_memory(data.data(), len, &w, &h, &n)) {
    d.error = fmt::format("not a picture ({})", stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
    return d;
  }
  if (w <= 0 || h <= 0) {
    // stb_image reads a PNM header that stops short ("P5" and a NUL) as a picture of no pixels.
    d.error = fmt::format("not a picture ({} x {} pixels)", w, h);
    return d;
  }
  if (w > limits.max_side || h > limits.max_side) {
    d.error = fmt::format("{} x {} pixels, over the {}-pixel side", w, h, limits.max_side);
    return d;
  }
  if (static_cast<long long>(w) * h > limits.max_pixels) {
    d.error = fmt::format("{} x {} pixels, over the {}-pixel limit", w, h, limits.max_pixels);
    return d;
  }
  const int header_w = w, header_h = h;
  stbi_uc* px = stbi_load_from_memory(data.data(), len, &w, &h, &n, 4);
  if (!px) {
    d.error = fmt::format("not a picture ({})", stbi_failure_reason() ? stbi_failure_reason() : "cannot decode");
    return d;
  }
  if (w != header_w || h != header_h) {
    // The limits above were judged on the header's size: a decoder that reads another one is refused.
    stbi_image_free(px);
    d.error = fmt::format("not a picture (a {} x {} header over {} x {} pixels)", header_w, header_h, w, h);
    return d;
  }
  d.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  d.width = w;
  d.height = h;
  d.ok = true;
  return d;
}

Worker& media_worker() {
  if (!g_media) g_media = std::make_unique<Worker>("media");
  return *g_media;
}

void stop_media_downloads() { g_media.reset(); }

PictureLimits& picture_limits() {
  static PictureLimits limits;
  return limits;
}

std::shared_ptr<PictureRequest> download_picture(const std::string& url) {
  auto req = std::make_shared<PictureRequest>();
  req->url = url;
  Worker& w = media_worker();
  w.post([req, url, limits = picture_limits(), cancel = &w.stopping()] {
    Decoded d = fetch_and_decode(url, limits, cancel);
    post_to_main_thread([req, d = std::move(d)]() mutable {
      req->ok = d.ok;
      req->error = std::move(d.error);
      if (d.ok) req->texture = Texture::from_pixels(d.width, d.height, std::move(d.rgba));
      req->finish();
    });
  });
  return req;
}

}  // namespace ks
