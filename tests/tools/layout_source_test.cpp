// The layout source: its rule, its refusals, and the tables the build
// generated from data/layout/layout.toml.
#include <gtest/gtest.h>

#include <string>

#include "krf/core/krf_application.h"
#include "layout/app_layout_index.h"
#include "tools/layout/layout_source.h"

namespace {

// Follows the layout source from text to linked tables. Small TOML texts go through the parser,
// which turns an entry's base into one value per mode by that mode's scale, or takes listed values
// as they stand; faulty texts must be refused with a message that tells the fault. The last test
// reads the data set's own source and compares it with the generated tables, so it fails when the
// two have drifted apart. Both the values of an entry and the rows of the tables follow the order
// of modes.
const char* kHead = R"(
modes = [67, 68, 69, 70, 74, 75, 90, 91]
[scale]
67 = [1, 1]
68 = [1, 1]
69 = [1, 1]
70 = [4, 3]
74 = [2, 1]
75 = [2, 1]
90 = [2, 1]
91 = [2, 1]
)";

// Puts the sound head before the body, so a body need hold only its entries. The file name is just
// a label, as the text comes from memory.
bool parse(const std::string& body, vtlayout::Source& out, std::string& error) {
  return vtlayout::parseSource(std::string(kHead) + body, "t.toml", out, error);
}

TEST(LayoutSource, RuleScalesTheBaseAndOverridesWin) {
  vtlayout::Source src;
  std::string error;
  ASSERT_TRUE(parse(R"(
[[entry]]
name = "line_height"
index = 861
base = 10
modes = { 70 = 14, 74 = 22, 75 = 22, 90 = 22, 91 = 22 }
[[entry]]
name = "a"
index = 0
base = 200
[[entry]]
name = "b"
index = 1
base = -3
[[entry]]
name = "c"
index = 2
base = 3
[[entry]]
name = "logical_width"
index = 864
values = [240, 240, 320, 320, 480, 640, 480, 800]
)",
                    src, error))
      << error;
  using V = std::vector<int16_t>;
  // The rule alone would give 13 for mode 70 (10 * 4 / 3, rounded) and 20 for the large modes; the
  // overrides replace these with 14 and 22.
  EXPECT_EQ(src.find("line_height")->values, (V{10, 10, 10, 14, 22, 22, 22, 22}));
  EXPECT_EQ(src.find("a")->values, (V{200, 200, 200, 267, 400, 400, 400, 400}));  // 266.67 rounds up
  EXPECT_EQ(src.find("b")->values, (V{-3, -3, -3, -4, -6, -6, -6, -6}));          // halves away from zero
  EXPECT_EQ(src.find("c")->values, (V{3, 3, 3, 4, 6, 6, 6, 6}));
  EXPECT_EQ(src.find("logical_width")->values, (V{240, 240, 320, 320, 480, 640, 480, 800}));
  EXPECT_EQ(src.findIndex(861), src.find("line_height"));
  // Row 3 is mode 70, the fourth in modes, so index 864 holds the fourth listed width, 320.
  const std::vector<int16_t> t70 = src.table(3);
  ASSERT_EQ(t70.size(), 868u);
  EXPECT_EQ(t70[861], 14);
  EXPECT_EQ(t70[864], 320);
  EXPECT_EQ(t70[500], 0);  // unnamed entries are 0
  EXPECT_EQ(vtlayout::constantName("logical_width"), "kLogicalWidth");
  EXPECT_EQ(vtlayout::constantName("demo_2nd_row"), "kDemo2ndRow");
}

