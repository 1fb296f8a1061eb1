// The menu base and the pieces the list menus share.
#include "krf/menus/krf_menu.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"

namespace {
constexpr const char* kSource = ".\\krf_menu";
// Passed with kSource to the error report, these tell a failure in init from one in load, since
// both go through takeServices.
constexpr int kLineInit = 36;
constexpr int kLineLoad = 52;
// Fade steps per tick of animation.
constexpr int kFadePerTick = 20;
}  // namespace

// Words start at 0xFFFF, which the drawing code here takes as no image or no font; row height and
// screen colour start at 0 instead.
KRFMenuState KRFMenuState::defaults() {
  KRFMenuState s;
  for (uint16_t& w : s.words) w = 0xFFFF;
  s.words[kRowHeight] = 0;
  s.words[kScreenColour] = 0;
  return s;
}

// ---------------------------------------------------------------------------
// Tiles and frames. Every count of tiles comes from the tile helper, which
// answers 0 for a tile without size.

int KRFMenuRoundUpToTiles(int span, int tile) {
  // Without a tile size there is nothing to round to: the span is kept, or 0 when it is negative.
  if (tile < 1) return span < 1 ? 0 : span;
  // A span of 50 with 16-pixel tiles takes 4 tiles, which makes 64.
  return KRFTilesToCover(span, tile) * tile;
}

int KRFMenuRoundDownToTiles(int span, int tile) {
  if (tile < 1) return span < 1 ? 0 : span;
  // The whole tiles within a span are one fewer than those covering one
  // pixel more.
  const int n = KRFTilesToCover(span + 1, tile) - 1;
  // Span 50, tile 16: 51 pixels need 4 tiles, less one is 3, so 48. An exact span of 48 also gives
  // 3 and stays 48.
  return n > 0 ? n * tile : 0;
}

// The last tile is not cut, so it can run past toY unless the distance is a whole number of tiles.
void KRFMenuTileDown(CKRFGraphics* graphics, uint16_t image, int x, int fromY, int toY, int alpha) {
  const int h = KRFImageHeight(graphics, image);
  const int n = KRFTilesToCover(toY - fromY, h);
  for (int i = 0; i < n; ++i) graphics->drawImage(image, x, fromY + i * h, 0, alpha);
}

int KRFMenuFrame::width(const CKRFGraphics* g, int piece) const { return KRFImageWidth(g, images[piece]); }

int KRFMenuFrame::height(const CKRFGraphics* g, int piece) const { return KRFImageHeight(g, images[piece]); }

void KRFMenuFrame::draw(CKRFGraphics* g, const KRRect& r, int a) const {
  if (!g || !present()) return;
  const int right = r.x + r.width, bottom = r.y + r.height;
  // Corners are placed back from the right and bottom edges by their own sizes, so corners of
  // different sizes still line up on the outside: x 10, width 100 and an 8-pixel corner give 102.
  const int trX = right - width(g, kTopRight), brX = right - width(g, kBottomRight);
  const int blY = bottom - height(g, kBottomLeft), brY = bottom - height(g, kBottomRight);
  // Has no test of its own, unlike the other corners, and relies on present() above.
  g->drawImage(images[kTopLeft], r.x, r.y, 0, a);
  if (images[kTopRight] != 0xFFFF) g->drawImage(images[kTopRight], trX, r.y, 0, a);
  if (images[kBottomRight] != 0xFFFF) g->drawImage(images[kBottomRight], brX, brY, 0, a);
  if (images[kBottomLeft] != 0xFFFF) g->drawImage(images[kBottomLeft], r.x, blY, 0, a);
  KRFTileImage(g, images[kTop], r.x + width(g, kTopLeft), trX, r.y, a);
  KRFTileImage(g, images[kBottom], r.x + width(g, kBottomLeft), brX, bottom - height(g, kBottom), a);
  // The sides fill the gap between their two corners and are drawn after them, so a last tile that
  // overruns lands on top of the lower corner.
  KRFMenuTileDown(g, images[kLeft], r.x, r.y + height(g, kTopLeft), blY, a);
  KRFMenuTileDown(g, images[kRight], right - width(g, kRight), r.y + height(g, kTopRight), brY, a);
}

// ---------------------------------------------------------------------------
// The list menus' resource.

