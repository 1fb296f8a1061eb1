// The link: which caption shows and how, the colours, opening the address
// through a recording stand-in for the browser opener (no browser starts),
// schemes other than http and https refused, saved state and its record.
#include "krf/gadgets/krf_gadget_url.h"

#include <string>
#include <vector>

#include "krf/core/krf_stream.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_device.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put8;

// Global because the opener is set as a plain function, which cannot carry a pointer to the
// fixture. It outlives each test, so SetUp() empties it.
std::vector<std::vector<std::string>> gOpened;
int recordOpen(const std::vector<std::string>& argv) {
  gOpened.push_back(argv);
  return 0;
}

std::u16string str(const char16_t* s) { return s ? std::u16string(s) : u"(none)"; }

// The headless platform font 0: 14 pixels a line, 7 a character.
constexpr int kPlatformLine = 14, kPlatformAdvance = 7;

// Fixture that adds the platform fonts and the recording opener to the base one. Both are
// process-wide, so TearDown() undoes them in reverse order before the base goes.
class URLTest : public SimpleGadgetTest {
 protected:
  void SetUp() override {
    SimpleGadgetTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KRStartFont(), 0);  // the platform fonts, as start-up makes them
    gOpened.clear();
    KRSetURLLauncher(&recordOpen);
  }
  void TearDown() override {
    KRSetURLLauncher(nullptr);
    KRStopFont();
    SimpleGadgetTest::TearDown();
  }
  // Leaving the width at 0xFFFF sizes the link to its caption. The three colour indexes differ, so
  // a drawn pixel tells the normal (20), focused (40) and pressed (60) states apart.
  CKRFGadgetURL* link(uint16_t id, const char16_t* url, const char16_t* caption, const char16_t* alt,
                      uint16_t font = kFont, uint16_t width = 0xFFFF) {
    KRFGadgetTemplate t = placed(id, 10, 20, 0, 1);
    t.url.url = url;
    t.url.caption = caption;
    t.url.altCaption = alt;
    t.url.font = font;
    t.url.width = width;
    t.url.colourIndex[0] = 20;
    t.url.colourIndex[1] = 40;
    t.url.colourIndex[2] = 60;
    return add<CKRFGadgetURL>(t);
  }
  // A tap released inside the link, through the handler as the form gives it.
  void tap(CKRFGadgetURL* l) {
    // Worked out afresh at each tap, because setURL() can change the link's size.
    int16_t x = int16_t(l->rect().x + 2), y = int16_t(l->rect().y + 2);
    root->handlePen(1, x, y);
    root->handlePen(0, x, y);
  }
};

// With an address the order is caption, alternative caption, then the address itself, and an empty
// text counts as missing. Without one the alternative caption comes before the caption.
TEST_F(URLTest, ShowsTheRightCaptionInTheRightLook) {
  struct Case {
    const char* name;
    const char16_t *url, *caption, *alt;
    const char16_t* shown;
    bool platform;
  } cases[] = {
      {"address and caption", u"a.com", u"Home", u"Alt", u"Home", true},
      {"address, empty caption", u"a.com", u"", u"Alt", u"Alt", true},
      {"address alone", u"a.com", nullptr, nullptr, u"a.com", true},
      {"no address: the alternative caption", nullptr, u"Home", u"Alt", u"Alt", false},
      {"no address: the caption", u"", u"Home", nullptr, u"Home", false},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKRFGadgetURL* l = link(id++, c.url, c.caption, c.alt);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(str(l->shownCaption()), str(c.shown));
    EXPECT_EQ(l->usesPlatformFont(), c.platform);
    // Only a link with an address is enabled, so the same column of the table answers both
    // questions.
    EXPECT_EQ(l->isEnabled(), c.platform ? 1 : 0);
    int chars = int(std::u16string(c.shown).size());
    if (c.platform) {
      // One pixel of border on each side adds the 2: "Home" is 4 * 7 + 2 = 30 wide and 14 + 2 = 16
      // high.
      EXPECT_EQ(l->rect().width, chars * kPlatformAdvance + 2);
      EXPECT_EQ(l->rect().height, kPlatformLine + 2);
    } else {
      EXPECT_EQ(l->rect().width, chars * kAdvance + 2);
      EXPECT_EQ(l->rect().height, kLineHeight + 2);
    }
  }
}

