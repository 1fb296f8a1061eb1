// SVG pictures through librsvg into a cairo image surface; cairo's
// premultiplied pixels are turned back into straight RGBA for the writers.
#include "tools/vtdata/vtdata_svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <atomic>
#include <cmath>
#include <utility>

// Font lookups made while SVG text is laid out keep fontconfig's caches
// for the life of the process; the leak checker of the sanitizer build is
// told they are not leaks of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTDATA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VTDATA_ASAN)
// The leak checker finds these two hooks by their unmangled names, hence the C linkage. Each
// "leak:" entry is matched against the module and function names in a leak's stack.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace vtdata {

namespace {
// Larger pictures than any screen mode needs are a mistake in the source.
constexpr int kMaxSide = 4096;

// Atomic, so the count stays right when documents are opened on several threads.
std::atomic<uint64_t> documentsParsed{0};

// The header holds the handle as void*, which spares its users the librsvg includes; the cast back
// is made here.
RsvgHandle* handleOf(void* p) { return static_cast<RsvgHandle*>(p); }

// Takes ownership of `e`, which may be null: the text is copied before the error is freed. The
// fallback serves when there is no error or no message in it.
std::string takeMessage(GError* e, const char* fallback) {
  std::string m = e && e->message ? e->message : fallback;
  if (e) g_error_free(e);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

// Divides the alpha back out, rounding to nearest; `a` must not be 0. For c = 64 and a = 128 this
// is (16320 + 64) / 128 = 128. A colour above its alpha would give more than 255, so the result is
// capped.
uint8_t unpremultiply(uint32_t c, uint32_t a) {
  const uint32_t v = (c * 255 + a / 2) / a;
  return uint8_t(v > 255 ? 255 : v);
}

// The ARGB32 surface (native-endian words, premultiplied) as RGBA.
void copyPixels(cairo_surface_t* surface, RgbaImage& out) {
  // Rows are found by cairo's stride in bytes, which may be larger than width × 4.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < out.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < out.width; ++x) {
      const uint32_t v = row[x], a = v >> 24;
      uint8_t* p = out.at(x, y);
      // A fully clear pixel has no colour to recover, and dividing by its alpha would be a
      // division by zero.
      if (a == 0) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      p[0] = unpremultiply((v >> 16) & 255, a);
      p[1] = unpremultiply((v >> 8) & 255, a);
      p[2] = unpremultiply(v & 255, a);
      p[3] = uint8_t(a);
    }
  }
}
}  // namespace

// 0 is the failure value, so callers must test for it. A side of 10.5 at 3/2 is 15.75 and becomes
// 16; one of 0.3 at 1/1 rounds to 0 and is refused. The range is tested while the value is still a
// double, so the conversion to int can't overflow.
int svgScaledSide(double side, SvgScale scale) {
  if (!std::isfinite(side) || side <= 0 || scale.numerator <= 0 || scale.denominator <= 0) return 0;
  const double v = std::floor(side * scale.numerator / scale.denominator + 0.5);
  return v >= 1 && v <= kMaxSide ? int(v) : 0;
}

// The '#' and '/' of a reference are refused, so the "#" + id that `render` builds can only name
// an element of the open document.
bool validSvgElementId(const std::string& id) {
  if (id.empty() || id.size() > 200) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

SvgFile::~SvgFile() {
  if (handle_) g_object_unref(handleOf(handle_));
}

// The source's handle becomes null, so exactly one object drops the reference. A moved-from
// SvgFile reports "not open" when rendered.
SvgFile::SvgFile(SvgFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)), width_(other.width_),
      height_(other.height_) {}

