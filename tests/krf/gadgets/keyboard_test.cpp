// The on-screen keyboard: its cell map from the record, keys outside the
// grid, pens at the edges, the cursor's arrows, typing into a text entry
// through the form handler with shift and caps lock, and its looks.
#include <string>
#include <utility>
#include <vector>

#include "krf/gadgets/krf_gadget_keyboard.h"
#include "krf/gadgets/krf_gadget_text_entry.h"
#include "tests/krf/gadgets/entry_fixture.h"

namespace {

using entrytest::EntryFixture;
using entrytest::KeyDesc;
using Keyboard = CKRFGadgetKeyboard;
namespace et = entrytest;

// Five columns and three rows of 10-pixel cells:
//   row 0: a  w  w  w  t      (w is 25 wide, t 25 high)
//   row 1: n  .  .  .  t
//   row 2: ⇧  ⇪  .  v  v      (v is 25 wide, clipped by the grid)
// and a key x placed at column 9, outside the grid.
const std::vector<KeyDesc> kKeys = {
    {0, 0, 'a', 'A', et::kKey, et::kKeyLit, et::kKeyDown},
    {1, 0, 'w', 0, et::kKeyWide},
    {4, 0, 't', 'T', et::kKeyTall},
    {0, 1, 'n', 'N'},
    {9, 0, 'x', 'X', et::kKey},
    {3, 2, 'v', 'V', et::kKeyWide},
    {0, 2, char(Keyboard::kShiftKey), 0},
    {1, 2, char(Keyboard::kCapsLockKey), 0},
};
constexpr uint16_t kKeyboardId = 30, kEntryId = 31;

// A gadget that records the keys the handler offers it.
class KeyRecorder : public CKRFGadget {
 public:
  KeyRecorder() { setName("recorder"); }
  void draw(const KRRect&, int) override {}
  int handleKey(uint16_t key, uint8_t navigation) override {
    keys.emplace_back(key, navigation);
    return 2;
  }
  CKRFGadget* getGadget() override { return this; }
  std::vector<std::pair<uint16_t, uint8_t>> keys;
};

class KeyboardTest : public EntryFixture {
 protected:
  // The keyboard of kKeys read from its record into the root.
  Keyboard* fromRecord(const std::vector<KeyDesc>& keys = kKeys, uint8_t columns = 5, uint8_t rows = 3) {
    et::Bytes r = et::keyboardRecord(kKeyboardId, columns, rows, 5, keys);
    if (root->readGadgetList(1, r.data(), uint32_t(r.size()), 0, 0x001F, 255) != r.size()) return nullptr;
    return dynamic_cast<Keyboard*>(root->getGadget(kKeyboardId));
  }
  // A form on the form handler holding a text entry (letters, lower case
  // kept) and the keyboard of kKeys.
  void openTypingForm() {
    et::Bytes records = et::textEntryRecord(kEntryId, 20, 40, CKRFGadgetTextEntry::kFilterLetters |
                                                                  CKRFGadgetTextEntry::kFilterLower);
    krftest::append(records, et::keyboardRecord(kKeyboardId, 5, 3, 5, kKeys));
    typing = openForm(500, et::formResource(2, records));
    ASSERT_NE(typing, nullptr);
    keyboard = dynamic_cast<Keyboard*>(typing->gadgetHandler()->getGadget(kKeyboardId));
    entry = dynamic_cast<CKRFGadgetTextEntry*>(typing->gadgetHandler()->getGadget(kEntryId));
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(entry, nullptr);
  }
  // Taps the centre of a cell of the typing form's keyboard.
  void tapCell(int column, int row) {
    KRRect r = keyboard->absoluteRect();
    int p = keyboard->padding();
    tap(r.x + p + column * 10 + 5, r.y + p + row * 10 + 5);
  }
  std::u16string typed() const { return entry->getText() ? entry->getText() : u""; }

