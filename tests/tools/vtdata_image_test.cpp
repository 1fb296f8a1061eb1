// The data tool's image writers read back through the program's loaders:
// lossless kinds exactly, the JPEG-style kind within a stated error; the
// glyph sets; and the export command over a written database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_export.h"
#include "tools/vtdata/vtdata_image.h"
#include "tools/vtdata/vtdata_pdb_writer.h"
#include "tools/vtdata_test_picture.h"
#include "support/temp_dir.h"

using vtdata::RgbaImage;

namespace {

// The picture as RGB565 and back: what a lossless 16-bit kind must give.
RgbaImage quantised565(const RgbaImage& src, bool keepAlpha) {
  RgbaImage out = src;
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      uint8_t* p = out.at(x, y);
      // Alpha is judged before the pixel is rewritten below. 127 counts as clear and 128 as
      // opaque; without keepAlpha every pixel ends up opaque, whatever its alpha was.
      const bool clear = keepAlpha && p[3] < 128;
      vtdata::from565(vtdata::to565(p), p);
      p[3] = clear ? 0 : 255;
      // A clear pixel must be black as well, because samePixels compares all four channels and
      // would otherwise see colours that the format does not keep.
      if (clear) p[0] = p[1] = p[2] = 0;
    }
  return out;
}

::testing::AssertionResult samePixels(const RgbaImage& a, const RgbaImage& b) {
  // Sizes come first because the loops below use the bounds of a for both pictures. This also
  // turns the empty picture of a failed loadPln into a plain failure.
  if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c)
        if (a.at(x, y)[c] != b.at(x, y)[c])
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") channel " << c << ": " << int(a.at(x, y)[c]) << " vs "
                 << int(b.at(x, y)[c]);
  return ::testing::AssertionSuccess();
}

// A negative status from the loader gives an empty picture; the caller can pass `status` to tell
// the reason.
RgbaImage loadPln(const std::vector<uint8_t>& res, KRStatus* status = nullptr) {
  KRPlane p;
  KRStatus st = KRLoadPlaneFromPLNMemPtr(&p, res.data(), uint32_t(res.size()), 0, 0);
  if (status) *status = st;
  if (st < 0) return RgbaImage();
  RgbaImage img = vtdata::planeToRgba(p);
  // The bitmaps are released only after planeToRgba has built the picture that is returned.
  KRDeletePlaneBitmaps(&p);
  return img;
}

}  // namespace