KRStatus KRFReadMenuList(const uint8_t* record, uint32_t size, KRFMenuListHeader& h,
                         std::unique_ptr<KRFMenuItemType[]>& items) {
  namespace l = krf_menu_resource::list;
  KRCursor in(record, size);
  in.skip(krf_menu_resource::kPlacement);
  // The same byte that initPlaced reads ahead of load to place the menu.
  h.flags = in.u8();
  // Stored as alpha, red, green, blue. The bytes go into named values first because C++ does not
  // fix the order in which call arguments are evaluated, and the cursor has to advance in file
  // order.
  auto colour = [&](uint8_t& alpha, uint16_t& c) {
    alpha = in.u8();
    const uint8_t red = in.u8(), green = in.u8(), blue = in.u8();
    c = CKRFGraphics::makeColour(red, green, blue);
  };
  colour(h.fillAlpha, h.fill);
  colour(h.selectionAlpha, h.selection);
  colour(h.disabledAlpha, h.disabled);
  h.font = in.be16();
  h.fontAlpha = in.u8();
  h.disabledFont = in.be16();
  h.disabledFontAlpha = in.u8();
  for (uint16_t& image : h.frame.images) image = in.be16();
  h.frame.alpha = in.u8();
  h.arrowLeft = in.be16();
  h.arrowRight = in.be16();
  h.count = in.be16();
  // Fails on a short record and also when the reads above do not end exactly where the items
  // begin. h is already filled by then, while items is untouched.
  if (!in.ok() || in.position() != l::kItems) return kKRErrSizeMismatch;
  // Checks the whole item table before allocating, so a count larger than the record can hold is
  // refused early.
  if (!in.has(size_t(h.count) * l::kItemSize)) return kKRErrSizeMismatch;
  // At least one element, so an empty menu still gets an array and null can mean just a failed
  // allocation.
  items.reset(new (std::nothrow) KRFMenuItemType[h.count ? h.count : 1]);
  if (!items) return kKRErrGeneral;
  for (uint16_t i = 0; i < h.count; ++i) {
    KRFMenuItemType& it = items[i];
    it.id = in.be16();
    it.textId = in.be16();
    it.flags = in.be16();
    it.imageA = in.be16();
    it.imageB = in.be16();
  }
  return in.ok() ? kKROk : kKRErrSizeMismatch;
}

// ---------------------------------------------------------------------------
// The menu base.

CKRFMenu::CKRFMenu(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeMenu, this); }

// Marks the area the menu covered, so that what lay beneath it is drawn again.
CKRFMenu::~CKRFMenu() { invalidate(); }

KRStatus CKRFMenu::takeServices(uint16_t id, int line) {
  CKRFObject* a = findAncestor(kKRFTypeApplication);
  // An application among the ancestors wins; the global one is the fallback for a menu outside its
  // tree.
  CKRFApplication* app = a ? static_cast<CKRFApplication*>(a) : KRFGetApplication();
  if (!app) {
    KRFReportError(this, kSource, line, kKRErrMissingService);
    return kKRErrMissingService;
  }
  app_ = app;
  // Any of these may be null, so the helpers below test the service before using it.
  graphics_ = app->graphics();
  resources_ = app->resourceManager();
  fonts_ = app->fontManager();
  metrics_ = app->metrics();
  id_ = id;
  return kKROk;
}

KRStatus CKRFMenu::load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) {
  (void)record;
  (void)size;
  (void)x;
  (void)y;
  (void)flags;
  // The base reads nothing from the record; derived menus parse it after this has taken the
  // services.
  return takeServices(id, kLineLoad);
}

KRStatus CKRFMenu::init(uint16_t id, const uint8_t* record, uint32_t size) {
  (void)record;
  (void)size;
  return takeServices(id, kLineInit);
}

void CKRFMenu::placeAsBar(uint8_t flags, int16_t& x, int16_t& y) const {
  x = 0;
  // Gives the screen edge itself, 240 on a screen 240 high, with no bar height taken off.
  y = int16_t((flags & krf_menu_resource::kPlaceBottom) ? screenHeight() : 0);
}

KRStatus CKRFMenu::initPlaced(uint16_t id, const uint8_t* record, uint32_t size, const char* source, int line) {
  // Comes first because ownPlace needs the screen size, which is 0 until graphics_ is set. The
  // qualified name runs the base init and not an override.
  KRStatus st = CKRFMenu::init(id, record, size);
  if (st >= 0) {
    // A record too short to hold the placement byte counts as flags 0.
    uint8_t flags = size > krf_menu_resource::kPlacement ? record[krf_menu_resource::kPlacement] : 0;
    int16_t x = 0, y = 0;
    // Takes flags by reference and may replace them, so load gets the placement really used.
    ownPlace(flags, x, y);
    st = load(id, record, size, x, y, flags);
  }
  // Reports under the caller's source and line, in addition to any report made by takeServices.
  if (st < 0) KRFReportError(this, source, line, st);
  return st;
}

