// vtdata sheet: the contact sheet of a small data file has the documented
// layout (its size, each sprite at its place with its own pixels, its id
// under it), and a file it cannot draw ends with a message and status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_image.h"
#include "tools/vtdata/vtdata_pdb_writer.h"

namespace {

struct SheetRun {
  int status;
  std::string err;
};

SheetRun sheet(std::vector<std::string> args) {
  args.insert(args.begin(), {"vtdata", "sheet"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  SheetRun r;
  r.status = vtdata::run(int(argv.size()), argv.data());
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

vtdata::RgbaImage filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  vtdata::RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  return img;
}

std::vector<uint8_t> bst(std::vector<vtdata::SpriteSource> sprites, uint8_t format, uint8_t compression) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(vtdata::writeBst(sprites, vtdata::BstOptions{format, compression}, out, error)) << error;
  return out;
}

// Set 77: sprite 5, 10x6 red with a transparent top-left pixel, and sprite
// 1234, 3x3 blue. Set 78 (when asked): sprite 9, 1100x2 green, and sprite
// 10, 4x4 white, which no longer fits beside it.
std::string writeFixture(const TempDir& dir, bool secondSet) {
  vtdata::ResourceDatabaseWriter db(u"Sheet-Fixture", KRFourCC("QRES"), KRFourCC("KRZP"));
  vtdata::SpriteSource a{5, filled(10, 6, 255, 0, 0)};
  a.image.at(0, 0)[3] = 0;
  vtdata::SpriteSource b{1234, filled(3, 3, 0, 0, 255)};
  EXPECT_EQ(db.add(kKRTypeBst, 77, bst({a, b}, kKRBlobFormat565, kKRBlobStoreNone)), kKROk);
  if (secondSet) {
    vtdata::SpriteSource c{9, filled(1100, 2, 0, 255, 0)};
    vtdata::SpriteSource d{10, filled(4, 4, 255, 255, 255)};
    EXPECT_EQ(db.add(kKRTypeBst, 78, bst({c, d}, kKRBlobFormat4444, kKRBlobStoreZlib)), kKROk);
  }
  db.add(KRFourCC("tSTR"), 1, {'h', 'i', 0});  // not a sprite set: left out
  const std::string path = dir.file(secondSet ? "two.pdb" : "one.pdb");
  EXPECT_EQ(db.write(path), kKROk);
  return path;
}

::testing::AssertionResult pixelIs(const vtdata::RgbaImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (x >= img.width || y >= img.height) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") outside";
  const uint8_t* p = img.at(x, y);
  if (p[0] == r && p[1] == g && p[2] == b && p[3] == 255) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                                       << int(p[2]) << "," << int(p[3]);
}

TEST(VtdataSheet, SpritesStandAtTheirPlacesWithTheirIdsUnder) {
  TempDir dir;
  const std::string png = dir.file("one.png");
  SheetRun r = sheet({writeFixture(dir, false), png});
  ASSERT_EQ(r.status, 0) << r.err;
  vtdata::RgbaImage img;
  std::string error;
  ASSERT_TRUE(vtdata::readPng(png, img, error)) << error;
  // Margin 8 and 1024 of content; the heading (7 + 4) and one row of cells
  // (6 + 2 + 7 under the taller sprite).
  EXPECT_EQ(img.width, 1040);
  EXPECT_EQ(img.height, 8 + 11 + 15 + 8);
  // Sprite 5 at (8, 19): its pixels, and the checkerboard where it is clear.
  EXPECT_TRUE(pixelIs(img, 9, 19, 255, 0, 0));
  EXPECT_TRUE(pixelIs(img, 17, 24, 255, 0, 0));
  EXPECT_TRUE(pixelIs(img, 8, 19, 0x6C, 0x6C, 0x6C));
  EXPECT_TRUE(pixelIs(img, 18, 19, 0x1C, 0x1C, 0x24));  // the gap after it
  // Its id "5" under it: the digit's top bar.
  for (int x = 8; x < 13; ++x) EXPECT_TRUE(pixelIs(img, x, 27, 0xE0, 0xE0, 0xE0)) << x;
  // Sprite 1234 six pixels after the wider of sprite and label.
  EXPECT_TRUE(pixelIs(img, 24, 19, 0, 0, 255));
  EXPECT_TRUE(pixelIs(img, 26, 21, 0, 0, 255));
  EXPECT_TRUE(pixelIs(img, 27, 19, 0x1C, 0x1C, 0x24));
  // The heading "SET 77 (2)" at the top left: the S's top.
  EXPECT_TRUE(pixelIs(img, 9, 8, 0xE0, 0xE0, 0xE0));
}

TEST(VtdataSheet, AWideSpriteWidensTheSheetAndCellsWrap) {
  TempDir dir;
  const std::string png = dir.file("two.png");
  SheetRun r = sheet({writeFixture(dir, true), png});
  ASSERT_EQ(r.status, 0) << r.err;
  vtdata::RgbaImage img;
  std::string error;
  ASSERT_TRUE(vtdata::readPng(png, img, error)) << error;
  EXPECT_EQ(img.width, 1100 + 16);
  // Set 77 ends at 34; set 78's heading at 44, sprite 9 at 55, sprite 10 on
  // the next row at 55 + 11 + 6.
  EXPECT_EQ(img.height, 72 + 13 + 8);
  EXPECT_TRUE(pixelIs(img, 8, 55, 0, 255, 0));
  EXPECT_TRUE(pixelIs(img, 1107, 56, 0, 255, 0));
  EXPECT_TRUE(pixelIs(img, 8, 72, 255, 255, 255));
  EXPECT_TRUE(pixelIs(img, 11, 75, 255, 255, 255));
  EXPECT_TRUE(pixelIs(img, 9, 19, 255, 0, 0));  // set 77 as before
}

TEST(VtdataSheet, ScaleEnlargesEveryPixel) {
  TempDir dir;
  const std::string png = dir.file("big.png");
  SheetRun r = sheet({writeFixture(dir, false), png, "--scale", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  vtdata::RgbaImage img;
  std::string error;
  ASSERT_TRUE(vtdata::readPng(png, img, error)) << error;
  EXPECT_EQ(img.width, 3 * 1040);
  EXPECT_EQ(img.height, 3 * 42);
  for (int d = 0; d < 3; ++d) {
    EXPECT_TRUE(pixelIs(img, 27 + d, 57 + d, 255, 0, 0));  // (9, 19)
    EXPECT_TRUE(pixelIs(img, 24 + d, 57 + d, 0x6C, 0x6C, 0x6C));
  }
  for (const char* bad : {"0", "9", "2x", ""}) {
    SheetRun b = sheet({writeFixture(dir, false), dir.file("no.png"), "--scale", bad});
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_NE(b.err.find("--scale"), std::string::npos) << b.err;
  }
}

TEST(VtdataSheet, FilesItCannotDrawEndWithAMessage) {
  TempDir dir;
  const std::string good = writeFixture(dir, false);
  std::vector<uint8_t> bytes;
  {
    FILE* f = std::fopen(good.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  auto write = [&](const std::string& name, const std::vector<uint8_t>& data) {
    const std::string path = dir.file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return path;
  };
  // A sprite set whose entries promise more pixels than it holds.
  vtdata::ResourceDatabaseWriter cut(u"Cut", KRFourCC("QRES"), KRFourCC("KRZP"));
  std::vector<uint8_t> set = bst({{5, filled(10, 6, 255, 0, 0)}}, kKRBlobFormat565, kKRBlobStoreNone);
  set.resize(set.size() - 20);
  cut.add(kKRTypeBst, 77, set);
  ASSERT_EQ(cut.write(dir.file("cut.pdb")), kKROk);
  vtdata::ResourceDatabaseWriter empty(u"Empty", KRFourCC("QRES"), KRFourCC("KRZP"));
  empty.add(KRFourCC("tSTR"), 1, {'h', 'i', 0});
  ASSERT_EQ(empty.write(dir.file("empty.pdb")), kKROk);

  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {dir.file("missing.pdb"), "cannot be read as a resource database"},
      {write("header.pdb", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)), "cannot be read"},
      {write("entries.pdb", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 82)), "cannot be read"},
      {write("noise.pdb", std::vector<uint8_t>(300, 0xA5)), "cannot be read"},
      {dir.file("cut.pdb"), "qBST 77 is damaged"},
      {dir.file("empty.pdb"), "no sprite sets"},
  };
  for (const auto& c : cases) {
    const std::string out = dir.file("out.png");
    SheetRun r = sheet({c.file, out});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
  }
  SheetRun unwritable = sheet({good, dir.file("no/such/folder.png")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(sheet({good}).status, 2);
}

TEST(VtdataSheet, TheToolsHelpNamesIt) {
  std::vector<std::string> args = {"vtdata", "--help"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  EXPECT_EQ(vtdata::run(int(argv.size()), argv.data()), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("vtdata sheet FILE.pdb OUT.png [--scale N]"), std::string::npos) << out;
}

}  // namespace