TEST(LzCompressor, RoundTripsExactly) {
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({7});
  inputs.push_back(std::vector<uint8_t>(1000, 0x55));  // runs
  // Random bytes hardly compress, so they test the case where packing gains nothing. Both the
  // noise and the text are longer than 65535 bytes, beyond what a 16-bit length or distance can
  // hold. The third input imitates 64 rows of 480 palette indexes.
  std::vector<uint8_t> noise(70000), text(100000), indices(480 * 64);
  uint32_t seed = 99;
  for (auto& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  // The literal has 37 characters, so the modulus repeats it without ever reaching its closing
  // zero byte.
  for (size_t i = 0; i < text.size(); ++i) text[i] = "the wheel turns and the letters fall "[i % 37];
  // Each row has twelve bars of 40 equal bytes, valued 0 to 11; every seventh row, starting with
  // row 0, is raised by 50. Rows therefore mostly repeat the one 480 bytes earlier.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i % 480) / 40 + ((i / 480) % 7 == 0 ? 50 : 0));
  inputs.push_back(noise);
  inputs.push_back(text);
  inputs.push_back(indices);
  for (const auto& in : inputs) {
    std::vector<uint8_t> packed = vtdata::lzCompress(in.data(), uint32_t(in.size()));
    ASSERT_EQ(KRLzUnpackedSize(packed.data(), uint32_t(packed.size())), int32_t(in.size()));
    // The spare byte gives the empty input a buffer with real storage behind data(). It is cut off
    // again before the comparison.
    std::vector<uint8_t> out(in.size() + 1);
    ASSERT_EQ(decompress(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(in.size())), int32_t(in.size()));
    out.resize(in.size());
    EXPECT_EQ(out, in) << in.size();
  }
  // Repetitive data shrinks.
  EXPECT_LT(vtdata::lzCompress(text.data(), uint32_t(text.size())).size(), text.size() / 8);
  // The bounds are 100000 / 8 = 12500 bytes for the text and 30720 / 4 = 7680 for the indexes.
  EXPECT_LT(vtdata::lzCompress(indices.data(), uint32_t(indices.size())).size(), indices.size() / 4);
}

TEST(PlnWriter, LosslessKindsRoundTripExactly) {
  const RgbaImage photo = vttest::picture(37, 23);
  for (uint8_t kind : {kKRPlnKindRaw, kKRPlnKindZlib}) {
    std::vector<uint8_t> res;
    std::string error;
    vtdata::PlnOptions o;
    o.kind = kind;
    ASSERT_TRUE(vtdata::writePln(photo, o, res, error)) << error;
    // These two kinds are expected to come back fully opaque, so keepAlpha is false; the palette
    // kind below keeps transparency and passes true.
    EXPECT_TRUE(samePixels(loadPln(res), quantised565(photo, false))) << int(kind);
  }
  // The palette kind with transparent pixels: a mask where alpha was low.
  const RgbaImage flat = vttest::flatPicture(19, 11);
  std::vector<uint8_t> res;
  std::string error;
  vtdata::PlnOptions o;
  o.kind = kKRPlnKindPalette;
  ASSERT_TRUE(vtdata::writePln(flat, o, res, error)) << error;
  KRPlnHeader h;
  ASSERT_TRUE(KRReadPlnHeader(res.data(), uint32_t(res.size()), &h));
  EXPECT_TRUE(h.hasTransparent());
  EXPECT_TRUE(samePixels(loadPln(res), quantised565(flat, true)));
  // Too many colours for a palette: a clear error.
  EXPECT_FALSE(vtdata::writePln(photo, o, res, error));
  EXPECT_NE(error.find("256"), std::string::npos);
}

TEST(PlnWriter, JpegStyleKindStaysWithinItsError) {
  // The stated error, in 8-bit levels per channel and including the RGB565
  // step: on smooth gradients at quality 90 no pixel is off by more than 12
  // and the mean is under 3; with
  // hard-edged shapes (where 4:2:0 chrominance smears colour edges) the mean
  // stays under 6 at quality 90 and under 10 at quality 30.
  RgbaImage smooth(96, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      uint8_t* p = smooth.at(x, y);
      // No channel wraps in this range: red reaches 190, green 189, and blue falls from 255 to 97.
      // A wrap would put a hard edge into a picture that is meant to be smooth.
      p[0] = uint8_t(x * 2);
      p[1] = uint8_t(y * 3);
      p[2] = uint8_t(255 - x - y);
      p[3] = 255;
    }
  const RgbaImage shapes = vttest::picture(100, 70);
  struct Row {
    const RgbaImage* picture;
    int quality;
    double meanLimit;
    // Two byte values cannot differ by more than 255, so a limit of 255 leaves the worst pixel
    // unchecked and only the mean counts for the picture with hard edges.
    int worstLimit;
  } rows[] = {{&smooth, 90, 3.0, 12}, {&shapes, 90, 6.0, 255}, {&shapes, 30, 10.0, 255}};
  for (const Row& r : rows) {
    const RgbaImage& photo = *r.picture;
    std::vector<uint8_t> res;
    std::string error;
    vtdata::PlnOptions o;
    o.kind = kKRPlnKindJpeg;
    o.quality = r.quality;
    ASSERT_TRUE(vtdata::writePln(photo, o, res, error)) << error;
    KRStatus st;
    RgbaImage back = loadPln(res, &st);
    ASSERT_EQ(st, 0);
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < photo.height; ++y)
      for (int x = 0; x < photo.width; ++x)
        for (int c = 0; c < 3; ++c) {
          int d = std::abs(int(back.at(x, y)[c]) - int(photo.at(x, y)[c]));
          sum += d;
          worst = std::max(worst, d);
        }
    // The mean is per channel value, not per pixel, hence the factor 3; alpha is left out of both
    // figures.
    const double mean = sum / (photo.width * photo.height * 3.0);
    EXPECT_LE(mean, r.meanLimit) << r.quality;
    EXPECT_LE(worst, r.worstLimit) << r.quality;
  }
  // A flat picture comes back flat (within RGB565 steps).
  RgbaImage flat(24, 24);
  for (int i = 0; i < 24 * 24; ++i) {
    flat.rgba[size_t(i) * 4 + 0] = 200;
    flat.rgba[size_t(i) * 4 + 1] = 100;
    flat.rgba[size_t(i) * 4 + 2] = 50;
    flat.rgba[size_t(i) * 4 + 3] = 255;
  }
  std::vector<uint8_t> res;
  std::string error;
  vtdata::PlnOptions o;
  o.kind = kKRPlnKindJpeg;
  ASSERT_TRUE(vtdata::writePln(flat, o, res, error));
  RgbaImage back = loadPln(res);
  // The tolerance of 9 is about one step of a 5-bit channel, which is 8 levels wide. Quality is
  // not set here, so this holds for the default.
  for (int i = 0; i < 24 * 24; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.rgba[size_t(i) * 4 + c], flat.rgba[size_t(i) * 4 + c], 9);
}