KRStatus CKRFMenu::beginLoad(uint16_t id, const uint8_t* record, uint32_t size, const char* source, int line) {
  KRStatus st = CKRFMenu::load(id, record, size, 0, 0, 0);
  if (st < 0) KRFReportError(this, source, line, st);
  return st;
}

void CKRFMenu::setOpen(bool open) {
  open_ = open ? 1 : 0;
  // fade_ runs from 0, fully shown, to 255, gone. An animated menu keeps its level here and
  // animate() moves it towards the new end.
  if (!animated_) fade_ = open_ ? 0 : 255;
  if (app_) app_->resetIdleFrames();
  invalidate();
}

void CKRFMenu::setAnimated(bool flag) {
  animated_ = flag ? 1 : 0;
  // An animated menu starts invisible so that it can fade in; calling this on a menu already shown
  // restarts its fade.
  fade_ = animated_ ? 255 : 0;
}

void CKRFMenu::animate() {
  const int target = open_ ? 0 : 255;
  if (animated_) {
    // Scales with the ticks passed, so a slow frame fades further. At one tick per call, 255 takes
    // 13 calls: twelve steps leave 15 and the last is held at 0.
    const int step = kFadePerTick * int(metrics_ ? metrics_->getFrameTicks(0, 100) : 1);
    int level = fade_;
    if (open_ && level > 0) level = level - step < 0 ? 0 : level - step;
    if (!open_ && level < 255) level = level + step > 255 ? 255 : level + step;
    // Marks the area just when the level moved, so a settled menu causes no redraw.
    if (level != fade_) {
      fade_ = int16_t(level);
      invalidate();
    }
  } else if (fade_ != target) {
    // Reached when animation is off but the level is not at its end, such as after
    // setAnimated(false) on a closed menu.
    fade_ = int16_t(target);
    invalidate();
  }
  tickItems();
}

void CKRFMenu::drawIfShown() {
  if (fade_ < 255) draw();
}

void CKRFMenu::invalidate() {
  // Marks the present bounds_, so a menu that moves or shrinks has to call this before the change
  // as well as after it.
  if (graphics_) graphics_->invalidateRectRecord(bounds_);
}

bool CKRFMenu::isDirty() const { return graphics_ && graphics_->isRectRecordDirty(bounds_); }

CKRFForm* CKRFMenu::form() const {
  CKRFObject* f = findAncestor(kKRFTypeForm);
  // The cast relies on the type code alone: an object that sets kKRFTypeForm must be a CKRFForm.
  return f ? static_cast<CKRFForm*>(f) : nullptr;
}

CKRFMenuHandler* CKRFMenu::handler() const {
  CKRFObject* h = findAncestor(kKRFTypeMenuHandler);
  return h ? static_cast<CKRFMenuHandler*>(h) : nullptr;
}

bool CKRFMenu::sendToForm(uint32_t kind, uint16_t commandId) {
  CKRFForm* f = form();
  if (!f) return false;
  // Lives on the stack, so the form must not keep its address after the call.
  KRFMenuCommandEvent e;
  e.menuId = id_;
  e.kind = kind;
  e.commandId = commandId;
  f->handleCommandEvent(&e);
  // True says that a form was there to receive the event, not that it acted on it.
  return true;
}

int CKRFMenu::screenWidth() const { return graphics_ ? graphics_->getScreenWidth() : 0; }

int CKRFMenu::screenHeight() const { return graphics_ ? graphics_->getScreenHeight() : 0; }

int CKRFMenu::lineHeight(uint16_t font) const {
  return fonts_ && font != 0xFFFF ? fonts_->getLineHeight(font) : 0;
}

int CKRFMenu::textWidth(const char16_t* text, uint16_t font) const {
  return fonts_ && text && font != 0xFFFF ? fonts_->getTextWidth(text, font) : 0;
}

int CKRFMenu::metricA(uint16_t font) const { return fonts_ ? fonts_->getMetricA(font) : 0; }

int CKRFMenu::metricB(uint16_t font) const { return fonts_ ? fonts_->getMetricB(font) : 0; }

int CKRFMenu::imageWidth(uint16_t image) const { return KRFImageWidth(graphics_, image); }

int CKRFMenu::imageHeight(uint16_t image) const { return KRFImageHeight(graphics_, image); }

