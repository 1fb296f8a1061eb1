// vtdata export FILE.pdb qPLN ID OUT.png
// vtdata export FILE.pdb qBST ID DIR      (DIR/<blob id>.png per sprite)
// Both load through the program's own resource manager and loaders, so what
// is written is what the game would draw; transparent pixels get alpha 0.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_export.h"
#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

// Handles both depths a plane can be loaded in; the depth decides how a pixel is found and where
// its transparency comes from.
RgbaImage planeToRgba(const KRPlane& plane) {
  RgbaImage img(plane.width, plane.height);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) {
      uint8_t* p = img.at(x, y);
      if (plane.bitsPerPixel == 32) {
        // The pitch counts 16-bit units, as the other branch shows, and a 32-bit pixel fills two
        // of them. A pitch of 640 is therefore a step of 320 pixels per row.
        const uint32_t v = plane.pixels32()[size_t(y) * (plane.pitch / 2) + size_t(x)];
        p[0] = uint8_t(v >> 16);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v);
        // The top byte is alpha only in a plane with a mask; otherwise it is ignored and the pixel
        // is opaque.
        p[3] = plane.hasMask() ? uint8_t(v >> 24) : 255;
      } else {
        const size_t i = size_t(y) * plane.pitch + size_t(x);
        from565(plane.pixels16()[i], p);
        // The 16-bit mask is read as on or off: 0xFFFF is transparent, and any other value leaves
        // the pixel opaque.
        p[3] = (plane.hasMask() && plane.mask16()[i] == 0xFFFF) ? 0 : 255;
      }
    }
  return img;
}

// Pixels are stored packed, with nothing kept for transparent ones when there is a run list. The
// counter k therefore moves on by one for each pixel drawn, not for each position in the picture.
RgbaImage blobToRgba(const KRBlob& blob) {
  RgbaImage img(blob.width, blob.height);
  const uint32_t stored = blob.format == kKRBlobFormat8888 && blob.pixels ? blob.pixelBytes / 4 : blob.pixelBytes / 2;
  uint32_t k = 0;
  auto put = [&](int x, int y) {
    // With fewer stored pixels than the size or run list asks for, the remaining ones stay as the
    // new image had them, and nothing is read past the data.
    if (k >= stored) return;
    uint8_t* p = img.at(x, y);
    if (blob.format == kKRBlobFormat8888) {
      uint32_t v;
      // Copied out bytewise because the pixel data need not be aligned for a wider read.
      std::memcpy(&v, blob.pixels + size_t(k) * 4, 4);
      p[0] = uint8_t(v >> 16);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v);
      p[3] = uint8_t(v >> 24);
    } else {
      uint16_t v;
      std::memcpy(&v, blob.pixels + size_t(k) * 2, 2);
      if (blob.format == kKRBlobFormat4444) {
        // Multiplying by 17 spreads 4 bits over the full byte range: 15 becomes 255 and 8 becomes
        // 136. The order is red, green, blue, alpha from the top, so 0xF80F gives 255, 136, 0,
        // 255.
        p[0] = uint8_t((v >> 12) * 17);
        p[1] = uint8_t(((v >> 8) & 15) * 17);
        p[2] = uint8_t(((v >> 4) & 15) * 17);
        p[3] = uint8_t((v & 15) * 17);
      } else {
        from565(v, p);
        p[3] = 255;
      }
    }
    ++k;
  };
  if (!blob.runList) {
    for (int y = 0; y < blob.height; ++y)
      for (int x = 0; x < blob.width; ++x) put(x, y);
    return img;
  }
  // Each byte of the run list is a length, and the runs alternate, starting with transparent. At
  // width 5 the bytes 2, 3 skip two pixels, draw three and end the row. The alternation carries on
  // across rows and does not restart at a new one.
  int row = 0, col = 0;
  bool opaque = false;
  for (uint32_t i = 0; i < blob.runListBytes && row < blob.height; ++i, opaque = !opaque) {
    const int len = blob.runList[i];
    for (int j = 0; j < len && col < blob.width; ++j, ++col)
      if (opaque) put(col, row);
    // A run that reaches the right edge ends the row, and any length left over is dropped, not
    // wrapped. A zero-length run only flips the state, which is how a row can start opaque: at
    // width 4 the bytes 0, 4 draw it in full.
    if (len && col >= blob.width) {
      col = 0;
      ++row;
    }
  }
  return img;
}

