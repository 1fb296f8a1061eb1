// Bitmap fonts: the repertoire's class starts and the glyph search, widths,
// line breaking and alignment, block measuring, and drawing through the
// graphics facade onto the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/kr_image_test_util.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

namespace {

const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};

class FontApp : public CKRFApplication {
 public:
  FontApp() { resources_ = new CKRFResourceManager(this); }
  KRStatus startGraphics() {
    graphics_ = new CKRFGraphics(this);
    return graphics_->init(kModes, 1);
  }
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  std::vector<std::string> reports;
};

constexpr uint16_t kFont = 100;
constexpr int kHeight = 8;
const char16_t kFull[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'.,!?";

// Palette colour of index i: distinct, never 0.
uint16_t colourOf(int i) { return uint16_t(0x0821 * (i % 30 + 1) + (i / 30)); }

// Glyph p of the repertoire: width 3 + p % 3 ("A" is 3 wide, the space
// advance), 8 high, every pixel palette index p + 1, except the apostrophe,
// whose right column is index 200 so that mirroring shows.
krtest::BlobDesc glyph(int p, char16_t c) {
  krtest::BlobDesc b;
  b.id = uint16_t(kFont + p);
  b.width = uint16_t(3 + p % 3);
  b.height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < b.width; ++x) b.pixels.push_back(uint8_t(c == u'\'' && x == b.width - 1 ? 200 : p + 1));
  b.pixelField = uint16_t(b.pixels.size());
  return b;
}

int widthOf(const char16_t* rep, char16_t c) {
  for (int p = 0; rep[p]; ++p)
    if (rep[p] == c) return 3 + p % 3;
  return -1;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    b->setClientSize(240, 320);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 512;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    ASSERT_EQ(KRStartGraphics(), 0);
    app = std::make_unique<FontApp>();
    ASSERT_EQ(app->startGraphics(), 0);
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
  // Loads glyphs for the repertoire at kFont and starts the font manager.
  void load(const char16_t* rep) {
    std::vector<krtest::BlobDesc> blobs;
    for (int p = 0; rep[p]; ++p) blobs.push_back(glyph(p, rep[p]));
    std::vector<uint16_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = colourOf(i);
    krtest::Bytes res = krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, palette, 0, blobs);
    set = std::make_unique<KRBlobSet>();
    ASSERT_EQ(set->parse(res.data(), uint32_t(res.size()), 0), 0);
    fonts = std::make_unique<CKRFFontManager>(app.get());
    ASSERT_EQ(fonts->init(rep), 0);
  }
  uint16_t pixel(int x, int y) const {
    const KRPlane* s = KRGetScreenPlane();
    return s->pixels16()[size_t(y) * s->pitch + x];
  }
  void clearScreen() {
    app->graphics()->fillRect(0, 0, 240, 320, 0);
    app->graphics()->flip();
  }

  std::unique_ptr<FontApp> app;
  std::unique_ptr<KRBlobSet> set;
  std::unique_ptr<CKRFFontManager> fonts;
};

}  // namespace

TEST_F(FontTest, InitNeedsTheApplicationsGraphicsAndARepertoire) {
  CKRFFontManager orphan(nullptr);
  EXPECT_EQ(orphan.init(u"A"), kKRErrMissingService);

  CKRFFontManager f(app.get());
  EXPECT_EQ(f.init(nullptr), kKRErrMissingService);
  FontApp bare;  // no graphics facade
  CKRFFontManager g(&bare);
  EXPECT_EQ(g.init(u"A"), kKRErrMissingService);
  ASSERT_EQ(bare.reports.size(), 1u);
  EXPECT_EQ(bare.reports[0].rfind(".\\krf_font_manager:", 0), 0u) << bare.reports[0];
  EXPECT_TRUE(bare.reports[0].ends_with(":-50"));
  EXPECT_EQ(g.graphics(), nullptr);
  EXPECT_EQ(f.typeId(), kKRFTypeFontManager);
}

