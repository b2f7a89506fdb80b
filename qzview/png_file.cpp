#include "qzview/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qz::view {
namespace {

// Deflate's level 3: within a few percent of the fastest on these pages, and
// a sixth smaller than it.
constexpr int kDeflateLevel = 3;

const std::uint32_t* rowOf(const RgbImage& image, int y) {
  return reinterpret_cast<const std::uint32_t*>(image.data + static_cast<std::ptrdiff_t>(y) * image.stride);
}

// Red, green and blue alike in every pixel; a row at a time, without a
// branch a pixel (the compiler makes it a vector loop).
bool everyPixelGrey(const RgbImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const std::uint32_t* row = rowOf(image, y);
    std::uint32_t differences = 0;  // red against green, green against blue
    for (int x = 0; x < image.width; ++x) differences |= (row[x] ^ row[x] >> 8) & 0xFFFF;
    if (differences != 0) return false;
  }
  return true;
}

void writeBytes(png_structp png, png_bytep bytes, png_size_t size) {
  if (!static_cast<NewFile*>(png_get_io_ptr(png))->write(reinterpret_cast<const char*>(bytes), size))
    png_error(png, "write failed");
}

void flushNothing(png_structp) {}

// libpng reports an error by a jump back to png_jmpbuf; nothing is said on
// standard error, the caller names the file.
void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warnNothing(png_structp, png_const_charp) {}

// The rows written between setjmp and the end: no object with a destructor
// lives in this frame, so the jump skips none.
bool writeRows(png_structp png, png_infop info, const RgbImage& image, bool grey, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               grey ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_color_16 white{};
  if (grey) {
    for (int v = 0; v < 256; ++v) {
      const auto level = static_cast<png_byte>(v);
      palette[v] = {level, level, level};
    }
    png_set_PLTE(png, info, palette, 256);
    white.index = 255;
  } else {
    white.red = white.green = white.blue = 255;
  }
  png_set_bKGD(png, info, &white);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kDeflateLevel);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const std::uint32_t* pixels = rowOf(image, y);
    if (grey) {
      for (int x = 0; x < image.width; ++x) row[x] = static_cast<png_byte>(pixels[x] & 0xFF);
    } else {
      for (int x = 0; x < image.width; ++x) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16 & 0xFF);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8 & 0xFF);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x] & 0xFF);
      }
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool writePng(const RgbImage& image, NewFile& file) {
  const bool grey = everyPixelGrey(image);
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * (grey ? 1 : 3));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, warnNothing);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &file, writeBytes, flushNothing);
    written = writeRows(png, info, image, grey, row.data());
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written;
}

}  // namespace qz::view
