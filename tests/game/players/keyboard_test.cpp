// The letter keyboard: where its keys stand, the pen and the hardware keys,
// how the focus moves over used keys, what reset and disabling leave, its
// drawing, and its saved state.
#include "krf/forms/krf_form.h"
#include "players_fixture.h"

namespace {

using namespace playertest;
using K = CAppGameKeyboard;

// A keyboard that records the characters it hands on.
class RecordingKeyboard : public K {
 public:
  using K::K;
  // Characters handed on since the last clear. The table tests empty it after each reset, so one
  // case's letters cannot count for the next.
  std::u16string sent;

 protected:
  // The base version is not called, so a letter ends in this string and goes no further.
  void sendLetter(uint16_t c) override { sent.push_back(char16_t(c)); }
};

// The origin of the keyboards under test.
constexpr int16_t kX = 0, kY = 160;

// Gives each test its own visible keyboard at (0, 160). The pen and key helpers build one event
// and return the handler's answer: 1 means the keyboard took the event, 2 that it passes on.
class KeyboardTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // keyboard would be built on an application that may not be there.
    if (HasFatalFailure()) return;
    kb = std::make_unique<RecordingKeyboard>(app.get());
    ASSERT_EQ(kb->create(kX, kY), 0);
    // create leaves the keyboard hidden, and a hidden one answers 2 to every pen and key event
    // tried below.
    kb->setVisible(1);
  }
  void TearDown() override {
    // The keyboard was built on the raw application pointer, so it goes before the base fixture is
    // torn down.
    kb.reset();
    PlayersTest::TearDown();
  }
  // The middle of key i on the screen.
  static int keyX(int i) { return kX + 2 + (i % 7) * 24 + 10; }
  // Rows stand 20 pixels apart and the keys are 16 high, hence the 8. Key 8 is in row 1, column 1:
  // y is 160 + 2 + 20 + 8 = 190, and x is 2 + 24 + 10 = 36.
  static int keyY(int i) { return kY + 2 + (i / 7) * 20 + 8; }
  int pen(uint32_t kind, int x, int y) {
    KRFPenEvent e;
    e.kind = kind;
    e.x = int16_t(x);
    e.y = int16_t(y);
    return kb->handlePen(e);
  }
  // A navigation key (an arrow, Enter).
  int key(uint16_t code) {
    KRFKeyEvent e;
    e.key = code;
    // Without this mark, code 39 would be a typed apostrophe instead of the right arrow.
    e.navigation = 1;
    return kb->handleKey(e);
  }
  // Marks keys one by one without going through disableLetter, which can move the focus.
  // Characters must lie between A (65) and [ (91, key 26, the delete key), because the key pointer
  // is used unchecked.
  void use(const char16_t* letters) {
    for (const char16_t* p = letters; *p; ++p) kb->key(*p - 65)->setUsed(1);
  }

  std::unique_ptr<RecordingKeyboard> kb;
};

