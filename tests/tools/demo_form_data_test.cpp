// The demonstration's data agrees with the program: its glyph sets follow
// the program's glyph order, and the large modes remap both of its sets.
#include <gtest/gtest.h>

#include <toml++/toml.h>

#include "game/app_application.h"
#include "host/host.h"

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

}  // namespace