TEST_F(URLTest, WithoutAnAddressTheTextWrapsAndTakesNoPen) {
  CKRFGadgetURL* l = link(1, nullptr, u"AAAA BBBB CCCC", nullptr, kFont, 50);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->textBlockHeight(), 2 * kLineHeight);  // two lines in 50 pixels
  EXPECT_EQ(l->rect().width, 44 + 2);
  // The point lies inside the link, which starts at 10, 20. The result 2 means the pen was not
  // taken, where a link with an address answers 1.
  EXPECT_EQ(root->handlePen(1, 12, 22), 2);
  EXPECT_EQ(root->handlePen(0, 12, 22), 2);
  // The key is still taken (1) although nothing opens, so the result alone does not tell whether
  // an address was opened.
  EXPECT_EQ(l->handleKey(13, 1), 1);  // Enter opens nothing without an address
  EXPECT_TRUE(gOpened.empty());
  // The address arrives: the platform look, and the caption shows.
  l->setURL(u"www.example.com");
  EXPECT_TRUE(l->usesPlatformFont());
  EXPECT_EQ(str(l->shownCaption()), u"AAAA BBBB CCCC");
  // Wrapped text shrank the link to its longest line, 44 + 2. In the platform look the requested
  // 50 holds and the caption takes one line.
  EXPECT_EQ(l->rect().width, 50 + 2);  // the width asked for
  EXPECT_EQ(l->rect().height, kPlatformLine + 2);
}

TEST_F(URLTest, TappingOrEnterOpensTheAddressInTheBrowser) {
  CKRFGadgetURL* l = link(1, u"example.com/a?b=1", u"Home", nullptr);
  ASSERT_NE(l, nullptr);
  int16_t x = int16_t(l->rect().x + 2), y = int16_t(l->rect().y + 2);
  EXPECT_EQ(root->handlePen(1, x, y), 1);
  EXPECT_TRUE(l->isPressed());
  // Pressing only marks the link; the release opens it, which leaves the user a way to back out.
  EXPECT_TRUE(gOpened.empty());
  EXPECT_EQ(root->handlePen(0, x, y), 1);
  EXPECT_FALSE(l->isPressed());
  ASSERT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(gOpened[0], (std::vector<std::string>{"xdg-open", "http://example.com/a?b=1"}));
  EXPECT_EQ(l->handleKey(13, 1), 1);
  EXPECT_EQ(gOpened.size(), 2u);
  EXPECT_EQ(l->handleKey(13, 0), 2);  // a typed character 13 is not Enter
  // Pressed, then moved off: released, nothing opens.
  root->handlePen(1, x, y);
  EXPECT_EQ(root->handlePen(2, 200, 200), 2);
  EXPECT_FALSE(l->isPressed());
  // This release is back inside the link, but moving off has already ended the press, so the count
  // stays at 2.
  root->handlePen(0, x, y);
  EXPECT_EQ(gOpened.size(), 2u);
  // No event: the form hears nothing of it.
  EXPECT_TRUE(form->controls.empty());
}

// The expected addresses show three treatments: a missing scheme becomes http, an upper-case
// scheme is put in lower case, and other schemes are dropped. In "example.com:8080/x" the colon
// starts a port and must not be read as ending a scheme.
TEST_F(URLTest, OnlyHttpAndHttpsReachTheOpener) {
  struct Case {
    const char16_t* url;
    const char* opened;  // null: refused
  } cases[] = {
      {u"https://example.com/x", "https://example.com/x"},
      {u"http://example.com", "http://example.com"},
      {u"HTTPS://example.com", "https://example.com"},
      {u"example.com:8080/x", "http://example.com:8080/x"},
      {u"localhost", "http://localhost"},
      {u"file:///etc/passwd", nullptr},
      {u"javascript:alert(1)", nullptr},
      {u"mailto:someone@example.com", nullptr},
      {u"ftp://example.com", nullptr},
      {u"data:text/html,x", nullptr},
      {u"a b.com", nullptr},  // the opener refuses spaces
  };
  CKRFGadgetURL* l = link(1, u"x.com", u"Go", nullptr);
  ASSERT_NE(l, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opened ? c.opened : "refused"));
    gOpened.clear();
    // One link serves all cases, so a refused address must also not leave the previous one to be
    // opened: the list would then not be empty.
    l->setURL(c.url);
    tap(l);
    if (c.opened) {
      ASSERT_EQ(gOpened.size(), 1u);
      // Item 0 is the program, item 1 the address.
      EXPECT_EQ(gOpened[0].at(1), c.opened);
    } else {
      EXPECT_TRUE(gOpened.empty());
    }
  }
}

