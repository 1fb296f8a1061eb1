// The text entry: its filter, typing and the caret, the view, the input
// method's text, replacing, the frame and the caret drawn, the blink, pens,
// saved state.
#include <string>

#include "krf/core/krf_stream.h"
#include "krf/gadgets/krf_gadget_text_entry.h"
#include "tests/krf/gadgets/entry_fixture.h"

namespace {

using entrytest::EntryFixture;
using Entry = CKRFGadgetTextEntry;
namespace et = entrytest;

constexpr uint8_t kLetters = Entry::kFilterLetters, kDigits = Entry::kFilterDigits, kAny = Entry::kFilterFont,
                  kLower = Entry::kFilterLower;

class TextEntry : public EntryFixture {
 protected:
  // A framed field of the given filter and maximum length, 40 pixels asked.
  Entry* make(uint8_t filter, uint16_t maxLength, const char16_t* text = nullptr, bool framed = true,
              int16_t padding = 0) {
    KRFGadgetTemplate t = et::placed(7, 20, 30, padding);
    KRFGadgetTemplate::TextEntry& e = t.textEntry;
    e.options = filter;
    e.maxLength = maxLength;
    e.width = 40;
    e.text = text;
    e.font = et::kFont;
    e.caret = et::kCaret;
    if (framed) {
      const uint16_t frame[3] = {et::kFrameLeft, et::kFrameMiddle, et::kFrameRight};
      const uint16_t focused[3] = {et::kFocusLeft, et::kFocusMiddle, et::kFocusRight};
      for (int i = 0; i < 3; ++i) {
        e.frame[i] = frame[i];
        e.focusedFrame[i] = focused[i];
      }
    }
    return add<Entry>(t);
  }
  // Types each character as a key without the navigation flag; the answers.
  std::string type(Entry* e, const std::u16string& keys) {
    std::string answers;
    for (char16_t c : keys) answers += char('0' + e->handleKey(c, 0));
    return answers;
  }
  static std::u16string text(Entry* e) { return e->getText() ? std::u16string(e->getText()) : u"(none)"; }
  size_t textEvents() const {
    size_t n = 0;
    for (const KRFGadgetEvent& ev : form->controls) n += ev.type == kKRFGadgetEventText && ev.gadgetId == 7;
    return n;
  }
};

TEST_F(TextEntry, FilterDecidesWhatIsStoredAndWhatIsHandled) {
  struct Case {
    const char* name;
    uint8_t filter;
    std::u16string keys;
    std::u16string stored;
    std::string answers;  // per key: 1 handled, 2 not
  } cases[] = {
      {"letters become capitals", kLetters, u"ab1 c", u"AB C", "11211"},
      {"letters keep lower case", kLetters | kLower, u"ab1 c", u"ab c", "11211"},
      {"digits only", kDigits, u"ab1 c", u"1", "22122"},
      {"percent and apostrophe are typed", kAny, u"it's 5%", u"it's5%", "1111211"},
      {"what the font lacks is refused", kAny, u"a#b!", u"ab", "1212"},
      {"letters refuse punctuation", kLetters, u"'%.", u"", "222"},
      {"no filter takes nothing", 0, u"a1 ", u"", "222"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry* e = make(c.filter, 20);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(type(e, c.keys), c.answers);
    EXPECT_EQ(text(e), c.stored);
    EXPECT_EQ(e->length(), c.stored.size());
    EXPECT_EQ(e->caret(), c.stored.size());
    root->removeAllGadgets();
  }
}

TEST_F(TextEntry, EveryTypedChangeReportsTextChangedAndNothingElseDoes) {
  Entry* e = make(kLetters, 3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(type(e, u"abc"), "111");
  EXPECT_EQ(textEvents(), 3u);
  // Full: still handled, nothing stored or reported.
  EXPECT_EQ(type(e, u"d"), "1");
  EXPECT_EQ(text(e), u"ABC");
  EXPECT_EQ(textEvents(), 3u);
  EXPECT_EQ(type(e, u"\b"), "1");
  EXPECT_EQ(text(e), u"AB");
  EXPECT_EQ(textEvents(), 4u);
  e->setText(u"xyz");
  e->replaceText(u"X", u"Q");
  EXPECT_EQ(textEvents(), 4u);
  // Backspace at the start changes nothing and reports nothing.
  EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->caret(), 0);
  EXPECT_EQ(type(e, u"\b"), "1");
  EXPECT_EQ(text(e), u"QYZ");
  EXPECT_EQ(textEvents(), 4u);
}

TEST_F(TextEntry, CaretMovesWithTheNavigationFlagAndEditsAtTheCaret) {
  Entry* e = make(kLetters | kLower, 20);
  ASSERT_NE(e, nullptr);
  type(e, u"abcd");
  EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->caret(), 2);
  type(e, u"x");
  EXPECT_EQ(text(e), u"abxcd");
  EXPECT_EQ(e->caret(), 3);
  type(e, u"\b\b");
  EXPECT_EQ(text(e), u"acd");
  EXPECT_EQ(e->caret(), 1);
  // Right stops at the end, left at the start; both keep the key.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e->handleKey(39, 1), 1);
  EXPECT_EQ(e->caret(), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e->handleKey(37, 1), 1);
  EXPECT_EQ(e->caret(), 0);
  // Other navigation keys are not the field's.
  for (uint16_t key : {38, 40, 13, 9, 112}) EXPECT_EQ(e->handleKey(key, 1), 2) << key;
  EXPECT_EQ(text(e), u"acd");
}

TEST_F(TextEntry, MaximumLengthHoldsForTypingAndSetText) {
  Entry* e = make(kLetters, 4);
  ASSERT_NE(e, nullptr);
  type(e, u"abcdef");
  EXPECT_EQ(text(e), u"ABCD");
  // setText looks at the first four characters only, refused ones included.
  e->setText(u"a1b2c3d4");
  EXPECT_EQ(text(e), u"AB");
  EXPECT_EQ(e->caret(), 2);
  e->setText(nullptr);
  EXPECT_EQ(text(e), u"");
  e->setText(u"a\bb");  // a backspace is never stored
  EXPECT_EQ(text(e), u"AB");
  // A field of maximum length 0 takes nothing.
  Entry* none = make(kLetters, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->handleKey(u'a', 0), 1);
  EXPECT_EQ(text(none), u"");
}

TEST_F(TextEntry, ReplacingStaysWithinTheMaximumLength) {
  struct Case {
    const char* name;
    std::u16string text, token, with, result;
  } cases[] = {
      {"grows and is cut", u"a%bcd", u"%", u"12345", u"a12345"},
      {"grows within the room", u"a%b", u"%", u"xy", u"axyb"},
      {"shrinks", u"ab%%cd", u"%%", u"", u"abcd"},
      {"at the very end, full", u"abcde%", u"%", u"zz", u"abcdez"},
      {"absent token", u"abc", u"#", u"zz", u"abc"},
      {"empty token", u"abc", u"", u"zz", u"abc"},
      {"unfiltered replacement", u"a%", u"%", u"#!", u"a#!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry* e = make(kAny, 6, c.text.c_str());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(text(e), c.text);
    e->handleKey(37, 1);
    e->replaceText(c.token.c_str(), c.with.c_str());
    EXPECT_EQ(text(e), c.result);
    EXPECT_EQ(e->length(), c.result.size());
    EXPECT_EQ(e->caret(), c.result.size());
    root->removeAllGadgets();
  }
  // The field's own text as the replacement.
  Entry* e = make(kAny, 6, u"ab");
  ASSERT_NE(e, nullptr);
  e->replaceText(u"b", e->getText());
  EXPECT_EQ(text(e), u"aab");
}

TEST_F(TextEntry, InputMethodTextIsFilteredLikeTypedText) {
  Entry* e = make(kLetters, 10, u"abc");
  ASSERT_NE(e, nullptr);
  form->clearLog();
  // One composed character replaces the one before the caret.
  EXPECT_EQ(e->handleText(u"x"), 1);
  EXPECT_EQ(text(e), u"ABX");
  EXPECT_EQ(textEvents(), 2u);  // the deletion and the insertion
  // A character the filter refuses, and an empty text, change nothing.
  EXPECT_EQ(e->handleText(u"1"), 1);
  EXPECT_EQ(e->handleText(u""), 1);
  EXPECT_EQ(text(e), u"ABX");
  EXPECT_EQ(textEvents(), 2u);
  // Two or more characters replace the field, filtered; none empties it.
  EXPECT_EQ(e->handleText(u"d1e"), 1);
  EXPECT_EQ(text(e), u"DE");
  EXPECT_EQ(e->handleText(nullptr), 1);
  EXPECT_EQ(text(e), u"");
  EXPECT_EQ(e->length(), 0);
}

TEST_F(TextEntry, ViewFollowsTheCaret) {
  // 40 asked: 33 for the text between the caps.
  Entry* e = make(kLetters, 40);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->visibleWidth(), 33);
  const std::u16string keys = u"abcdefghijklmnopqrst";
  type(e, keys);
  auto shownWidth = [&](uint16_t from, uint16_t to) {
    return fonts->getTextWidth(e->getText() + from, et::kFont, uint16_t(to - from));
  };
  // At the end of a long text the view ends with it.
  EXPECT_GT(e->firstShown(), 0);
  EXPECT_LE(shownWidth(e->firstShown(), e->length()), e->visibleWidth());
  // In the middle, two characters after the caret stay in view.
  for (int i = 0; i < 12; ++i) e->handleKey(37, 1);
  ASSERT_EQ(e->caret(), 8);
  EXPECT_LE(e->firstShown(), e->caret());
  EXPECT_LE(shownWidth(e->firstShown(), e->caret() + 2), e->visibleWidth());
  for (int i = 0; i < 20; ++i) e->handleKey(37, 1);
  EXPECT_EQ(e->firstShown(), 0);
}

TEST_F(TextEntry, MeasuresToWholeMiddleTiles) {
  Entry* framed = make(kLetters, 10, nullptr, true, 2);
  ASSERT_NE(framed, nullptr);
  // 40 - 3 - 4 = 33 for the text; 6 whole tiles of 5 between the caps.
  EXPECT_EQ(framed->textX(), 4);
  EXPECT_EQ(framed->rect().width, 4 + 6 * 5 + 3 + 2 * 2);
  EXPECT_EQ(framed->rect().height, 10 + 2 * 2);
  // Without a frame: the width asked and the font's line.
  Entry* bare = make(kLetters, 10, nullptr, false, 2);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->rect().width, 40 + 2 * 2);
  EXPECT_EQ(bare->rect().height, et::kLineHeight + 2 * 2);
  bare->layout();
  EXPECT_EQ(bare->rect().width, 40 + 2 * 2);  // each layout measures afresh
  // A middle tile without width is never divided by.
  KRFGadgetTemplate t = et::placed(8, 0, 0);
  t.textEntry.maxLength = 5;
  t.textEntry.width = 40;
  t.textEntry.frame[0] = et::kFrameLeft;
  t.textEntry.frame[1] = et::kNoArt;
  t.textEntry.frame[2] = et::kFrameRight;
  Entry* gap = add<Entry>(t);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap->rect().width, 4 + 3);
  drawAll(gap);
}

