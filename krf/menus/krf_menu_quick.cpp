// The quick menu's two soft keys.
#include "krf/menus/krf_menu_quick.h"

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
// Loads, draws and answers for two corner keys that share one font, one fade and one set of
// placement flags. Loading comes first: it reads both keys from the record, hands them the
// graphics object and their positions, and enables the usable ones. Buttons and pen taps then meet
// in activateItem, which sends the key's command to the form or opens it as a submenu through the
// handler. A pen press only marks the key's rectangle dirty, and drawing repaints just the keys
// that are dirty.
constexpr const char* kSource = ".\\krf_menu_quick";
constexpr int kLineInit = 198;
constexpr int kLineLoad = 209;
namespace res = krf_menu_resource;
}  // namespace

void KRFQuickMenuItem::init(KRCursor& in) {
  textId = in.be16();
  command = in.be16();
  flags = in.u8();
  pressedImage = in.be16();
  pressedAlpha = in.u8();
  image = in.be16();
  alpha = in.u8();
}

// Measured on the normal image even while the key is pressed, so the hit area and the repainted
// area stay the same when the pressed image has another size.
KRRect KRFQuickMenuItem::rect() const {
  return KRRect{x, y, int16_t(KRFImageWidth(graphics, image)), int16_t(KRFImageHeight(graphics, image))};
}

void KRFQuickMenuItem::invalidate() const {
  if (graphics) graphics->invalidateRectRecord(rect());
}

bool KRFQuickMenuItem::isDirty() const { return graphics && graphics->isRectRecordDirty(rect()); }

KRStatus CKRFMenuQuick::init(uint16_t id, const uint8_t* record, uint32_t size) {
  return initPlaced(id, record, size, kSource, kLineInit);
}

KRStatus CKRFMenuQuick::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y,
                             uint8_t flags) {
  (void)x;
  (void)y;
  (void)flags;
  KRStatus st = beginLoad(id, record, size, kSource, kLineLoad);
  if (st < 0) return st;
  KRCursor in(record, size);
  in.skip(res::kPlacement);
  const uint8_t placement = in.u8();
  const uint16_t font = in.be16();
  for (KRFQuickMenuItem& k : keys_) k.init(in);
  if (!in.ok()) return kKRErrSizeMismatch;

  flags_ = placement & 3;
  font_ = font;
  const int sw = screenWidth(), sh = screenHeight();
  // Starts as an empty strip at the screen's lower edge so that the loop can only raise its top
  // and grow its height. With a screen height of 320 and bottom images 20 and 24 high, y goes 320,
  // 300, 296 and the height ends at 24.
  bounds_ = KRRect{0, int16_t(sh), int16_t(sw), 0};
  for (int n = 0; n < 2; ++n) {
    KRFQuickMenuItem& k = keys_[n];
    k.graphics = graphics_;
    k.resources = resources_;
    k.fonts = fonts_;
    k.enabled = 0;
    k.pressed = 0;
    k.position = uint8_t(flags_ | (n == kLeftKey ? res::kPlaceRight : res::kPlaceLeft));
    if (k.textId == 0xFFFF || k.command == 0xFFFF) continue;  // absent
    const int w = imageWidth(k.image), h = imageHeight(k.image);
    k.y = int16_t((flags_ & res::kQuickAtTop) ? 0 : sh - h);
    k.x = int16_t(n == kLeftKey ? 0 : sw - w);
    if (k.y < bounds_.y) bounds_.y = k.y;
    if (h > bounds_.height) bounds_.height = int16_t(h);
    k.enabled = 1;
    k.text.reset(KRFLoadCaption(resources_, k.textId));
  }
  // The base class is named because this class's own setOpen does nothing.
  CKRFMenu::setOpen(true);
  invalidate();
  return kKROk;
}

