// A drawn page (a cairo RGB24 image) written as a PNG file, the pixels as
// they are, faster and smaller than cairo's own writer.
//
// A page is black type on white paper, its edges grey: when every pixel is
// grey the file holds one byte a pixel, an index into a palette of the 256
// greys (entry v is red, green and blue v); otherwise three, red, green and
// blue. Either decodes to the very pixels drawn, and a palette's colours
// are taken as plain RGB colours, as an RGB file's are. The rows are stored
// unfiltered and deflated at a low level: on such pages that costs a little
// size and saves most of the time. Like cairo's, the file names white as
// its background.
#pragma once

#include "qzview/new_file.h"

namespace qz::view {

struct RgbImage {
  const unsigned char* data;  // rows of 32-bit pixels, 0x00RRGGBB in native order
  int width, height, stride;  // stride: bytes from one row to the next
};

// Writes `image` into `file`. False when libpng failed or a write did (the
// file then knows the system's reason, NewFile::close). Never throws.
bool writePng(const RgbImage& image, NewFile& file);

}  // namespace qz::view
