// The menus' test rig: the shared form fixture with artwork of known sizes
// and colours, a bitmap font of equal glyphs, "qMNU" resources written field
// by field from the layout header, and an opened, active form whose menu
// handler records every menu event it is given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/menus/krf_menu.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"
#include "support/krf_form_fixture.h"
#include "support/plain_art_fixture.h"

namespace menutest {

using krftest::Bytes;
using krftest::put16;
using krftest::put8;
namespace res = krf_menu_resource;

inline constexpr uint16_t kNone = 0xFFFF;

// Artwork: id, width, height; every image is one plain colour of its own.
// Ids stay below the sprite map's 512 entries.
enum : uint16_t {
  kKey = 200, kKeyPressed,
  kBarBackground = 210, kHighlight, kItemImage, kButtonLeft, kButtonMiddle, kButtonRight,
  kFrameTL = 220, kFrameT, kFrameTR, kFrameR, kFrameBR, kFrameB, kFrameBL, kFrameL,
  kArrowLeft = 230, kArrowRight, kTicked, kUnticked, kSwitchFace, kSwitchStrip, kTallImage, kWideImage,
  kTitleBar = 240, kBackLeft, kBackMiddle, kBackRight, kDividerLeft, kDividerMiddle, kDividerRight, kScreenTile,
  kFont = 400,
};
using Art = krftest::PlainArt;
inline constexpr Art kArt[] = {
    {kKey, 40, 20},        {kKeyPressed, 40, 20},   {kBarBackground, 10, 24}, {kHighlight, 12, 12},
    {kItemImage, 16, 10},  {kButtonLeft, 4, 14},    {kButtonMiddle, 6, 14},   {kButtonRight, 4, 14},
    {kFrameTL, 3, 3},      {kFrameT, 5, 3},         {kFrameTR, 3, 3},         {kFrameR, 3, 5},
    {kFrameBR, 3, 3},      {kFrameB, 5, 3},         {kFrameBL, 3, 3},         {kFrameL, 3, 5},
    {kArrowLeft, 6, 8},    {kArrowRight, 6, 8},     {kTicked, 8, 8},          {kUnticked, 8, 8},
    {kSwitchFace, 20, 10}, {kSwitchStrip, 34, 10},  {kTallImage, 10, 30},     {kWideImage, 250, 4},
    {kTitleBar, 10, 16},
    {kBackLeft, 4, 12},    {kBackMiddle, 4, 12},    {kBackRight, 4, 12},      {kDividerLeft, 4, 2},
    {kDividerMiddle, 4, 2}, {kDividerRight, 4, 2},  {kScreenTile, 16, 16},
};
inline constexpr uint16_t kArtSet = 2;
inline constexpr uint16_t kGlyphSet = 3;
// Every glyph is 4 by 6: a character advances 5, a space 4.
inline constexpr int kLineHeight = 6, kAdvance = 5, kSpace = 4;
// The font manager's two metrics.
inline constexpr int kMetricA = 2, kMetricB = 2;
inline constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!?";
inline constexpr uint16_t kGlyphColour = 0xFFFF;

inline uint16_t colourAt(size_t i) { return krftest::plainColourAt(i); }
inline uint16_t colourOf(uint16_t id) { return krftest::plainColourOf(kArt, id); }
inline int widthOf(uint16_t id) {
  for (const Art& a : kArt)
    if (a.id == id) return a.width;
  return 0;
}
inline int heightOf(uint16_t id) {
  for (const Art& a : kArt)
    if (a.id == id) return a.height;
  return 0;
}
// The width of a text in the test font.
inline int textWidth(const std::string& s) {
  int w = 0;
  for (char c : s) w += c == ' ' ? kSpace : kAdvance;
  return w;
}

// One entry of a list menu.
struct Entry {
  uint16_t id = 0;
  uint16_t text = kNone;
  uint16_t flags = 0;
  uint16_t imageA = kNone;
  uint16_t imageB = kNone;
};

// A menu bar, popup or full-screen popup.
struct ListMenu {
  uint8_t kind = res::kKindPopup;
  uint8_t flags = 0;
  uint8_t alphas[3] = {255, 255, 255};  // fill, selection, disabled
  uint8_t colours[3][3] = {{0, 0, 128}, {0, 128, 0}, {128, 0, 0}};
  uint16_t font = kFont;
  uint8_t fontAlpha = 255;
  uint16_t disabledFont = kNone;
  uint8_t disabledFontAlpha = 255;
  uint16_t frame[8] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  uint8_t frameAlpha = 255;
  uint16_t arrowLeft = kArrowLeft;
  uint16_t arrowRight = kArrowRight;
  std::vector<Entry> entries;
  int countDelta = 0;  // the count written is the entries' number plus this

