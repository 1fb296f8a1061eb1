// vtdata sheet FILE.pdb OUT.png [--scale N]: every sprite and glyph of a
// data file on one contact sheet, decoded through the program's own loader.
//
// The sheet, in file order of the sprite sets: a heading per set ("SET id
// (count)") and then its sprites left to right in rows, each over a grey
// checkerboard (so white, black and transparent pixels all show) with its
// blob id under it. The labels use a small built-in 5x7 font, so the layout
// depends on the file alone:
//   margin 8 around everything; content at least 1024 wide (wider when a
//   sprite is); a heading is 7 high and followed by 4; a cell is as wide as
//   its sprite or its label, whichever is wider, and as high as the sprite
//   plus 2 plus the 7-pixel label; cells are 6 apart in a row, rows 6 apart,
//   sets 10 apart. --scale N (1 to 8) enlarges the finished sheet N times.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_database.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_export.h"
#include "tools/vtdata/vtdata_image.h"

namespace vtdata {

namespace {
constexpr int kMargin = 8;
constexpr int kMinContentWidth = 1024;
constexpr int kLabelHeight = 7;
constexpr int kHeadingGap = 4;
constexpr int kLabelGap = 2;
constexpr int kCellGap = 6;
constexpr int kRowGap = 6;
constexpr int kSetGap = 10;
constexpr int kCheck = 4;  // checkerboard square
// A sheet larger than this is refused rather than allocated.
constexpr uint64_t kMaxPixels = 64ull << 20;

// The label font: 5x7, one row per byte, bit 4 the leftmost column.
struct LabelGlyph {
  char c;
  uint8_t rows[7];
};
constexpr LabelGlyph kLabelFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
};

const LabelGlyph* labelGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (const LabelGlyph& g : kLabelFont)
    if (g.c == c) return &g;
  return c == ' ' ? nullptr : labelGlyph('?');
}

int labelWidth(const std::string& text) { return text.empty() ? 0 : int(text.size()) * 6 - 1; }

void drawLabel(RgbaImage& sheet, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const LabelGlyph* g = labelGlyph(text[i]);
    if (!g) continue;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col)
        if (g->rows[r] & (0x10 >> col)) {
          uint8_t* p = sheet.at(x + int(i) * 6 + col, y + r);
          p[0] = p[1] = p[2] = 0xE0;
          p[3] = 255;
        }
  }
}

// The sprite over a checkerboard, alpha blended.
void drawSprite(RgbaImage& sheet, int x0, int y0, const RgbaImage& sprite) {
  for (int y = 0; y < sprite.height; ++y)
    for (int x = 0; x < sprite.width; ++x) {
      const uint8_t* s = sprite.at(x, y);
      uint8_t* d = sheet.at(x0 + x, y0 + y);
      const int back = ((x / kCheck + y / kCheck) % 2) ? 0x78 : 0x6C;
      for (int k = 0; k < 3; ++k) d[k] = uint8_t((s[k] * s[3] + back * (255 - s[3]) + 127) / 255);
      d[3] = 255;
    }
}

struct Cell {
  uint16_t id = 0;
  RgbaImage image;
  int x = 0, y = 0;  // where the sprite goes
};
struct SetBlock {
  uint16_t id = 0;
  std::vector<Cell> cells;
  int y = 0;  // the heading's top
};

std::string setHeading(const SetBlock& s) {
  return "SET " + std::to_string(s.id) + " (" + std::to_string(s.cells.size()) + ")";
}

// The sets of the database, decoded: false with a message on a damaged one.
bool readSets(CKRResourceDatabaseWin32& db, std::vector<SetBlock>& sets, std::string& error) {
  for (uint32_t i = 0; i < db.resourceCount(); ++i) {
    uint32_t type = 0, size = 0;
    uint16_t id = 0;
    if (!db.resourceAt(i, type, id, size) || type != kKRTypeBst) continue;
    const uint8_t* data = db.getResource(type, id);
    KRBstHeader h;
    if (!data || !KRReadBstHeader(data, size, &h)) {
      if (data) db.releaseResource(type, id);
      error = "qBST " + std::to_string(id) + " is damaged (its header cannot be read)";
      return false;
    }
    KRSetScreenBitsPerPixel(h.format == kKRBlobFormat8888 ? 32 : 16);
    KRBlobSet set;
    const KRStatus st = set.parse(data, size, 0);
    KRSetScreenBitsPerPixel(16);
    db.releaseResource(type, id);
    if (st < 0) {
      error = "qBST " + std::to_string(id) + " is damaged (status " + std::to_string(int(st)) + ")";
      return false;
    }
    SetBlock block;
    block.id = id;
    for (int b = 0; b < set.blobCount(); ++b) {
      Cell c;
      c.id = set.blob(b)->id;
      c.image = blobToRgba(*set.blob(b));
      block.cells.push_back(std::move(c));
    }
    sets.push_back(std::move(block));
  }
  return true;
}