TEST(BstWriter, EveryFormatAndCompressionRoundTrips) {
  // The map length is set before the start call, and 4096 leaves room for the highest id used
  // here, 3000. The end of the test puts it back to 0, because the startup record is shared with
  // other tests in the process.
  KRGetStartupRecord().spriteMapLength = 4096;
  ASSERT_EQ(KRStartGraphicsBlob(), 0);
  // One row is 300 pixels wide, so its runs cannot be counted in a single byte.
  std::vector<vtdata::SpriteSource> sprites = {{5, vttest::flatPicture(9, 4)}, {3000, vttest::flatPicture(300, 2, 3)}};
  sprites[1].image.at(299, 0)[3] = 0;  // a transparent run that ends a long row
  const std::vector<vtdata::SpriteSource> photos = {{7, vttest::picture(20, 12, true)}};
  for (uint8_t format : {kKRBlobFormat565, kKRBlobFormat4444, kKRBlobFormat8888}) {
    for (uint8_t compression : {kKRBlobStoreNone, kKRBlobStoreLz, kKRBlobStoreZlib}) {
      // Photos only fit with zlib (or in 32 bits); flat sprites fit a palette.
      const auto& set = (compression == kKRBlobStoreZlib || format == kKRBlobFormat8888) ? photos : sprites;
      std::vector<uint8_t> res;
      std::string error;
      ASSERT_TRUE(vtdata::writeBst(set, vtdata::BstOptions{format, compression}, res, error)) << error;
      // The screen depth is set before parsing, to match the format that is about to be loaded.
      KRSetScreenBitsPerPixel(format == kKRBlobFormat8888 ? 32 : 16);
      // Declared inside the loop, so each set is destroyed before the next one is parsed and
      // before KRStopGraphicsBlob runs.
      KRBlobSet loaded;
      ASSERT_EQ(loaded.parse(res.data(), uint32_t(res.size()), 0), 0) << int(format) << "/" << int(compression);
      ASSERT_EQ(loaded.blobCount(), int(set.size()));
      for (size_t i = 0; i < set.size(); ++i) {
        const KRBlob* b = KRGetBlob(set[i].id);
        ASSERT_NE(b, nullptr);
        RgbaImage want = set[i].image;
        for (int y = 0; y < want.height; ++y)
          for (int x = 0; x < want.width; ++x) {
            uint8_t* p = want.at(x, y);
            if (format == kKRBlobFormat565) {
              const bool clear = p[3] < 128;
              vtdata::from565(vtdata::to565(p), p);
              p[3] = clear ? 0 : 255;
              if (clear) p[0] = p[1] = p[2] = 0;
            } else if (format == kKRBlobFormat4444) {
              // Four bits are kept and spread over the byte again: 200 >> 4 is 12, and 12 * 17
              // gives 204. Alpha below 16 becomes 0, and such a pixel is then expected to be
              // black. The 8888 format falls through both branches and must match unchanged.
              for (int c = 0; c < 4; ++c) p[c] = uint8_t((p[c] >> 4) * 17);
              if (p[3] == 0) p[0] = p[1] = p[2] = 0;
            }
          }
        EXPECT_TRUE(samePixels(vtdata::blobToRgba(*b), want)) << int(format) << "/" << int(compression);
        // The loader is expected to give run lists to both 16-bit formats and none to the 32-bit
        // one.
        EXPECT_EQ(bool(b->runList), format != kKRBlobFormat8888);
      }
    }
  }
  KRSetScreenBitsPerPixel(16);
  KRStopGraphicsBlob();
  KRGetStartupRecord().spriteMapLength = 0;
}