TEST_F(FontTest, ClassStartsOfTheRepertoire) {
  struct Case {
    const char16_t* rep;
    int upper, lower, digit, other;  // -1: absent
  } cases[] = {
      // Upper, lower, digits, punctuation: "B" is the first character of
      // none of the three starts, so the other class starts at 1.
      {kFull, 0, 26, 52, 1},
      // An other-class first character is followed by the next one.
      {u".,A", 2, -1, -1, 1},
      {u"A0", 0, -1, 1, -1},
      {u"", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rep, c.rep + std::char_traits<char16_t>::length(c.rep)).size());
    CKRFFontManager f(app.get());
    ASSERT_EQ(f.init(c.rep), 0);
    const int want[4] = {c.upper, c.lower, c.digit, c.other};
    for (int cls = 0; cls < 4; ++cls) {
      EXPECT_EQ(f.hasClass(cls), want[cls] >= 0) << cls;
      if (want[cls] >= 0) {
        EXPECT_EQ(f.classStart(cls), want[cls]) << cls;
      }
    }
  }
}

TEST_F(FontTest, GlyphSearchByClassAndCaseFolding) {
  CKRFFontManager f(app.get());
  ASSERT_EQ(f.init(kFull), 0);
  EXPECT_EQ(f.getGlyphIndex(u'A', 7), 7);
  EXPECT_EQ(f.getGlyphIndex(u'B', 7), 8);  // found from 0
  EXPECT_EQ(f.getGlyphIndex(u'a', 7), 7 + 26);
  EXPECT_EQ(f.getGlyphIndex(u'9', 7), 7 + 61);
  EXPECT_EQ(f.getGlyphIndex(u'.', 7), 7 + 63);  // found from position 1
  EXPECT_EQ(f.getGlyphIndex(u'#', 7), CKRFFontManager::kNoGlyph);
  EXPECT_EQ(f.getGlyphIndex(u'\u00E9', 7), CKRFFontManager::kNoGlyph);

  CKRFFontManager upperOnly(app.get());
  ASSERT_EQ(upperOnly.init(u"AB0."), 0);
  EXPECT_EQ(upperOnly.getGlyphIndex(u'a', 0), 0);  // drawn with the glyph of "A"
  EXPECT_EQ(upperOnly.getGlyphIndex(u'b', 0), 1);
  CKRFFontManager lowerOnly(app.get());
  ASSERT_EQ(lowerOnly.init(u"ab"), 0);
  EXPECT_EQ(lowerOnly.getGlyphIndex(u'B', 0), 1);

  // An index that would reach or wrap past 0xFFFF is no glyph.
  EXPECT_EQ(f.getGlyphIndex(u'A', 0xFFFE), 0xFFFE);
  EXPECT_EQ(f.getGlyphIndex(u'B', 0xFFFE), CKRFFontManager::kNoGlyph);
  EXPECT_EQ(f.getGlyphIndex(u'C', 0xFFFE), CKRFFontManager::kNoGlyph);
}

TEST_F(FontTest, WidthsAndMetrics) {
  load(kFull);
  EXPECT_EQ(fonts->getLineHeight(kFont), kHeight);
  EXPECT_EQ(fonts->getSpaceWidth(kFont), 3);  // the width of "A"
  EXPECT_EQ(fonts->getCharSpacing(kFont), 1);
  EXPECT_EQ(fonts->getMetricA(kFont), 2);
  EXPECT_EQ(fonts->getMetricB(kFont), 2);
  EXPECT_EQ(fonts->getCharWidth(u'B', kFont), 4);
  EXPECT_EQ(fonts->getCharWidth(u' ', kFont), 3);
  EXPECT_EQ(fonts->getCharWidth(u'#', kFont), 3);  // missing: the space advance
  // B 4+1, C 5+1, space 3, missing 3 (no spacing without glyph).
  EXPECT_EQ(fonts->getTextWidth(u"BC #", kFont), 5 + 6 + 3 + 3);
  EXPECT_EQ(fonts->getTextWidth(u"BC #", kFont, 2), 11);
  EXPECT_EQ(fonts->getTextWidth(u"", kFont), 0);
  EXPECT_EQ(fonts->getTextWidth(nullptr, kFont), 0);
}