void CKRFMenu::drawText(const char16_t* text, int x, int y, int width, int alignment, uint16_t font, int alpha) {
  // Callers pass alpha minus fade_, which can fall below 0: 128 at fade 200 gives -72, and nothing
  // is drawn.
  if (!fonts_ || !text || font == 0xFFFF || alpha <= 0) return;
  fonts_->drawTextLine(text, x, y, width, alignment, font, alpha > 255 ? 255 : alpha);
}

void CKRFMenu::fill(const KRRect& r, uint16_t colour, int alpha) {
  if (!graphics_ || alpha <= 0 || r.width <= 0 || r.height <= 0) return;
  graphics_->fillRectRecord(r, colour, 0, alpha > 255 ? 255 : alpha);
}

void CKRFMenu::drawImage(uint16_t image, int x, int y, int alpha) {
  if (!graphics_ || image == kKRFNoImage || alpha <= 0) return;
  graphics_->drawImage(image, x, y, 0, alpha > 255 ? 255 : alpha);
}

bool CKRFMenu::dirty(const KRRect& r) const { return graphics_ && graphics_->isRectRecordDirty(r); }

void CKRFMenu::drawImageCentred(uint16_t image, const KRRect& r, int alpha) {
  // An image larger than the rectangle hangs over on both sides: 20 pixels in 16 start at -2.
  drawImage(image, r.x + (r.width - imageWidth(image)) / 2, r.y + (r.height - imageHeight(image)) / 2, alpha);
}

// ---------------------------------------------------------------------------
// The list menus' shared part.

KRRect CKRFMenuList::innerRect() const {
  // Uses the offsets from measureFrame, which has to run first; frameWidth_ and frameHeight_ hold
  // both sides together.
  const KRRect f = framed();
  return KRRect{int16_t(f.x + innerLeft_), int16_t(f.y + innerTop_), int16_t(f.width - frameWidth_),
                int16_t(f.height - frameHeight_)};
}

bool CKRFMenuList::allocateEntries(int count) {
  plain_.reset(new (std::nothrow) KRFMenuItemType[count ? count : 1]);
  return plain_ != nullptr;
}

void CKRFMenuList::ownPlace(uint8_t& flags, int16_t& x, int16_t& y) {
  namespace res = krf_menu_resource;
  // With the low four bits clear the whole byte is replaced, so any higher bits are lost too.
  if ((flags & 0x0F) == 0) flags = res::kPlaceDefault;
  const int sw = screenWidth(), sh = screenHeight();
  // Left wins over right, and neither means the middle: on a 240-pixel screen x is 0, 240 or 120.
  // The menu's own size is not taken off here.
  x = int16_t((flags & res::kPlaceLeft) ? 0 : (flags & res::kPlaceRight) ? sw : sw / 2);
  y = int16_t((flags & res::kPlaceTop) ? 0 : (flags & res::kPlaceBottom) ? sh : sh / 2);
}

KRStatus CKRFMenuList::readEntries(const uint8_t* record, uint32_t size, bool pictures) {
  std::unique_ptr<KRFMenuItemType[]> read;
  KRStatus st = KRFReadMenuList(record, size, header_, read);
  if (st < 0) return st;
  // count_ is set after this succeeds, so a failed allocation does not raise it past the entries
  // that exist.
  if (!allocateEntries(header_.count)) return kKRErrGeneral;
  count_ = header_.count;
  for (int i = 0; i < count_; ++i) {
    // Copied through entry(i) and not straight into plain_, so the entries may be stored
    // elsewhere.
    KRFMenuItemType& e = entry(i);
    e.id = read[i].id;
    e.textId = read[i].textId;
    e.flags = read[i].flags;
    e.imageA = read[i].imageA;
    e.imageB = read[i].imageB;
    // Entries shown as pictures load no caption; drawText accepts the null text.
    if (!(pictures && (e.flags & krf_menu_resource::list::kFlagImage)))
      e.text.reset(KRFLoadCaption(resources_, e.textId));
  }
  return kKROk;
}

// Turns a position among the visible entries into an index: with entry 1 of four hidden, position
// 1 gives index 2. Positions out of range give kNone.
int CKRFMenuList::visibleItem(int n) const {
  for (int i = 0, v = 0; i < count_; ++i) {
    if (entry(i).flags & hidden_) continue;
    if (v++ == n) return i;
  }
  return kNone;
}