TEST(FontWriter, GlyphsFollowTheRepertoire) {
  vtdata::FontOptions f;
  f.pixelSize = 14;
  f.repertoire = "AB.\xC3\x80";  // A, B, full stop, A grave
  f.baseId = 600;
  std::vector<vtdata::SpriteSource> glyphs;
  std::string error;
  ASSERT_TRUE(vtdata::renderFontGlyphs(f, glyphs, error)) << error;
  // Five bytes of UTF-8 but four characters: the accented letter takes two bytes and must give one
  // glyph. Ids follow the order of the repertoire, so it gets 603.
  ASSERT_EQ(glyphs.size(), 4u);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(glyphs[i].id, 600 + i);
    EXPECT_EQ(glyphs[i].image.height, glyphs[0].image.height);
  }
  EXPECT_LT(glyphs[2].image.width, glyphs[0].image.width);  // a full stop is narrower than A
  int inked = 0;
  // Starts at 3 and steps by 4 to visit only the alpha bytes; a glyph whose box is right but which
  // has no ink would fail here.
  for (size_t i = 3; i < glyphs[0].image.rgba.size(); i += 4) inked += glyphs[0].image.rgba[i] > 128;
  EXPECT_GT(inked, 10);

  std::vector<uint8_t> res;
  ASSERT_TRUE(vtdata::writeFontBst(f, vtdata::BstOptions{kKRBlobFormat4444, kKRBlobStoreLz}, res, error)) << error;
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  EXPECT_EQ(set.blobCount(), 4);
  EXPECT_EQ(set.blob(3)->id, 603);

  f.repertoire = "A\xC3";  // broken UTF-8
  EXPECT_FALSE(vtdata::renderFontGlyphs(f, glyphs, error));
  // The repertoire is made valid again so that the missing font file is the only reason left for
  // the next refusal.
  f.repertoire = "A";
  f.fontPath = "/nonexistent/font.ttf";
  EXPECT_FALSE(vtdata::renderFontGlyphs(f, glyphs, error));
}