int CKRFMenuQuick::handleKey(uint16_t key, bool down) {
  int n = -1;
  // The soft keys act on the press, the menu key on its release; the opposite edges fall through
  // to 2, not handled.
  if (key == krf_menu_key::kF1 && down) n = kLeftKey;
  else if ((key == krf_menu_key::kF2 && down) || (key == krf_menu_key::kMenu && !down)) n = kRightKey;
  if (n < 0) return 2;
  const int answer = keys_[n].handledResult();
  if (answer == 1) activateItem(n);
  return answer;
}

int CKRFMenuQuick::handleItemPen(int n, uint32_t kind, int16_t x, int16_t y) {
  KRFQuickMenuItem& k = keys_[n];
  if (!k.enabled) return 2;
  const KRRect r = k.rect();
  // The far edges count as inside: a key at x 0 with width 40 takes x from 0 to 40.
  const bool inside = x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
  if (kind == kKRFPenDown && inside) {
    k.pressed = 1;
    k.invalidate();
    return 1;
  }
  // A pressed key keeps the pen wherever it moves; only the lift decides between chosen (0) and
  // cancelled but still handled (1).
  if (kind == kKRFPenMove && k.pressed) return 1;
  if (kind == kKRFPenUp && k.pressed) {
    k.pressed = 0;
    k.invalidate();
    return inside ? 0 : 1;
  }
  return 2;
}

int CKRFMenuQuick::handlePen(uint32_t kind, int16_t x, int16_t y) {
  for (int n = 0; n < 2; ++n) {
    const int answer = handleItemPen(n, kind, x, y);
    if (answer == 0) activateItem(n);
    if (answer != 2) return 1;
  }
  // Not on a key: the form has the pen.
  return 0;
}

void CKRFMenuQuick::activateItem(int n) {
  const KRFQuickMenuItem& k = keys_[n & 1];
  if (!(k.flags & res::quick::kFlagSubmenu)) {
    sendToForm(kKRFMenuCommand, k.command);
    return;
  }
  CKRFMenuHandler* h = handler();
  if (!h) return;
  const int height = imageHeight(k.image);
  const bool up = (flags_ & res::kQuickSubmenusUp) != 0;
  // The submenu hangs from the key's edge of the screen: downward from the
  // key's height, or upward from the screen height less it.
  const int y = up ? screenHeight() - height : height;
  const uint8_t vertical = up ? res::kPlaceBottom : res::kPlaceTop;
  const int x = n == kLeftKey ? 0 : screenWidth();
  const uint8_t horizontal = n == kLeftKey ? res::kPlaceLeft : res::kPlaceRight;
  // Done before the new submenu is added, which could otherwise be closed along with the old ones.
  h->closeMenusAbove(this);
  h->addMenu(k.command, int16_t(x), int16_t(y), uint8_t(vertical | horizontal));
}

void CKRFMenuQuick::drawItem(int n, int fade) {
  const KRFQuickMenuItem& k = keys_[n & 1];
  if (!k.enabled || !k.isDirty()) return;
  // Without a pressed image the normal one stays, but pressedAlpha still applies, so a press can
  // show by alpha alone.
  const bool pressedLook = k.pressed && k.pressedImage != 0xFFFF;
  const uint16_t image = pressedLook ? k.pressedImage : k.image;
  const int alpha = (k.pressed ? k.pressedAlpha : k.alpha) - fade;
  drawImage(image, k.x, k.y, alpha);
  if (!k.text) return;
  const int w = imageWidth(k.image), h = imageHeight(k.image);
  const int diff = h - lineHeight(font_);
  // An odd leftover is rounded downward on the screen: height 24 and line height 15 leave 9, so
  // the text starts 5 below the key's top.
  drawText(k.text.get(), k.x, k.y + diff / 2 + (diff & 1), w, 1, font_, alpha);
}

void CKRFMenuQuick::draw() {
  drawItem(kLeftKey, fade_);
  drawItem(kRightKey, fade_);
}
