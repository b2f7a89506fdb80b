#include "qzview/render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/cp437.h"

namespace qz::view {
namespace {

// Geometry in points (1/72 inch) on US Letter.
constexpr double kPaperWidth = 612;
constexpr double kPaperHeight = 792;
// 80 ordinary characters at 10 per inch fill 8 inches: a quarter inch
// either side, as a printer leaves on letter paper.
constexpr double kLeftMargin = 18;
constexpr double kTextWidth = kPaperWidth - 2 * kLeftMargin;
constexpr double kTopMargin = 36;
constexpr double kTextHeight = kPaperHeight - 2 * kTopMargin;
constexpr double kOrdinaryPitch = 72.0 / 10;
constexpr double kCondensedPitch = kTextWidth / 137;
constexpr double kLinePitch = 72.0 / 6;
// The PNG resolution: a letter page 1275 pixels wide reads well on screen.
constexpr double kPngDotsPerInch = 150;

constexpr const char* kFontFamily = "DejaVu Sans Mono";

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using FontFace = std::unique_ptr<cairo_font_face_t, Deleter<cairo_font_face_t, cairo_font_face_destroy>>;
using FontOptions = std::unique_ptr<cairo_font_options_t, Deleter<cairo_font_options_t, cairo_font_options_destroy>>;

// fontconfig substitutes another font silently when one is missing; the
// forms' box drawing needs this one, so its absence is an error.
void requireFont() {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, wanted, &result);
  FcChar8* family = nullptr;
  bool present = found && FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch &&
                 std::string(reinterpret_cast<const char*>(family)) == kFontFamily;
  if (found) FcPatternDestroy(found);
  FcPatternDestroy(wanted);
  if (!present)
    throw PreviewError(std::string("the font ") + kFontFamily +
                       " is not installed (Debian package fonts-dejavu-core)");
}

// The two faces, and the font's metrics per unit of size.
class Fonts {
 public:
  Fonts()
      : regular_(cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
        bold_(cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)),
        options_(cairo_font_options_create()) {
    // Unhinted metrics keep every advance exact, so columns line up.
    cairo_font_options_set_hint_metrics(options_.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_.get(), CAIRO_HINT_STYLE_NONE);
    Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    Context cr(cairo_create(scratch.get()));
    use(cr.get(), false, 1000, 1000);
    cairo_font_extents_t extents;
    cairo_font_extents(cr.get(), &extents);
    ascent_ = extents.ascent / 1000;
    height_ = (extents.ascent + extents.descent) / 1000;
    advance_ = extents.max_x_advance / 1000;
  }

  // Selects the face and sizes it so that a character is `pitch` wide and a
  // glyph cell (box-drawing characters fill it) `lineHeight` high.
  void use(cairo_t* cr, bool bold, double pitch, double lineHeight) const {
    cairo_set_font_face(cr, bold ? bold_.get() : regular_.get());
    cairo_set_font_options(cr, options_.get());
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, advance_ > 0 ? pitch / advance_ : pitch,
                            height_ > 0 ? lineHeight / height_ : lineHeight);
    cairo_set_font_matrix(cr, &size);
  }
  // Baseline below the top of the cell, for a cell `lineHeight` high.
  double baseline(double lineHeight) const { return height_ > 0 ? ascent_ / height_ * lineHeight : 0; }

 private:
  FontFace regular_, bold_;
  FontOptions options_;
  double ascent_ = 0, height_ = 1, advance_ = 1;
};

double runWidth(const PrintedRun& run) {
  return static_cast<double>(run.text.size()) * (run.wide ? kCondensedPitch : kOrdinaryPitch);
}

