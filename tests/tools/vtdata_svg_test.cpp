// SVG pictures: one element drawn alone into its box at a scale, with the
// sizes and straight (unpremultiplied) colours it was drawn with, and clear
// refusals that name the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tools/vtdata/vtdata_svg.h"

namespace {

// Solid pieces on whole units, a piece whose box is wider than its shapes,
// a half-transparent one, and a shape that covers another piece in the
// document (drawn alone, the piece must not show it).
const char kSheet[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">
  <rect id="red" x="2" y="3" width="4" height="3" fill="#FF0000"/>
  <rect id="cover" x="2" y="3" width="2" height="3" fill="#FFFFFF"/>
  <g id="split" transform="translate(10,0)">
    <rect x="0" y="0" width="3" height="2" fill="#0000FF"/>
    <rect x="3" y="0" width="3" height="2" fill="#FFFF00"/>
  </g>
  <g id="boxed">
    <rect x="20" y="0" width="10" height="10" fill="none"/>
    <rect x="24" y="4" width="2" height="2" fill="#00FF00"/>
  </g>
  <rect id="glass" x="0" y="20" width="4" height="4" fill="#C86432" fill-opacity="0.5"/>
  <g id="empty"/>
</svg>
)svg";

// The coordinates are pixels of the rendered picture, after scaling, counted from the top left of
// the drawn box and not in units of the document.
struct Probe {
  int x, y;
  uint32_t rgba;  // 0xRRGGBBAA
};

// Each test gets its own folder with a fresh sheet.svg. The directory is a member, so it exists
// before SetUp writes into it.
class SvgPictures : public ::testing::Test {
 protected:
  void SetUp() override { write("sheet.svg", kSheet); }
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before a test opens it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir.file(name)) << text; }
  TempDir dir;
};