  void withFrame() {
    for (int i = 0; i < 8; ++i) frame[i] = uint16_t(kFrameTL + i);
  }
  uint16_t colour(int which) const {
    return CKRFGraphics::makeColour(colours[which][0], colours[which][1], colours[which][2]);
  }
  Bytes bytes() const {
    namespace l = res::list;
    Bytes b;
    put8(b, res::kKind, kind);
    put8(b, res::kPlacement, flags);
    const uint32_t alphaAt[3] = {l::kFillAlpha, l::kSelectionAlpha, l::kDisabledAlpha};
    for (int i = 0; i < 3; ++i) {
      put8(b, alphaAt[i], alphas[i]);
      for (int c = 0; c < 3; ++c) put8(b, alphaAt[i] + 1 + c, colours[i][c]);
    }
    put16(b, l::kFont, font);
    put8(b, l::kFontAlpha, fontAlpha);
    put16(b, l::kDisabledFont, disabledFont);
    put8(b, l::kDisabledFontAlpha, disabledFontAlpha);
    for (int i = 0; i < 8; ++i) put16(b, l::kFrame + 2 * i, frame[i]);
    put8(b, l::kFrameAlpha, frameAlpha);
    put16(b, l::kArrowLeft, arrowLeft);
    put16(b, l::kArrowRight, arrowRight);
    put16(b, l::kCount, uint16_t(int(entries.size()) + countDelta));
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t at = uint32_t(l::kItems + l::kItemSize * i);
      put16(b, at + l::kId, entries[i].id);
      put16(b, at + l::kText, entries[i].text);
      put16(b, at + l::kFlags, entries[i].flags);
      put16(b, at + l::kImageA, entries[i].imageA);
      put16(b, at + l::kImageB, entries[i].imageB);
    }
    return b;
  }
};

// A soft key.
struct SoftKey {
  uint16_t text = kNone;
  uint16_t command = kNone;
  uint8_t flags = 0;
  uint16_t pressedImage = kKeyPressed;
  uint8_t pressedAlpha = 255;
  uint16_t image = kKey;
  uint8_t alpha = 255;
};

struct QuickMenu {
  uint8_t flags = 0;
  uint16_t font = kFont;
  SoftKey keys[2];

  Bytes bytes() const {
    namespace q = res::quick;
    Bytes b(q::kSize, 0);
    put8(b, res::kKind, res::kKindQuick);
    put8(b, res::kPlacement, flags);
    put16(b, q::kFont, font);
    for (int n = 0; n < 2; ++n) {
      const uint32_t at = n == 0 ? q::kLeftKey : q::kRightKey;
      put16(b, at + q::kText, keys[n].text);
      put16(b, at + q::kCommand, keys[n].command);
      put8(b, at + q::kFlags, keys[n].flags);
      put16(b, at + q::kPressedImage, keys[n].pressedImage);
      put8(b, at + q::kPressedAlpha, keys[n].pressedAlpha);
      put16(b, at + q::kImage, keys[n].image);
      put8(b, at + q::kAlpha, keys[n].alpha);
    }
    return b;
  }
};

// A button-bar item: an image item when flags has bit 0 or 2, else a button.
struct BarItem {
  uint16_t id = 0;
  uint16_t text = kNone;
  uint16_t flags = res::buttons::kFlagImage;
  uint16_t image = kItemImage;
  uint16_t font = kFont;
  uint16_t button[3] = {kButtonLeft, kButtonMiddle, kButtonRight};
};

struct ButtonBar {
  uint8_t flags = res::kPlaceBottom;
  uint8_t backgroundAlpha = 255;
  uint16_t background = kBarBackground;
  uint8_t highlightAlpha = 255;
  uint16_t highlight = kHighlight;
  uint16_t gap = kNone;
  uint8_t disabledAlpha = 128;
  std::vector<BarItem> items;
  int countDelta = 0;

  Bytes bytes() const {
    namespace bb = res::buttons;
    Bytes b(bb::kItems + bb::kItemSize * items.size(), 0);
    put8(b, res::kKind, res::kKindButtonBar);
    put8(b, res::kPlacement, flags);
    put8(b, bb::kBackgroundAlpha, backgroundAlpha);
    put16(b, bb::kBackground, background);
    put8(b, bb::kHighlightAlpha, highlightAlpha);
    put16(b, bb::kHighlight, highlight);
    put16(b, bb::kGap, gap);
    put8(b, bb::kDisabledAlpha, disabledAlpha);
    put16(b, bb::kCount, uint16_t(int(items.size()) + countDelta));
    for (size_t i = 0; i < items.size(); ++i) {
      const uint32_t at = uint32_t(bb::kItems + bb::kItemSize * i);
      const BarItem& it = items[i];
      put16(b, at + bb::kId, it.id);
      put16(b, at + bb::kText, it.text);
      put16(b, at + bb::kFlags, it.flags);
      put16(b, at + bb::kFont, it.font);
      put8(b, at + bb::kTextAlpha, 255);
      if (it.flags & (bb::kFlagImage | bb::kFlagSubmenu)) {
        put16(b, at + bb::kImage, it.image);
        put8(b, at + bb::kImageAlpha, 255);
      } else {
        for (int k = 0; k < 3; ++k) {
          put16(b, at + bb::kButtonImages + 2 * k, it.button[k]);
          put16(b, at + bb::kPressedImages + 2 * k, kNone);
        }
        put8(b, at + bb::kButtonAlpha, 255);
        put8(b, at + bb::kPressedAlpha, 255);
      }
    }
    return b;
  }
};

