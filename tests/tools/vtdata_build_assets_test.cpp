// `vtdata build` with artwork and sounds: images, sprite sets, glyph sets and
// sounds named by the source, read back through the program's own loaders.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "audio/au_sample.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/storage/kr_database.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_image_format.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "support/temp_dir.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_export.h"
#include "tools/vtdata/vtdata_image.h"
#include "tools/vtdata/vtdata_sound.h"
#include "tools/vtdata/vtdata_svg.h"

namespace {

// Builds data files from short TOML sources and reads the results back through the program's own
// database, plane, sample and sprite-set loaders. SetUp puts the input artwork and a tone in a
// temporary folder, and build() puts a fixed head before a test's body, writes src.toml and turns
// it into Assets.pdb. Each build in a test overwrites both files, so a test looks at its latest
// build. The tests then check loaded sizes and colours, the count of drawings parsed, or the error
// text of a refused source.
class BuildAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/art");
    vtdata::RgbaImage img(8, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t* p = img.at(x, y);
        // Red steps by 32 a column up to 224 and green by 64 a row up to 192, so both stay within
        // a byte and no two pixels are alike.
        p[0] = uint8_t(x * 32);
        p[1] = uint8_t(y * 64);
        p[2] = 200;
        // The leftmost column is fully transparent and the rest opaque, so the picture has both
        // kinds of pixel.
        p[3] = x == 0 ? 0 : 255;
      }
    std::string e;
    ASSERT_TRUE(vtdata::writePng(dir.file("art/pic.png"), img, e)) << e;
    // A sheet of two pieces 6 x 4 and 3 x 2 units, and a broken drawing.
    std::ofstream(dir.file("art/sheet.svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"4\">"
           "<rect id=\"wide\" width=\"6\" height=\"4\" fill=\"#F5C542\"/>"
           "<rect id=\"small\" x=\"7\" width=\"3\" height=\"2\" fill=\"#141E5A\"/></svg>";
    // The text ends inside a tag, so it is not well-formed XML. Only the error cases name this
    // file.
    std::ofstream(dir.file("art/broken.svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect";
    // 2205 samples at a rate of 22050 last a tenth of a second.
    std::vector<int16_t> tone(2205);
    // A sawtooth of 50 samples a period, from -15000 up to 49 * 600 - 15000 = 14400. The sum is
    // unsigned and wraps below zero, and the narrowing to 16 bits brings the negative value back.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i % 50) * 600 - 15000);
    // A fatal failure in SetUp keeps the test body from running, so no test starts with its input
    // files half written.
    ASSERT_TRUE(vtdata::writeSoundFile(dir.file("beep.wav"), vtdata::makeWavFile(tone.data(), 2205, 1, 22050), &e));
  }

  // The head opens no table, so a body may begin with a top-level key, as "image = 5" does, or
  // with a table of its own. The stream is a temporary that closes at the end of its statement, so
  // the source is complete on disk before the build reads it.
  KRStatus build(const std::string& body, std::string& error) {
    std::ofstream(dir.file("src.toml")) << "name = \"Assets\"\ncreator = \"KRZP\"\n" << body;
    return vtdata::buildDataFile(dir.file("src.toml"), dir.file("Assets.pdb"), error);
  }

  TempDir dir;
};

TEST_F(BuildAssets, WritesEveryKindTheProgramLoads) {
  std::string error;
  // The first image gives its id by the name "title", which [ids] turns into 100, and the second
  // gives the number 101 directly. Both use the same PNG, so only the kind of storage differs.
  ASSERT_EQ(build(R"(
[ids]
title = 100
[[image]]
id = "title"
png = "art/pic.png"
kind = "palette"
[[image]]
id = 101
png = "art/pic.png"
kind = "jpeg"
quality = 90
[[sprites]]
id = 200
format = 19
compression = "lz"
sprites = { 7 = "art/pic.png", 8 = "art/pic.png" }
[[font]]
id = 300
size = 12
repertoire = "AB"
base_id = 50
[[sound]]
id = 4000
wav = "beep.wav"
kind = "WAVE"
bits = 8
[[sound]]
id = 4001
wav = "beep.wav"
kind = "qPCM"
[[sound]]
id = 4002
wav = "beep.wav"
kind = "OGGV"
)", error), 0) << error;

  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(dir.file("Assets.pdb"), false), 0);
  // The palette and the JPEG image go through the same loader and must both come back as 8 x 4.
  for (uint16_t id : {100, 101}) {
    uint8_t* data = db.getResource(kKRTypePln, id);
    ASSERT_NE(data, nullptr) << id;
    KRPlane p;
    ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, data, db.getResourceSize(kKRTypePln, id), 0, 0), 0) << id;
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 4);
    // The plane's bitmaps go first, while the resource's bytes are still held.
    KRDeletePlaneBitmaps(&p);
    db.releaseResource(kKRTypePln, id);
  }
  // For the sprite set and the font only their presence is checked here, as a size above zero. The
  // next test parses a sprite set and looks at its pixels.
  EXPECT_GT(db.getResourceSize(kKRTypeBst, 200), 0u);
  EXPECT_GT(db.getResourceSize(kKRTypeBst, 300), 0u);
  const std::pair<const char*, uint16_t> sounds[] = {{"WAVE", 4000}, {"qPCM", 4001}, {"OGGV", 4002}};
  for (auto [name, id] : sounds) {
    // The type is made at run time from the four letters and a closing zero. The same value
    // fetches the resource and selects the sample kind, so a sound stored under the wrong type is
    // not found.
    uint32_t type = KRFourCC({name[0], name[1], name[2], name[3], 0});
    uint8_t* data = db.getResource(type, id);
    ASSERT_NE(data, nullptr) << name;
    KRSampleData sample;
    EXPECT_EQ(sample.set(data, db.getResourceSize(type, id), KRSampleKindForType(type)), 0) << name;
    db.releaseResource(type, id);
  }
}

