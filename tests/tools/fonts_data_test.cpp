// The game's fonts as the data set builds them (data/fonts/fonts.toml): in
// every screen mode each font's set, remapping followed, holds its glyphs in
// the program's order, as tall as the mode's line height, with capitals and
// digits on one baseline; the board's letters are dark for the white tiles.
// A font entry's colour is checked when the source is read.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/app_application.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_resource_format.h"
#include "support/temp_dir.h"
#include "tools/layout/layout_source.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_export.h"

namespace {

struct Font {
  uint16_t base;
  size_t glyphs;
  bool dark;
};
// The fonts the game draws with: the first glyph's blob id, how many glyphs
// of the repertoire it holds, whether its ink is dark.
const Font kFonts[] = {{0, 146, false}, {150, 146, true}, {300, 146, false}, {755, 41, false}, {3176, 146, false}};

class FontsData : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string out = dir_.file("Vantelo-Fonts.pdb");
    std::string error;
    ASSERT_EQ(vtdata::buildDataFile(std::string(VANTELO_SOURCE_DIR) + "/data/fonts/fonts.toml", out, error), kKROk)
        << error;
    ASSERT_EQ(db_.openPath(out, false), kKROk);
    ASSERT_TRUE(vtlayout::readSource(std::string(VANTELO_SOURCE_DIR) + "/data/layout/layout.toml", layout_, error))
        << error;
    const uint32_t size = db_.getResourceSize(krres::kTypeRemapList, krres::kRemapListId);
    const uint8_t* data = db_.getResource(krres::kTypeRemapList, krres::kRemapListId);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(KRParseRemapList(data, size, remaps_), kKROk);
    db_.releaseResource(krres::kTypeRemapList, krres::kRemapListId);
  }
  void TearDown() override { db_.close(); }

  // The set a mode loads for a set id.
  uint16_t setFor(uint16_t mode, uint16_t id) const {
    for (const KRRemapEntry& e : remaps_)
      if (e.type == kKRTypeBst && e.id == id && (e.mode == mode || e.mode == 0)) return e.newId;
    return id;
  }
  // Set `id` decoded, its glyphs as pictures.
  std::vector<std::pair<uint16_t, vtdata::RgbaImage>> glyphs(uint16_t id) {
    std::vector<std::pair<uint16_t, vtdata::RgbaImage>> out;
    const uint8_t* data = db_.getResource(kKRTypeBst, id);
    if (!data) return out;
    KRBlobSet set;
    KRSetScreenBitsPerPixel(16);
    if (set.parse(data, db_.getResourceSize(kKRTypeBst, id), 0) == kKROk)
      for (int i = 0; i < set.blobCount(); ++i) out.push_back({set.blob(i)->id, vtdata::blobToRgba(*set.blob(i))});
    db_.releaseResource(kKRTypeBst, id);
    return out;
  }

  TempDir dir_;
  CKRResourceDatabaseWin32 db_;
  vtlayout::Source layout_;
  std::vector<KRRemapEntry> remaps_;
};

// The lowest row with ink (alpha 128 or more); -1 for an empty glyph.
int lowestInk(const vtdata::RgbaImage& g) {
  for (int y = g.height - 1; y >= 0; --y)
    for (int x = 0; x < g.width; ++x)
      if (g.at(x, y)[3] >= 128) return y;
  return -1;
}

