// The push button of the game screen: one width whatever its caption, the
// framework button's frames and caption, and moving it sideways.
#include "game/gadgets/app_gadget_mybutton.h"

#include "support/game_art_fixture.h"

namespace {

using namespace gametest;

// The layout's button width (entry 783) is 40 in the fixture.
constexpr int kWidth = 40;

using MyButtonTest = GameArtTest;

TEST_F(MyButtonTest, MeasuresOneWidthWhateverTheCaption) {
  struct Case {
    const char* name;
    const char16_t* caption;
    uint32_t alignment;
    int16_t padding;
    KRRect want;  // at anchor (120, 40)
  } cases[] = {
      {"short caption", u"AB", 0, 0, {120, 40, kWidth, 10}},
      {"caption wider than the button", u"BUY A VOWEL NOW", 0, 0, {120, 40, kWidth, 10}},
      {"no caption", nullptr, 0, 0, {120, 40, kWidth, 10}},
      {"padding", u"AB", 0, 3, {120, 40, kWidth + 6, 16}},
      {"centred", u"AB", 1, 0, {100, 40, kWidth, 10}},
      {"right", u"AB", 2, 0, {80, 40, kWidth, 10}},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAppGadgetMyButton* b = add<CAppGadgetMyButton>(actionButton(id++, 120, 40, c.caption, c.alignment, c.padding));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect().x, c.want.x);
    EXPECT_EQ(b->rect().y, c.want.y);
    EXPECT_EQ(b->rect().width, c.want.width);
    EXPECT_EQ(b->rect().height, c.want.height);
  }
  // Text and font changes keep the width.
  CAppGadgetMyButton* b = add<CAppGadgetMyButton>(actionButton(id++, 120, 40, u"AB"));
  b->setText(u"SOLVE THE PUZZLE");
  EXPECT_EQ(b->rect().width, kWidth);
  b->replaceText(u"SOLVE", u"");
  EXPECT_EQ(b->rect().width, kWidth);
  b->setFont(0xFFFF);
  EXPECT_EQ(b->rect().width, kWidth);
  EXPECT_EQ(b->rect().height, 10);  // the cap's height
}

// The frame is tiled up to the right cap and the caption centred in it.
TEST_F(MyButtonTest, DrawsTheFrameOfItsStateAndTheCaption) {
  CAppGadgetMyButton* b = add<CAppGadgetMyButton>(actionButton(1, 30, 80, u"AB"));
  ASSERT_NE(b, nullptr);
  auto frameIs = [&](uint16_t left) {
    // Left cap 30..37, middle tiles 38..61, right cap 62..69.
    return pixel(30, 81) == colourOf(left) && pixel(38, 81) == colourOf(uint16_t(left + 1)) &&
           pixel(61, 81) == colourOf(uint16_t(left + 1)) && pixel(62, 81) == colourOf(uint16_t(left + 2)) &&
           pixel(69, 81) == colourOf(uint16_t(left + 2)) && pixel(70, 81) == 0;
  };
  drawAll(b);
  EXPECT_TRUE(frameIs(kButtonLeft));
  // "AB" is 10 wide in 40: from x + 15, at y + (10 - 6) / 2.
  EXPECT_EQ(pixel(45, 82), kGlyphColour);
  EXPECT_EQ(pixel(44, 82), colourOf(kButtonMiddle));
  ASSERT_EQ(root->handlePen(1, 40, 85), 1);
  drawAll(b);
  EXPECT_TRUE(frameIs(kPressedLeft));
  root->handlePen(0, 200, 200);
  root->setFocus(1);
  drawAll(b);
  EXPECT_TRUE(frameIs(kFocusedLeft));
}

TEST_F(MyButtonTest, MovesSideways) {
  CAppGadgetMyButton* vowel = add<CAppGadgetMyButton>(actionButton(1011, 120, 40, u"A", 1));
  KRFGadgetTemplate right = actionButton(1013, 0, 40, u"S");
  right.x.anchored = 1;
  right.x.anchorId = 1011;
  right.x.mode = 2;
  CAppGadgetMyButton* solve = add<CAppGadgetMyButton>(right);
  ASSERT_NE(vowel, nullptr);
  ASSERT_NE(solve, nullptr);
  EXPECT_EQ(vowel->rect().x, 100);
  EXPECT_EQ(solve->rect().x, 140);
  vowel->moveBy(-kWidth / 2);
  EXPECT_EQ(vowel->rect().x, 80);
  root->layoutGadget(1013);
  EXPECT_EQ(solve->rect().x, 120);
  // An anchored button keeps its anchor and moves by its offset.
  solve->moveBy(5);
  EXPECT_EQ(solve->rect().x, 125);
  EXPECT_TRUE(solve->xAnchor().anchored);
}

}  // namespace
