// Pictures drawn in SVG, rendered with librsvg and cairo at a screen mode's
// scale. A picture is a whole document (its width and height) or one element
// of it, named by id: the element's logical rectangle (its shapes, strokes
// left out) is the picture's box, and the element is drawn alone into it.
// At a scale N/D each side of the box becomes side × N / D pixels rounded to
// the nearest, the rule of the layout table, so pieces drawn on whole units
// keep whole-pixel sizes in every mode.
#pragma once

#include <cstdint>
#include <string>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

struct SvgScale {
  int numerator = 1;
  int denominator = 1;
};

// The side of a picture in pixels at a scale (0 when out of range).
int svgScaledSide(double side, SvgScale scale);

// An element id a picture may name: letters, digits, '_', '-' and '.'; no
// references into other files.
bool validSvgElementId(const std::string& id);

// One SVG document, read once and rendered as often as needed.
class SvgFile {
 public:
  SvgFile() = default;
  ~SvgFile();
  SvgFile(const SvgFile&) = delete;
  SvgFile& operator=(const SvgFile&) = delete;
  SvgFile(SvgFile&& other) noexcept;
  SvgFile& operator=(SvgFile&& other) noexcept;

  // Reads and parses the file; a message naming it when it cannot.
  bool open(const std::string& path, std::string& error);
  // The element (the whole document when `element` is empty) as an
  // unpremultiplied RGBA picture; a message naming the file on failure.
  bool render(const std::string& element, SvgScale scale, RgbaImage& out, std::string& error) const;

 private:
  std::string path_;
  void* handle_ = nullptr;  // RsvgHandle
  double width_ = 0, height_ = 0;
};

// How many SVG documents this process has read and parsed so far.
uint64_t svgDocumentsParsed();

// Opens and renders in one step.
bool renderSvg(const std::string& path, const std::string& element, SvgScale scale, RgbaImage& out,
               std::string& error);

}  // namespace vtdata
