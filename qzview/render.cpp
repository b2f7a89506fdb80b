#include "qzview/render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/cp437.h"
#include "qzview/new_file.h"
#include "qzview/png_file.h"
#include "platform/text_case.h"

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

void check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw PreviewError("cannot write " + path + ": " + cairo_status_to_string(status));
}

// cairo's writer into a NewFile; the file keeps the system's reason.
cairo_status_t writeToFile(void* file, const unsigned char* data, unsigned int length) {
  return static_cast<NewFile*>(file)->write(reinterpret_cast<const char*>(data), length)
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// The pages of one preview, drawn as they come.
class Preview::Drawing {
 public:
  virtual ~Drawing() = default;
  virtual void add(const PrintedPage& page) = 0;
  virtual std::vector<std::string> finish() = 0;

 protected:
  Fonts fonts_;
};

namespace {

// One PDF, written as the pages come; cairo keeps only what it needs for
// the end of the file (the fonts' subsets, the pages' places).
class PdfDrawing : public Preview::Drawing {
 public:
  explicit PdfDrawing(const std::string& path)
      : path_(path),
        file_(path),
        surface_(cairo_pdf_surface_create_for_stream(writeToFile, &file_, kPaperWidth, kPaperHeight)),
        cr_(cairo_create(surface_.get())) {
    check(cairo_surface_status(surface_.get()), path_);
  }

  void add(const PrintedPage& page) override {
    if (pages_ == kMaxPdfPages)
      throw PreviewError("more than " + std::to_string(kMaxPdfPages) + " pages, the most a PDF preview holds");
    ++pages_;
    drawPage(cr_.get(), fonts_, page);
    cairo_show_page(cr_.get());
    checkWritten();
  }

  std::vector<std::string> finish() override {
    if (pages_ == 0) throw PreviewError("nothing was printed, so there is no page to draw");
    cr_.reset();
    cairo_surface_finish(surface_.get());
    checkWritten();
    file_.close(path_);
    file_.place(path_);
    return {path_};
  }

 private:
  // A failed write shows as cairo's status; the file knows the reason.
  void checkWritten() {
    if (cr_) check(cairo_status(cr_.get()), path_);
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
      file_.close(path_);  // throws with the system's reason when it has one
      check(cairo_surface_status(surface_.get()), path_);
    }
  }

  std::string path_;
  NewFile file_;        // before the surface: cairo writes into it until destroyed
  Surface surface_;
  Context cr_;
  std::size_t pages_ = 0;
};

// `page` drawn as an image into `surface` (made on first use; one image
// for every page: a page is painted white before it is drawn) and written
// into `file` as PNG; `name` is the file's name in what is said.
void drawPng(Surface& surface, const Fonts& fonts, const PrintedPage& page, NewFile& file, const std::string& name) {
  const double scale = kPngDotsPerInch / 72;
  const int width = static_cast<int>(kPaperWidth * scale + 0.5);
  const int height = static_cast<int>(kPaperHeight * scale + 0.5);
  if (!surface) surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  check(cairo_surface_status(surface.get()), name);
  Context cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  drawPage(cr.get(), fonts, page);
  check(cairo_status(cr.get()), name);
  cairo_surface_flush(surface.get());
  const RgbImage image{cairo_image_surface_get_data(surface.get()), width, height,
                       cairo_image_surface_get_stride(surface.get())};
  const bool written = writePng(image, file);
  file.close(name);  // throws with the system's reason when a write failed
  if (!written) throw PreviewError("cannot write " + name + ": the PNG could not be made");
}

// A PNG file a page; they take their names at the end, when their number
// is known.
class PngDrawing : public Preview::Drawing {
 public:
  explicit PngDrawing(const std::string& path) : path_(path) {}

  void add(const PrintedPage& page) override {
    if (files_.size() == kMaxPngPages)
      throw PreviewError("more than " + std::to_string(kMaxPngPages) + " pages, the most a PNG preview holds");
    const std::string name = pageName(files_.size() + 1);
    NewFile file(path_);
    drawPng(surface_, fonts_, page, file, name);
    files_.push_back(std::move(file));
  }

  std::vector<std::string> finish() override {
    if (files_.empty()) throw PreviewError("nothing was printed, so there is no page to draw");
    std::vector<std::string> names;
    for (std::size_t p = 0; p < files_.size(); ++p) names.push_back(files_.size() == 1 ? path_ : pageName(p + 1));
    for (std::size_t p = 0; p < files_.size(); ++p) {
      try {
        files_[p].place(names[p]);
      } catch (const PreviewError&) {
        // All the pages or none: those already placed go too.
        for (std::size_t q = 0; q < p; ++q) std::remove(names[q].c_str());
        throw;
      }
    }
    return names;
  }

 private:
  // OUT-N.png, the page's name when there are several.
  std::string pageName(std::size_t number) const {
    return path_.substr(0, path_.size() - 4) + "-" + std::to_string(number) + ".png";
  }

  std::string path_;
  Surface surface_;  // the page being drawn
  std::vector<NewFile> files_;
};

}  // namespace

Preview::Preview(const std::string& outPath) {
  const bool pdf = endsWithIgnoringCase(outPath, ".pdf");
  if (!pdf && !endsWithIgnoringCase(outPath, ".png"))
    throw PreviewError("the preview " + outPath + " must end in .pdf or .png");
  requireFont();
  if (pdf) drawing_ = std::make_unique<PdfDrawing>(outPath);
  else drawing_ = std::make_unique<PngDrawing>(outPath);
}

Preview::~Preview() = default;

struct PageImageWriter::State {
  Fonts fonts;
  Surface surface;
};

PageImageWriter::PageImageWriter() {
  requireFont();
  state_ = std::make_unique<State>();
}

PageImageWriter::~PageImageWriter() = default;

void PageImageWriter::write(const PrintedPage& page, const std::string& outPath) {
  NewFile file(outPath);
  drawPng(state_->surface, state_->fonts, page, file, outPath);
  file.place(outPath);
}

void Preview::add(const PrintedPage& page) { drawing_->add(page); }

std::vector<std::string> Preview::finish() { return drawing_->finish(); }

void releaseDrawingCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

std::vector<std::string> renderPrinted(const std::string& printedPath, const PrinterCodes& printerCodes,
                                       const std::string& outPath) {
  // cairo and fontconfig keep font caches for the life of the process; a
  // preview is made once, so they are given back when it is done (the
  // program holds no memory afterwards, and leak checks see none).
  struct ReleaseCaches {
    ~ReleaseCaches() { releaseDrawingCaches(); }
  } releaseCaches;
  Preview preview(outPath);
  readPrintedFile(printedPath, printerCodes, [&](const PrintedPage& page) { preview.add(page); });
  return preview.finish();
}

}  // namespace qz::view