  krftest::RecordingForm* typing = nullptr;
  Keyboard* keyboard = nullptr;
  CKRFGadgetTextEntry* entry = nullptr;
};

TEST_F(KeyboardTest, CellMapFollowsThePicturesAndStaysInsideTheGrid) {
  Keyboard* k = fromRecord();
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->keyCount(), kKeys.size());
  const KRFKeyboardKey* keys = k->keys();
  // Expected key index per cell, -1 for an empty one.
  const int expected[3][5] = {{0, 1, 1, 1, 2}, {3, -1, -1, -1, 2}, {6, 7, -1, 5, 5}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 5; ++column) {
      const KRFKeyboardKey* got = k->keyAt(column, row);
      const int want = expected[row][column];
      EXPECT_EQ(got, want < 0 ? nullptr : &keys[want]) << column << "," << row;
    }
  // Outside the grid there is no cell, also for the key placed there.
  for (auto [c, r] : {std::pair{9, 0}, std::pair{5, 0}, std::pair{0, 3}, std::pair{-1, 0}})
    EXPECT_EQ(k->keyAt(c, r), nullptr) << c << "," << r;
  // An upper case of 0 is the lower case.
  EXPECT_EQ(keys[1].upper, 'w');
  EXPECT_EQ(k->rect().width, 5 * 10);
  EXPECT_EQ(k->rect().height, 3 * 10);
  // Drawing and pens leave the key outside the grid alone.
  drawAll(k);
  EXPECT_EQ(count(KRRect{int16_t(k->rect().x + 50), k->rect().y, 100, 10}, et::colourOf(et::kKey)), 0);
}

TEST_F(KeyboardTest, PenCellsAreClampedAtBothEdges) {
  KRFGadgetTemplate t = et::placed(kKeyboardId, 20, 40, 3);
  t.keyboard.columns = 4;
  t.keyboard.rows = 2;
  t.keyboard.cellWidth = 10;
  t.keyboard.cellHeight = 8;
  t.keyboard.keys = new KRFKeyboardKey[1];
  t.keyboard.keyCount = 1;
  Keyboard* k = add<Keyboard>(t);
  ASSERT_NE(k, nullptr);
  const KRRect r = k->rect();
  ASSERT_EQ(r.width, 4 * 10 + 2 * 3);
  ASSERT_EQ(r.height, 2 * 8 + 2 * 3);
  struct Case {
    int x, y;  // from the keyboard's corner
    int column, row;
  } cases[] = {
      {0, 0, 0, 0},                      // the corner, in the padding
      {2, 2, 0, 0},                      // still the padding
      {3 + 9, 3 + 7, 0, 0},              // the first cell's last pixel
      {3 + 10, 3 + 8, 1, 1},             // the next cell
      {3 + 39, 3 + 15, 3, 1},            // the last cell's last pixel
      {r.width, r.height, 3, 1},         // the far edge, in the padding
      {r.width - 1, 1, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(k->handlePen(1, int16_t(r.x + c.x), int16_t(r.y + c.y)), 2);
    EXPECT_EQ(k->cursorColumn(), c.column) << c.x << "," << c.y;
    EXPECT_EQ(k->cursorRow(), c.row) << c.x << "," << c.y;
    EXPECT_TRUE(k->isPressed());
  }
  // Leaving releases the press; a pen outside moves nothing.
  EXPECT_EQ(k->handlePen(2, int16_t(r.x + r.width + 1), r.y), 2);
  EXPECT_FALSE(k->isPressed());
  EXPECT_EQ(k->cursorColumn(), 3);
}

TEST_F(KeyboardTest, KeysOutsideAnEmptyGridAreRefused) {
  // No columns at all: every key is outside; nothing is mapped or drawn.
  Keyboard* k = fromRecord(kKeys, 0, 3);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->rect().width, 0);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(k->keyAt(c, 0), nullptr);
  EXPECT_EQ(k->handlePen(1, k->rect().x, k->rect().y), 2);
  EXPECT_EQ(k->handlePen(0, k->rect().x, k->rect().y), 2);
  for (uint16_t key : {37, 38, 39, 40, 13}) EXPECT_EQ(k->handleKey(key, 1), 2);
  k->setFocus(1);
  drawAll(k);
  root->removeAllGadgets();
  // Keys on rows past the grid's last.
  const std::vector<KeyDesc> low = {{0, 5, 'a', 0, et::kKeyTall}, {0, 0, 'b', 0}};
  Keyboard* two = fromRecord(low, 2, 1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->keyAt(0, 0), &two->keys()[1]);
  EXPECT_EQ(two->keyAt(1, 0), nullptr);
}