TEST_F(TextEntry, DrawsTheFocusedFrameAndTheCaretAfterTheText) {
  app->metrics()->step();  // the blink counts from here
  Entry* e = make(kLetters, 10, u"ab");
  ASSERT_NE(e, nullptr);
  const KRRect r = e->absoluteRect();
  drawAll(e);
  const uint16_t left = et::colourOf(et::kFrameLeft), focusLeft = et::colourOf(et::kFocusLeft);
  EXPECT_EQ(pixel(r.x, r.y), left);
  EXPECT_EQ(pixel(r.x + r.width - 1, r.y), et::colourOf(et::kFrameRight));
  EXPECT_EQ(pixel(r.x + 4, r.y), et::colourOf(et::kFrameMiddle));
  // Text from x + 4, vertically centred; the caret after two characters:
  // 4 + 10 - 1 - 1 = 12 from the left.
  const int textY = r.y + (r.height - et::kLineHeight) / 2;
  EXPECT_EQ(pixel(r.x + 4, textY), et::kGlyphColour);
  const int caretX = r.x + 4 + 2 * et::kAdvance - 1 - 1;
  EXPECT_EQ(pixel(caretX, r.y + 1), et::colourOf(et::kCaret));
  EXPECT_EQ(pixel(caretX + 1, r.y + 1), et::colourOf(et::kCaret));
  e->setFocus(1);
  drawAll(e);
  EXPECT_EQ(pixel(r.x, r.y), focusLeft);
  // The caret blinks: on for 40 ticks, off, then back after about 40 more.
  for (int i = 0; i < 4; ++i) frame(10);
  EXPECT_EQ(e->blinkCounter(), 0);
  drawAll(e);
  EXPECT_NE(pixel(caretX, r.y + 1), et::colourOf(et::kCaret));
  for (int i = 0; i < 4; ++i) frame(10);
  EXPECT_EQ(e->blinkCounter(), -40);
  frame(10);
  EXPECT_EQ(e->blinkCounter(), Entry::kBlinkTicks);
  drawAll(e);
  EXPECT_EQ(pixel(caretX, r.y + 1), et::colourOf(et::kCaret));
}

