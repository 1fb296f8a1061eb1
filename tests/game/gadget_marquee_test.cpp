// The caption strip: the caption's track, the game's three scrolling
// sequences, zero-duration commands, fades, the queue count and its texts,
// the looping sprite, a strip inside a placed group, and the saved state.
#include "game/gadgets/app_gadget_marquee.h"

#include <cstring>
#include <string>

#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "support/game_art_fixture.h"

namespace {

using namespace gametest;
using M = CKRFGadgetMarquee;

// The strip of the tests: 200 x 20 at (20, 100). "HELLO" is 25 wide and 6
// high, so its track runs x -12..212, y -3..23 from the strip's corner.
constexpr int16_t kStripX = 20, kStripY = 100, kStripW = 200, kStripH = 20;
constexpr int kCaptionMiddleX = 88, kCaptionMiddleY = 7;
constexpr int kCaptionBelowY = 20, kCaptionAboveY = -6;
constexpr int kCaptionRightX = 200, kCaptionLeftX = -24;

class MarqueeTest : public GameArtTest {
 protected:
  M* strip(uint16_t font = kFont, uint32_t alignment = 0, int16_t x = kStripX) {
    KRFGadgetTemplate t = M::makeTemplate(1290, x, kStripY, kStripW, kStripH, font, alignment);
    return add<M>(t);
  }
  // The game's opening of a caption: reset, the text, put it in place.
  void start(M* m, const char16_t* text, uint32_t placeKind) {
    ASSERT_EQ(m->queueCommand(M::kReset), 0);
    ASSERT_EQ(m->queueText(text), 0);
    ASSERT_EQ(m->queueCommand(placeKind, 0), 0);
    ASSERT_EQ(m->queueCommand(M::kFade, 0, 255), 0);
  }
  void frames(int n, uint32_t ticks = 10) {
    for (int i = 0; i < n; ++i) frame(ticks);
  }
  std::u16string text(const M* m) const {
    const char16_t* t = const_cast<M*>(m)->getText();
    return t ? std::u16string(t) : std::u16string(u"(none)");
  }
};

TEST_F(MarqueeTest, TagDefaultsAndRegistration) {
  M m;
  EXPECT_STREQ(m.name(), "gdtMrq");
  EXPECT_EQ(m.factorX(), 1024);
  EXPECT_EQ(m.factorY(), 1024);
  EXPECT_EQ(m.spriteImage(), 658);
  EXPECT_EQ(m.font(), 0xFFFF);
  EXPECT_EQ(m.isEnabled(), 1);
  EXPECT_FALSE(m.isTabStop());
  EXPECT_EQ(m.getGadget(), &m);
}

TEST_F(MarqueeTest, CreateTakesSizeFontAndAlignment) {
  struct Case {
    const char* name;
    uint32_t alignment;
    int16_t anchorX;
    int16_t wantX;
  } cases[] = {{"left", 0, 20, 20}, {"centred", 1, 120, 20}, {"right", 2, 220, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M* m = strip(kFont, c.alignment, c.anchorX);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rect().x, c.wantX);
    EXPECT_EQ(m->rect().y, kStripY);
    EXPECT_EQ(m->rect().width, kStripW);
    EXPECT_EQ(m->rect().height, kStripH);
    EXPECT_EQ(m->font(), kFont);
    EXPECT_EQ(m->queueCount(), 0);
    EXPECT_EQ(m->currentAlpha(), 0);
  }
}

TEST_F(MarqueeTest, MeasurePlacesTheCaptionOnItsTrack) {
  M* m = strip();
  m->setText(u"HELLO");
  EXPECT_EQ(m->captionWidth(), 25);
  EXPECT_EQ(m->lineHeight(), kLineHeight);
  EXPECT_EQ(m->captionX(), kCaptionMiddleX);
  EXPECT_EQ(m->captionY(), kCaptionMiddleY);
  // Without a font nothing is measured.
  m->setFont(0xFFFF);
  EXPECT_EQ(m->captionWidth(), 0);
  EXPECT_EQ(m->lineHeight(), 0);
}

// The category: it shows at once below the strip and rises into the middle
// in one second.
TEST_F(MarqueeTest, CategoryRisesFromBelowIntoTheMiddle) {
  M* m = strip();
  start(m, u"HELLO", M::kSlideDown);
  ASSERT_EQ(m->queueCommand(M::kSlideUp, 100), 0);
  EXPECT_EQ(m->queueCount(), 5);

  frame(10);  // the reset and the three commands after it act at once
  EXPECT_EQ(m->queueCount(), 1);
  EXPECT_EQ(text(m), u"HELLO");
  EXPECT_EQ(m->factorY(), 2048);
  EXPECT_EQ(m->captionX(), kCaptionMiddleX);
  EXPECT_EQ(m->captionY(), kCaptionBelowY);
  EXPECT_EQ(m->currentAlpha(), 255);
  // Below the strip the caption is cut away: nothing shows, above or below.
  drawAll(m);
  EXPECT_EQ(count({0, 0, 240, 320}, kGlyphColour), 0);

  frames(3);  // 30 of 100 ticks: factor 2048 - 307
  EXPECT_EQ(m->captionY(), -3 + 26 * 1741 / 2048 - 3);
  EXPECT_EQ(m->queueCount(), 1);
  frames(7);
  EXPECT_EQ(m->queueCount(), 0);
  EXPECT_EQ(m->factorY(), 1024);
  EXPECT_EQ(m->captionY(), kCaptionMiddleY);
  drawAll(m);
  const int left = kStripX + kCaptionMiddleX;
  EXPECT_EQ(firstRowWith(left, left + 25, kGlyphColour), kStripY + kCaptionMiddleY + 2);
  EXPECT_EQ(pixel(left, kStripY + kCaptionMiddleY + 2), kGlyphColour);
  // Left of it only the dark plate behind the caption.
  EXPECT_NE(pixel(left - 1, kStripY + kCaptionMiddleY + 2), kGlyphColour);
}

// A short message rises in, stays and leaves through the top; a long one
// scrolls across from right to left.
TEST_F(MarqueeTest, MessagesRunTheirTimedCommands) {
  struct Step {
    int frames;
    int captionX, captionY;
    int queued;
  };
  struct Case {
    const char* name;
    uint32_t placeKind;
    std::vector<std::pair<uint32_t, uint32_t>> moves;  // kind, ticks
    std::vector<Step> steps;                           // each after the ones before
  } cases[] = {
      {"short: in, stay, out",
       M::kSlideDown,
       {{M::kSlideUp, 80}, {M::kWait, 50}, {M::kSlideUp, 80}},
       {{1, kCaptionMiddleX, kCaptionBelowY, 3},
        {8, kCaptionMiddleX, kCaptionMiddleY, 2},
        {4, kCaptionMiddleX, kCaptionMiddleY, 2},
        {1, kCaptionMiddleX, kCaptionMiddleY, 1},
        {8, kCaptionMiddleX, kCaptionAboveY, 0}}},
      {"long: across from the right",
       M::kSlideRight,
       {{M::kSlideLeft, 100}, {M::kSlideLeft, 100}},
       {{1, kCaptionRightX, kCaptionMiddleY, 2},
        {5, -12 + 224 * 1536 / 2048 - 12, kCaptionMiddleY, 2},
        {5, kCaptionMiddleX, kCaptionMiddleY, 1},
        {10, kCaptionLeftX, kCaptionMiddleY, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M* m = strip();
    start(m, u"HELLO", c.placeKind);
    for (const auto& move : c.moves) ASSERT_EQ(m->queueCommand(move.first, move.second), 0);
    int step = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(step++);
      frames(s.frames);
      EXPECT_EQ(m->captionX(), s.captionX);
      EXPECT_EQ(m->captionY(), s.captionY);
      EXPECT_EQ(m->queueCount(), s.queued);
    }
    root->removeAllGadgets();
  }
}

TEST_F(MarqueeTest, ZeroDurationCommandsAfterAFinishedOneActInTheSameFrame) {
  M* m = strip(0xFFFF);
  ASSERT_EQ(m->queueCommand(M::kWait, 20), 0);
  ASSERT_EQ(m->queueCommand(M::kSetFont, kFont), 0);
  ASSERT_EQ(m->queueText(u"AB"), 0);
  ASSERT_EQ(m->queueCommand(M::kFade, 0, 128), 0);
  ASSERT_EQ(m->queueCommand(M::kWait, 30), 0);
  frame(10);
  EXPECT_EQ(m->queueCount(), 5);
  EXPECT_EQ(text(m), u"(none)");
  frame(10);  // the wait ends: font, text and fade follow at once
  EXPECT_EQ(m->queueCount(), 1);
  EXPECT_EQ(m->font(), kFont);
  EXPECT_EQ(text(m), u"AB");
  EXPECT_EQ(m->captionWidth(), 10);
  EXPECT_EQ(m->currentAlpha(), 128);
  frames(3);
  EXPECT_EQ(m->queueCount(), 0);
  // A reset command clears the caption but not what follows it.
  ASSERT_EQ(m->queueCommand(M::kReset), 0);
  ASSERT_EQ(m->queueCommand(M::kWait, 10), 0);
  frame(10);
  EXPECT_EQ(text(m), u"(none)");
  EXPECT_EQ(m->queueCount(), 1);
}

// A fade runs from the alpha the last one ended at; every step of it is
// drawn, since it marks the strip dirty.
TEST_F(MarqueeTest, FadesRunFromTheLastAlphaAndShowEveryStep) {
  M* m = strip();
  m->setText(u"HELLO");
  ASSERT_EQ(m->queueCommand(M::kFade, 100, 200), 0);
  clearScreen();
  frame(25);
  EXPECT_EQ(m->currentAlpha(), 50);
  EXPECT_EQ(m->startAlpha(), 0);
  EXPECT_TRUE(app->graphics()->isRectRecordDirty(m->rect()));
  m->redraw(255);  // as the handler draws: only what is dirty
  app->graphics()->flip();
  const uint16_t faded = pixel(kStripX + kCaptionMiddleX, kStripY + kCaptionMiddleY + 2);
  EXPECT_NE(faded, 0);
  EXPECT_NE(faded, kGlyphColour);

  frames(3, 25);
  EXPECT_EQ(m->currentAlpha(), 200);
  EXPECT_EQ(m->startAlpha(), 200);
  EXPECT_EQ(m->queueCount(), 0);
  // Without duration the target comes at once.
  ASSERT_EQ(m->queueCommand(M::kFade, 0, 20), 0);
  frame(1);
  EXPECT_EQ(m->currentAlpha(), 20);
  // A fade down: halfway from 20 to 0.
  ASSERT_EQ(m->queueCommand(M::kFade, 40, 0), 0);
  frame(20);
  EXPECT_EQ(m->currentAlpha(), 10);
}

TEST_F(MarqueeTest, TheQueueCountsItsCommandsAndOwnsItsTexts) {
  M* m = strip();
  EXPECT_EQ(m->queueCount(), 0);
  const int resets = app->idleResets;
  frame(10);
  EXPECT_EQ(app->idleResets, resets);  // an idle strip lets frames slow down
  ASSERT_EQ(m->queueText(u"NEVER SHOWN"), 0);
  ASSERT_EQ(m->queueText(u"NOR THIS"), 0);
  ASSERT_EQ(m->queueCommand(M::kWait, 100), 0);
  EXPECT_EQ(m->queueCount(), 3);
  frame(10);
  EXPECT_GT(app->idleResets, resets);
  EXPECT_EQ(text(m), u"NOR THIS");
  EXPECT_EQ(m->queueCount(), 1);
  // Dropping the queue frees the texts that never ran (the leak checker of
  // the sanitizer build would see them otherwise).
  ASSERT_EQ(m->queueText(u"DROPPED"), 0);
  m->flushCommands();
  EXPECT_EQ(m->queueCount(), 0);
  EXPECT_EQ(text(m), u"NOR THIS");
  // reset empties the queue and the caption.
  ASSERT_EQ(m->queueText(u"DROPPED TOO"), 0);
  m->reset();
  EXPECT_EQ(m->queueCount(), 0);
  EXPECT_EQ(text(m), u"(none)");
  EXPECT_EQ(m->captionWidth(), 0);
  // A strip deleted with texts queued frees them.
  ASSERT_EQ(m->queueText(u"LEFT IN THE QUEUE"), 0);
  root->removeAllGadgets();
}

TEST_F(MarqueeTest, TheSpriteLoopsWhileAnimating) {
  M* m = strip();
  m->setSpriteShown(1);
  drawAll(m);
  // Picture 658 (6 x 4) centred at the strip's top.
  const int spriteX = kStripX + (kStripW - 6) / 2;
  EXPECT_EQ(pixel(spriteX, kStripY), colourOf(658));
  EXPECT_EQ(pixel(spriteX - 1, kStripY), 0);
  EXPECT_EQ(count({kStripX, kStripY, kStripW, kStripH}, colourOf(658)), 24);

  frame(50);
  EXPECT_EQ(m->spriteImage(), 658);  // not animating
  m->setSpriteAnimating(1);
  const int resets = app->idleResets;
  frame(11);
  EXPECT_EQ(m->spriteImage(), 658);
  EXPECT_GT(app->idleResets, resets);
  frame(1);
  EXPECT_EQ(m->spriteImage(), 659);
  // Long frames count as 50 ticks: one picture a frame, 667 back to 658.
  for (int i = 0; i < 8; ++i) frame(200);
  EXPECT_EQ(m->spriteImage(), 667);
  frame(200);
  EXPECT_EQ(m->spriteImage(), 658);
  frame(12);
  drawAll(m);
  EXPECT_EQ(pixel(spriteX, kStripY), colourOf(659));
}

// A caption in the strip keeps its letters whole: the sprite, which would
// stand over the caption's middle, sparkles at both of its ends, and a dark
// plate lies behind it inside the strip only.
TEST_F(MarqueeTest, TheSpriteStandsBesideACaptionItWouldHide) {
  // A strip 8 high: the caption in its middle reaches up into the sprite's rows.
  constexpr int16_t kLow = 8;
  M* m = add<M>(M::makeTemplate(1290, kStripX, kStripY, kStripW, kLow, kFont, 0));
  start(m, u"HELLO", M::kSlideDown);
  ASSERT_EQ(m->queueCommand(M::kSlideUp, 10), 0);
  frames(3);
  ASSERT_EQ(m->queueCount(), 0);
  m->setSpriteShown(1);
  drawAll(m);
  const KRRect caption = {int16_t(kStripX + m->captionX()), int16_t(kStripY + m->captionY() + 2), 25,
                          int16_t(kLineHeight)};
  ASSERT_LT(caption.y, kStripY + 4);
  EXPECT_EQ(count(caption, colourOf(658)), 0);
  EXPECT_EQ(count({kStripX, kStripY, kStripW, kLow}, colourOf(658)), 2 * 24);
  const int left = caption.x - kLineHeight / 2 - 6, right = caption.x + caption.width + kLineHeight / 2;
  const int y = caption.y + (kLineHeight - 4) / 2;
  EXPECT_EQ(pixel(left, y), colourOf(658));
  EXPECT_EQ(pixel(right, y), colourOf(658));
  // The plate: behind the letters, never outside the strip.
  const uint16_t plate = pixel(caption.x - 1, caption.y);
  EXPECT_NE(plate, 0);
  EXPECT_NE(plate, kGlyphColour);
  EXPECT_EQ(count({0, 0, 240, kStripY}, plate), 0);
  EXPECT_EQ(count({0, int16_t(kStripY + kLow), 240, int16_t(320 - kStripY - kLow)}, plate), 0);
}

// A strip in a group placed away from the screen's corner shows its caption
// inside itself, wherever the group stands.
TEST_F(MarqueeTest, TheCaptionFollowsTheStripsPlaceOnTheScreen) {
  KRFGadgetTemplate g;
  g.id = 50;
  g.kind = kKRFGadgetKindGroup;
  g.x.position = 30;
  g.y.position = 60;
  g.group.width = 150;
  g.group.height = 50;
  auto* group = new CKRFGadgetHandler(root.get());
  ASSERT_EQ(root->addGadget(&g, group), 0);
  KRRect origin;
  group->getAbsoluteOrigin(&origin);
  ASSERT_EQ(origin.x, 30);
  ASSERT_EQ(origin.y, 60);
  KRFGadgetTemplate t = M::makeTemplate(1290, 10, 5, 100, 20, kFont);
  M* m = add<M>(t, group);
  ASSERT_NE(m, nullptr);
  m->setText(u"HI");
  // "HI" is 10 wide: the track runs -5..105, the caption stands at (45, 7).
  ASSERT_EQ(m->captionX(), 45);
  ASSERT_EQ(m->captionY(), 7);
  ASSERT_EQ(m->queueCommand(M::kFade, 0, 255), 0);
  frame(1);
  drawAll(m);
  EXPECT_EQ(firstRowWith(30 + 10 + 45, 30 + 10 + 55, kGlyphColour), 60 + 5 + 7 + 2);
  EXPECT_EQ(pixel(30 + 10 + 45, 60 + 5 + 7 + 2), kGlyphColour);
  EXPECT_EQ(count({0, 0, 240, 320}, kGlyphColour), count({40, 65, 100, 20}, kGlyphColour));
}

// ---------------------------------------------------------------------------
// Saved state

TEST_F(MarqueeTest, SavedStateRestoresCaptionFactorsAndQueue) {
  M* m = strip();
  start(m, u"HELLO", M::kSlideDown);
  ASSERT_EQ(m->queueCommand(M::kSlideUp, 100), 0);
  frame(10);
  frames(3);  // part way: a restored slide starts again from its beginning
  ASSERT_EQ(m->queueText(u"NEXT"), 0);
  ASSERT_EQ(m->queueCommand(M::kFade, 40, 100), 0);
  const Bytes data = save(m);
  // fx, fy, start alpha, font, "HELLO" with its terminator, the count, then
  // three commands of 17 bytes and the text of one.
  EXPECT_EQ(data.size(), size_t(2 + 2 + 1 + 2 + 2 + 12 + 2 + 3 * 17 + 10));

  M* copy = strip(0xFFFF);
  ASSERT_EQ(copy->queueText(u"REPLACED"), 0);
  ASSERT_EQ(load(copy, data), 0);
  EXPECT_EQ(text(copy), u"HELLO");
  EXPECT_EQ(copy->factorY(), 2048);
  EXPECT_EQ(copy->startAlpha(), 255);
  EXPECT_EQ(copy->font(), kFont);
  EXPECT_EQ(copy->queueCount(), 3);
  EXPECT_EQ(copy->captionY(), kCaptionBelowY);
  frames(10);
  EXPECT_EQ(copy->captionY(), kCaptionMiddleY);
  EXPECT_EQ(text(copy), u"NEXT");
  frames(4);
  EXPECT_EQ(copy->currentAlpha(), 100);
  EXPECT_EQ(copy->queueCount(), 0);
  // Writing what was read gives the same bytes.
  M* again = strip();
  ASSERT_EQ(load(again, data), 0);
  EXPECT_EQ(save(again), data);
}

TEST_F(MarqueeTest, DamagedSavedStateLeavesTheStripAsItWas) {
  M* m = strip();
  m->setText(u"HELLO");
  ASSERT_EQ(m->queueText(u"NEXT"), 0);
  ASSERT_EQ(m->queueCommand(M::kWait, 40), 0);
  const Bytes data = save(m);
  M* target = strip();
  target->setText(u"KEPT");
  ASSERT_EQ(target->queueCommand(M::kWait, 7), 0);
  for (size_t n = 0; n < data.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(data.begin(), data.begin() + long(n));
    EXPECT_LT(load(target, cut), 0);
    EXPECT_EQ(text(target), u"KEPT");
    EXPECT_EQ(target->queueCount(), 1);
  }
  ASSERT_FALSE(app->reports.empty());
  EXPECT_NE(app->reports.back().find("app_gadget_marquee"), std::string::npos);
}

TEST_F(MarqueeTest, TextsReadFromASaveAreTerminated) {
  M* m = strip();
  m->setText(u"HELLO");
  ASSERT_EQ(m->queueText(u"NEXT"), 0);
  // A set-text command saved with a duration still acts at once.
  Bytes data = save(m);
  // The caption's terminator (its sixth character; the length stands at
  // 7) and the command text's terminator overwritten.
  const size_t captionEnd = 2 + 2 + 1 + 2 + 2 + 2 * 5;
  data[captionEnd] = 0;
  data[captionEnd + 1] = 'X';
  const size_t command = captionEnd + 2 + 2;
  data[command + 6] = 0x10;  // duration 0x1000 ticks
  data[data.size() - 2] = 0;
  data[data.size() - 1] = 'Y';
  M* copy = strip();
  ASSERT_EQ(load(copy, data), 0);
  EXPECT_EQ(text(copy), u"HELLO");
  EXPECT_EQ(copy->captionWidth(), 25);
  frame(10);
  EXPECT_EQ(text(copy), u"NEXT");
  EXPECT_EQ(copy->queueCount(), 0);
}

}  // namespace