TEST_F(BuildAssets, SvgPicturesAtTheEntrysScale) {
  std::string error;
  ASSERT_EQ(build(R"(
[[image]]
id = 100
svg = "art/sheet.svg#small"
scale = [4, 3]
[[image]]
id = 101
svg = "art/sheet.svg"
[[sprites]]
id = 200
format = 19
compression = "zlib"
svg = "art/sheet.svg"
scale = 2
sprites = { 1 = "#wide", 2 = "art/sheet.svg#small", 3 = "art/pic.png" }
)", error), 0) << error;

  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(dir.file("Assets.pdb"), false), 0);
  // The small piece is 3 x 2 units and [4, 3] means 4/3, so the width is 4 and the height 8/3,
  // which becomes 3. Image 101 names no piece and no scale, so it is the whole sheet at 10 x 4.
  const std::tuple<uint16_t, int, int> images[] = {{100, 4, 3}, {101, 10, 4}};
  for (auto [id, w, h] : images) {
    uint8_t* data = db.getResource(kKRTypePln, id);
    ASSERT_NE(data, nullptr) << id;
    KRPlane p;
    ASSERT_EQ(KRLoadPlaneFromPLNMemPtr(&p, data, db.getResourceSize(kKRTypePln, id), 0, 0), 0) << id;
    EXPECT_EQ(p.width, w) << id;
    EXPECT_EQ(p.height, h) << id;
    KRDeletePlaneBitmaps(&p);
    db.releaseResource(kKRTypePln, id);
  }
  // Each sprite at its size; the SVG pieces in their colours.
  uint8_t* data = db.getResource(kKRTypeBst, 200);
  ASSERT_NE(data, nullptr);
  // The startup record outlives this test, so the length is set before KRStartGraphicsBlob and put
  // back to 0 at the end. The sprite ids 1 to 3 used below lie under 16.
  KRGetStartupRecord().spriteMapLength = 16;
  ASSERT_EQ(KRStartGraphicsBlob(), 0);
  KRSetScreenBitsPerPixel(16);
  {
    // The inner block ends the set's life before its bytes are released and before
    // KRStopGraphicsBlob runs.
    KRBlobSet set;
    ASSERT_EQ(set.parse(data, db.getResourceSize(kKRTypeBst, 200), 0), 0);
    // Scale 2 makes the 6 x 4 piece 12 x 8 and the 3 x 2 piece 6 x 4, while the PNG keeps its own
    // 8 x 4. Each colour byte keeps its high half, repeated: F5 C5 42 gives FF CC 44, and 14 1E 5A
    // gives 11 11 55. A colour of 0 means that no pixel is compared.
    const std::tuple<int, int, int, uint32_t> sprites[] = {{1, 12, 8, 0xFFCC44}, {2, 6, 4, 0x111155}, {3, 8, 4, 0}};
    for (auto [blob, w, h, rgb] : sprites) {
      // The lookup takes the id alone, so it depends on the parse above having run.
      const KRBlob* b = KRGetBlob(blob);
      ASSERT_NE(b, nullptr) << blob;
      EXPECT_EQ(b->width, w) << blob;
      EXPECT_EQ(b->height, h) << blob;
      if (!rgb) continue;
      // 4 bits a channel: #F5C542 and #141E5A.
      const vtdata::RgbaImage img = vtdata::blobToRgba(*b);
      // The far corner is the pixel to test, since a piece drawn too small or out of place would
      // leave it empty.
      const uint8_t* p = img.at(w - 1, h - 1);
      EXPECT_EQ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2], rgb) << blob;
      EXPECT_EQ(p[3], 255) << blob;
    }
  }
  db.releaseResource(kKRTypeBst, 200);
  KRStopGraphicsBlob();
  KRGetStartupRecord().spriteMapLength = 0;
}

