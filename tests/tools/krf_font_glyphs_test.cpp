// The framework's font manager over glyphs rendered by the data tool's font
// writer: widths follow the rendered glyphs, text is measured, aligned and
// broken into lines that fit, and drawn ink lands inside the line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

// Renders a small font with the data tool, packs the same font into a blob set, and lets the font
// manager measure, break and draw text with it. The fixture keeps the rendered pictures, and the
// tests take their expected widths and heights from those rather than from fixed numbers. Graphics
// must be running on the headless backend before the application and the font manager are made;
// teardown goes the other way, users before what they use.
const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};
constexpr uint16_t kFont = 300;
// Glyph p of the rendered font stands for character p here, so this list and its 16-bit twin must
// hold the same characters in the same order.
const char kRepertoire[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,'!? ";
const char16_t kRepertoire16[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,'!? ";

class GlyphApp : public CKRFApplication {
 public:
  GlyphApp() { resources_ = new CKRFResourceManager(this); }
  KRStatus startGraphics() {
    graphics_ = new CKRFGraphics(this);
    return graphics_->init(kModes, 1);
  }
};

class FontGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(240, 320);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 1024;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    ASSERT_EQ(KRStartGraphics(), 0);
    app = std::make_unique<GlyphApp>();
    ASSERT_EQ(app->startGraphics(), 0);

    vtdata::FontOptions f;
    f.pixelSize = 12;
    f.repertoire = kRepertoire;
    f.baseId = kFont;
    std::string error;
    ASSERT_TRUE(vtdata::renderFontGlyphs(f, glyphs, error)) << error;
    std::vector<uint8_t> res;
    // The same options go to both calls, so the pictures kept in glyphs match the packed set, and
    // baseId makes kFont the number the tests ask for.
    ASSERT_TRUE(vtdata::writeFontBst(f, vtdata::BstOptions{kKRBlobFormat4444, kKRBlobStoreLz}, res, error)) << error;
    set = std::make_unique<KRBlobSet>();
    ASSERT_EQ(set->parse(res.data(), uint32_t(res.size()), 0), 0);
    fonts = std::make_unique<CKRFFontManager>(app.get());
    ASSERT_EQ(fonts->init(kRepertoire16), 0);
  }
  void TearDown() override {
    fonts.reset();
    set.reset();
    app.reset();
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }
  // Finds the character's position in the repertoire and returns the width of the picture at that
  // position, or -1 for a character the font lacks.
  int glyphWidth(char c) const {
    for (size_t p = 0; kRepertoire[p]; ++p)
      if (kRepertoire[p] == c) return glyphs[p].image.width;
    return -1;
  }

  std::vector<vtdata::SpriteSource> glyphs;
  std::unique_ptr<GlyphApp> app;
  std::unique_ptr<KRBlobSet> set;
  std::unique_ptr<CKRFFontManager> fonts;
};

}  // namespace

TEST_F(FontGlyphs, WidthsFollowTheRenderedGlyphs) {
  EXPECT_EQ(fonts->getLineHeight(kFont), glyphs[0].image.height);
  // The space width expected is that of the first glyph, A, and not that of the space picture at
  // the end of the repertoire.
  EXPECT_EQ(fonts->getSpaceWidth(kFont), glyphWidth('A'));
  for (char c : std::string("AWil.0'")) EXPECT_EQ(fonts->getCharWidth(char16_t(c), kFont), glyphWidth(c)) << c;
  EXPECT_LT(fonts->getCharWidth(u'i', kFont), fonts->getCharWidth(u'W', kFont));
  // One pixel follows each glyph, the last included, so three characters add 3 to the sum of their
  // widths.
  const int want = (glyphWidth('W') + 1) + (glyphWidth('i') + 1) + (glyphWidth('!') + 1);
  EXPECT_EQ(fonts->getTextWidth(u"Wi!", kFont), want);
}

TEST_F(FontGlyphs, AlignmentAndLinesThatFit) {
  const char16_t* word = u"Spin";
  const int w = fonts->getTextWidth(word, kFont);
  // Alignment 1 centres and rounds down, 2 sets the word to the right: a 31-pixel word in 100
  // pixels would start at 34 or at 69.
  EXPECT_EQ(fonts->getAlignOffset(word, 100, 1, kFont), (100 - w) / 2);
  EXPECT_EQ(fonts->getAlignOffset(word, 100, 2, kFont), 100 - w);

  const char16_t* text = u"Spin the wheel, call a letter and solve the puzzle before the others do.";
  const int width = 80;
  uint16_t chars = 0, lines = 0;
  KRRect size;
  fonts->measureTextBlock(text, width, kFont, &chars, &lines, &size);
  EXPECT_GE(lines, 3);
  EXPECT_LE(size.width, width);
  EXPECT_EQ(size.height, lines * fonts->getLineHeight(kFont));
  // Every line found fits the width and ends at a word.
  uint16_t pos = 0;
  int counted = 0;
  const uint16_t length = uint16_t(std::char_traits<char16_t>::length(text));
  while (pos < length) {
    uint16_t n = fonts->findLineBreak(text, pos, width, kFont, false);
    // A line of no characters would leave pos where it is and the loop would never end, so this
    // has to stop the test.
    ASSERT_GT(n, 0);
    EXPECT_LE(fonts->getTextWidth(text + pos, kFont, n), width);
    if (pos + n < length) {
      EXPECT_EQ(text[pos + n], u' ');
    }
    pos = uint16_t(pos + n);
    while (text[pos] == u' ') ++pos;
    ++counted;
  }
  EXPECT_EQ(counted, lines);
}

TEST_F(FontGlyphs, DrawnInkStaysOnItsLine) {
  CKRFGraphics* g = app->graphics();
  // The screen is cleared to 0 first, so a pixel that is not 0 after the drawing counts as ink.
  g->fillRect(0, 0, 240, 320, 0);
  g->flip();
  g->invalidateAll();
  const int x = 20, y = 40, width = 120;
  fonts->drawTextLine(u"Ruvanto's turn", x, y, width, 1, kFont, 255);
  g->flip();
  const KRPlane* s = KRGetScreenPlane();
  const int h = fonts->getLineHeight(kFont);
  int inside = 0, outside = 0;
  for (int py = 0; py < 320; ++py)
    for (int px = 0; px < 240; ++px) {
      if (!s->pixels16()[size_t(py) * s->pitch + px]) continue;
      bool in = px >= x && px < x + width && py >= y && py < y + h;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}