TEST_F(FontsData, EveryModeGetsItsLineHeightInTheProgramsOrder) {
  const std::u16string repertoire(kAppGlyphRepertoire);
  const vtlayout::Entry* lineHeight = layout_.find("font_line_height");
  ASSERT_NE(lineHeight, nullptr);
  ASSERT_EQ(lineHeight->values.size(), layout_.modes.size());
  // The sets of the 240-pixel modes are the ones the program asks for.
  for (size_t f = 0; f < std::size(kFonts); ++f) {
    const uint16_t asked = uint16_t(910 + f);
    std::map<uint16_t, bool> seen;
    for (size_t m = 0; m < layout_.modes.size(); ++m) {
      const uint16_t id = setFor(layout_.modes[m], asked);
      SCOPED_TRACE("font " + std::to_string(kFonts[f].base) + ", mode " + std::to_string(layout_.modes[m]) +
                   ", set " + std::to_string(id));
      const auto set = glyphs(id);
      ASSERT_EQ(set.size(), kFonts[f].glyphs);
      std::vector<int> baselines;
      for (size_t p = 0; p < set.size(); ++p) {
        const auto& [blob, img] = set[p];
        EXPECT_EQ(blob, kFonts[f].base + p);
        EXPECT_EQ(img.height, lineHeight->values[m]) << "glyph " << p;
        EXPECT_GE(lowestInk(img), 0) << "glyph " << p << " is empty";
        // Flat-bottomed capitals and digits share the baseline.
        if (std::u16string(u"BDEFHIKLMNPRTXZ1247").find(repertoire[p]) != std::u16string::npos)
          baselines.push_back(lowestInk(img));
      }
      ASSERT_FALSE(baselines.empty());
      for (int b : baselines) EXPECT_EQ(b, baselines[0]);
      // Mostly covered pixels carry the font's ink: dark for the board.
      const vtdata::RgbaImage& a = set[0].second;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
          if (a.at(x, y)[3] >= 200) {
            const int light = a.at(x, y)[0] + a.at(x, y)[1] + a.at(x, y)[2];
            EXPECT_TRUE(kFonts[f].dark ? light < 100 : light > 400) << x << ", " << y << ": " << light;
          }
      seen[id] = true;
    }
    EXPECT_EQ(seen.size(), 3u);  // the 240-pixel, 320x320 and large families
  }
}

TEST(FontSource, AColourMustBeHashAndSixHexDigits) {
  TempDir dir;
  for (const char* colour : {"\"#F5C542\"", "\"#f5c542\"", "\"F5C542\"", "\"#F5C54\"", "\"#F5C5420\"", "\"#GGC542\"",
                             "\"gold\"", "16106818"}) {
    const std::string source = dir.file("font.toml");
    std::ofstream(source) << "name = \"Font-Test\"\ncreator = \"KRZP\"\n[[font]]\nid = 1\nsize = 8\n"
                             "repertoire = \"AB\"\ncolour = "
                          << colour << "\n";
    std::string error;
    const bool good = std::string(colour).rfind("\"#", 0) == 0 && std::string(colour).size() == 9 &&
                      std::string(colour).find('G') == std::string::npos;
    const KRStatus st = vtdata::buildDataFile(source, dir.file("Font-Test.pdb"), error);
    EXPECT_EQ(st == kKROk, good) << colour << ": " << error;
    if (!good) {
      EXPECT_NE(error.find("font.colour"), std::string::npos) << error;
    }
  }
}

TEST(FontSource, TheColourIsTheGlyphsInk) {
  TempDir dir;
  const std::string source = dir.file("font.toml");
  std::ofstream(source) << "name = \"Font-Test\"\ncreator = \"KRZP\"\n[[font]]\nid = 1\nsize = 18\n"
                           "repertoire = \"H\"\nformat = 32\ncolour = \"#F5C542\"\n";
  std::string error;
  ASSERT_EQ(vtdata::buildDataFile(source, dir.file("Font-Test.pdb"), error), kKROk) << error;
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(dir.file("Font-Test.pdb"), false), kKROk);
  const uint8_t* data = db.getResource(kKRTypeBst, 1);
  ASSERT_NE(data, nullptr);
  KRBlobSet set;
  KRSetScreenBitsPerPixel(32);
  ASSERT_EQ(set.parse(data, db.getResourceSize(kKRTypeBst, 1), 0), kKROk);
  KRSetScreenBitsPerPixel(16);
  const vtdata::RgbaImage h = vtdata::blobToRgba(*set.blob(0));
  int inked = 0;
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      if (h.at(x, y)[3] == 255) {
        ++inked;
        EXPECT_EQ(h.at(x, y)[0], 0xF5);
        EXPECT_EQ(h.at(x, y)[1], 0xC5);
        EXPECT_EQ(h.at(x, y)[2], 0x42);
      }
  EXPECT_GT(inked, 20);
  db.releaseResource(kKRTypeBst, 1);
  db.close();
}

}  // namespace