// A plain frameless form of 100 x 60 (layout entries 50 and 30) naming a menu.
inline Bytes plainForm(uint16_t menu) {
  namespace r = krf_form_resource;
  Bytes b(r::kHeaderSize + 6, 0);
  for (int i = 0; i < 8; ++i) put16(b, r::kFrameImages + 2 * i, kNone);
  for (int i = 0; i < 3; ++i) put16(b, r::kTitleImages + 2 * i, kNone);
  put16(b, r::kTitleFont, kNone);
  put16(b, r::kTitleString, kNone);
  put8(b, r::kBackgroundAlpha, 255);
  put16(b, r::kContentWidth, 50);
  put16(b, r::kContentHeight, 30);
  put16(b, r::kMenu, menu);
  put16(b, r::kHeaderSize, kNone);      // padding
  put16(b, r::kHeaderSize + 2, kNone);  // focus
  put16(b, r::kHeaderSize + 4, 0);      // no gadgets
  return b;
}

// The form under test: records the menu events and its own pens and keys.
class MenuForm : public krftest::RecordingForm {
 public:
  explicit MenuForm(CKRFObject* parent) : krftest::RecordingForm(parent) {}
  int handleCommandEvent(KRFMenuCommandEvent* e) override {
    events.push_back((e->kind == kKRFMenuCommand ? "cmd " : "open ") + std::to_string(e->menuId) +
                     (e->kind == kKRFMenuCommand || e->commandId != kNone ? " " + std::to_string(e->commandId) : ""));
    if (onCommand) onCommand(e);
    return 1;
  }
  int handlePenEvent(KRFPenEvent* e) override {
    pens.push_back(e->kind);
    return 1;
  }
  int handleKeyEvent(KRFKeyEvent* e) override {
    keys.push_back(e->key);
    return 2;
  }
  // Only the commands.
  std::vector<std::string> commands() const {
    std::vector<std::string> c;
    for (const std::string& e : events)
      if (e.rfind("cmd ", 0) == 0) c.push_back(e);
    return c;
  }

  std::vector<std::string> events;
  std::vector<uint32_t> pens;
  std::vector<uint16_t> keys;
  std::function<void(KRFMenuCommandEvent*)> onCommand;
};

inline constexpr uint16_t kFormId = 7000;
// Strings every menu test has: "Open", "Save", "Quit" (20 pixels each).
inline constexpr uint16_t kOpenText = 100, kSaveText = 101, kQuitText = 102;
inline constexpr int kWord = 4 * kAdvance;

class MenuTest : public krftest::PlainArtFixture {
 protected:
  void SetUp() override {
    krftest::PlainArtFixture::SetUp();
    if (HasFatalFailure()) return;
    loadPlainArt({kArt, std::size(kArt), kArtSet, kGlyphSet, kFont, kRepertoire, 4, kLineHeight, kGlyphColour});
    if (HasFatalFailure()) return;
    putString(kOpenText, "Open");
    putString(kSaveText, "Save");
    putString(kQuitText, "Quit");
    menuForm = std::make_unique<MenuForm>(app.get());
  }
  void TearDown() override {
    menuForm.reset();
    releasePlainArt();
    krftest::PlainArtFixture::TearDown();
  }

  void putMenu(uint16_t id, const Bytes& data) { source->put(res::kType, id, data); }

  // Opens the form with that menu and makes it the active top form.
  void openForm(uint16_t menu) {
    putForm(kFormId, plainForm(menu));
    ASSERT_EQ(menuForm->open(kFormId, 0), 0);
    menuForm->activate();
    ASSERT_EQ(menuForm->inactiveCount(), 0);
    menuForm->events.clear();
    menuForm->clearLog();
  }
  CKRFMenuHandler* menus() const { return menuForm->menuHandler(); }
  CKRFMenu* top() const { return menus() ? menus()->topMenu() : nullptr; }
  template <class T>
  T* topAs() const {
    return static_cast<T*>(top());
  }

  int key(uint16_t k) { return menuForm->handleKey(k, 0, 1); }
  // A tap: down and up at one point; the answer of the up.
  int tap(int x, int y) {
    menuForm->handlePen(kKRFPenDown, int16_t(x), int16_t(y));
    return menuForm->handlePen(kKRFPenUp, int16_t(x), int16_t(y));
  }
  int pen(uint32_t kind, int x, int y) { return menuForm->handlePen(kind, int16_t(x), int16_t(y)); }
  // One frame step of the given ticks: the metrics, then the form.
  void frame(uint32_t ticks = 2) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
    menuForm->update();
  }

  // Draws the menus (the form's, or the handler's given) onto a black
  // screen with everything dirty.
  void drawMenus(CKRFMenuHandler* handler = nullptr) {
    CKRFGraphics* g = app->graphics();
    g->fillRect(0, 0, krftest::kScreenWidth, krftest::kScreenHeight, 0);
    g->flip();
    g->invalidateAll();
    (handler ? handler : menus())->drawMenus();
    g->flip();
    g->clearUpdateRegion();
  }

  std::unique_ptr<MenuForm> menuForm;
};

}  // namespace menutest