TEST_F(FontTest, GlyphsPastTheSpriteMapAreMissing) {
  load(kFull);
  // A font whose glyphs lie beyond the 512-entry map: nothing to draw, and
  // every character advances by the (empty) space width.
  EXPECT_FALSE(fonts->hasGlyph(u'A', 600));
  EXPECT_EQ(fonts->getCharWidth(u'A', 600), 0);
  EXPECT_EQ(fonts->drawChar(u'A', 0, 0, false, 600, 255), 0);
  EXPECT_EQ(fonts->getTextWidth(u"ABC", 600), 0);
  EXPECT_EQ(fonts->findLineBreak(u"ABC DEF", 0, 10, 600, false), 7);
  // A font straddling the map's end: "A" at 500 is empty, "Z" at 525 past it.
  EXPECT_FALSE(fonts->hasGlyph(u'A', 500));
  EXPECT_FALSE(fonts->hasGlyph(u'Z', 500));
  EXPECT_EQ(fonts->getTextWidth(u"AZ", 500), 0);
}

TEST_F(FontTest, LineBreaks) {
  load(kFull);
  // Widths with spacing: A 4, B 5, C 6, D 4, E 5, F 6, space 3.
  struct Case {
    const char16_t* text;
    uint16_t start;
    int width;
    bool anywhere;
    uint16_t want;
  } cases[] = {
      {u"", 0, 100, false, 0},
      {u"ABC", 0, 100, false, 3},          // the rest of the text
      {u"AB\nCD", 0, 100, false, 2},       // a newline ends the line before it
      {u"\nAB", 0, 100, false, 0},
      {u"AB CD", 0, 15, false, 2},         // 4+5+3 = 12, "C" overflows: before the space
      {u"AB CD", 0, 15, true, 2},          // breaking anywhere: 3 before "C" less one
      {u"ABCDEF", 0, 20, false, 3},        // 4+5+6 = 15 fit, "D" makes 19, "E" 24: 4 fit, gives 3
      {u"ABCDEF", 0, 19, false, 3},        // exactly 19 still fits
      {u"AB CDEFA", 3, 12, false, 1},      // from 3: C 6, D 10, E 15 overflows: 2 fit, 1
      {u" ABCDEF", 0, 10, false, 1},       // a space at the start is no break
      {u"ABC", 0, 1, false, 1},            // narrower than one glyph: still one character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " width " << c.width << " anywhere " << c.anywhere
                                    << " len " << std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(fonts->findLineBreak(c.text, c.start, c.width, kFont, c.anywhere), c.want);
  }
  EXPECT_EQ(fonts->findLineBreak(u"AB", 5, 100, kFont, false), 0);  // a start past the text
}

TEST_F(FontTest, LineBreaksBackward) {
  load(kFull);
  struct Case {
    const char16_t* text;
    uint16_t end;
    int width;
    bool anywhere;
    uint16_t want;
  } cases[] = {
      {u"ABC", 0, 100, false, 0},
      {u"ABC", 3, 100, false, 3},        // reaching the start takes everything
      {u"AB\nCD", 5, 100, false, 2},     // back to the newline
      {u"AB CD", 5, 12, false, 2},       // D 4, C 10, the space makes 13: the line is "CD"
      {u"ABCDEF", 6, 15, false, 2},      // F 6, E 11, D 15, C 21 overflows: 3 fit, gives 2
      {u"ABCDEF", 6, 1, false, 1},
      {u"ABCDEF", 9, 100, false, 0},     // an end past the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "end " << c.end << " width " << c.width);
    EXPECT_EQ(fonts->findLineBreakBackward(c.text, c.end, c.width, kFont, c.anywhere), c.want);
  }
}

TEST_F(FontTest, AlignmentOffsets) {
  load(kFull);
  // "AB" is 9 wide.
  EXPECT_EQ(fonts->getAlignOffset(u"AB", 20, 0, kFont), 0);
  EXPECT_EQ(fonts->getAlignOffset(u"AB", 20, 1, kFont), 5);
  EXPECT_EQ(fonts->getAlignOffset(u"AB", 20, 2, kFont), 11);
  EXPECT_EQ(fonts->getAlignOffset(u"AB", 9, 2, kFont), 0);
  for (int a : {1, 2}) EXPECT_EQ(fonts->getAlignOffset(u"AB", 8, a, kFont), 0) << a;  // wider: left
}