TEST_F(TextEntry, PenPutsTheCaretAfterTheCharacterUnderIt) {
  Entry* e = make(kLetters, 10, u"abcdef");
  ASSERT_NE(e, nullptr);
  const KRRect& r = e->rect();
  const int textLeft = r.x + e->textX();
  struct Case {
    int x;  // from the text's left
    uint16_t caret;
  } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {4, 1}, {5, 2}, {9, 2}, {12, 3}, {27, 6}, {31, 6}};
  for (const Case& c : cases) {
    e->handlePen(0, r.x + 2, r.y + 2);  // an up changes nothing
    EXPECT_EQ(e->handlePen(1, int16_t(textLeft + c.x), int16_t(r.y + 2)), 1) << c.x;
    EXPECT_EQ(e->caret(), c.caret) << c.x;
  }
  EXPECT_EQ(e->handlePen(1, int16_t(r.x + r.width + 1), r.y), 2);
  EXPECT_EQ(e->caret(), 6);
}

TEST_F(TextEntry, SavedTextIsReadBackThroughTheFilter) {
  Entry* e = make(kLetters | kLower, 10, u"hello");
  ASSERT_NE(e, nullptr);
  uint8_t buffer[64] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof buffer, 4);
  ASSERT_EQ(e->serialise(&out), 0);
  EXPECT_EQ(out.position, 2 + 6 * 2 + 1);  // length, characters, visible flag
  // Read into a field that keeps capitals only and has room for four.
  Entry* other = make(kLetters, 4, u"x");
  ASSERT_NE(other, nullptr);
  KRStream in = KRStream::readMemory(buffer, out.position, 4);
  ASSERT_EQ(other->serialise(&in), 0);
  EXPECT_EQ(text(other), u"HELL");
  // A truncated state fails without touching the text.
  KRStream cut = KRStream::readMemory(buffer, 5, 4);
  EXPECT_LT(other->serialise(&cut), 0);
  EXPECT_EQ(text(other), u"HELL");
}

