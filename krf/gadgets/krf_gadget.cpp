/*
 * Supplies the behaviour gadgets share: placement by anchors, owned text, focus, neighbours and
 * redraw requests. A gadget is first linked to its handler, application and graphics by create;
 * until then there are no graphics, so invalidate does nothing and needsRedraw answers false.
 * Template values are copied in, layout turns the anchors into positions, and absoluteRect adds
 * the parent handler's origin for drawing and invalidation. Key, pen and text input is declined
 * here. The free functions at the end combine alpha values and copy text.
 */
#include "krf/gadgets/krf_gadget.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"

CKRFGadget::CKRFGadget() { setType(kKRFTypeGadget, this); }

CKRFGadget::CKRFGadget(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeGadget, this); }

CKRFGadget::~CKRFGadget() {
  // The text is the only thing owned here; the other pointers are borrowed and merely cleared.
  delete[] text_;
  text_ = nullptr;
  application_ = nullptr;
  rootHandler_ = nullptr;
  parentHandler_ = nullptr;
  graphics_ = nullptr;
  fonts_ = nullptr;
  resources_ = nullptr;
}

// Direction 1 is reading. The flag goes through a local, so a failed read leaves visible_ alone,
// and a non-zero byte is stored as 1. A stream too old for the flag is a success, not an error.
int16_t CKRFGadget::serialise(KRStream* stream) {
  uint8_t visible = visible_;
  KRStatus st = KRStreamSerialiseByte(stream, visible, 3);
  if (st == kKRErrVersion) {
    // Streams before version 3 kept no visible flag: everything shows.
    if (KRStreamDirection(stream) == 1) visible_ = 1;
    return 0;
  }
  if (st < 0) return st;
  if (KRStreamDirection(stream) == 1) visible_ = visible ? 1 : 0;
  return 0;
}

void CKRFGadget::drawFocus(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  // The gadget's own focus alpha is scaled by the one passed in: 128 with 128 gives 128 * 128 /
  // 255 = 64.
  graphics_->fillRectRecord(rect, focusColour_, 0, KRFAlphaScale(focusAlpha_, alpha));
}

KRStatus CKRFGadget::create(const KRFGadgetTemplate* tmpl) {
  (void)tmpl;
  // Both searches go up the ancestors, so the parent must be set before create is called. A gadget
  // without a handler is accepted; one without an application is not.
  parentHandler_ = static_cast<CKRFGadgetHandler*>(findAncestor(kKRFTypeGadgetHandler));
  CKRFObject* app = findAncestor(kKRFTypeApplication);
  application_ = app ? static_cast<CKRFApplication*>(app) : KRFGetApplication();
  if (!application_) return kKRErrMissingService;
  graphics_ = application_->graphics();
  fonts_ = application_->fontManager();
  resources_ = application_->resourceManager();
  rootHandler_ = parentHandler_ ? parentHandler_->getRootHandler() : nullptr;
  return 0;
}

int CKRFGadget::handleKey(uint16_t key, uint8_t navigation) {
  (void)key;
  (void)navigation;
  return kKRNotHandled;
}

int CKRFGadget::handlePen(uint32_t kind, int16_t x, int16_t y) {
  (void)kind;
  (void)x;
  (void)y;
  return kKRNotHandled;
}

int CKRFGadget::handleText(const char16_t* text) {
  (void)text;
  return kKRNotHandled;
}

namespace {

// The gadget an anchored axis is placed against: hidden gadgets anchored on
// the same axis pass the search on to their own anchor. The walk ends at an
// absent id, at a gadget already passed, or after as many steps as there are
// gadgets, so anchors that name each other cannot hold it.
const CKRFGadget* findAnchor(const CKRFGadgetHandler* handler, const CKRFGadget* self, uint16_t id, bool xAxis) {
  if (!handler) return nullptr;
  // The bound on lookups: with 5 gadgets at most 6 are made, enough to pass each one once before a
  // ring of hidden gadgets is given up.
  uint32_t steps = handler->totalCount() + 1;
  while (id != 0xFFFF && steps-- > 0) {
    CKRFGadgetHandler::Node* node = handler->findNode(id, true);
    if (!node || node->gadget == self) return nullptr;
    const CKRFGadget* g = node->gadget;
    if (g->isVisible()) return g;
    const KRFAnchor& a = xAxis ? g->xAnchor() : g->yAnchor();
    // A hidden gadget that is not anchored on this axis has nothing to pass on, so its own
    // rectangle is used.
    if (!a.anchored) return g;
    id = a.anchorId;
  }
  return nullptr;
}

}  // namespace