void CKRFMenuList::step(int direction) {
  if (visible_ < 1) return;
  // With nothing selected, the start lies one step before the wanted end: going forward from
  // visible_ - 1 wraps to 0, going back from 0 wraps to the last.
  int n = selected_ == kNone ? (direction > 0 ? visible_ - 1 : 0) : selected_;
  // At most one round, so a list without a reachable entry ends here with its selection unchanged.
  for (int tries = 0; tries < visible_; ++tries) {
    // Adding visible_ keeps the remainder from going negative: from 0 by -1 among 5 gives 4.
    n = (n + direction + visible_) % visible_;
    const int i = visibleItem(n);
    if (reachable(i)) {
      selected_ = n;
      selectedItem_ = i;
      invalidate();
      return;
    }
  }
}

int CKRFMenuList::closingKey(uint16_t key, bool down) {
  // F1 and F2 act when pressed, the menu key when released.
  const bool closes = down ? key == krf_menu_key::kF1 || key == krf_menu_key::kF2 : key == krf_menu_key::kMenu;
  if (closes) {
    if (CKRFMenuHandler* h = handler()) h->closeAllButBottom();
    return 1;
  }
  // 1 above means the key was used; an unused key gives 0 for a press and 2 for a release.
  return down ? 0 : 2;
}

int CKRFMenuList::selectVisible(int n, uint16_t refused) {
  const int i = visibleItem(n);
  // A refused or missing entry leaves the old selection in place.
  if (i == kNone || (entry(i).flags & refused)) return kNone;
  // selected_ is the position among visible entries, selectedItem_ the index among all of them;
  // they must change together.
  selected_ = n;
  selectedItem_ = i;
  invalidate();
  return i;
}

int CKRFMenuList::choose(const KRFMenuItemType& e, int x, int y, uint8_t flags) {
  CKRFMenuHandler* h = handler();
  if (e.flags & krf_menu_resource::list::kFlagSubmenu) {
    if (h) {
      // Closes a submenu opened earlier from this menu before the new one goes on top.
      h->closeMenusAbove(this);
      h->addMenu(e.id, int16_t(x), int16_t(y), flags);
    }
    return 1;
  }
  // For a plain entry the id is a command, for a submenu entry a menu id. It is sent before the
  // menus close, so e is not read after that.
  sendToForm(kKRFMenuCommand, e.id);
  if (h) h->closeAllButBottom();
  return 2;
}

void CKRFMenuList::replaceHighByte(uint16_t itemId, uint16_t flags) {
  for (int i = 0; i < count_; ++i) {
    KRFMenuItemType& e = entry(i);
    // Keeps the low byte: 0x0312 with flags 0x0500 becomes 0x0512. It neither redraws nor recounts
    // visible_, which is left to the caller.
    if (e.id == itemId) e.flags = uint16_t((e.flags & 0x00FF) | (flags & 0xFF00));
  }
}

void CKRFMenuList::measureFrame(int top) {
  const KRFMenuFrame& f = header_.frame;
  innerLeft_ = innerTop_ = frameWidth_ = frameHeight_ = 0;
  if (!f.present()) return;
  // Two corners stand for the whole frame. Top-left 6 by 5, bottom-right 7 by 4 and top 10 give an
  // inner offset of 6, 15 and a frame size of 13 by 19.
  const int tlw = f.width(graphics_, KRFMenuFrame::kTopLeft), tlh = f.height(graphics_, KRFMenuFrame::kTopLeft);
  innerLeft_ = int16_t(tlw);
  innerTop_ = int16_t(top + tlh);
  frameWidth_ = int16_t(tlw + f.width(graphics_, KRFMenuFrame::kBottomRight));
  frameHeight_ = int16_t(top + tlh + f.height(graphics_, KRFMenuFrame::kBottomRight));
}

void CKRFMenuList::drawEntryText(const KRFMenuItemType& e, int x, int width, int alignment, const KRRect& row) {
  const bool disabled = (e.flags & krf_menu_resource::list::kFlagDisabled) != 0;
  uint16_t font = header_.font;
  int alpha = header_.fontAlpha;
  // A disabled entry without a font of its own keeps the normal font and alpha.
  if (disabled && header_.disabledFont != 0xFFFF) {
    font = header_.disabledFont;
    alpha = header_.disabledFontAlpha;
  }
  drawText(e.text.get(), x, row.y + (row.height - lineHeight(font)) / 2, width, alignment, font, alpha - fade_);
  // Drawn after the text so that the colour veils it; subtracting fade_ makes the veil fade with
  // the menu.
  if (disabled) fill(row, header_.disabled, header_.disabledAlpha - fade_);
}