TEST_F(SvgPictures, ElementsKeepTheirSizesAndColoursAtEachScale) {
  constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kYellow = 0xFFFF00FF, kGreen = 0x00FF00FF, kClear = 0;
  struct Case {
    const char* name;
    const char* element;
    vtdata::SvgScale scale;
    int width, height;
    std::vector<Probe> probes;
  };
  // Sizes are units times the scale: "red" is 4 by 3, and at 4/3 that is 5.33 by 4, so 5 by 4. In
  // "boxed" the green square starts 4 units into the box, so at twice it covers pixels 8 to 11,
  // and the probes at 7 and 12 must be clear. The probes of "split" lie on both sides of the join,
  // where a blended edge would show.
  const Case cases[] = {
      {"solid, alone under a covering shape", "red", {1, 1}, 4, 3, {{0, 0, kRed}, {3, 2, kRed}}},
      {"twice the size", "red", {2, 1}, 8, 6, {{0, 0, kRed}, {7, 5, kRed}}},
      {"four thirds, rounded to the nearest", "red", {4, 3}, 5, 4, {{0, 0, kRed}, {4, 3, kRed}}},
      {"a join on a whole unit", "split", {1, 1}, 6, 2, {{2, 1, kBlue}, {3, 0, kYellow}}},
      {"the join stays exact at twice", "split", {2, 1}, 12, 4, {{5, 3, kBlue}, {6, 0, kYellow}}},
      {"an invisible rect fixes the box", "boxed", {2, 1}, 20, 20,
       {{0, 0, kClear}, {7, 7, kClear}, {8, 8, kGreen}, {11, 11, kGreen}, {12, 12, kClear}, {19, 19, kClear}}},
      {"the whole document", "", {1, 1}, 40, 30, {{0, 0, kClear}, {5, 4, kRed}, {2, 3, 0xFFFFFFFF}}},
      {"the whole document at twice", "", {2, 1}, 80, 60, {{11, 7, kRed}, {4, 6, 0xFFFFFFFF}}},
  };
  // One opened file serves all cases, so a render must leave the document as it was: "red" is
  // drawn at three scales in turn.
  vtdata::SvgFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir.file("sheet.svg"), error)) << error;
  for (const Case& c : cases) {
    vtdata::RgbaImage img;
    ASSERT_TRUE(file.render(c.element, c.scale, img, error)) << c.name << ": " << error;
    EXPECT_EQ(img.width, c.width) << c.name;
    EXPECT_EQ(img.height, c.height) << c.name;
    // With a wrong size the probes could lie outside the picture, so they are skipped once the
    // mismatch is reported.
    if (img.width != c.width || img.height != c.height) continue;
    for (const Probe& p : c.probes) {
      const uint8_t* px = img.at(p.x, p.y);
      // Red is widened before the shift, because a value of 128 or more moved up by 24 would not
      // fit a signed int.
      const uint32_t got = (uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3];
      EXPECT_EQ(got, p.rgba) << c.name << " at (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST_F(SvgPictures, HalfTransparentPixelsKeepTheirStraightColour) {
  vtdata::RgbaImage img;
  std::string error;
  ASSERT_TRUE(vtdata::renderSvg(dir.file("sheet.svg"), "glass", {2, 1}, img, error)) << error;
  ASSERT_EQ(img.width, 8);
  // The rectangle fills its box on whole pixels, so there are no soft edges and each of the 64
  // pixels has the same colour.
  for (int i = 0; i < 8 * 8; ++i) {
    const uint8_t* p = img.rgba.data() + size_t(i) * 4;
    // Premultiplied, the colour would be about half: (100, 50, 25).
    EXPECT_NEAR(p[0], 0xC8, 1);
    EXPECT_NEAR(p[1], 0x64, 1);
    EXPECT_NEAR(p[2], 0x32, 1);
    // Half of 255 is 127.5, so 127 and 128 are both fair. The colours need the same margin: 200
    // premultiplied at alpha 128 is stored as 100, and dividing back gives 199.
    EXPECT_NEAR(p[3], 128, 1);
  }
}

TEST_F(SvgPictures, RefusalsNameTheFile) {
  write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect x=\"0\"");
  write("text.svg", "not a drawing at all\n");
  // The viewBox alone does not give the document a size; without width and height it is refused.
  write("unsized.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></svg>");
  struct Case {
    const char* file;
    const char* element;
    std::vector<std::string> expected;
  };
  // Ids containing '#' or '/' are refused for their form, with another message than a plausible id
  // that is not found. The element "empty" does exist but has nothing to draw, which is an error
  // too and not a picture without pixels.
  const Case cases[] = {
      {"sheet.svg", "frame_tl", {"sheet.svg", "no element with id 'frame_tl'"}},
      {"sheet.svg", "empty", {"sheet.svg", "'empty'", "empty"}},
      {"sheet.svg", "other.svg#red", {"sheet.svg", "not an element id"}},
      {"sheet.svg", "a/b", {"sheet.svg", "not an element id"}},
      {"broken.svg", "", {"broken.svg"}},
      {"broken.svg", "red", {"broken.svg"}},
      {"text.svg", "", {"text.svg"}},
      {"unsized.svg", "", {"unsized.svg", "width and a height"}},
      {"missing.svg", "red", {"missing.svg"}},
  };
  for (const Case& c : cases) {
    vtdata::RgbaImage img;
    // The message is new for each case, so text from an earlier refusal cannot satisfy a later
    // one.
    std::string error;
    EXPECT_FALSE(vtdata::renderSvg(dir.file(c.file), c.element, {1, 1}, img, error)) << c.file << " " << c.element;
    for (const std::string& e : c.expected)
      EXPECT_NE(error.find(e), std::string::npos) << c.file << " " << c.element << " -> " << error;
  }
}

TEST(SvgScale, SidesFollowTheLayoutRounding) {
  struct Case {
    double side;
    vtdata::SvgScale scale;
    int pixels;
  };
  // A side is rounded to the nearest pixel: 4 at 4/3 is 5.33, so 5, and 3.9999999 becomes 4, so a
  // tiny floating-point error costs no pixel. Zero stands for no usable size: sides that are zero,
  // negative, too small such as 0.3, or too large such as 5000, and scales with a zero on either
  // side, which also avoids the division by zero.
  const Case cases[] = {
      {4, {1, 1}, 4}, {4, {2, 1}, 8},     {4, {4, 3}, 5},    {3, {4, 3}, 4},       {1.5, {2, 1}, 3},
      {0.3, {1, 1}, 0}, {0, {1, 1}, 0},   {-4, {1, 1}, 0},   {5000, {1, 1}, 0},    {4, {0, 1}, 0},
      {4, {1, 0}, 0},   {3.9999999, {1, 1}, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vtdata::svgScaledSide(c.side, c.scale), c.pixels)
        << c.side << " at " << c.scale.numerator << "/" << c.scale.denominator;
}

}  // namespace