TEST(ExportCommand, WritesImagesAndSpritesThroughTheLoaders) {
  TempDir tmp;
  const RgbaImage flat = vttest::flatPicture(13, 7);
  std::vector<uint8_t> pln, bst;
  std::string error;
  vtdata::PlnOptions o;
  o.kind = kKRPlnKindPalette;
  ASSERT_TRUE(vtdata::writePln(flat, o, pln, error));
  // The ids are deliberately not in ascending order, and the rebuild from PNG files further down
  // lists them in the same order so that the bytes can be compared.
  std::vector<vtdata::SpriteSource> sprites = {{2100, vttest::flatPicture(5, 3)}, {9, vttest::flatPicture(4, 4)}};
  ASSERT_TRUE(vtdata::writeBst(sprites, vtdata::BstOptions{kKRBlobFormat565, kKRBlobStoreLz}, bst, error));
  vtdata::ResourceDatabaseWriter db(u"Images", KRFourCC("data"), KRFourCC("TEST"));
  ASSERT_EQ(db.add(kKRTypePln, 1000, pln), 0);
  ASSERT_EQ(db.add(kKRTypeBst, 20, bst), 0);
  const std::string file = (std::filesystem::path(tmp.path()) / "images.pdb").string();
  ASSERT_EQ(db.write(file), 0);

  const std::string outPng = (std::filesystem::path(tmp.path()) / "out.png").string(), dir = (std::filesystem::path(tmp.path()) / "sprites").string();
  std::string a0 = file, a1 = "qPLN", a2 = "1000", a3 = outPng;
  // commandExport receives only what follows the command word: database, type, id and target. It
  // takes char*, so the arguments live in named strings that can be written to.
  char* args[] = {a0.data(), a1.data(), a2.data(), a3.data()};
  ASSERT_EQ(vtdata::commandExport(4, args), 0);
  RgbaImage back;
  ASSERT_TRUE(vtdata::readPng(outPng, back, error)) << error;
  EXPECT_TRUE(samePixels(back, quantised565(flat, true)));

  std::string b1 = "qBST", b2 = "20", b3 = dir;
  char* args2[] = {a0.data(), b1.data(), b2.data(), b3.data()};
  ASSERT_EQ(vtdata::commandExport(4, args2), 0);
  // For a sprite set the target is a directory, with one PNG per sprite named after its id.
  for (const auto& s : sprites) {
    ASSERT_TRUE(vtdata::readPng(dir + "/" + std::to_string(s.id) + ".png", back, error)) << error;
    EXPECT_TRUE(samePixels(back, quantised565(s.image, true))) << s.id;
  }

  // The writers straight from PNG files give the same resources.
  const std::string png = (std::filesystem::path(tmp.path()) / "flat.png").string();
  ASSERT_TRUE(vtdata::writePng(png, flat, error)) << error;
  std::vector<uint8_t> fromFile;
  ASSERT_TRUE(vtdata::writePlnFromPng(png, o, fromFile, error)) << error;
  EXPECT_EQ(fromFile, pln);
  // These PNG files were exported from the RGB565 set, so their colours are already reduced. Equal
  // bytes show that reducing them a second time changes nothing.
  ASSERT_TRUE(vtdata::writeBstFromPngs({{2100, dir + "/2100.png"}, {9, dir + "/9.png"}},
                                       vtdata::BstOptions{kKRBlobFormat565, kKRBlobStoreLz}, fromFile, error))
      << error;
  EXPECT_EQ(fromFile, bst);
  EXPECT_FALSE(vtdata::writePlnFromPng((std::filesystem::path(tmp.path()) / "none.png").string(), o, fromFile, error));

  // Missing resources, a bad id, a file that is not a database.
  std::string bad = "1001";
  char* args3[] = {a0.data(), a1.data(), bad.data(), a3.data()};
  // Status 1 means that the request was well formed but could not be met, as with id 1001, which
  // was never added. An argument that is not a whole number, such as "12x", gives 2 instead.
  EXPECT_EQ(vtdata::commandExport(4, args3), 1);
  std::string notNumber = "12x";
  char* args4[] = {a0.data(), a1.data(), notNumber.data(), a3.data()};
  EXPECT_EQ(vtdata::commandExport(4, args4), 2);
  std::string missing = (std::filesystem::path(tmp.path()) / "none.pdb").string();
  char* args5[] = {missing.data(), a1.data(), a2.data(), a3.data()};
  EXPECT_EQ(vtdata::commandExport(4, args5), 1);
}