TEST_F(URLTest, DrawsInTheNormalFocusedAndPressedColours) {
  CKRFGadgetURL* l = link(1, u"a.com", u"Go", nullptr);
  ASSERT_NE(l, nullptr);
  // The first 1 steps over the border, the 2 goes into the glyph. A pixel on the border would show
  // the background in all three states.
  const int px = l->rect().x + 1 + 2, py = l->rect().y + 1 + 2;  // inside the first character
  drawAll(l);
  EXPECT_EQ(pixel(px, py), KRPaletteColour565(20));
  l->setFocus(1);
  // Without clearing, a pixel left from the previous state could pass for this one.
  clearScreen();
  drawAll(l);
  EXPECT_EQ(pixel(px, py), KRPaletteColour565(40));
  // The pen stays down and the focus stays set, so this also shows that the pressed colour wins
  // over the focused one.
  root->handlePen(1, int16_t(px), int16_t(py));
  clearScreen();
  drawAll(l);
  EXPECT_EQ(pixel(px, py), KRPaletteColour565(60));
  // A focused colour means no focus fill behind the link.
  EXPECT_EQ(pixel(l->rect().x, l->rect().y), 0);
}

TEST_F(URLTest, SavedStateKeepsTheThreeTexts) {
  CKRFGadgetURL* l = link(1, u"a.com", u"Home", u"Alt");
  // Starts without an address and so disabled; reading the state has to enable it as setURL()
  // would, not merely store the texts.
  CKRFGadgetURL* copy = link(2, nullptr, u"Old", nullptr);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(copy, nullptr);
  uint8_t buffer[128] = {};
  KRStream out = KRStream::writeMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(l->serialise(&out), 0);
  KRStream in = KRStream::readMemory(buffer, sizeof(buffer), 3);
  ASSERT_EQ(copy->serialise(&in), 0);
  EXPECT_EQ(str(copy->caption()), u"Home");
  EXPECT_EQ(str(copy->url()), u"a.com");
  EXPECT_EQ(str(copy->altCaption()), u"Alt");
  EXPECT_TRUE(copy->isEnabled());
  // Streams of 0, 5 and 13 bytes are all too short for the three texts, and each must give a
  // negative status.
  for (uint16_t n : {0, 5, 13}) {
    KRStream cut = KRStream::readMemory(buffer, n, 3);
    EXPECT_LT(copy->serialise(&cut), 0) << n;
  }
}

TEST_F(URLTest, MadeFromItsRecordAndRefusedWhenTruncated) {
  putString(820, "Home");
  putString(821, "example.com");
  namespace f = krf_record::url;
  Bytes r = gadgetRecord(6, kKRFGadgetKindURL, 5, 10);
  put16(r, f::kWidth, 0xFFFF);
  put16(r, f::kFont, 0xFFFF);
  const uint8_t rgb[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j) put8(r, f::kColours + 3 * i + j, rgb[i][j]);
  put16(r, f::kCaption, 820);
  put16(r, f::kUrl, 821);
  // 0xFFFF in place of a string number means no text, and it is read back as a null pointer, not
  // as an empty string.
  put16(r, f::kAltCaption, 0xFFFF);
  ASSERT_EQ(readRecords(r, 1), 0);
  auto* l = dynamic_cast<CKRFGadgetURL*>(root->getGadget(6));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(str(l->caption()), u"Home");
  EXPECT_EQ(str(l->url()), u"example.com");
  EXPECT_EQ(l->altCaption(), nullptr);
  // The record holds full RGB values but the gadget keeps palette indexes, so the expected value
  // goes through the same conversion.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l->colour(i), KRRGBToIndex(rgb[i][0], rgb[i][1], rgb[i][2]));
  EXPECT_EQ(l->rect().x, 10);
  // Run on the record that has just loaded whole, so a refusal can be put down to the missing
  // bytes.
  expectEveryTruncationRefused(r, 6);
}

}  // namespace
