// The decoder behind remote pictures: what it accepts comes whole, what it refuses says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/web_picture.h"

namespace ks {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> corpus_file(const char* name) {
  std::ifstream in(std::filesystem::path(KS_TEST_DATA) / "fuzz" / "corpus" / "picture" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PNG of the corpus with an empty data chunk before its own: the same picture.
std::vector<uint8_t> with_empty_data_chunk() {
  std::vector<uint8_t> png = corpus_file("rgba_6x5.png");
  const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
  // After the signature (8 bytes) and the header chunk (12 + 13 bytes).
  if (png.size() > 33) png.insert(png.begin() + 33, std::begin(empty), std::end(empty));
  return png;
}

TEST(PictureDecode, AcceptsWholePicturesAndRefusesEmptyHugeOrBrokenOnesWithAReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;  // 0: refused
    const char* why;
  };
  const Case cases[] = {
      {"a PNG", corpus_file("rgba_6x5.png"), 6, 5, ""},
      // stb_image would copy its no bytes from a null buffer (a sanitizer report, not a picture).
      {"a PNG with an empty data chunk first", with_empty_data_chunk(), 6, 5, ""},
      {"a PNG that ends in an empty data chunk cut short", corpus_file("png_empty_data_chunk_cut_short.png"), 0, 0,
       "not a picture"},
      // stb_image would make room for the claimed 2 GB before finding the bytes are not there.
      {"a PNG data chunk longer than the file", corpus_file("png_data_chunk_longer_than_file.png"), 0, 0,
       "longer than the file"},
      // Only PNG and BMP are read; stb_image's PNM reader took a header cut short by a NUL for a
      // picture of no pixels.
      {"a BMP", corpus_file("rgb_6x5.bmp"), 6, 5, ""},
      {"a grey PNM", bytes_of(std::string("P5\n3 2\n255\n") + std::string(6, '\x40')), 0, 0, "not a picture"},
      {"a PNM of no pixels", corpus_file("pnm_no_pixels.pgm"), 0, 0, "not a picture"},
      {"a GIF", corpus_file("two_2x2.gif"), 0, 0, "not a picture"},
      // JPEGs go to libjpeg-turbo: stb_image's reader wrote past a Huffman table of more than 256
      // codes (after fill bytes before the start too) and shifted past 32 bits on a code not in its
      // table; broken ones are refused, never shown as noise.
      {"a JPEG", corpus_file("rgb_6x5.jpg"), 6, 5, ""},
      {"a JPEG whose Huffman table overflows", corpus_file("jpeg_huffman_overflow.jpg"), 0, 0, "not a picture"},
      {"the same after fill bytes before the start", corpus_file("jpeg_fill_before_start.jpg"), 0, 0, "not a picture"},
      {"a JPEG with a code not in its table", corpus_file("jpeg_code_not_found.jpg"), 0, 0, "not a picture"},
      {"a header over the side", corpus_file("huge_header.png"), 0, 0, "over the 4096-pixel side"},
      {"text", bytes_of("hello"), 0, 0, "not a picture"},
      {"nothing", {}, 0, 0, "not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty() && std::string(c.what) != "nothing") << "a corpus file is missing";
    const DecodedPicture p = decode_picture(c.bytes, PictureLimits{});
    EXPECT_EQ(p.ok, c.width > 0) << p.error;
    if (p.ok) {
      EXPECT_EQ(p.width, c.width);
      EXPECT_EQ(p.height, c.height);
      EXPECT_EQ(p.rgba.size(), size_t(c.width * c.height * 4));
    } else {
      EXPECT_NE(p.error.find(c.why), std::string::npos) << p.error;
    }
  }
}

}  // namespace
}  // namespace ks