// Offsets count from the keyboard's origin. Key 20 is in row 2, column 6: x is 2 + 6 * 24 = 146
// and y is 2 + 2 * 20 = 42.
TEST_F(KeyboardTest, KeysStandInRowsOfSeven) {
  struct Case {
    int key;
    uint16_t character;
    int16_t x, y;
  } cases[] = {{0, u'A', 2, 2}, {6, u'G', 146, 2}, {7, u'H', 2, 22}, {20, u'U', 146, 42},
               {21, u'V', 2, 62}, {25, u'Z', 98, 62}, {26, 91, 122, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_NE(kb->key(c.key), nullptr);
    EXPECT_EQ(kb->key(c.key)->character(), c.character);
    EXPECT_EQ(kb->key(c.key)->offsetX(), c.x);
    EXPECT_EQ(kb->key(c.key)->offsetY(), c.y);
    EXPECT_FALSE(kb->key(c.key)->used());
  }
  // The last key is 26; one past it gives null, not a stray pointer.
  EXPECT_EQ(kb->key(27), nullptr);
  EXPECT_EQ(kb->focusIndex(), 0);
  EXPECT_TRUE(kb->key(0)->focused());
  // Hidden after create.
  RecordingKeyboard hidden(app.get());
  ASSERT_EQ(hidden.create(kX, kY), 0);
  EXPECT_FALSE(hidden.isVisible());
  KRFPenEvent down;
  down.kind = 1;
  down.x = int16_t(keyX(0));
  down.y = int16_t(keyY(0));
  EXPECT_EQ(hidden.handlePen(down), 2);
  KRFKeyEvent a;
  a.key = u'A';
  EXPECT_EQ(hidden.handleKey(a), 2);
  EXPECT_TRUE(hidden.sent.empty());
}

// The border itself misses. A spans x 2 to 22, so 3 and 21 hit while 2 and 22 do not. The delete
// key is 4 pixels wider, so 145 still hits.
TEST_F(KeyboardTest, HitTestIsStrictlyInsideThePicture) {
  const CAppGadgetKeyboardButton* a = kb->key(0);  // 20 x 16 at (2, 162)
  const CAppGadgetKeyboardButton* del = kb->key(26);  // 24 x 16 at (122, 222)
  struct Case {
    const CAppGadgetKeyboardButton* k;
    int x, y;
    bool hit;
  } cases[] = {{a, 3, 163, true},     {a, 2, 170, false},   {a, 21, 177, true},  {a, 22, 170, false},
               {a, 10, 178, false},   {del, 145, 230, true}, {del, 146, 230, false}};
  for (const Case& c : cases) EXPECT_EQ(c.k->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(KeyboardTest, PenPressesAndLiftsOnTheSameKey) {
  struct Step {
    uint32_t kind;  // 1 down, 2 move, 0 up
    int x, y;
    // A down answers 1 when it takes a free key, and a move answers 1 when it leaves the held key.
    // An up answers 1 when it sends the key's character. The other steps here answer 2.
    int answer;
  };
  struct Case {
    const char* name;
    const char16_t* used;
    std::vector<Step> steps;
    std::u16string sent;
  } cases[] = {
      {"tap on B", u"", {{1, keyX(1), keyY(1), 1}, {0, keyX(1), keyY(1), 1}}, u"B"},
      {"tap on the delete key", u"", {{1, keyX(26), keyY(26), 1}, {0, keyX(26), keyY(26), 1}}, u"["},
      {"moving within the key", u"", {{1, keyX(2), keyY(2), 1}, {2, keyX(2) + 3, keyY(2), 2}, {0, keyX(2) + 3, keyY(2), 1}}, u"C"},
      {"a used key does nothing", u"D", {{1, keyX(3), keyY(3), 2}, {0, keyX(3), keyY(3), 2}}, u""},
      {"moved off and lifted: nothing", u"", {{1, keyX(4), keyY(4), 1}, {2, keyX(5), keyY(5), 1}, {2, keyX(4), keyY(4), 2}, {0, keyX(4), keyY(4), 2}}, u""},
      {"lifted off the key: nothing", u"", {{1, keyX(4), keyY(4), 1}, {0, keyX(11), keyY(11), 2}}, u""},
      {"between the keys", u"", {{1, kX + 23, keyY(0), 2}, {0, kX + 23, keyY(0), 2}}, u""},
      {"up without down", u"", {{0, keyX(1), keyY(1), 2}}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kb->reset(true, true, c.used);
    kb->sent.clear();
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(pen(c.steps[i].kind, c.steps[i].x, c.steps[i].y), c.steps[i].answer) << i;
    EXPECT_EQ(kb->sent, c.sent);
    // However the stroke ended, no key may stay pressed and the pen must count as up.
    for (int i = 0; i < K::kKeyCount; ++i) EXPECT_FALSE(kb->key(i)->pressed()) << i;
    EXPECT_FALSE(kb->penDown());
  }
  // While the pen holds a key it is drawn pressed.
  EXPECT_EQ(pen(1, keyX(8), keyY(8)), 1);
  EXPECT_TRUE(kb->key(8)->pressed());
  EXPECT_EQ(kb->pressedIndex(), 8);
}

TEST_F(KeyboardTest, HardwareKeys) {
  // Typed characters (navigation 0) and navigation keys (1) never stand for
  // each other: the marks % & ' ( share their codes with the arrows, and
  // Enter's code is the character 13.
  struct Case {
    const char* name;
    const char16_t* used;
    uint16_t code;
    uint8_t navigation;
    // Handling and sending are separate: a used letter answers 1 but sends nothing, while
    // backspace sends [ and still answers 2.
    int answer;
    std::u16string sent;
    int focus;  // the focused key afterwards (the focus starts on the first free key)
  } cases[] = {
      {"a capital", u"", u'K', 0, 1, u"K", 0},
      {"lower case is taken as upper case", u"", u'k', 0, 1, u"K", 0},
      {"a used letter: nothing, but handled", u"K", u'k', 0, 1, u"", 0},
      {"backspace is the delete, and passes on", u"", 8, 0, 2, u"[", 0},
      {"backspace even with the delete key used", u"[", 8, 0, 2, u"[", 0},
      {"enter: the focused key", u"AB", 13, 1, 1, u"C", 2},
      {"an arrow moves the focus", u"", 39, 1, 1, u"", 1},
      {"a typed % is not the left arrow", u"", u'%', 0, 2, u"", 0},
      {"a typed & is not the up arrow", u"", u'&', 0, 2, u"", 0},
      {"a typed ' is not the right arrow", u"", u'\'', 0, 2, u"", 0},
      {"a typed ( is not the down arrow", u"", u'(', 0, 2, u"", 0},
      {"a typed carriage return is not Enter", u"", 13, 0, 2, u"", 0},
      {"a letter's key code is not a typed letter", u"", u'K', 1, 2, u"", 0},
      {"anything else passes on", u"", 27, 0, 2, u"", 0},
      {"a digit passes on", u"", u'5', 0, 2, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // reset puts the focus on the first free key. With A and B used that is key 2, so Enter sends
    // C.
    kb->reset(true, true, c.used);
    kb->sent.clear();
    KRFKeyEvent e;
    e.key = c.code;
    e.navigation = c.navigation;
    EXPECT_EQ(kb->handleKey(e), c.answer);
    EXPECT_EQ(kb->sent, c.sent);
    EXPECT_EQ(kb->focusIndex(), c.focus);
  }
}

// The expected keys fit a grid of 28 places whose last two belong to the delete key. Up from key 3
// is 3 - 7 + 28 = 24. Down from key 0 with H, O and V used passes 7, 14 and 21 and comes back to 0
// after four steps, so the search goes on one key at a time and finds 1.
TEST_F(KeyboardTest, FocusMovesOverUsedKeys) {
  enum : uint16_t { L = 37, U = 38, R = 39, D = 40 };
  struct Case {
    const char* name;
    const char16_t* used;
    int from;
    uint16_t arrow;
    int to;
  } cases[] = {
      {"right", u"", 0, R, 1},
      {"right wraps from the delete key", u"", 26, R, 0},
      {"left wraps to the delete key", u"", 0, L, 26},
      {"up from the top row", u"", 3, U, 24},
      {"up from G: the delete key", u"", 6, U, 26},
      {"up", u"", 10, U, 3},
      {"down", u"", 3, D, 10},
      {"down from U: the delete key", u"", 20, D, 26},
      {"down from the last row", u"", 24, D, 3},
      {"down from the delete key", u"", 26, D, 5},
      {"right skips used keys", u"BCD", 0, R, 4},
      {"left skips used keys", u"BCD", 4, L, 0},
      {"up skips a used key", u"D", 10, U, 24},
      // Eight steps taken: the first free key onward.
      {"right: eight used in a row", u"BCDEFGHI", 0, R, 9},
      {"right: nine used in a row", u"BCDEFGHIJ", 0, R, 10},
      {"left: eight used in a row", u"[ZYXWVUT", 0, L, 18},
      // Four steps taken up or down: the first free key after the start.
      {"down: four used below", u"HOV", 0, D, 1},
      {"down from G over used keys ends beside G", u"NU[", 6, D, 7},
      {"up: three used above, the start after four steps", u"OHA", 21, U, 20},
      {"every other key used: focus stays", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26, R, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kb->reset(true, true, u"");
    use(c.used);
    // Set after the keys are marked, so the arrow starts from exactly this key, which is free in
    // every case.
    kb->focusKey(c.from);
    // An arrow counts as handled even when no other key is free and the focus stays.
    EXPECT_EQ(key(c.arrow), 1);
    EXPECT_EQ(kb->focusIndex(), c.to);
    for (int i = 0; i < K::kKeyCount; ++i) EXPECT_EQ(kb->key(i)->focused(), i == c.to) << i;
  }
}

TEST_F(KeyboardTest, ResetAndDisabling) {
  struct Case {
    const char* name;
    bool consonants, vowels;
    const char16_t* used;
    std::u16string usedKeys;  // every used key's character, in key order
    int focus;
  } cases[] = {
      {"everything free", true, true, u"", u"", 0},
      {"letters called", true, true, u"TAS", u"AST", 1},
      {"vowels only", false, true, u"", u"BCDFGHJKLMNPQRSTVWXYZ", 0},
      {"vowels only, A called", false, true, u"A", u"ABCDFGHJKLMNPQRSTVWXYZ", 4},
      {"consonants only", true, false, u"", u"AEIOU", 1},
      {"consonants only, the delete key disabled", true, false, u"[", u"AEIOU[", 1},
      {"characters outside the keys are ignored", true, true, u"a1 \\", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Key 9 is no case's expected focus, so a reset that left the focus alone would be caught.
    kb->focusKey(9);
    kb->reset(c.consonants, c.vowels, c.used);
    std::u16string used;
    for (int i = 0; i < K::kKeyCount; ++i)
      if (kb->key(i)->used()) used.push_back(char16_t(65 + i));
    // Built in key order, not call order: TAS comes back as AST. The delete key, 65 + 26, shows as
    // [.
    EXPECT_EQ(used, c.usedKeys);
    EXPECT_EQ(kb->focusIndex(), c.focus);
    for (int i = 0; i < K::kKeyCount; ++i) EXPECT_EQ(kb->key(i)->focused(), i == c.focus) << i;
  }

  // Disabling the focused key moves the focus on as a right arrow would.
  kb->reset(true, true, u"");
  kb->focusKey(4);
  kb->disableLetter(u'E');
  EXPECT_TRUE(kb->key(4)->used());
  EXPECT_EQ(kb->focusIndex(), 5);
  kb->disableLetter(u'A');  // not focused: the focus stays
  EXPECT_EQ(kb->focusIndex(), 5);
  // The focus is on F, a consonant, so this call leaves it there. The next one uses up the
  // remaining letters and sends it to the delete key.
  kb->disableVowels();
  kb->disableConsonants();
  EXPECT_EQ(kb->focusIndex(), 26);  // only the delete key is left
  EXPECT_FALSE(kb->key(26)->used());
  // 0 lies below A, and 92 - 65 = 27 is one past the last key; neither may reach a key.
  kb->disableLetter(0);  // no such key
  kb->disableLetter(92);
}

TEST_F(KeyboardTest, DrawsTheBandAndEachKeyByItsState) {
  kb->reset(true, true, u"B");
  kb->focusKey(2);
  ASSERT_EQ(pen(1, keyX(3), keyY(3)), 1);  // D held
  // Wiped first, so the pixels checked below can only come from this draw.
  clearScreen();
  app->graphics()->invalidateAll();
  kb->draw();
  app->graphics()->flip();
  const uint16_t band = CKRFGraphics::makeColour(50, 0, 220);
  EXPECT_EQ(pixel(1, 161), band);
  // The last pixel of the band: 84 rows from 160 end at 243.
  EXPECT_EQ(pixel(239, 243), band);
  EXPECT_NE(pixel(1, 245), band);  // below the 84-pixel band
  EXPECT_EQ(pixel(kX + 3, kY + 3), playerColourOf(kKey));           // A: free, its frame
  EXPECT_EQ(pixel(kX + 2 + 7, kY + 2 + 4), playerColourOf(kFirstGlyph));  // its glyph, centred
  EXPECT_EQ(pixel(kX + 2 + 48 + 1, kY + 3), playerColourOf(kKeyFocused));  // C
  EXPECT_EQ(pixel(kX + 2 + 72 + 1, kY + 3), playerColourOf(kKeyPressed));  // D
  EXPECT_EQ(pixel(kX + 122 + 1, kY + 62 + 1), playerColourOf(kDelete));
  // B is used: its frame and glyph at alpha 120.
  const uint16_t usedKey = pixel(kX + 26 + 1, kY + 3);
  // The blended colour is not worked out, only bounded: not the full frame colour, and not an
  // empty screen.
  EXPECT_NE(usedKey, playerColourOf(kKey));
  EXPECT_NE(usedKey, 0);

  // Hidden: nothing.
  kb->setVisible(0);
  clearScreen();
  app->graphics()->invalidateAll();
  kb->draw();
  app->graphics()->flip();
  // This pixel had the band's colour before, so 0 shows that the hidden keyboard drew nothing.
  EXPECT_EQ(pixel(1, 161), 0);
}

TEST_F(KeyboardTest, SavedAndReadBack) {
  kb->reset(true, false, u"ST");
  kb->focusKey(12);
  const Bytes saved = saveObject(*kb);
  // Two bytes for the keyboard, then nine for each of the 27 keys: 245. The origin is not among
  // them.
  ASSERT_EQ(saved.size(), 2u + 27 * 9);
  EXPECT_EQ(saved[0], 1);   // visible
  EXPECT_EQ(saved[1], 12);  // focus
  // Key B: free, offset (26, 2), "B", no focus, not pressed.
  const Bytes keyB(saved.begin() + 2 + 9, saved.begin() + 2 + 18);
  // Two-byte values stand high byte first: 0, 26 is x, 0, 2 is y and 0, 'B' the character.
  EXPECT_EQ(keyB, (Bytes{0, 0, 26, 0, 2, 0, 'B', 0, 0}));

  // Read into a keyboard laid out for other values: the offsets follow the
  // current table.
  app->table.values[772] = 30;
  RecordingKeyboard other(app.get());
  ASSERT_EQ(other.create(0, 100), 0);
  ASSERT_EQ(loadObject(other, saved), 0);
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(other.focusIndex(), 12);
  EXPECT_TRUE(other.key(12)->focused());
  // create had put the focus on key 0, so loading has to take it away there as well as set it on
  // key 12.
  EXPECT_FALSE(other.key(0)->focused());
  for (int i = 0; i < K::kKeyCount; ++i) {
    EXPECT_EQ(other.key(i)->used(), kb->key(i)->used()) << i;
    EXPECT_EQ(other.key(i)->character(), kb->key(i)->character()) << i;
  }
  // The changed table value gives 2 + 30 = 32, where the record holds 26.
  EXPECT_EQ(other.key(1)->offsetX(), 32);
  // The origin stays as create set it, not the saved keyboard's 160.
  EXPECT_EQ(other.originY(), 100);
}

TEST_F(KeyboardTest, DamagedRecordsRefused) {
  const Bytes saved = saveObject(*kb);
  // Cuts the record at every length short of the whole, each read into a new keyboard so that no
  // half-read state carries over.
  for (size_t n = 0; n < saved.size(); ++n) {
    RecordingKeyboard other(app.get());
    ASSERT_EQ(other.create(0, 0), 0);
    app->reports.clear();
    EXPECT_EQ(loadObject(other, Bytes(saved.begin(), saved.begin() + long(n))), kKRErrOverrun) << n;
    ASSERT_FALSE(app->reports.empty()) << n;
    const std::string& r = app->reports[0];
    // Tests that the report starts with either name, since the cut may fall in the keyboard's own
    // two bytes or inside a key's nine.
    EXPECT_TRUE(r.rfind("app_game_keyboard:", 0) == 0 || r.rfind("app_gadget_keyboardbutton:", 0) == 0) << r;
  }
  Bytes badFocus = saved;
  // Byte 1 is the focus, and 27 is the first index with no key. The load must fail and leave the
  // focus where create put it.
  badFocus[1] = 27;
  RecordingKeyboard other(app.get());
  ASSERT_EQ(other.create(0, 0), 0);
  EXPECT_LT(loadObject(other, badFocus), 0);
  EXPECT_EQ(other.focusIndex(), 0);
}

}  // namespace