TEST_F(FontTest, MeasuringABlock) {
  load(kFull);
  uint16_t chars = 99, lines = 99;
  KRRect size{5, 5, 5, 5};
  // Width 15: "AB" ends before the space that "C" overflows after; from
  // "C", the second space overflows and is the last space seen, so the
  // line is "CD " (13); the spaces left and one newline are skipped; "E".
  fonts->measureTextBlock(u"AB CD   \nE", 15, kFont, &chars, &lines, &size);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(chars, 3);
  EXPECT_EQ(size.width, 13);
  EXPECT_EQ(size.height, 3 * kHeight);
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, 0);

  fonts->measureTextBlock(u"", 15, kFont, &chars, &lines, &size);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(chars, 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  // Blank lines count; a width below one glyph still moves on.
  fonts->measureTextBlock(u"A\n\nB", 1, kFont, nullptr, &lines, nullptr);
  EXPECT_EQ(lines, 3);
  fonts->measureTextBlock(u"ABCDEF", 1, kFont, &chars, &lines, nullptr);
  EXPECT_EQ(lines, 6);
}

TEST_F(FontTest, MeasuringALongBlockMatchesItsLinesOneByOne) {
  // 60000 characters of words, runs of spaces and newlines: the block's
  // figures are those of its lines found one by one, each line's text
  // starting where the last one ended.
  load(kFull);
  std::u16string text;
  uint32_t seed = 3;
  while (text.size() < 60000) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 16;
    const int len = int(r % 9) + 1;
    for (int i = 0; i < len; ++i) text.push_back(kFull[(r + uint32_t(i) * 7) % 66]);
    text.append(r % 13 == 0 ? u"\n" : r % 5 == 0 ? u"   " : u" ");
  }
  for (int width : {1, 40, 120}) {
    SCOPED_TRACE(width);
    uint32_t wantLines = 0;
    uint16_t wantChars = 0;
    int wantWidest = 0;
    for (uint32_t pos = 0; text[pos] && pos < 0xFFFF;) {
      const uint16_t n = fonts->findLineBreak(text.c_str() + pos, 0, width, kFont, false);
      ++wantLines;
      wantChars = std::max(wantChars, n);
      wantWidest = std::max<int>(wantWidest, fonts->getTextWidth(text.c_str() + pos, kFont, n));
      pos += n;
      while (text[pos] == u' ') ++pos;
      if (text[pos] == u'\n') ++pos;
    }
    uint16_t chars = 0, lines = 0;
    KRRect size{};
    fonts->measureTextBlock(text.c_str(), width, kFont, &chars, &lines, &size);
    EXPECT_GT(wantLines, 1000u);
    EXPECT_EQ(lines, std::min<uint32_t>(wantLines, 0xFFFF));
    EXPECT_EQ(chars, wantChars);
    EXPECT_EQ(size.width, wantWidest);
    EXPECT_EQ(size.height, std::min<int32_t>(int32_t(wantLines) * kHeight, INT16_MAX));
  }
}

TEST_F(FontTest, DrawingALineAlignedWithApostrophes) {
  const char16_t* rep = u"AB'";
  load(rep);
  clearScreen();
  app->graphics()->invalidateAll();
  // A 4, B 5, ' 6 (5 wide + 1): the three apostrophes go mirrored, plain,
  // mirrored.
  fonts->drawTextLine(u"A'B''", 10, 20, 100, 0, kFont, 255);
  app->graphics()->flip();
  const uint16_t a = colourOf(1), b = colourOf(2), q = colourOf(3), qr = colourOf(200);
  EXPECT_EQ(pixel(10, 20), a);
  EXPECT_EQ(pixel(12, 27), a);
  EXPECT_EQ(pixel(13, 20), 0);  // the spacing gap
  // First apostrophe at 14, mirrored: its marked column is on the left.
  EXPECT_EQ(pixel(14, 20), qr);
  EXPECT_EQ(pixel(18, 20), q);
  EXPECT_EQ(pixel(20, 20), b);
  // Second at 25, plain; third at 31, mirrored.
  EXPECT_EQ(pixel(25, 20), q);
  EXPECT_EQ(pixel(29, 20), qr);
  EXPECT_EQ(pixel(31, 20), qr);
  EXPECT_EQ(pixel(35, 20), q);
  EXPECT_EQ(widthOf(rep, u'\''), 5);

  // Right alignment in 40: "AB" is 9 wide, drawn from 31; a space is not
  // drawn but advances.
  clearScreen();
  app->graphics()->invalidateAll();
  fonts->drawTextLine(u"A B", 0, 40, 40, 2, kFont, 255);
  app->graphics()->flip();
  // width 4 + 3 + 5 = 12: starts at 28.
  EXPECT_EQ(pixel(27, 40), 0);
  EXPECT_EQ(pixel(28, 40), a);
  EXPECT_EQ(pixel(31, 40), 0);
  EXPECT_EQ(pixel(35, 40), b);
}

