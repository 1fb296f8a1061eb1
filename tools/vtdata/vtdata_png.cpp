// PNG files through libpng's simplified interface.
#include <png.h>

#include <cstring>

#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
  png_image img;
  // libpng requires the structure zeroed and its version set before the first call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    error = path + ": " + img.message;
    return false;
  }
  // Set after the header is read, since that call fills in the file's own format; libpng then
  // converts to four bytes per pixel whatever the file holds.
  img.format = PNG_FORMAT_RGBA;
  if (img.width == 0 || img.height == 0 || img.width > 32767 || img.height > 32767) {
    // The successful begin call left libpng holding read state, which must be released when the
    // read is not finished.
    png_image_free(&img);
    error = path + ": picture size out of range";
    return false;
  }
  RgbaImage result(int(img.width), int(img.height));
  if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
    error = path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  // Assigned only after a complete read, so a failure leaves the caller's picture as it was.
  out = std::move(result);
  return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(image.width);
  img.height = png_uint_32(image.height);
  img.format = PNG_FORMAT_RGBA;
  // No conversion to 8 bits is asked for, as the samples already are; a row stride of 0 means
  // tightly packed rows.
  if (!png_image_write_to_file(&img, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    error = path + ": " + img.message;
    return false;
  }
  return true;
}

bool writePlnFromPng(const std::string& path, const PlnOptions& options, std::vector<uint8_t>& out,
                     std::string& error) {
  RgbaImage image;
  if (!readPng(path, image, error)) return false;
  if (!writePln(image, options, out, error)) {
    // readPng puts the path in its own messages, so only those of writePln get it here.
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool writeBstFromPngs(const std::vector<std::pair<uint16_t, std::string>>& sprites, const BstOptions& options,
                      std::vector<uint8_t>& out, std::string& error) {
  std::vector<SpriteSource> sources;
  for (const auto& [id, path] : sprites) {
    SpriteSource s;
    s.id = id;
    // The first unreadable picture ends the work before `out` is touched.
    if (!readPng(path, s.image, error)) return false;
    sources.push_back(std::move(s));
  }
  return writeBst(sources, options, out, error);
}

}  // namespace vtdata
