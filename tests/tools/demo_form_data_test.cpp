// The demonstration's data agrees with the program: its glyph sets follow
// the program's glyph order, the large modes remap both of its sets, and its
// pictures are whole pixels at both scales with tiles that repeat without
// seams.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <toml++/toml.h>

#include "game/core/app_application.h"
#include "host/host.h"
#include "tools/vtdata/vtdata_svg.h"

namespace {

TEST(DemoFormData, GlyphSetsFollowTheProgramsRepertoire) {
  toml::table root;
  ASSERT_NO_THROW(root = toml::parse_file(std::string(VANTELO_SOURCE_DIR) + "/data/forms/demo.toml"));
  const toml::array* fonts = root["font"].as_array();
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(fonts->size(), 2u);
  for (const toml::node& f : *fonts) {
    auto repertoire = (*f.as_table())["repertoire"].value<std::string>();
    ASSERT_TRUE(repertoire);
    EXPECT_EQ(host::fromUtf8(*repertoire), std::u16string(kAppGlyphRepertoire));
  }
  EXPECT_EQ(std::u16string(kAppGlyphRepertoire).size(), 146u);
  // Every large mode takes the twice-size sprites and glyphs.
  int remaps = 0;
  for (const toml::node& r : *root["remap"].as_array()) {
    const toml::table& t = *r.as_table();
    const int64_t mode = t["mode"].value_or(int64_t(0));
    EXPECT_TRUE(mode == 74 || mode == 75 || mode == 90 || mode == 91) << mode;
    remaps += t["id"].value_or(int64_t(0)) + 1 == t["new_id"].value_or(int64_t(0));
  }
  EXPECT_EQ(remaps, 8);
}

// Each pixel of a tile equals its neighbour along the direction it repeats.
::testing::AssertionResult repeatsAlong(const vtdata::RgbaImage& img, bool across) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const int nx = across ? (x + 1) % img.width : x, ny = across ? y : (y + 1) % img.height;
      if (std::memcmp(img.at(x, y), img.at(nx, ny), 4) != 0)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") differs from (" << nx << ", " << ny << ")";
    }
  return ::testing::AssertionSuccess();
}

TEST(DemoFormData, PiecesAreWholePixelsAtBothScalesAndTilesRepeat) {
  const std::string folder = std::string(VANTELO_SOURCE_DIR) + "/data/forms/";
  toml::table root;
  ASSERT_NO_THROW(root = toml::parse_file(folder + "demo.toml"));
  // Set 900 at scale 1, set 901 at scale 2, the same pieces of one sheet.
  std::map<int64_t, std::map<std::string, vtdata::RgbaImage>> sets;
  for (const toml::node& n : *root["sprites"].as_array()) {
    const toml::table& t = *n.as_table();
    const int64_t id = t["id"].value_or(int64_t(0)), scale = t["scale"].value_or(int64_t(0));
    ASSERT_EQ(scale, id == 900 ? 1 : 2) << id;
    vtdata::SvgFile sheet;
    std::string error;
    ASSERT_TRUE(sheet.open(folder + t["svg"].value_or(std::string()), error)) << error;
    for (const auto& [key, value] : *t["sprites"].as_table()) {
      const std::string ref = value.value_or(std::string());
      ASSERT_EQ(ref.rfind('#', 0), 0u) << ref;
      vtdata::RgbaImage& img = sets[id][std::string(key.str())];
      ASSERT_TRUE(sheet.render(ref.substr(1), {int(scale), 1}, img, error)) << error;
    }
  }
  ASSERT_EQ(sets.size(), 2u);
  ASSERT_EQ(sets[900].size(), 55u);
  for (const auto& [name, small] : sets[900]) {
    ASSERT_EQ(sets[901].count(name), 1u) << name;
    const vtdata::RgbaImage& large = sets[901][name];
    EXPECT_EQ(large.width, 2 * small.width) << name;
    EXPECT_EQ(large.height, 2 * small.height) << name;
  }
  const std::pair<const char*, bool> tiles[] = {
      {"demo_frame_t", true},          {"demo_frame_b", true},           {"demo_frame_l", false},
      {"demo_frame_r", false},         {"demo_title_m", true},           {"demo_button_m", true},
      {"demo_button_pressed_m", true}, {"demo_button_focused_m", true}, {"demo_divider_m", true}};
  for (auto& [id, set] : sets)
    for (auto [name, across] : tiles) EXPECT_TRUE(repeatsAlong(set[name], across)) << name << " in " << id;
}

}  // namespace
