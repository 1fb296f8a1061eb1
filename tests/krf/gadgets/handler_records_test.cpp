// Reading gadget records: every kind's fields into the template, placement
// decoding, lists with groups, and damaged data giving -4 without reading
// past the data.
#include <functional>

#include "support/gadget_record.h"
#include "tests/krf/gadgets/handler_test_gadget.h"

namespace handlertest {
namespace {

namespace r = krf_record;
using krftest::put16;
using krftest::put32;
using krftest::put8;

// A record of a kind with its header: id, placement values (unanchored
// layout indexes) and no neighbours; the rest zero, sized for the kind.
Bytes record(uint8_t kind, uint16_t id, uint32_t size = 0) { return krftest::gadgetRecordHeader(id, kind, 0, 0, size); }
// Colours in a record are three bytes in the order red, green, blue. Where a field pairs an alpha
// with a colour, the alpha byte comes first and the caller writes it, passing its offset plus one
// here.
void colour(Bytes& b, size_t at, uint8_t red, uint8_t green, uint8_t blue) {
  put8(b, at, red);
  put8(b, at + 1, green);
  put8(b, at + 2, blue);
}
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) krftest::append(out, p);
  return out;
}
// A group record holding the given child records.
Bytes group(uint16_t id, uint16_t childCount, const Bytes& children, uint16_t width = 20, uint16_t height = 0xFFFF) {
  // childCount is written as given and never compared with children, so a test can build a group
  // that announces more records than it holds. Width and height are layout indexes: the default
  // width of 20 becomes 40, and the default height of 0xFFFF lets the group fit its children.
  Bytes b = record(kKRFGadgetKindGroup, id, r::kGroupBase);
  // The eight frame slots, the caption font and the caption would otherwise stay zero, which is an
  // ordinary id. 0xFFFF marks them as absent.
  for (int i = 0; i < 8; ++i) put16(b, r::group::kFrame + 2 * i, 0xFFFF);
  put16(b, r::group::kCaptionFont, 0xFFFF);
  put16(b, r::group::kCaption, 0xFFFF);
  put16(b, r::group::kWidth, width);
  put16(b, r::group::kHeight, height);
  put16(b, r::group::kChildCount, childCount);
  krftest::append(b, children);
  return b;
}

// Expected values for fields that hold a packed colour. The link's colours are palette indexes
// instead and are compared with KRRGBToIndex.
uint16_t rgb(uint8_t red, uint8_t green, uint8_t blue) { return CKRFGraphics::makeColour(red, green, blue); }

// Feeds byte buffers to the root handler. Results are seen from two sides: gMade holds what each
// test gadget was created with, and the root's node list shows what was really added.
class HandlerRecordTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    // The cases name these strings by id. Id 999 has to stay undefined, because one button case
    // relies on it to get a missing caption.
    putString(500, "Caption");
    putString(501, "Second");
    putString(502, "Third");
  }
  // Reads the records; the status and the bytes consumed.
  KRStatus read(const Bytes& data, uint16_t count, uint32_t* used = nullptr, CKRFGadgetHandler* into = nullptr) {
    // 99 is no status these tests expect, so a reader that returns without setting the status
    // fails the comparison instead of passing as 0.
    KRStatus st = 99;
    // 3, 0x1234 and 77 are the form's padding, focus colour and focus alpha. The test of all kinds
    // looks for these same numbers in each template, so change both together.
    uint32_t n = (into ? into : root)->readGadgetList(count, data.data(), uint32_t(data.size()), 3, 0x1234, 77, &st);
    if (used) *used = n;
    return st;
  }
};

// ---------------------------------------------------------------------------
// Each kind's fields

struct KindCase {
  const char* name;
  uint8_t kind;
  // Writes the kind's own fields over a zeroed record whose header is already set. Fields it
  // leaves alone are read as 0.
  std::function<void(Bytes&)> fill;
  // Returns void because the ASSERT macros need that. A failed ASSERT inside it leaves just this
  // check, and the loop goes on to the next case.
  std::function<void(const Made&)> check;
  // 0 takes the usual size for the kind. Keyboards and tables end in a variable number of entries,
  // so their cases give the base size plus the entries they write.
  uint32_t size = 0;
};