// Writes only the two axis positions; rect_ is read for the invalidation but not changed here.
void CKRFGadget::layout() {
  invalidate();
  const CKRFGadgetHandler* lookup = parentHandler_ ? parentHandler_ : rootHandler_;
  // The edge each mode adds: X centre and right, Y middle and bottom.
  auto resolve = [this, lookup](KRFAnchor& axis, bool xAxis, uint8_t halfMode, uint8_t wholeMode) {
    // An axis without an anchor keeps the position it was given.
    if (!axis.anchored) return;
    int base = 0;
    if (const CKRFGadget* a = findAnchor(lookup, this, axis.anchorId, xAxis)) {
      int start = xAxis ? a->rect().x : a->rect().y;
      int size = xAxis ? a->rect().width : a->rect().height;
      // For an anchor at x 40 and 30 wide, centre gives 55, right gives 70 and other modes give
      // 40; an offset of 5 with right makes 75. When no anchor is found, base stays 0 and the
      // offset alone is the position.
      base = start + (axis.mode == halfMode ? size / 2 : axis.mode == wholeMode ? size : 0);
    }
    axis.position = int16_t(base + axis.offset);
  };
  resolve(xAnchor_, true, krf_record::kAnchorCentre, krf_record::kAnchorRight);
  resolve(yAnchor_, false, krf_record::kAnchorMiddle, krf_record::kAnchorBottom);
  invalidate();
}

// Closes the gap left by a removed gadget. If 1 leads right to 2 and 2 to 3, removing 2 makes 1
// lead to 3. An anchored axis takes over the removed gadget's anchor id but keeps its own mode and
// offset. Positions follow at the next layout.
void CKRFGadget::remapIds(uint16_t removedId, const uint16_t removedNeighbours[4], const KRFAnchor& removedX,
                          const KRFAnchor& removedY) {
  for (int d = 0; d < 4; ++d)
    if (neighbours_[d] == removedId) neighbours_[d] = removedNeighbours[d];
  auto remap = [removedId](KRFAnchor& own, const KRFAnchor& removed) {
    if (!own.anchored || own.anchorId != removedId) return;
    if (removed.anchored) {
      own.anchorId = removed.anchorId;
    } else {
      own.anchored = 0;
      own.position = 0;
    }
  };
  remap(xAnchor_, removedX);
  remap(yAnchor_, removedY);
}

void CKRFGadget::setValue(uint32_t value) {
  value_ = value;
  invalidate();
}

void CKRFGadget::setText(const char16_t* text) {
  // Copied before the old text is released, so the argument may point into the gadget's own text.
  // Null, or a failed allocation, leaves the gadget without text.
  char16_t* copy = KRFCopyText(text);
  delete[] text_;
  text_ = copy;
}

void CKRFGadget::replaceText(const char16_t* token, const char16_t* replacement) {
  if (!text_) return;
  const char16_t* with = replacement ? replacement : u"";
  // Room for one replacement whatever the token's length: 5 characters of text and 3 of
  // replacement give 9 with the terminator.
  size_t capacity = size_t(KRStrLen(with)) + KRStrLen(text_) + 1;
  char16_t* buffer = new (std::nothrow) char16_t[capacity];
  if (!buffer) {
    delete[] text_;
    text_ = nullptr;
    return;
  }
  KRStrCopy(buffer, capacity, text_);
  KRStrReplace(buffer, capacity, token, with);  // an absent token leaves the copy as it is
  delete[] text_;
  text_ = buffer;
}

// rect_ is relative to the parent handler: x 12 under an origin of 100 gives 112. Without a parent
// handler it is returned as it is.
KRRect CKRFGadget::absoluteRect() const {
  KRRect r = rect_;
  if (parentHandler_) {
    KRRect origin;
    parentHandler_->getAbsoluteOrigin(&origin);
    r.x = int16_t(r.x + origin.x);
    r.y = int16_t(r.y + origin.y);
  }
  return r;
}