namespace {

int usage() {
  std::fprintf(stderr, "usage: vtdata export FILE.pdb qPLN ID OUT.png\n       vtdata export FILE.pdb qBST ID DIR\n");
  return 2;
}

// Accepts decimal 0 to 65535 with nothing after it; "12x", an empty word, "-1" and "65536" are
// refused. Clearing errno first matters because strtol sets it on overflow but never resets it.
bool parseId(const char* s, uint16_t& id) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || !end || *end || end == s || v < 0 || v > 0xFFFF) return false;
  id = uint16_t(v);
  return true;
}

// The format byte of a "qBST" resource, to choose the screen depth its entry
// layout needs (format 32 sets are laid out for 32-bit screens).
int setFormat(uint16_t id) {
  KRResource* r = KRGetResourceManager().getResource(kKRTypeBst, id, false);
  if (!r) return -1;
  KRBstHeader h;
  // The format is copied out before the resource is freed. An unreadable header gives -1, the same
  // as a missing set, so the caller reports both alike.
  int format = KRReadBstHeader(r->data, r->size, &h) ? h.format : -1;
  KRFreeResource(r);
  return format;
}

}  // namespace

int exportPln(uint16_t id, const std::string& outPath) {
  KRPlane plane;
  KRSetScreenBitsPerPixel(16);
  KRStatus st = KRLoadPlaneFromPln(&plane, id, 0, 0);
  if (st < 0) {
    std::fprintf(stderr, "vtdata export: qPLN %u: %s (status %d)\n", unsigned(id),
                 st == kKRErrNotFound ? "no such image" : "the image cannot be decoded", int(st));
    return 1;
  }
  std::string error;
  // The result is kept, not returned at once, so that the plane's bitmaps are released whether or
  // not the file was written.
  bool ok = writePng(outPath, planeToRgba(plane), error);
  KRDeletePlaneBitmaps(&plane);
  if (!ok) {
    std::fprintf(stderr, "vtdata export: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int exportBst(uint16_t id, const std::string& dir) {
  const int format = setFormat(id);
  if (format < 0) {
    std::fprintf(stderr, "vtdata export: qBST %u: no such sprite set\n", unsigned(id));
    return 1;
  }
  // The depth has to be set before the load, and goes back to 16 right after it, ahead of the
  // status check, so that a failed load also leaves the usual depth behind.
  KRSetScreenBitsPerPixel(format == kKRBlobFormat8888 ? 32 : 16);
  KRBlobSet set;
  KRStatus st = set.loadWithId(id, 0, 0);
  KRSetScreenBitsPerPixel(16);
  if (st < 0) {
    std::fprintf(stderr, "vtdata export: qBST %u: the set cannot be decoded (status %d)\n", unsigned(id), int(st));
    return 1;
  }
  // An existing directory is fine, so an export can be repeated into it. Only the last part of the
  // path is created; a missing parent is an error.
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "vtdata export: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  for (int i = 0; i < set.blobCount(); ++i) {
    const KRBlob* b = set.blob(i);
    std::string error;
    const std::string path = dir + "/" + std::to_string(uint16_t(b->id)) + ".png";
    // The first failed write ends the export; sprites written before it stay on disk.
    if (!writePng(path, blobToRgba(*b), error)) {
      std::fprintf(stderr, "vtdata export: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

// Expects exactly the words FILE, type, ID and OUT, and checks the type and id before the file is
// opened.
int commandExport(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string file = argv[0], type = argv[1], out = argv[3];
  uint16_t id = 0;
  if ((type != "qPLN" && type != "qBST") || !parseId(argv[2], id)) return usage();
  CKRResourceSourcePDB* source = CKRResourceSourcePDB::fromPath(file, true);
  if (!source || !source->database()) {
    delete source;
    std::fprintf(stderr, "vtdata export: %s: cannot be read as a database\n", file.c_str());
    return 1;
  }
  CKRResourceManager& rm = KRGetResourceManager();
  // The export functions are given only an id and find the data through the resource manager, so
  // the source must be registered before they run. It is taken out again whatever they return.
  rm.addSource(source);
  int rc = type == "qPLN" ? exportPln(id, out) : exportBst(id, out);
  rm.removeSource(source);
  return rc;
}

}  // namespace vtdata