// Table-driven: a new kind or field needs a fill that writes it and a check that reads it back
// from the template. Values within a case mostly differ, so a field read from a neighbour's offset
// shows up.
TEST_F(HandlerRecordTest, EveryKindFillsItsTemplateFields) {
  const KindCase cases[] = {
      {"button", kKRFGadgetKindButton,
       [](Bytes& b) {
         namespace f = r::button;
         put16(b, f::kCaption, 500);
         // Tens digit for the state, units digit for the slot: pressed[1] has to be 21, so a
         // swapped state or a wrong stride gives a visibly different number.
         for (int i = 0; i < 3; ++i) {
           put16(b, f::kNormal + 2 * i, uint16_t(10 + i));
           put16(b, f::kPressed + 2 * i, uint16_t(20 + i));
           put16(b, f::kFocused + 2 * i, uint16_t(30 + i));
         }
         put8(b, f::kNormalAlpha, 11);
         put8(b, f::kPressedAlpha, 12);
         put8(b, f::kFocusedAlpha, 13);
         put16(b, f::kFont, 300);
         put16(b, f::kMinWidth, 25);
       },
       [](const Made& m) {
         const auto& b = m.t.button;
         EXPECT_EQ(m.strings[0], u"Caption");
         EXPECT_EQ(b.normal[0], 10);
         EXPECT_EQ(b.normal[2], 12);
         EXPECT_EQ(b.pressed[1], 21);
         EXPECT_EQ(b.focused[2], 32);
         EXPECT_EQ(b.normalAlpha, 11);
         EXPECT_EQ(b.pressedAlpha, 12);
         EXPECT_EQ(b.focusedAlpha, 13);
         EXPECT_EQ(b.font, 300);
         // Sizes in records are layout indexes, and the layout used here doubles them: index 25
         // gives 50. The image, font and alpha values above are taken over unchanged.
         EXPECT_EQ(b.minWidth, 50);
       }},
      {"button without caption or minimum width", kKRFGadgetKindButton,
       [](Bytes& b) {
         put16(b, r::button::kCaption, 999);  // no such string
         put16(b, r::button::kMinWidth, 0xFFFF);
       },
       [](const Made& m) {
         // A caption id without a string is not an error. The record is still read, and the gadget
         // gets no string, noted as <null> to tell it from an empty one.
         EXPECT_EQ(m.strings[0], u"<null>");
         // 0xFFFF passes through unconverted here. It is a marker for no minimum width, not an
         // index to look up.
         EXPECT_EQ(m.t.button.minWidth, 0xFFFF);
       }},
      {"slider", kKRFGadgetKindSliderbar,
       [](Bytes& b) {
         namespace f = r::slider;
         put16(b, f::kTrack, 10);
         put8(b, f::kTrackAlpha, 1);
         put16(b, f::kFocusedTrack, 11);
         put8(b, f::kFocusedTrackAlpha, 2);
         put16(b, f::kThumb, 12);
         put8(b, f::kKeyStep, 5);
       },
       [](const Made& m) {
         const auto& s = m.t.slider;
         EXPECT_EQ(s.track, 10);
         EXPECT_EQ(s.trackAlpha, 1);
         EXPECT_EQ(s.focusedTrack, 11);
         EXPECT_EQ(s.focusedTrackAlpha, 2);
         EXPECT_EQ(s.thumb, 12);
         EXPECT_EQ(s.keyStep, 5);
       }},
      {"label", kKRFGadgetKindLabel,
       [](Bytes& b) {
         put16(b, r::label::kCaption, 501);
         put16(b, r::label::kWidth, 40);
         put16(b, r::label::kHeight, 0xFFFF);
         put16(b, r::label::kFont, 301);
       },
       [](const Made& m) {
         EXPECT_EQ(m.strings[0], u"Second");
         EXPECT_EQ(m.t.label.width, 80);
         EXPECT_EQ(m.t.label.height, 0xFFFF);
         EXPECT_EQ(m.t.label.font, 301);
       }},
      {"check box", kKRFGadgetKindCheckbox,
       [](Bytes& b) {
         namespace f = r::checkbox;
         put16(b, f::kCaption, 502);
         put16(b, f::kGroup, 7);
         // Both image pairs are two 16-bit ids side by side, each pair followed by one alpha of
         // its own. The check takes the second id of one pair and the first of the other, which
         // covers both ends.
         put16(b, f::kImages, 10);
         put16(b, f::kImages + 2, 11);
         put8(b, f::kAlpha, 3);
         put16(b, f::kFocusedImages, 12);
         put16(b, f::kFocusedImages + 2, 13);
         put8(b, f::kFocusedAlpha, 4);
         put16(b, f::kSpacing, 0xFFFF);
         put16(b, f::kTextWidth, 0xFFFF);
         put16(b, f::kHeight, 0xFFFF);
         put16(b, f::kFont, 302);
         put8(b, f::kFlags, 1);
       },
       [](const Made& m) {
         const auto& c = m.t.checkbox;
         EXPECT_EQ(m.strings[0], u"Third");
         EXPECT_EQ(c.group, 7);
         EXPECT_EQ(c.images[1], 11);
         EXPECT_EQ(c.alpha, 3);
         EXPECT_EQ(c.focusedImages[0], 12);
         EXPECT_EQ(c.focusedAlpha, 4);
         EXPECT_EQ(c.spacing, 0);  // 0xFFFF gives no spacing, the sizes stay automatic
         EXPECT_EQ(c.textWidth, 0xFFFF);
         EXPECT_EQ(c.height, 0xFFFF);
         EXPECT_EQ(c.font, 302);
         EXPECT_EQ(c.flags, 1);
       }},
      {"check box spacing", kKRFGadgetKindCheckbox,
       [](Bytes& b) {
         put16(b, r::checkbox::kSpacing, 3);
         put16(b, r::checkbox::kTextWidth, 4);
         put16(b, r::checkbox::kHeight, 5);
       },
       [](const Made& m) {
         // The same three fields as in the case before, now with real indexes: 3, 4 and 5 double
         // to 6, 8 and 10. Together the two cases show that just the value 0xFFFF is treated
         // specially.
         EXPECT_EQ(m.t.checkbox.spacing, 6);
         EXPECT_EQ(m.t.checkbox.textWidth, 8);
         EXPECT_EQ(m.t.checkbox.height, 10);
       }},
      {"text entry", kKRFGadgetKindTextEntry,
       [](Bytes& b) {
         namespace f = r::text_entry;
         put16(b, f::kText, 500);
         put16(b, f::kMaxLength, 12);
         put16(b, f::kWidth, 50);
         for (int i = 0; i < 3; ++i) {
           put16(b, f::kFrame + 2 * i, uint16_t(10 + i));
           put16(b, f::kFocusedFrame + 2 * i, uint16_t(14 + i));
         }
         put8(b, f::kFrameAlpha, 5);
         put8(b, f::kFocusedFrameAlpha, 6);
         put16(b, f::kCaret, 17);
         put8(b, f::kOptions, 2);
         put16(b, f::kFont, 303);
       },
       [](const Made& m) {
         const auto& e = m.t.textEntry;
         EXPECT_EQ(m.strings[0], u"Caption");
         EXPECT_EQ(e.maxLength, 12);
         EXPECT_EQ(e.width, 100);
         EXPECT_EQ(e.frame[2], 12);
         EXPECT_EQ(e.focusedFrame[0], 14);
         EXPECT_EQ(e.frameAlpha, 5);
         EXPECT_EQ(e.focusedFrameAlpha, 6);
         EXPECT_EQ(e.caret, 17);
         EXPECT_EQ(e.options, 2);
         EXPECT_EQ(e.font, 303);
       }},
      {"keyboard", kKRFGadgetKindKeyboard,
       [](Bytes& b) {
         namespace f = r::keyboard;
         put8(b, f::kColumns, 10);
         put8(b, f::kRows, 4);
         put16(b, f::kCellWidth, 8);
         put16(b, f::kCellHeight, 9);
         put16(b, f::kLabelFont, 304);
         // The count decides how many key entries are read after the fixed part. The case's size
         // has room for exactly two, and the consumed byte count is compared with that size later.
         put8(b, f::kKeyCount, 2);
         for (int k = 0; k < 2; ++k) {
           // A key entry holds column, row, lower and upper character, then three groups of a
           // 16-bit image and an alpha byte. The groups are 3 bytes apart, so for j = 2 the image
           // is at offset 10 and the alpha at 12.
           size_t at = f::kKeys + r::kKeyboardKeySize * k;
           put8(b, at, uint8_t(k));
           put8(b, at + 1, uint8_t(k + 1));
           put8(b, at + 2, uint8_t('a' + k));
           // The second key has no upper character. The 0 must arrive as 0 and not be replaced by
           // the lower one.
           put8(b, at + 3, k ? 0 : 'A');
           for (int j = 0; j < 3; ++j) {
             put16(b, at + 4 + 3 * j, uint16_t(100 * k + j));
             put8(b, at + 6 + 3 * j, uint8_t(50 + j));
           }
         }
       },
       [](const Made& m) {
         const auto& k = m.t.keyboard;
         EXPECT_EQ(k.columns, 10);
         EXPECT_EQ(k.rows, 4);
         EXPECT_EQ(k.cellWidth, 16);
         EXPECT_EQ(k.cellHeight, 18);
         EXPECT_EQ(k.labelFont, 304);
         // These two stop the check before keys[1] is touched, since indexing a vector that is too
         // short would be undefined behaviour.
         ASSERT_EQ(k.keyCount, 2);
         ASSERT_EQ(m.keys.size(), 2u);
         EXPECT_EQ(m.keys[1].column, 1);
         EXPECT_EQ(m.keys[1].row, 2);
         EXPECT_EQ(m.keys[1].lower, 'b');
         EXPECT_EQ(m.keys[1].upper, 0);
         EXPECT_EQ(m.keys[0].upper, 'A');
         EXPECT_EQ(m.keys[1].image[2], 102);
         EXPECT_EQ(m.keys[1].alpha[1], 51);
       },
       r::kKeyboardBase + 2 * r::kKeyboardKeySize},
      {"keyboard without keys", kKRFGadgetKindKeyboard, [](Bytes& b) { put16(b, r::keyboard::kCellWidth, 1); },
       [](const Made& m) {
         // The count byte stays 0 in the zeroed record, so the fixed part alone is a complete
         // keyboard and no key storage is expected.
         EXPECT_EQ(m.t.keyboard.keyCount, 0);
         EXPECT_TRUE(m.keys.empty());
       },
       r::kKeyboardBase},
      {"graphic", kKRFGadgetKindGraphic,
       [](Bytes& b) {
         put16(b, r::graphic::kImage, 14);
         put8(b, r::graphic::kAlpha, 128);
         put16(b, r::graphic::kWidth, 6);
         put16(b, r::graphic::kHeight, 0xFFFF);
       },
       [](const Made& m) {
         EXPECT_EQ(m.t.graphic.image, 14);
         EXPECT_EQ(m.t.graphic.alpha, 128);
         EXPECT_EQ(m.t.graphic.width, 12);
         EXPECT_EQ(m.t.graphic.height, 0xFFFF);
       }},
      {"link", kKRFGadgetKindURL,
       [](Bytes& b) {
         namespace f = r::url;
         put16(b, f::kWidth, 0xFFFF);
         put16(b, f::kFont, 305);
         // Black, white and red are told apart after conversion to palette indexes, which shows
         // that the three triples keep their order.
         colour(b, f::kColours, 0, 0, 0);
         colour(b, f::kColours + 3, 255, 255, 255);
         colour(b, f::kColours + 6, 255, 0, 0);
         put16(b, f::kCaption, 500);
         put16(b, f::kUrl, 0xFFFF);
         put16(b, f::kAltCaption, 502);
       },
       [](const Made& m) {
         const auto& u = m.t.url;
         EXPECT_EQ(u.width, 0xFFFF);
         EXPECT_EQ(u.font, 305);
         EXPECT_EQ(u.colourIndex[0], KRRGBToIndex(0, 0, 0));
         EXPECT_EQ(u.colourIndex[1], KRRGBToIndex(255, 255, 255));
         EXPECT_EQ(u.colourIndex[2], KRRGBToIndex(255, 0, 0));
         // Comparing the whole vector checks the number and order of the strings too. The missing
         // address in the middle keeps its place as <null>, so the third string does not move up.
         EXPECT_EQ(m.strings, (std::vector<std::u16string>{u"Caption", u"<null>", u"Third"}));
       }},
      {"list", kKRFGadgetKindList,
       [](Bytes& b) {
         namespace f = r::list;
         put16(b, f::kWidth, 60);
         put16(b, f::kHeight, 70);
         // Each pair takes 4 bytes: alpha, then red, green and blue. For i = 2 that is alpha 102
         // and red 16, hence rgb(16, 0, 0) in the check.
         for (int i = 0; i < 3; ++i) {
           put8(b, f::kPairs + 4 * i, uint8_t(100 + i));
           colour(b, f::kPairs + 4 * i + 1, uint8_t(8 * i), 0, 0);
         }
         put8(b, f::kByte38, 9);
         put16(b, f::kLayout39, 0xFFFF);
         for (int i = 0; i < 4; ++i) put16(b, f::kImages + 2 * i, uint16_t(10 + i));
         put8(b, f::kByte49, 8);
         // The second set has two pairs with the same 4-byte layout. Green and blue are used here
         // because the first set only varies red.
         put8(b, f::kPairs2, 200);
         colour(b, f::kPairs2 + 1, 0, 255, 0);
         put8(b, f::kPairs2 + 4, 201);
         colour(b, f::kPairs2 + 5, 0, 0, 255);
       },
       [](const Made& m) {
         const auto& l = m.t.list;
         EXPECT_EQ(l.width, 120);
         EXPECT_EQ(l.height, 140);
         EXPECT_EQ(l.pairs[2].alpha, 102);
         EXPECT_EQ(l.pairs[2].colour, rgb(16, 0, 0));
         EXPECT_EQ(l.byte38, 9);
         EXPECT_EQ(l.layout39, 0xFFFF);
         EXPECT_EQ(l.images[3], 13);
         EXPECT_EQ(l.byte49, 8);
         EXPECT_EQ(l.pairs2[0].alpha, 200);
         EXPECT_EQ(l.pairs2[0].colour, rgb(0, 255, 0));
         EXPECT_EQ(l.pairs2[1].colour, rgb(0, 0, 255));
       }},
      {"timer", kKRFGadgetKindTimer,
       [](Bytes& b) {
         namespace f = r::timer;
         put16(b, f::kWidth, 10);
         put16(b, f::kHeight, 11);
         put16(b, f::kFont, 306);
         // The value needs more than 16 bits, so reading just half of the field would give a
         // different start.
         put32(b, f::kStart, 0x00012345);
         put8(b, f::kFlags, 1);
         put16(b, f::kToken, 0xFFFF);
         put16(b, f::kFormat, 501);
       },
       [](const Made& m) {
         const auto& t = m.t.timer;
         EXPECT_EQ(t.width, 20);
         EXPECT_EQ(t.height, 22);
         EXPECT_EQ(t.font, 306);
         EXPECT_EQ(t.start, 0x00012345u);
         EXPECT_EQ(t.flags, 1);
         // The token is absent and the format is present, which shows that each string is resolved
         // by itself and that the token comes first.
         EXPECT_EQ(m.strings, (std::vector<std::u16string>{u"<null>", u"Second"}));
       }},
      {"scroll text", kKRFGadgetKindScrollText,
       [](Bytes& b) {
         namespace f = r::scroll_text;
         put16(b, f::kText, 502);
         put16(b, f::kWidth, 30);
         put16(b, f::kHeight, 31);
         put16(b, f::kFont, 307);
         // Offset 4 is the second pair. The first one stays zero, so a reader that skips or
         // repeats a pair does not find 44.
         put8(b, f::kPairs + 4, 44);
         colour(b, f::kPairs + 5, 255, 255, 255);
         for (int i = 0; i < 4; ++i) put16(b, f::kImages + 2 * i, uint16_t(20 + i));
         put8(b, f::kAlpha, 66);
         put8(b, f::kPair3, 77);
         colour(b, f::kPair3 + 1, 255, 0, 0);
         put8(b, f::kPair4, 88);
       },
       [](const Made& m) {
         const auto& s = m.t.scrollText;
         EXPECT_EQ(m.strings[0], u"Third");
         EXPECT_EQ(s.width, 60);
         EXPECT_EQ(s.height, 62);
         EXPECT_EQ(s.font, 307);
         EXPECT_EQ(s.pairs[1].alpha, 44);
         // White sets all the bits of a 16-bit colour, so the expected value can be written out
         // without rgb().
         EXPECT_EQ(s.pairs[1].colour, 0xFFFF);
         EXPECT_EQ(s.images[2], 22);
         EXPECT_EQ(s.alpha, 66);
         EXPECT_EQ(s.pair3.alpha, 77);
         EXPECT_EQ(s.pair3.colour, rgb(255, 0, 0));
         EXPECT_EQ(s.pair4.alpha, 88);
       }},
      {"table", kKRFGadgetKindTable,
       [](Bytes& b) {
         namespace f = r::table;
         put16(b, f::kWidth, 100);
         put16(b, f::kHeight, 0xFFFF);
         put8(b, f::kPairs + 8, 9);
         for (int i = 0; i < 4; ++i) put16(b, f::kImages + 2 * i, uint16_t(40 + i));
         put8(b, f::kAlpha, 5);
         put8(b, f::kPair3, 6);
         put8(b, f::kPair4, 7);
         put8(b, f::kFlags, 2);
         put8(b, f::kVisibleRows, 6);
         put16(b, f::kFont, 308);
         // Two column entries of 3 bytes follow: width in percent, alignment, flags. The
         // percentages are not layout indexes, so 60 stays 60 while the table's own width of 100
         // becomes 200.
         put8(b, f::kColumnCount, 2);
         put8(b, f::kColumns, 60);
         put8(b, f::kColumns + 1, 2);
         put8(b, f::kColumns + 2, 1);
         put8(b, f::kColumns + 3, 40);
         put8(b, f::kColumns + 4, 0);
         put8(b, f::kColumns + 5, 0);
       },
       [](const Made& m) {
         const auto& t = m.t.table;
         EXPECT_EQ(t.width, 200);
         EXPECT_EQ(t.height, 0xFFFF);
         EXPECT_EQ(t.pairs[2].alpha, 9);
         EXPECT_EQ(t.images[3], 43);
         EXPECT_EQ(t.alpha, 5);
         EXPECT_EQ(t.pair3.alpha, 6);
         EXPECT_EQ(t.pair4.alpha, 7);
         EXPECT_EQ(t.flags, 2);
         EXPECT_EQ(t.visibleRows, 6);
         EXPECT_EQ(t.font, 308);
         ASSERT_EQ(t.columnCount, 2);
         ASSERT_EQ(m.columns.size(), 2u);
         EXPECT_EQ(m.columns[0].widthPercent, 60);
         EXPECT_EQ(m.columns[0].alignment, 2);
         EXPECT_EQ(m.columns[0].flags, 1);
         EXPECT_EQ(m.columns[1].widthPercent, 40);
       },
       r::kTableBase + 2 * r::kTableColumnSize},
      {"table without columns", kKRFGadgetKindTable, [](Bytes& b) { put16(b, r::table::kWidth, 1); },
       [](const Made& m) {
         EXPECT_EQ(m.t.table.columnCount, 0);
         EXPECT_TRUE(m.columns.empty());
       },
       r::kTableBase},
      {"spinner", kKRFGadgetKindSpinner,
       [](Bytes& b) {
         // A spinner record shares the button's offsets and is decoded into the same button part
         // of the template. The last item is its one extra field.
         put16(b, r::button::kCaption, 501);
         put16(b, r::button::kNormal + 2, 15);
         put16(b, r::button::kFont, 309);
         put16(b, r::button::kMinWidth, 0xFFFF);
         put8(b, r::spinner::kLastItem, 4);
       },
       [](const Made& m) {
         EXPECT_EQ(m.strings[0], u"Second");
         EXPECT_EQ(m.t.button.normal[1], 15);
         EXPECT_EQ(m.t.button.font, 309);
         EXPECT_EQ(m.t.button.lastItem, 4);
       }},
      {"divider", kKRFGadgetKindDivider,
       [](Bytes& b) {
         // Three separately named record fields land in one array, in the order left, middle,
         // right.
         put16(b, r::divider::kLeft, 10);
         put16(b, r::divider::kMiddle, 11);
         put16(b, r::divider::kRight, 12);
         put8(b, r::divider::kAlpha, 99);
       },
       [](const Made& m) {
         EXPECT_EQ(m.t.divider.images[0], 10);
         EXPECT_EQ(m.t.divider.images[1], 11);
         EXPECT_EQ(m.t.divider.images[2], 12);
         EXPECT_EQ(m.t.divider.alpha, 99);
       }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The root is not emptied between cases, so the checks look at gMade. Clearing it makes entry
    // 0 the gadget of the current case.
    gMade.clear();
    Bytes b = record(c.kind, 42, c.size);
    c.fill(b);
    uint32_t used = 0;
    ASSERT_EQ(read(b, 1, &used), 0);
    // Exact consumption matters because the next record in a list starts where this one ends. One
    // byte too many or too few would misread everything after it.
    EXPECT_EQ(used, b.size());
    ASSERT_EQ(gMade.size(), 1u);
    const Made& m = gMade[0];
    EXPECT_EQ(m.t.id, 42);
    EXPECT_EQ(m.t.kind, c.kind);
    // The form's values reach every gadget.
    EXPECT_EQ(m.t.padding, 3);
    EXPECT_EQ(m.t.focusColour, 0x1234);
    EXPECT_EQ(m.t.focusAlpha, 77);
    c.check(m);
  }
}

// ---------------------------------------------------------------------------
// Placement

TEST_F(HandlerRecordTest, PlacementDecodesAnchorsLayoutIndexesAndSpecialValues) {
  // One row sets both axes. An axis is given as its raw mode byte, anchor id and value, and
  // compared with the decoded anchor. The raw alignment and the expected one are separate because
  // 3 and 9 both decode to 0.
  struct Case {
    const char* name;
    uint8_t xMode;
    uint16_t xAnchor, xValue;
    uint8_t yMode;
    uint16_t yAnchor, yValue;
    uint8_t alignment;
    KRFAnchor x, y;
    uint32_t wantAlignment;
  };
  // Short names for the two helpers that build expected anchors: pos for a plain position,
  // anchored for anchor id, mode and offset.
  auto pos = &HandlerTest::at;
  auto anchored = &HandlerTest::anchoredTo;
  // The root's client area is 200 x 300.
  const Case cases[] = {
      {"layout indexes", 0, 0, 10, 0, 0, 20, 0, pos(20), pos(40), 0},
      {"anchor id ignored when not anchored", 0x01, 9, 3, 0x04, 9, 4, 1, pos(6), pos(8), 1},
      {"half and whole on X", 0, 0, 0xFFF1, 0, 0, 0xFFF1, 2, pos(100), pos(150), 2},
      {"whole width, whole height", 0, 0, 0xFFF2, 0, 0, 0xFFF4, 3, pos(200), pos(300), 0},
      {"other nibbles give 0", 0, 0, 0xFFF3, 0, 0, 0xFFF2, 9, pos(0), pos(0), 0},
      {"0xFFF0 and 0xFFFF give 0", 0, 0, 0xFFF0, 0, 0, 0xFFFF, 0, pos(0), pos(0), 0},
      {"anchored", 0x82, 7, 5, 0x94, 8, 6, 0, anchored(7, 2, 10), anchored(8, 4, 12), 0},
  };
  // Unanchored, index 10 gives 20, and 0xFFF1 gives half the client area: 100 across, 150 down.
  // The whole is 0xFFF2 across but 0xFFF4 down, and each gives 0 on the other axis where tried.
  // Bit 0x80 of the mode anchors: 0x94 gives mode 4, and value 6 becomes offset 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMade.clear();
    Bytes b = record(kKRFGadgetKindGraphic, 1);
    put8(b, r::kXMode, c.xMode);
    put16(b, r::kXAnchorId, c.xAnchor);
    put16(b, r::kXValue, c.xValue);
    put8(b, r::kYMode, c.yMode);
    put16(b, r::kYAnchorId, c.yAnchor);
    put16(b, r::kYValue, c.yValue);
    put8(b, r::kAlignment, c.alignment);
    // Neighbours are four 16-bit ids, so byte 6 is the fourth. Only the first and last are set,
    // and the right one must still be 0xFFFF, meaning none.
    put16(b, r::kNeighbours, 11);
    put16(b, r::kNeighbours + 6, 14);
    ASSERT_EQ(read(b, 1), 0);
    ASSERT_EQ(gMade.size(), 1u);
    const KRFGadgetTemplate& t = gMade[0].t;
    // Both axes go through the same comparison. All five fields are compared, so an anchor id left
    // over in an unanchored axis also fails.
    for (auto [got, want] : {std::pair{t.x, c.x}, std::pair{t.y, c.y}}) {
      EXPECT_EQ(got.anchored, want.anchored);
      EXPECT_EQ(got.anchorId, want.anchorId);
      EXPECT_EQ(got.mode, want.mode);
      EXPECT_EQ(got.offset, want.offset);
      EXPECT_EQ(got.position, want.position);
    }
    EXPECT_EQ(t.alignment, c.wantAlignment);
    EXPECT_EQ(t.neighbours[kKRFUp], 11);
    EXPECT_EQ(t.neighbours[kKRFRight], 0xFFFF);
    EXPECT_EQ(t.neighbours[kKRFLeft], 14);
  }
}