TEST_F(TextEntry, RemovedDuringItsOwnEventGoesAfterTheKeyIsHandled) {
  Entry* e = make(kLetters, 10, u"ab");
  ASSERT_NE(e, nullptr);
  form->onControl = [this](KRFGadgetEvent* ev) {
    EXPECT_EQ(root->removeGadget(ev->gadgetId), 0);
    return 1;
  };
  EXPECT_EQ(root->handleKey(u'c', 0), 1);
  EXPECT_EQ(root->getGadget(7), nullptr);
  EXPECT_EQ(root->count(), 0);
  EXPECT_EQ(textEvents(), 1u);
}

TEST_F(TextEntry, NeedsTheApplicationsMetrics) {
  CKRFApplication bare;
  CKRFGadgetTextEntry e(&bare);
  KRFGadgetTemplate t = et::placed(1, 0, 0);
  EXPECT_EQ(e.create(&t), kKRErrMissingService);
}

TEST_F(TextEntry, IsMadeFromItsRecord) {
  et::Bytes records = et::textEntryRecord(9, 12, 30, kLetters);
  EXPECT_EQ(root->readGadgetList(1, records.data(), uint32_t(records.size()), 1, 0, 255), records.size());
  auto* e = dynamic_cast<Entry*>(root->getGadget(9));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->maxLength(), 12);
  EXPECT_EQ(e->filterFlags(), kLetters);
  EXPECT_EQ(e->visibleWidth(), 60 - 4 - 3);
  EXPECT_EQ(e->rect().x, 10);
  EXPECT_FALSE(e->isTabStop());
}

}  // namespace