void drawPage(cairo_t* cr, const Fonts& fonts, const PrintedPage& page) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // 6 lines per inch; a page that holds more is set closer so that it fits.
  const double linePitch =
      page.lines.empty() ? kLinePitch
                         : std::min(kLinePitch, kTextHeight / static_cast<double>(page.lines.size()));
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    const PrintedLine& line = page.lines[i];
    double width = 0;
    for (const PrintedRun& run : line.runs) width += runWidth(run);
    // A line longer than the printer's carriage (an overflowing amount, or a
    // wide line printed without its printer codes) is squeezed to fit the
    // paper instead of running off it.
    const double squeeze = width > kTextWidth ? kTextWidth / width : 1.0;
    const double top = kTopMargin + static_cast<double>(i) * linePitch;
    double x = kLeftMargin;
    for (const PrintedRun& run : line.runs) {
      const double pitch = (run.wide ? kCondensedPitch : kOrdinaryPitch) * squeeze;
      fonts.use(cr, run.emphasis, pitch, linePitch);
      cairo_move_to(cr, x, top + fonts.baseline(linePitch));
      cairo_show_text(cr, cp437ToUtf8(run.text).c_str());
      x += pitch * static_cast<double>(run.text.size());
    }
  }
}

bool endsWith(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw PreviewError("cannot write " + path + ": " + cairo_status_to_string(status));
}

void removeFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::remove(path.c_str());
}

std::vector<std::string> renderPdf(const std::vector<PrintedPage>& pages, const std::string& path,
                                   const Fonts& fonts) {
  try {
    Surface surface(cairo_pdf_surface_create(path.c_str(), kPaperWidth, kPaperHeight));
    check(cairo_surface_status(surface.get()), path);
    Context cr(cairo_create(surface.get()));
    for (const PrintedPage& page : pages) {
      drawPage(cr.get(), fonts, page);
      cairo_show_page(cr.get());
    }
    check(cairo_status(cr.get()), path);
    cr.reset();
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), path);
  } catch (const PreviewError&) {
    removeFiles({path});
    throw;
  }
  return {path};
}

std::vector<std::string> renderPng(const std::vector<PrintedPage>& pages, const std::string& path,
                                   const Fonts& fonts) {
  const double scale = kPngDotsPerInch / 72;
  const int width = static_cast<int>(kPaperWidth * scale + 0.5);
  const int height = static_cast<int>(kPaperHeight * scale + 0.5);
  const std::string stem = path.substr(0, path.size() - 4);
  std::vector<std::string> written;
  try {
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const std::string file = pages.size() == 1 ? path : stem + "-" + std::to_string(p + 1) + ".png";
      Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
      Context cr(cairo_create(surface.get()));
      cairo_scale(cr.get(), scale, scale);
      drawPage(cr.get(), fonts, pages[p]);
      check(cairo_status(cr.get()), file);
      cairo_surface_flush(surface.get());
      written.push_back(file);
      check(cairo_surface_write_to_png(surface.get(), file.c_str()), file);
    }
  } catch (const PreviewError&) {
    removeFiles(written);
    throw;
  }
  return written;
}

}  // namespace

std::vector<std::string> renderPages(const std::vector<PrintedPage>& pages, const std::string& outPath) {
  const bool pdf = endsWith(outPath, ".pdf");
  if (!pdf && !endsWith(outPath, ".png"))
    throw PreviewError("the preview " + outPath + " must end in .pdf or .png");
  if (pages.empty()) throw PreviewError("nothing was printed, so there is no page to draw");
  // cairo and fontconfig keep font caches for the life of the process; a
  // preview is made once, so they are given back when it is done (the
  // program holds no memory afterwards, and leak checks see none).
  struct ReleaseCaches {
    ~ReleaseCaches() {
      cairo_debug_reset_static_data();
      FcFini();
    }
  } releaseCaches;
  requireFont();
  const Fonts fonts;
  return pdf ? renderPdf(pages, outPath, fonts) : renderPng(pages, outPath, fonts);
}

std::vector<std::string> renderPrinted(std::string_view printedBytes, const PrinterCodes& printerCodes,
                                       const std::string& outPath) {
  return renderPages(parsePrinted(printedBytes, printerCodes), outPath);
}

}  // namespace qz::view