TEST_F(FontTest, TextWiderThanItsWidthIsLeftAlignedAndStops) {
  load(u"AB'");
  clearScreen();
  app->graphics()->invalidateAll();
  // Offsets 0, 4, 8, 12, 16, ...: width 8 draws the glyphs at 0, 4 and 8
  // (a glyph starting exactly at the width is still drawn), then stops.
  fonts->drawTextLine(u"AAAAAAAA", 50, 60, 8, 2, kFont, 255);
  app->graphics()->flip();
  const uint16_t a = colourOf(1);
  EXPECT_EQ(pixel(50, 60), a);
  EXPECT_EQ(pixel(54, 60), a);
  EXPECT_EQ(pixel(58, 60), a);
  EXPECT_EQ(pixel(62, 60), 0);
}

TEST_F(FontTest, NothingIsDrawnOutsideTheDirtyRegion) {
  load(u"AB'");
  clearScreen();
  CKRFGraphics* g = app->graphics();
  g->clearUpdateRegion();  // no full redraw, no dirty cell
  fonts->drawTextLine(u"AB", 10, 20, 100, 0, kFont, 255);
  g->flip();
  EXPECT_EQ(pixel(10, 20), 0);
  g->invalidateRect(10, 20, 1, 1);
  fonts->drawTextLine(u"AB", 10, 20, 100, 0, kFont, 255);
  g->flip();
  EXPECT_EQ(pixel(10, 20), colourOf(1));
}

TEST_F(FontTest, DrawingABlockLineByLine) {
  load(u"AB'");
  clearScreen();
  app->graphics()->invalidateAll();
  // Width 9: "AB" per line; lines at y 0, 8, 16; the height 10 stops after
  // the line at 8 (the next would start at 16, below 0 + 10).
  fonts->drawTextBlock(u"AB AB AB AB", 0, 0, 9, 10, 0, kFont, 255);
  app->graphics()->flip();
  EXPECT_EQ(pixel(0, 0), colourOf(1));
  EXPECT_EQ(pixel(0, 8), colourOf(1));
  EXPECT_EQ(pixel(0, 16), 0);

  // A line far longer than any fixed buffer is drawn as far as it fits.
  std::u16string longLine(3000, u'A');
  clearScreen();
  app->graphics()->invalidateAll();
  fonts->drawTextBlock(longLine.c_str(), 0, 100, 1000, 8, 0, kFont, 255);
  app->graphics()->flip();
  EXPECT_EQ(pixel(0, 100), colourOf(1));
  EXPECT_EQ(pixel(236, 100), colourOf(1));
}

TEST_F(FontTest, ResetForgetsEverything) {
  load(kFull);
  EXPECT_EQ(fonts->reset(), 0);
  EXPECT_EQ(fonts->graphics(), nullptr);
  EXPECT_EQ(fonts->repertoire(), nullptr);
  EXPECT_EQ(fonts->repertoireLength(), 0);
  for (int cls = 0; cls < 4; ++cls) EXPECT_FALSE(fonts->hasClass(cls));
  EXPECT_EQ(fonts->getGlyphIndex(u'A', kFont), CKRFFontManager::kNoGlyph);
  EXPECT_EQ(fonts->drawChar(u'A', 0, 0, false, kFont, 255), 0);
  fonts->drawTextLine(u"A", 0, 0, 10, 0, kFont, 255);  // harmless
}
