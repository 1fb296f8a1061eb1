// The board button: its measure, the tiles and letters it draws in each
// state, characters that are not letters, and captions from strings.
#include "game/gadgets/app_gadget_boardbutton.h"

#include "support/game_art_fixture.h"

namespace {

using namespace gametest;
using B = CAppGadgetBoardButton;

// The layout of the fixture: tiles 2 right of and 1 below the button's
// corner, 3 apart; glyphs centred in 10 and 3 below the tile's top, 2 more
// when pressed. Tiles are 10 wide (the pressed one 8), so a step is 13.
constexpr int kStep = 13, kTilesLeft = 2, kTilesTop = 1, kGlyphTop = 3, kDrop = 2;

// A menu entry as the title form adds it.
KRFGadgetTemplate menuEntry(uint16_t id, int16_t x, int16_t y, const char16_t* caption, uint32_t alignment = 0) {
  KRFGadgetTemplate t = simpletest::placed(id, x, y, alignment);
  t.kind = 16;
  t.y.mode = 3;
  t.focusColour = 0xF800;
  t.focusAlpha = 255;
  t.button.caption = caption;
  t.button.normal[0] = 3331;
  t.button.font = kFont;
  t.button.minWidth = 44;
  return t;
}

using BoardButtonTest = GameArtTest;

TEST_F(BoardButtonTest, MeasuresATileAndAGapPerCharacter) {
  struct Case {
    const char* name;
    const char16_t* caption;
    uint32_t alignment;
    KRRect want;  // at anchor (120, 40)
  } cases[] = {
      {"five letters", u"HELLO", 0, {120, 40, 5 * kStep - 3, 12}},
      {"one letter: a tile", u"A", 0, {120, 40, 10, 12}},
      {"spaces count", u"A B", 0, {120, 40, 3 * kStep - 3, 12}},
      {"no caption", nullptr, 0, {120, 40, 0, 12}},
      {"empty caption", u"", 0, {120, 40, 0, 12}},
      {"centred", u"HELLO", 1, {120 - 31, 40, 62, 12}},
      {"right", u"HELLO", 2, {120 - 62, 40, 62, 12}},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    B* b = add<B>(menuEntry(id++, 120, 40, c.caption, c.alignment));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect().x, c.want.x);
    EXPECT_EQ(b->rect().y, c.want.y);
    EXPECT_EQ(b->rect().width, c.want.width);
    EXPECT_EQ(b->rect().height, c.want.height);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->isEnabled(), 1);
  }
}

// "AB CD": four tiles a step apart with a gap of one step for the space;
// each letter centred in the glyph band. Pressed: the pressed tile and the
// letters lower and centred in its width; focused: the lit tile, and no
// focus fill anywhere.
TEST_F(BoardButtonTest, DrawsATilePerCharacterInEachState) {
  B* b = add<B>(menuEntry(1, 20, 50, u"AB CD"));
  ASSERT_NE(b, nullptr);
  const int x0 = 20 + kTilesLeft, y0 = 50 + kTilesTop;
  struct Case {
    const char* name;
    uint16_t tile;
    int glyphX, glyphY;  // from the tile's corner
  } cases[] = {
      {"normal", kTile, (10 - 4) / 2, kGlyphTop},
      {"pressed", kPressedTile, (8 - 4) / 2, kGlyphTop + kDrop},
      {"focused", kFocusedTile, (10 - 4) / 2, kGlyphTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tile == kPressedTile) {
      ASSERT_EQ(root->handlePen(1, 25, 55), 1);
    }
    if (c.tile == kFocusedTile) {
      root->handlePen(0, 200, 200);
      root->setFocus(1);
      ASSERT_TRUE(b->isFocused());
    }
    drawAll(b);
    for (int i : {0, 1, 3, 4}) {
      SCOPED_TRACE(i);
      const int x = x0 + i * kStep;
      EXPECT_EQ(pixel(x, y0), colourOf(c.tile));
      EXPECT_EQ(pixel(x + c.glyphX, y0 + c.glyphY), kGlyphColour);
      EXPECT_EQ(pixel(x + c.glyphX, y0 + c.glyphY - 1), colourOf(c.tile));
      EXPECT_EQ(pixel(x + c.glyphX - 1, y0 + c.glyphY), colourOf(c.tile));
    }
    // The space: nothing between the second and the fourth tile, nor left
    // of the first (no focus fill).
    EXPECT_EQ(count({int16_t(x0 + kStep + 10), int16_t(y0), int16_t(kStep + 3), 12}, 0), (kStep + 3) * 12);
    EXPECT_EQ(count({20, 50, kTilesLeft, 13}, 0), kTilesLeft * 13);
    EXPECT_EQ(count({0, 0, 240, 320}, 0xF800), 0);
    // Four tiles, 24 glyph pixels on each.
    EXPECT_EQ(count({0, 0, 240, 320}, kGlyphColour), 4 * 24);
  }
}

TEST_F(BoardButtonTest, OtherCharactersAreDrawnInTheFontCentredInTheBand) {
  B* b = add<B>(menuEntry(1, 20, 50, u"1?"));
  ASSERT_NE(b, nullptr);
  drawAll(b);
  // "1" is 5 wide with its spacing: (10 - 5) / 2 into the band.
  const int x0 = 20 + kTilesLeft, y0 = 50 + kTilesTop + kGlyphTop;
  EXPECT_EQ(pixel(x0 + 2, y0), kGlyphColour);
  EXPECT_EQ(pixel(x0 + 1, y0), colourOf(kTile));
  EXPECT_EQ(pixel(x0 + kStep + 2, y0), kGlyphColour);
  EXPECT_EQ(count({0, 0, 240, 320}, kGlyphColour), 2 * 24);
}

TEST_F(BoardButtonTest, CaptionsFromStringsAreMeasuredAgain) {
  putString(700, "PLAY");
  B* b = add<B>(menuEntry(1, 20, 50, u"A"));
  ASSERT_NE(b, nullptr);
  b->setValue(700);
  EXPECT_EQ(std::u16string(b->getText()), u"PLAY");
  EXPECT_EQ(b->rect().width, 4 * kStep - 3);
  b->setValue(701);  // no such string
  EXPECT_EQ(b->getText(), nullptr);
  EXPECT_EQ(b->rect().width, 0);
  b->setText(u"AB");
  b->replaceText(u"B", u"BCD");
  EXPECT_EQ(b->rect().width, 4 * kStep - 3);
  // Nothing is drawn without a caption.
  b->setText(u"");
  drawAll(b);
  EXPECT_EQ(count({0, 0, 240, 320}, colourOf(kTile)), 0);
}

}  // namespace