SvgFile& SvgFile::operator=(SvgFile&& other) noexcept {
  // Without the self-assignment test, the handle would be released and then stored again.
  if (this != &other) {
    if (handle_) g_object_unref(handleOf(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

// Any document already open is released first, even if the new one then fails. `handle_` is set
// only after every check has passed, so after a failure `render` answers "not open".
bool SvgFile::open(const std::string& path, std::string& error) {
  if (handle_) g_object_unref(handleOf(handle_));
  handle_ = nullptr;
  path_ = path;
  // A local path only: librsvg would take a URI for a file name.
  GFile* file = g_file_new_for_path(path.c_str());
  GError* e = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_gfile_sync(file, RSVG_HANDLE_FLAGS_NONE, nullptr, &e);
  g_object_unref(file);
  ++documentsParsed;
  if (!h) {
    error = path + ": " + takeMessage(e, "not a readable SVG file");
    return false;
  }
  gdouble w = 0, hgt = 0;
  // Written as !(w > 0) so that a NaN is refused along with zero and negative sizes.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || !(w > 0) || !(hgt > 0) || w > 65536 ||
      hgt > 65536) {
    g_object_unref(h);
    error = path + ": the svg element needs a width and a height in pixels";
    return false;
  }
  handle_ = h;
  width_ = w;
  height_ = hgt;
  return true;
}

// `out` is assigned only at the very end, so a failed render leaves the caller's picture as it
// was.
bool SvgFile::render(const std::string& element, SvgScale scale, RgbaImage& out, std::string& error) const {
  if (!handle_) {
    error = path_ + ": not open";
    return false;
  }
  RsvgHandle* h = handleOf(handle_);
  // The whole page is the viewport both for measuring and for drawing, so the measured box and the
  // drawn shapes share one coordinate system.
  const RsvgRectangle page{0, 0, width_, height_};
  RsvgRectangle box = page;
  const std::string ref = "#" + element;
  const std::string what = element.empty() ? path_ : path_ + " element '" + element + "'";
  if (!element.empty()) {
    if (!validSvgElementId(element)) {
      error = path_ + ": '" + element + "' is not an element id (letters, digits, '_', '-', '.')";
      return false;
    }
    if (!rsvg_handle_has_sub(h, ref.c_str())) {
      error = path_ + ": no element with id '" + element + "'";
      return false;
    }
    RsvgRectangle ink{}, logical{};
    GError* e = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(h, ref.c_str(), &page, &ink, &logical, &e)) {
      error = what + ": " + takeMessage(e, "cannot measure it");
      return false;
    }
    box = logical;
    // A piece whose shapes reach past its box (a word cut in two halves)
    // names its box: the element "<id>_box" gives the picture's bounds.
    const std::string boxRef = ref + "_box";
    // Only the bounds change here; the layer drawn later is still `element`. The longer name is
    // checked again because the suffix can take it past 200 characters, in which case the element
    // keeps its own rectangle.
    if (validSvgElementId(element + "_box") && rsvg_handle_has_sub(h, boxRef.c_str())) {
      if (!rsvg_handle_get_geometry_for_layer(h, boxRef.c_str(), &page, &ink, &logical, &e)) {
        error = what + ": " + takeMessage(e, "cannot measure its box");
        return false;
      }
      box = logical;
    }
  }
  // An empty box gives a side of 0 and returns here, which also keeps the divisions by box.width
  // and box.height below away from zero.
  const int w = svgScaledSide(box.width, scale), hgt = svgScaledSide(box.height, scale);
  if (w == 0 || hgt == 0) {
    error = what + ": its size is empty or too large at this scale";
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
  // Cairo reports failure through the surface's status rather than a null pointer, and the failed
  // surface is still destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    error = what + ": cannot make a surface for it";
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // The box fills the picture exactly; rounding may stretch it by less than
  // a pixel.
  cairo_scale(cr, w / box.width, hgt / box.height);
  // Cairo applies the latest transform to the drawing first: the box's corner moves to the origin
  // and is then scaled. A 10.5-unit box at 3/2 is 16 pixels wide, so the factor is 16 / 10.5,
  // about 1.524 instead of 1.5.
  cairo_translate(cr, -box.x, -box.y);
  GError* e = nullptr;
  const gboolean drawn = element.empty() ? rsvg_handle_render_document(h, cr, &page, &e)
                                         : rsvg_handle_render_layer(h, cr, ref.c_str(), &page, &e);
  // Read before the context is destroyed. librsvg may report success while cairo has failed, so
  // both results are checked, and the message comes from whichever one failed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (!drawn || status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    error = what + ": " + (drawn ? std::string(cairo_status_to_string(status)) : takeMessage(e, "cannot draw it"));
    return false;
  }
  // Cairo requires a flush before the surface's memory is read directly, as `copyPixels` does.
  cairo_surface_flush(surface);
  RgbaImage picture(w, hgt);
  copyPixels(surface, picture);
  cairo_surface_destroy(surface);
  out = std::move(picture);
  return true;
}

uint64_t svgDocumentsParsed() { return documentsParsed.load(); }

// A failed open skips the render and leaves its own message in `error`. The document is released
// on return, so to draw several elements of one file, keep an SvgFile open instead of parsing it
// each time.
bool renderSvg(const std::string& path, const std::string& element, SvgScale scale, RgbaImage& out,
               std::string& error) {
  SvgFile file;
  return file.open(path, error) && file.render(element, scale, out, error);
}

}  // namespace vtdata