void CKRFGadget::redraw(int alpha) {
  KRRect r = absoluteRect();
  // Drawn first, so the gadget's own drawing lies over the focus fill.
  if (focused_) drawFocus(r, alpha);
  draw(r, alpha);
}

void CKRFGadget::invalidate() {
  if (graphics_) graphics_->invalidateRectRecord(absoluteRect());
}

bool CKRFGadget::needsRedraw() const {
  if (!graphics_) return false;
  KRRect r = absoluteRect();
  // Looks one pixel beyond each side, so 10, 10, 20, 20 is tested as 9, 9, 22, 22 and a dirty area
  // just touching the edge counts.
  return graphics_->isRectDirty(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
}

void CKRFGadget::getRect(KRRect* rect) const {
  if (rect) *rect = rect_;
}

void CKRFGadget::setFocus(uint8_t flag) {
  // Only gaining focus posts the event, and it goes out before focused_ changes, so code reacting
  // to it still sees the old state.
  if (flag) {
    KRFFormEvent event;
    event.kind = kKRFFormFocusMoved;
    event.gadgetId = id_;
    if (CKRFGadgetHandler* h = parentHandler_ ? parentHandler_ : rootHandler_) h->postFormEvent(&event);
  }
  invalidate();
  focused_ = flag ? 1 : 0;
}

uint16_t CKRFGadget::getNeighbour(int direction) const {
  // A direction outside 0 to 3 answers like a missing neighbour.
  return direction >= 0 && direction < 4 ? neighbours_[direction] : 0xFFFF;
}

void CKRFGadget::setNeighbour(int direction, uint16_t id) {
  if (direction >= 0 && direction < 4) neighbours_[direction] = id;
}

void CKRFGadget::setAnchors(const KRFAnchor& x, const KRFAnchor& y) {
  invalidate();
  xAnchor_ = x;
  yAnchor_ = y;
  layout();
}

// Takes identity and placement only, leaving padding, focus look and neighbours alone. The
// positions are the template's until layout resolves them.
void CKRFGadget::copyTemplatePlacement(const KRFGadgetTemplate& tmpl) {
  id_ = tmpl.id;
  xAnchor_ = tmpl.x;
  yAnchor_ = tmpl.y;
  alignment_ = tmpl.alignment;
}

void CKRFGadget::copyTemplateCommon(const KRFGadgetTemplate& tmpl) {
  copyTemplatePlacement(tmpl);
  padding_ = tmpl.padding;
  focusColour_ = tmpl.focusColour;
  focusAlpha_ = tmpl.focusAlpha;
  for (int d = 0; d < 4; ++d) neighbours_[d] = tmpl.neighbours[d];
}

int16_t CKRFGadget::alignedX(int16_t width) const {
  // For position 100 and width 31, centring gives 100 - 15 = 85, right alignment 69, and other
  // values 100.
  if (alignment_ == 1) return int16_t(xAnchor_.position - width / 2);
  if (alignment_ == 2) return int16_t(xAnchor_.position - width);
  return xAnchor_.position;
}

// Adds what both values lack from 255: 200 and 100 give 45, while 100 and 100 fall below zero and
// give 0. A given 255 leaves own unchanged.
int KRFAlphaAdd(int own, int given) {
  int a = own + given - 255;
  return a < 0 ? 0 : (a > 255 ? 255 : a);
}

// Multiplies instead, so 200 and 100 give 78 where KRFAlphaAdd gives 45.
int KRFAlphaScale(int own, int given) {
  int a = own * given / 255;
  return a < 0 ? 0 : (a > 255 ? 255 : a);
}

// The caller owns the copy and releases it with delete[]. Null comes back both for null text and
// for failed memory; an empty text gives a buffer holding just the terminator.
char16_t* KRFCopyText(const char16_t* text) {
  if (!text) return nullptr;
  uint16_t n = KRStrLen(text);
  char16_t* copy = new (std::nothrow) char16_t[size_t(n) + 1];
  if (!copy) return nullptr;
  for (uint16_t i = 0; i < n; ++i) copy[i] = text[i];
  copy[n] = 0;
  return copy;
}