TEST_F(HandlerRecordTest, SpecialValuesAreRelativeToTheReadingGroup) {
  // A group 80 wide whose children take half its width.
  Bytes child = record(kKRFGadgetKindGraphic, 2);
  put16(child, r::kXValue, 0xFFF1);
  put16(child, r::kYValue, 0);
  // Layout width 40 gives the group 80, and half of that is 40. Measured against the root's 200
  // the child would be at 100, so the result shows which handler the value was resolved in.
  Bytes g = group(1, 1, child, 40, 30);
  ASSERT_EQ(read(g, 1), 0);
  // The group itself leaves no entry in gMade, so the child is the first and only one.
  ASSERT_EQ(gMade.size(), 1u);
  EXPECT_EQ(gMade[0].t.x.position, 40);
}

// ---------------------------------------------------------------------------
// Lists and groups

TEST_F(HandlerRecordTest, AListReadsInOrderAndGroupsHoldTheirChildren) {
  Bytes inner = concat({record(kKRFGadgetKindLabel, 11), record(kKRFGadgetKindDivider, 12)});
  Bytes data = concat({record(kKRFGadgetKindButton, 1), group(2, 2, inner), record(kKRFGadgetKindGraphic, 3)});
  uint32_t used = 0;
  // The count of 3 covers top-level records only. The two inside the group are counted by the
  // group's own field, while the consumed bytes include them.
  ASSERT_EQ(read(data, 3, &used), 0);
  EXPECT_EQ(used, data.size());
  ASSERT_EQ(root->count(), 3);
  EXPECT_EQ(root->getNodeAt(0)->gadget->id(), 1);
  EXPECT_EQ(root->getNodeAt(2)->gadget->id(), 3);
  auto* g = dynamic_cast<CKRFGadgetHandler*>(root->getNodeAt(1)->gadget);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->id(), 2);
  EXPECT_EQ(g->count(), 2);
  // The second argument makes the search go into groups. Id 12 is a grandchild of the root, so it
  // is found only with true.
  EXPECT_EQ(root->findNode(12, false), nullptr);
  EXPECT_NE(root->findNode(12, true), nullptr);
  // The children are 10 high: the group fits them.
  EXPECT_EQ(g->rect().height, 10);
}