TEST_F(KeyboardTest, ArrowsSkipTheCellsOfTheSameKeyAndStopAtTheEdge) {
  Keyboard* k = fromRecord();
  ASSERT_NE(k, nullptr);
  k->handlePen(1, int16_t(k->rect().x + 15), int16_t(k->rect().y + 5));  // on w
  k->handlePen(2, int16_t(k->rect().x + 500), 0);                        // released outside
  ASSERT_EQ(k->cursorColumn(), 1);
  struct Step {
    uint16_t key;
    int answer, column, row;
  } steps[] = {
      {39, 1, 4, 0},  // past w's other cells to t
      {39, 2, 4, 0},  // the edge
      {40, 1, 4, 2},  // t's lower cells skipped: v
      {37, 1, 1, 2},  // v's own cell skipped, the empty one too: caps lock
      {37, 1, 0, 2},
      {37, 2, 0, 2},
      {38, 1, 0, 1},
      {38, 1, 0, 0},
      {38, 2, 0, 0},
      {39, 1, 1, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(k->handleKey(s.key, 1), s.answer) << s.key;
    EXPECT_EQ(k->cursorColumn(), s.column) << s.key;
    EXPECT_EQ(k->cursorRow(), s.row) << s.key;
  }
  // Without the flag the arrows' codes are no moves.
  EXPECT_EQ(k->handleKey(37, 0), 2);
  EXPECT_EQ(k->cursorColumn(), 1);
}

TEST_F(KeyboardTest, TypesIntoTheTopFormWithShiftAndCapsLock) {
  openTypingForm();
  if (HasFatalFailure()) return;
  EXPECT_EQ(forms()->getTopForm()->gadgetHandler()->keyboard(), keyboard);
  struct Tap {
    int column, row;
    const char16_t* after;
    bool shift, caps;
  } taps[] = {
      {0, 0, u"a", false, false},
      {0, 2, u"a", true, false},        // shift: the keyboard's own key
      {0, 0, u"aA", true, false},       // the key's capital
      {2, 0, u"aAW", true, false},      // w has no capital of its own; the handler makes one
      {1, 2, u"aAW", true, true},       // caps lock too
      {0, 0, u"aAWA", true, true},      // both: the key types a, the handler capitalises it
      {0, 2, u"aAWA", false, true},
      {4, 1, u"aAWAT", false, true},
      {1, 2, u"aAWAT", false, false},
      {3, 1, u"aAWAT", false, false},   // an empty cell types nothing
      {4, 2, u"aAWATv", false, false},
  };
  for (const Tap& t : taps) {
    tapCell(t.column, t.row);
    EXPECT_EQ(typed(), t.after) << t.column << "," << t.row;
    EXPECT_EQ(keyboard->shift(), t.shift) << t.column << "," << t.row;
    EXPECT_EQ(keyboard->capsLock(), t.caps) << t.column << "," << t.row;
  }
  // Every typed letter reported a change.
  size_t changes = 0;
  for (const KRFGadgetEvent& e : typing->controls) changes += e.gadgetId == kEntryId && e.type == kKRFGadgetEventText;
  EXPECT_EQ(changes, 6u);
  // Enter with the flag types the cursor's key and leaves the key to others.
  EXPECT_EQ(keyboard->handleKey(13, 1), 2);
  EXPECT_EQ(typed(), u"aAWATvv");
}

TEST_F(KeyboardTest, RemovedWhileItTypesGoesAfterThePenIsHandled) {
  openTypingForm();
  if (HasFatalFailure()) return;
  // The form drops the keyboard when the entry reports the typed key.
  int removals = 0;
  typing->onControl = [this, &removals](KRFGadgetEvent*) {
    if (removals++ == 0) {
      EXPECT_EQ(typing->gadgetHandler()->removeGadget(kKeyboardId), 0);
    }
    return 1;
  };
  tapCell(0, 0);
  EXPECT_EQ(typed(), u"a");
  EXPECT_EQ(typing->gadgetHandler()->getGadget(kKeyboardId), nullptr);
  EXPECT_EQ(typing->gadgetHandler()->keyboard(), nullptr);
  // Keys go on without a shift state.
  forms()->handleKey(u'b', 0, 0);
  EXPECT_EQ(typed(), u"ab");
}

TEST_F(KeyboardTest, ShiftStateChangesTypedKeysOnlyOnTheirWayToTheGadgets) {
  Keyboard* k = fromRecord();
  ASSERT_NE(k, nullptr);
  auto* recorder = new KeyRecorder();
  KRFGadgetTemplate t = et::placed(40, 0, 0);
  ASSERT_EQ(root->addGadget(&t, recorder), 0);
  k->handleKey(Keyboard::kShiftKey, 0);
  ASSERT_TRUE(k->shift());
  // Typed letters become capitals, digits and other keys stay; a key with
  // the navigation flag (F1 is also the code of "p") is never changed.
  for (uint16_t key : {uint16_t('q'), uint16_t('Q'), uint16_t('5'), uint16_t('%'), uint16_t(112)})
    root->handleKey(key, key == 112 ? 1 : 0);
  const std::vector<std::pair<uint16_t, uint8_t>> want = {{'Q', 0}, {'Q', 0}, {'5', 0}, {'%', 0}, {112, 1}};
  EXPECT_EQ(recorder->keys, want);
  EXPECT_EQ(k->applyShift(u'z', 1), u'z');
  EXPECT_EQ(k->applyShift(u'z', 0), u'Z');
  k->handleKey(Keyboard::kShiftKey, 1);  // toggled with the flag too
  EXPECT_FALSE(k->shift());
  EXPECT_EQ(k->applyShift(u'z', 0), u'z');
}

TEST_F(KeyboardTest, CursorKeyShowsItsLooksAndTheFocusFill) {
  Keyboard* k = fromRecord();
  ASSERT_NE(k, nullptr);
  const KRRect r = k->absoluteRect();
  const KRRect a{r.x, r.y, 10, 10}, n{r.x, int16_t(r.y + 10), 10, 10};
  // Each key's picture with its label centred on it.
  const int glyph = et::kGlyphWidth * et::kLineHeight;
  drawAll(k);
  EXPECT_EQ(count(a, et::colourOf(et::kKey)), 100 - glyph);
  EXPECT_EQ(count(a, et::kGlyphColour), glyph);
  // Focused: the cursor key (a, with a highlighted look) lights up.
  k->setFocus(1);
  drawAll(k);
  EXPECT_EQ(count(a, et::colourOf(et::kKeyLit)), 100 - glyph);
  // Pressed: the pressed look.
  k->handlePen(1, int16_t(k->rect().x + 5), int16_t(k->rect().y + 5));
  drawAll(k);
  EXPECT_EQ(count(a, et::colourOf(et::kKeyDown)), 100 - glyph);
  k->handlePen(2, int16_t(k->rect().x + 500), 0);
  // A cursor key without a pressed look gets the focus fill over its cell,
  // and its label centred in the cell.
  k->handleKey(40, 1);
  ASSERT_EQ(k->cursorRow(), 1);
  drawAll(k);
  EXPECT_EQ(count(n, 0x001F), 100 - glyph);
  EXPECT_EQ(count(n, et::kGlyphColour), glyph);
  EXPECT_EQ(pixel(n.x + 3, n.y + 2), et::kGlyphColour);
}

}  // namespace
