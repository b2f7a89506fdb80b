// The page writer's PNG files decoded by cairo's reader: the very pixels
// written, one byte a pixel for a grey page and three for any other.

#include "qzview/png_file.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "tests/support/module_run.h"

namespace qz {
namespace {

using Pixel = std::function<std::uint32_t(int x, int y)>;

// Equal channels are what make a pixel grey. The sum passes 255 and wraps: pixel (36, 22) gives
// 538 % 256 = 26, so 0x1A1A1A.
std::uint32_t grey(int x, int y) {
  const auto v = static_cast<std::uint32_t>(x * 7 + y * 13) % 256;
  return v << 16 | v << 8 | v;
}

// Pixels and colour type are checked apart, because a grey page stored with three bytes a pixel
// would still decode to the right pixels.
TEST(PngFileTest, DecodesToThePixelsWritten) {
  constexpr int kWidth = 37, kHeight = 23;  // odd: rows end before their stride
  // The last two pictures leave grey at a single pixel. At (5, 0) grey is 0x232323 and the flipped
  // bit makes it 0x222323, so a writer that skips a pixel or a channel picks the wrong colour
  // type.
  const struct {
    const char* name;
    Pixel pixel;
    int colourType;  // in the file's header: 3 a palette, 2 RGB
  } cases[] = {
      {"every grey", grey, 3},
      {"colours", [](int x, int y) { return static_cast<std::uint32_t>(x * 0x10203 + y * 0x30507) & 0xFFFFFF; }, 2},
      {"grey but the last pixel",
       [](int x, int y) { return x == kWidth - 1 && y == kHeight - 1 ? 0x00FF00u : grey(x, y); }, 2},
      {"grey but one channel of one pixel",
       [](int x, int y) { return x == 5 && y == 0 ? grey(x, y) ^ 0x010000u : grey(x, y); }, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    const int stride = cairo_image_surface_get_stride(drawn);
    unsigned char* data = cairo_image_surface_get_data(drawn);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = test.pixel(x, y) | 0xFF000000u;
    cairo_surface_mark_dirty(drawn);

    testing::ScratchClient folder;
    view::NewFile file(folder.path("page.png"));
    ASSERT_TRUE(view::writePng({data, kWidth, kHeight, stride}, file));
    file.close("page.png");
    file.place(folder.path("page.png"));
    cairo_surface_destroy(drawn);

    // The signature takes bytes 0 to 7, the header chunk's length and type 8 to 15, width and
    // height 16 to 23 and the bit depth 24, which puts the colour type at 25.
    EXPECT_EQ(static_cast<unsigned char>(folder.readFile("page.png").at(25)), test.colourType);
    cairo_surface_t* read = cairo_image_surface_create_from_png(folder.path("page.png").c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(read), kWidth);
    ASSERT_EQ(cairo_image_surface_get_height(read), kHeight);
    const unsigned char* back = cairo_image_surface_get_data(read);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The top byte of an RGB24 pixel holds no colour, so it is masked off before comparing.
        const std::uint32_t got =
            reinterpret_cast<const std::uint32_t*>(back + y * cairo_image_surface_get_stride(read))[x];
        // The count rises only for a pixel that differs, and only the first is named, so a wholly
        // wrong page does not give 851 messages.
        if ((got & 0xFFFFFF) != test.pixel(x, y) && differing++ == 0)
          ADD_FAILURE() << "first differing pixel at " << x << "," << y << ": " << std::hex << got;
      }
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(read);
  }
}

}  // namespace
}  // namespace qz