TEST_F(HandlerRecordTest, AKindOfZeroOrAboveFifteenEndsTheList) {
  for (uint8_t kind : {uint8_t(0), uint8_t(16), uint8_t(255)}) {
    SCOPED_TRACE(int(kind));
    // Each round expects a count of exactly 1, so gadgets from the previous kind have to go first.
    root->removeAllGadgets();
    Bytes bad = record(kKRFGadgetKindGraphic, 2);
    put8(bad, r::kKind, kind);
    Bytes first = record(kKRFGadgetKindGraphic, 1);
    Bytes data = concat({first, bad, record(kKRFGadgetKindGraphic, 3)});
    uint32_t used = 0;
    // An unknown kind is an end mark and not damage: the status is 0, the bad record's bytes are
    // not consumed, and the intact third record is never reached.
    EXPECT_EQ(read(data, 3, &used), 0);
    EXPECT_EQ(used, first.size());
    EXPECT_EQ(root->count(), 1);
    EXPECT_NE(root->findNode(1, false), nullptr);
  }
}

TEST_F(HandlerRecordTest, KindsWithoutAClassStillConsumeTheirBytes) {
  // Only the graphic has a class here: the timer record is decoded and its
  // bytes consumed, and nothing is made of it.
  app->classRegistry().clear();
  ASSERT_TRUE(app->classRegistry().add("gdtGrphc", &makeTestGadget<7>));
  Bytes data = concat({record(kKRFGadgetKindTimer, 1), record(kKRFGadgetKindGraphic, 2)});
  uint32_t used = 0;
  EXPECT_EQ(read(data, 2, &used), 0);
  // The byte count covers the timer too. If its bytes were not skipped, the graphic behind it
  // would be read from the wrong place.
  EXPECT_EQ(used, data.size());
  EXPECT_EQ(root->count(), 1);
  EXPECT_NE(root->findNode(2, false), nullptr);
}