TEST(LayoutSource, RefusesFaultySources) {
  const std::string H = kHead;  // a sound head before the faulty entries
  // The message is a part the error must contain, not the whole of it. Range is checked before and
  // after scaling: base 40000 is refused itself, while 20000 fits, gives 26667 in mode 70 and
  // fails at mode 74, where doubling makes 40000, over the limit of 32767.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {H + "[[entry]]\nname = \"x\"\nindex = 868\nbase = 1\n", "index must be a whole number from 0 to 867"},
      {H + "[[entry]]\nname = \"x\"\nindex = -1\nbase = 1\n", "index must be"},
      {H + "[[entry]]\nname = \"x\"\nbase = 1\n", "index must be"},
      {H + "[[entry]]\nname = \"Bad Name\"\nindex = 1\nbase = 1\n", "not 'Bad Name'"},
      {H + "[[entry]]\nindex = 1\nbase = 1\n", "each entry needs a name"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\n", "entry 'x': give either base"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\nvalues = [1,1,1,1,1,1,1,1]\n", "give either base"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nvalues = [1, 2]\n", "values must hold 8 numbers"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 40000\n", "base must be a 16-bit"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 20000\n", "the rule takes mode 74 out of the 16-bit range"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\nmodes = { 72 = 3 }\n", "overrides mode 72"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\nmodes = { 70 = 1.5 }\n", "value of mode 70"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\nwidth = 3\n", "unknown key 'width'"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\n[[entry]]\nname = \"x\"\nindex = 2\nbase = 1\n",
       "entry 'x' is named twice"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = 1\n[[entry]]\nname = \"y\"\nindex = 1\nbase = 1\n",
       "entries 'x' and 'y' both take index 1"},
      {H + "[[entry]]\nname = \"x\"\nindex = 1\nbase = \n", "t.toml"},  // not TOML at all
      {"modes = []\n", "modes must list"},
      {"modes = [67, 67]\n[scale]\n67 = [1, 1]\n", "mode 67 is listed twice"},
      {"modes = [67, 68]\n[scale]\n67 = [1, 1]\n", "scale lacks mode 68"},
      {"modes = [67]\n[scale]\n67 = [1, 0]\n", "scale of mode 67"},
      {"modes = [67]\n[scale]\n67 = [1, 1]\n99 = [1, 1]\n", "scale names mode 99"},
      {"modes = [67]\n", "[scale] must give"},
      {"modes = [67]\nentry = 3\n[scale]\n67 = [1, 1]\n", "entries must be written [[entry]]"},
  };
  for (const Case& c : cases) {
    vtlayout::Source src;
    std::string error;
    EXPECT_FALSE(vtlayout::parseSource(c.text, "t.toml", src, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

// The tables the program links are the data set's source, entry by entry,
// in the source's mode order; and the named constants are its indexes.
TEST(LayoutTables, GeneratedTablesHoldTheSource) {
  vtlayout::Source src;
  std::string error;
  ASSERT_TRUE(vtlayout::readSource(std::string(VANTELO_SOURCE_DIR) + "/data/layout/layout.toml", src, error))
      << error;
  // Asserted before the loop, which indexes the generated arrays by the source's mode count and
  // would run past their end if they were shorter.
  ASSERT_EQ(size_t(kAppLayoutModeCount), src.modes.size());
  for (size_t row = 0; row < src.modes.size(); ++row) {
    EXPECT_EQ(kAppLayoutModes[row], src.modes[row]);
    const std::vector<int16_t> t = src.table(row);
    for (int i = 0; i < vtlayout::kTableSize; ++i)
      ASSERT_EQ(kAppLayoutTables[row].values[i], t[size_t(i)]) << "mode " << src.modes[row] << " entry " << i;
  }
  EXPECT_EQ(src.find("logical_width")->index, applayout::kLogicalWidth);
  EXPECT_EQ(src.find("demo_form_width")->index, applayout::kDemoFormWidth);
  // The rule as the tables hold it: the 240 family alike, 320×320 four
  // thirds, the large modes twice.
  const int16_t* v = nullptr;
  // Mode 68 is the row the others are measured against. The pointer stays null if the source no
  // longer lists it, and the assert then stops the test before it is used.
  for (size_t row = 0; row < src.modes.size(); ++row)
    if (src.modes[row] == 68) v = kAppLayoutTables[row].values;
  ASSERT_NE(v, nullptr);
  for (size_t row = 0; row < src.modes.size(); ++row) {
    const int16_t w = kAppLayoutTables[row].values[applayout::kDemoFormWidth];
    const uint16_t m = src.modes[row];
    const int16_t base = v[applayout::kDemoFormWidth];
    // Adding 1 before dividing by 3 rounds to the nearest whole number for a base of 0 or more:
    // 200 gives 801 / 3 = 267, and 100 gives 401 / 3 = 133.
    EXPECT_EQ(w, m <= 69 ? base : m == 70 ? int16_t((base * 4 + 1) / 3) : int16_t(base * 2)) << "mode " << m;
  }
}

}  // namespace