// Places every heading and cell; the sheet's size.
void layOut(std::vector<SetBlock>& sets, int& width, int& height) {
  int content = kMinContentWidth;
  for (const SetBlock& s : sets) {
    content = std::max(content, labelWidth(setHeading(s)));
    for (const Cell& c : s.cells)
      content = std::max(content, std::max(c.image.width, labelWidth(std::to_string(c.id))));
  }
  int y = kMargin;
  for (size_t si = 0; si < sets.size(); ++si) {
    SetBlock& s = sets[si];
    if (si) y += kSetGap;
    s.y = y;
    y += kLabelHeight + kHeadingGap;
    int x = 0, rowHeight = 0;
    for (Cell& c : s.cells) {
      const int w = std::max(c.image.width, labelWidth(std::to_string(c.id)));
      if (x > 0 && x + w > content) {
        y += rowHeight + kRowGap;
        x = 0;
        rowHeight = 0;
      }
      c.x = kMargin + x;
      c.y = y;
      x += w + kCellGap;
      rowHeight = std::max(rowHeight, c.image.height + kLabelGap + kLabelHeight);
    }
    y += rowHeight;
  }
  width = content + 2 * kMargin;
  height = y + kMargin;
}

RgbaImage enlarge(const RgbaImage& in, int n) {
  if (n == 1) return in;
  RgbaImage out(in.width * n, in.height * n);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) std::memcpy(out.at(x, y), in.at(x / n, y / n), 4);
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: vtdata sheet FILE.pdb OUT.png [--scale N]\n");
  return 2;
}
}  // namespace

int commandSheet(int argc, char** argv) {
  std::vector<std::string> words;
  int scale = 1;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      char* end = nullptr;
      errno = 0;
      const long v = std::strtol(argv[++i], &end, 10);
      if (errno || !end || *end || v < 1 || v > 8) {
        std::fprintf(stderr, "vtdata sheet: --scale must be a whole number from 1 to 8\n");
        return 2;
      }
      scale = int(v);
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.size() != 2) return usage();
  const std::string& file = words[0];
  const std::string& out = words[1];
  CKRResourceDatabaseWin32 db;
  KRDatabaseHeader probe;
  if (krdb::readFileHeader(file, probe) != kKROk || !probe.isResourceDatabase() || db.openPath(file, false) != kKROk) {
    std::fprintf(stderr, "vtdata sheet: %s: cannot be read as a resource database (missing, damaged or of records)\n",
                 file.c_str());
    return 1;
  }
  std::vector<SetBlock> sets;
  std::string error;
  const bool ok = readSets(db, sets, error);
  db.close();
  if (!ok) {
    std::fprintf(stderr, "vtdata sheet: %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  if (sets.empty()) {
    std::fprintf(stderr, "vtdata sheet: %s: holds no sprite sets (qBST) to draw\n", file.c_str());
    return 1;
  }
  int width = 0, height = 0;
  layOut(sets, width, height);
  if (uint64_t(width) * uint64_t(height) * uint64_t(scale) * uint64_t(scale) > kMaxPixels) {
    std::fprintf(stderr, "vtdata sheet: %s: the sheet would be %dx%d pixels, too large to draw\n", file.c_str(),
                 width * scale, height * scale);
    return 1;
  }
  RgbaImage sheet(width, height);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = 0x1C;
    sheet.rgba[i + 1] = 0x1C;
    sheet.rgba[i + 2] = 0x24;
    sheet.rgba[i + 3] = 255;
  }
  for (const SetBlock& s : sets) {
    drawLabel(sheet, kMargin, s.y, setHeading(s));
    for (const Cell& c : s.cells) {
      drawSprite(sheet, c.x, c.y, c.image);
      drawLabel(sheet, c.x, c.y + c.image.height + kLabelGap, std::to_string(c.id));
    }
  }
  if (!writePng(out, enlarge(sheet, scale), error)) {
    std::fprintf(stderr, "vtdata sheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vtdata