TEST_F(HandlerRecordTest, AnObjectThatIsNoGadgetIsNotAdded) {
  app->classRegistry().clear();
  ASSERT_TRUE(app->classRegistry().add("gdtGrphc", []() -> CKRFObject* { return new CKRFObject; }));
  // The class is found and makes an object, but that object is not a gadget. The reader still
  // reports 0 and leaves the root empty.
  EXPECT_EQ(read(record(kKRFGadgetKindGraphic, 1), 1), 0);
  EXPECT_EQ(root->count(), 0);
}

TEST_F(HandlerRecordTest, AGadgetWhoseCreateFailsIsSkipped) {
  app->classRegistry().clear();
  // The return type is spelled out because the registry takes a function returning CKRFObject*.
  // Without it the lambda would return TestGadget* and would not convert.
  ASSERT_TRUE(app->classRegistry().add("gdtGrphc", []() -> CKRFObject* {
    auto* g = new TestGadget;
    g->createAnswer = -9;
    return g;
  }));
  ASSERT_TRUE(app->classRegistry().add("gdtDvdr", &makeTestGadget<15>));
  Bytes data = concat({record(kKRFGadgetKindGraphic, 1), record(kKRFGadgetKindDivider, 2)});
  // The -9 from the failed create does not become the status of the list, and reading carries on
  // with the divider.
  EXPECT_EQ(read(data, 2), 0);
  EXPECT_EQ(root->count(), 1);
  EXPECT_NE(root->findNode(2, false), nullptr);
}