// A drawing that many entries name is read and parsed once per build, and
// every entry's pieces are drawn from it, whatever the path that names it.
TEST_F(BuildAssets, EachDrawingIsParsedOncePerBuild) {
  std::string error;
  // The counter runs on across builds and tests, so only its growth from here is compared.
  const uint64_t before = vtdata::svgDocumentsParsed();
  // The entries reach the sheet through their svg key, through the short "#wide" form and through
  // a full path. Set 202 has no svg key at all, and set 201 has a scale of its own, yet they share
  // the one parse.
  ASSERT_EQ(build(R"(
[[image]]
id = 100
svg = "art/sheet.svg#small"
[[image]]
id = 101
svg = "art/sheet.svg"
[[sprites]]
id = 200
svg = "art/sheet.svg"
sprites = { 1 = "#wide", 2 = "#small" }
[[sprites]]
id = 201
svg = "art/sheet.svg"
scale = 2
sprites = { 3 = "#wide", 4 = "art/sheet.svg#small" }
[[sprites]]
id = 202
sprites = { 5 = "art/sheet.svg#wide" }
)", error), 0) << error;
  EXPECT_EQ(vtdata::svgDocumentsParsed() - before, 1u);
  // Each build reads its drawings afresh: an edited drawing is seen.
  ASSERT_EQ(build("[[image]]\nid = 100\nsvg = \"art/sheet.svg#small\"\n", error), 0) << error;
  EXPECT_EQ(vtdata::svgDocumentsParsed() - before, 2u);
}

TEST_F(BuildAssets, BadEntriesAreClearErrors) {
  // Each body is paired with a piece of the message that it must cause. For the scale, 0, a list
  // of one number and 1.5 are refused, whereas 2 and [4, 3] build in the test above.
  const std::pair<const char*, const char*> cases[] = {
      {"[[image]]\nid = 1\npng = \"art/missing.png\"\n", "missing.png"},
      {"[[image]]\nid = 1\npng = \"art/pic.png\"\nkind = \"gif\"\n", "image.kind"},
      {"[[image]]\npng = \"art/pic.png\"\n", "image.id"},
      {"[[sprites]]\nid = 2\nformat = 18\nsprites = { 1 = \"art/pic.png\" }\n", "format"},
      {"[[sprites]]\nid = 2\n", "sprites.sprites"},
      {"[[font]]\nid = 3\nsize = 12\n", "repertoire"},
      {"[[sound]]\nid = 4\nwav = \"art/pic.png\"\n", "pic.png"},
      {"[[sound]]\nid = 4\nwav = \"beep.wav\"\nkind = \"MP3\"\n", "sound.kind"},
      {"[[sound]]\nid = 4\nwav = \"beep.wav\"\nbits = 12\n", "sound.bits"},
      {"image = 5\n", "[[image]]"},
      {"[[image]]\nid = 1\npng = \"art/pic.png\"\nsvg = \"art/sheet.svg\"\n", "either png or svg"},
      {"[[image]]\nid = 1\nsvg = \"art/pic.png\"\n", "image.svg"},
      {"[[image]]\nid = 1\nsvg = \"art/broken.svg\"\n", "broken.svg"},
      {"[[image]]\nid = 1\nsvg = \"art/sheet.svg#none\"\n", "sheet.svg: no element with id 'none'"},
      {"[[sprites]]\nid = 2\nsprites = { 1 = \"#wide\" }\n", "gives no svg file"},
      {"[[sprites]]\nid = 2\nsvg = \"art/sheet.svg\"\nsprites = { 1 = \"#nope\" }\n",
       "sheet.svg: no element with id 'nope'"},
      {"[[sprites]]\nid = 2\nsvg = \"art/sheet.svg#wide\"\nsprites = { 1 = \"#wide\" }\n", "sprites.svg"},
      {"[[sprites]]\nid = 2\nsvg = \"art/sheet.svg\"\nscale = 0\nsprites = { 1 = \"#wide\" }\n", "sprites.scale"},
      {"[[sprites]]\nid = 2\nsvg = \"art/sheet.svg\"\nscale = [4]\nsprites = { 1 = \"#wide\" }\n", "sprites.scale"},
      {"[[sprites]]\nid = 2\nsvg = \"art/sheet.svg\"\nscale = 1.5\nsprites = { 1 = \"#wide\" }\n", "sprites.scale"},
      {"[[sprites]]\nid = 2\nsprites = { 1 = \"art/missing.svg#wide\" }\n", "missing.svg"},
      {"[[sprites]]\nid = 2\nsprites = { 1 = \"art/sheet.svg#\" }\n", "names no element"},
      // Sets the program draws known pictures from must hold them, in both
      // sizes.
      {"[[sprites]]\nid = 9\nsvg = \"art/sheet.svg\"\nsprites = { 623 = \"#wide\" }\n",
       "sprites 9 lacks picture 624"},
      {"[[sprites]]\nid = 1008\nsvg = \"art/sheet.svg\"\nsprites = { 621 = \"#wide\", 622 = \"#wide\" }\n",
       "sprites 1008 lacks picture 625"},
  };
  for (auto [body, expected] : cases) {
    // A new string for each case, so that an earlier message cannot satisfy a later check.
    std::string error;
    EXPECT_NE(build(body, error), 0) << body;
    EXPECT_NE(error.find(expected), std::string::npos) << body << " -> " << error;
  }
}

}  // namespace