TEST_F(HandlerRecordTest, EightNestedGroupsReadAndANinthIsRefused) {
  // Builds from the inside out: the graphic is wrapped first by the group with the highest id and
  // last by group 1. nest(2) is group 1 holding group 2 holding the graphic 100.
  auto nest = [](int levels) {
    Bytes inner = record(kKRFGadgetKindGraphic, 100);
    for (int i = levels; i >= 1; --i) inner = group(uint16_t(i), 1, inner);
    return inner;
  };
  Bytes eight = nest(8);
  uint32_t used = 0;
  ASSERT_EQ(read(eight, 1, &used), 0);
  EXPECT_EQ(used, eight.size());
  EXPECT_NE(root->findNode(100, true), nullptr);
  root->removeAllGadgets();
  // The limit is reported with the same status as damaged data, although these bytes are well
  // formed. The graphic inside the ninth group must not be created.
  EXPECT_EQ(read(nest(9), 1), kKRErrSizeMismatch);
  EXPECT_EQ(root->findNode(100, true), nullptr);
}

// ---------------------------------------------------------------------------
// Damaged data

TEST_F(HandlerRecordTest, DamagedListsGiveMinusFourAndNothingPastTheData) {
  // Most damaged records below follow this sound one, so the reader is already past a good record
  // when it meets the fault. The damaged record has id 2, which the loop searches for.
  Bytes button = record(kKRFGadgetKindButton, 1);
  Bytes badIndex = record(kKRFGadgetKindGraphic, 2);
  put16(badIndex, r::kXValue, 868);
  Bytes badAnchor = record(kKRFGadgetKindGraphic, 2);
  put8(badAnchor, r::kYMode, 0x80);
  put16(badAnchor, r::kYValue, 0xFFF1);  // anchored values are always indexes
  Bytes badKept = record(kKRFGadgetKindLabel, 2);
  // A kept index lets 0xFFFF through as automatic, but any other value must still be a valid
  // layout index, and 2000 is not.
  put16(badKept, r::label::kWidth, 2000);
  Bytes badMapped = record(kKRFGadgetKindTextEntry, 2);
  // The opposite case: a text entry has no automatic width, so 0xFFFF is looked up like any index
  // and is out of range.
  put16(badMapped, r::text_entry::kWidth, 0xFFFF);
  Bytes keyboard = record(kKRFGadgetKindKeyboard, 2, r::kKeyboardBase);
  put8(keyboard, r::keyboard::kKeyCount, 3);  // keys missing
  Bytes table = record(kKRFGadgetKindTable, 2, r::kTableBase + 3);
  put8(table, r::table::kColumnCount, 2);  // one column missing
  // The group is intact but announces two children and holds one, so the fault appears only once
  // the first child has been read.
  Bytes shortGroup = group(2, 2, record(kKRFGadgetKindGraphic, 3));
  Bytes badChild = record(kKRFGadgetKindGraphic, 3);
  put16(badChild, r::kYValue, 5000);
  Bytes groupBadChild = group(2, 1, badChild);
  Bytes truncatedGroup = group(2, 0, {});
  // One byte less than a group's fixed part. With no children announced, the missing byte is the
  // only fault.
  truncatedGroup.resize(r::kGroupBase - 1);

  struct Case {
    const char* name;
    Bytes data;
    uint16_t count;
    bool groupMade = false;  // the group is added before its children are read
  } cases[] = {
      {"truncated record", Bytes(button.begin(), button.begin() + 40), 1},
      {"header only", Bytes(button.begin(), button.begin() + 22), 1},
      {"two bytes", Bytes(button.begin(), button.begin() + 2), 1},
      {"no data", {}, 1},
      {"count past the records", button, 2},
      {"layout index out of range", concat({button, badIndex}), 2},
      {"anchored special value", concat({button, badAnchor}), 2},
      {"kept index out of range", concat({button, badKept}), 2},
      {"mapped 0xFFFF", concat({button, badMapped}), 2},
      {"keyboard keys past the data", concat({button, keyboard}), 2},
      {"table columns past the data", concat({button, table}), 2},
      {"group count past the data", concat({button, shortGroup}), 2, true},
      {"bad child in a group", concat({button, groupBadChild}), 2, true},
      {"truncated group", concat({button, truncatedGroup}), 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    root->removeAllGadgets();
    // Copied into a buffer of its exact size, so ASan sees any read past it.
    std::vector<uint8_t> exact(c.data.begin(), c.data.end());
    KRStatus st = 99;
    // The empty case passes a null pointer with size 0, so the reader has to check the size before
    // it touches the data.
    uint8_t* p = exact.empty() ? nullptr : new uint8_t[exact.size()];
    if (p) std::copy(exact.begin(), exact.end(), p);
    uint32_t used = root->readGadgetList(c.count, p, uint32_t(exact.size()), 0, 0, 255, &st);
    delete[] p;
    EXPECT_EQ(st, kKRErrSizeMismatch);
    // Even on failure the consumed count must stay within the data.
    EXPECT_LE(used, exact.size());
    // In the two exempt cases the group has id 2 and was added before its children failed, so
    // finding it is expected. In the rest, id 2 in the tree would mean a gadget made from a
    // damaged record.
    if (!c.groupMade) {
      EXPECT_EQ(root->findNode(2, true), nullptr);
    }
  }
}

TEST_F(HandlerRecordTest, EveryTruncationOfAListFailsCleanly) {
  // One key here and one column in the table below give both variable parts something to cut, the
  // keyboard's inside a group and the table's at the top level.
  Bytes keyboard = record(kKRFGadgetKindKeyboard, 4, r::kKeyboardBase + r::kKeyboardKeySize);
  put8(keyboard, r::keyboard::kKeyCount, 1);
  Bytes table = record(kKRFGadgetKindTable, 5, r::kTableBase + r::kTableColumnSize);
  put8(table, r::table::kColumnCount, 1);
  Bytes data = concat({record(kKRFGadgetKindButton, 1),
                       group(2, 2, concat({record(kKRFGadgetKindLabel, 3), keyboard})), table});
  // Proves that the uncut data is valid, so the failures in the loop come from the cut alone.
  ASSERT_EQ(read(data, 3), 0);
  for (size_t n = 0; n < data.size(); ++n) {
    root->removeAllGadgets();
    // For n = 0 one byte is still allocated, giving a valid pointer with size 0. The damaged list
    // test covers the same size with a null pointer.
    uint8_t* p = new uint8_t[n ? n : 1];
    std::copy(data.begin(), data.begin() + long(n), p);
    // Starts as success, so a reader that stops early without reporting anything fails the check.
    KRStatus st = 0;
    root->readGadgetList(3, p, uint32_t(n), 0, 0, 255, &st);
    delete[] p;
    EXPECT_EQ(st, kKRErrSizeMismatch) << n;
  }
}

}  // namespace
}  // namespace handlertest
