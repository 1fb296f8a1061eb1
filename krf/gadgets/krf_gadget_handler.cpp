/*
 * Keeps an ordered, linked list of gadgets, owns them, lays them out, draws them, routes input to
 * them, and saves and restores their state. Handlers nest, and a child's coordinates are relative
 * to the client area of the handler that holds it. The handler without a parent is the root; it
 * moves the focus and holds the queue of removed nodes. While the root's dispatchDepth_ is above
 * zero, a removed gadget is only marked and queued, so code still running in it, or walking past
 * its node, keeps valid memory.
 */
#include "krf/gadgets/krf_gadget_handler.h"

#include <cstring>
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_resource.h"

namespace {

constexpr const char* kSource = ".\\krf_gadget_handler";
// Size of the name field in the stream: up to nine characters and at least one zero. Another size
// would change the saved format.
constexpr size_t kClassNameField = 10;

CKRFGadgetHandler* asHandler(CKRFGadget* g) { return dynamic_cast<CKRFGadgetHandler*>(g); }

bool isNavigationKey(uint16_t key) {
  return key == 38 || key == 40 || key == 37 || key == 39 || key == 13 || key == 9 || key == kKRFKeyReverseTab;
}

// Ten characters reach past the seven of the literal to its terminator, so this is an exact match
// and not a prefix test.
bool isKeyboard(const CKRFGadget* g) { return std::strncmp(g->name(), "gdtKybd", kClassNameField) == 0; }

// Whether the node's gadget can have the focus: a tab stop that is shown,
// enabled and not on its way out. The focus never lands on a hidden or
// disabled gadget.
bool takesFocus(const CKRFGadgetHandler::Node* n) {
  return !n->removed && n->gadget->isTabStop() && n->gadget->isVisible() && n->gadget->isEnabled();
}

// A nested group whose gadgets can have the focus: a shown, enabled group.
CKRFGadgetHandler* openGroup(const CKRFGadgetHandler::Node* n) {
  if (n->removed || !n->gadget->isVisible() || !n->gadget->isEnabled()) return nullptr;
  return asHandler(n->gadget);
}

// The next gadget that can have the focus after `target` in depth-first
// list order, not looking inside the target itself. The target may stand in
// a hidden group; nothing in such a group is taken.
CKRFGadgetHandler::Node* nextTabStopAfter(const CKRFGadgetHandler* h, const CKRFGadgetHandler::Node* target,
                                          bool& found, bool open = true) {
  // `found` is shared by reference through the recursion, so once the target turns up inside a
  // nested group, the gadgets after that group in the outer list qualify too.
  for (CKRFGadgetHandler::Node* n = h->first(); n; n = n->next) {
    if (n == target) {
      found = true;
      continue;
    }
    if (found && open && takesFocus(n)) return n;
    if (CKRFGadgetHandler* sub = asHandler(n->gadget))
      if (CKRFGadgetHandler::Node* r = nextTabStopAfter(sub, target, found, open && openGroup(n))) return r;
  }
  return nullptr;
}

// Tests a node before the contents of its group, in the same order as nextTabStopAfter().
CKRFGadgetHandler::Node* firstTabStop(const CKRFGadgetHandler* h) {
  for (CKRFGadgetHandler::Node* n = h->first(); n; n = n->next) {
    if (takesFocus(n)) return n;
    if (CKRFGadgetHandler* sub = openGroup(n))
      if (CKRFGadgetHandler::Node* r = firstTabStop(sub)) return r;
  }
  return nullptr;
}

// One walk along a neighbour direction from `from`: the first visible,
// enabled gadget, or none when the chain ends, names no gadget, comes back
// to the focused gadget, or has taken as many steps as there are gadgets.
struct Walk {
  CKRFGadgetHandler::Node* result = nullptr;
  // The last gadget reached, from which moveFocus() starts its second walk.
  CKRFGadget* end = nullptr;
  // Tells a chain that led back to the focused gadget from one that ended; moveFocus() tries no
  // second direction after the former.
  bool cameBack = false;
};

Walk walkNeighbours(const CKRFGadgetHandler* root, CKRFGadget* from, CKRFGadget* focused, int direction) {
  Walk w;
  CKRFGadget* current = from;
  // Hidden gadgets can name each other in a ring that misses the focused one, such as B to C to B.
  // The step limit ends such a walk.
  uint32_t steps = root->totalCount() + 1;
  while (steps-- > 0) {
    uint16_t id = current->getNeighbour(direction);
    if (id == 0xFFFF) break;
    CKRFGadgetHandler::Node* n = root->findNode(id, true);
    if (!n) break;
    if (n->gadget == focused) {
      w.cameBack = true;
      break;
    }
    if (n->gadget->isEnabled() && n->gadget->isVisible()) {
      w.result = n;
      break;
    }
    current = n->gadget;
  }
  w.end = current;
  return w;
}

}  // namespace

CKRFGadgetHandler::CKRFGadgetHandler(CKRFObject* parent) : CKRFGadget(parent) {
  setType(kKRFTypeGadgetHandler, this);
  setName("gdtHndlr");
  // A first pass without a template. addGadget() calls create() again with the real one, after the
  // parent has been set.
  CKRFGadgetHandler::create(nullptr);
}

CKRFGadgetHandler::~CKRFGadgetHandler() {
  Node* n = first_;
  // The list is emptied before the first gadget is deleted, so a destructor that calls back into
  // the handler finds no children instead of deleted ones.
  first_ = last_ = nullptr;
  focused_node_ = nullptr;
  keyboard_ = nullptr;
  count_ = 0;
  while (n) {
    Node* next = n->next;
    delete n->gadget;
    delete n;
    n = next;
  }
  // Queued nodes were unlinked when they were removed, so the loop above did not reach them.
  purgeRemoved();
}

KRStatus CKRFGadgetHandler::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  if (!parentHandler_) {
    // Only a handler with no parent keeps a form pointer; the post functions climb to it.
    rootHandler_ = this;
    CKRFObject* f = findAncestor(kKRFTypeForm);
    form_ = f ? static_cast<CKRFForm*>(f) : nullptr;
  } else {
    form_ = nullptr;
  }
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::Group& g = tmpl->group;
    for (int i = 0; i < 8; ++i) frameImages_[i] = g.frame[i];
    frameAlpha_ = g.frameAlpha;
    captionFont_ = g.captionFont;
    captionAlpha_ = g.captionAlpha;
    captionId_ = g.captionId;
    backgroundAlpha_ = g.backgroundAlpha;
    backgroundColour_ = g.background;
    requestedWidth_ = int16_t(g.width);
    // 0xFFFF becomes -1 here, which layout() reads as a height that follows the children.
    requestedHeight_ = int16_t(g.height);
    // The caption is loaded only when its font, alpha and id let it be shown. A failed load keeps
    // the text already held.
    if (captionFont_ != 0xFFFF && captionAlpha_ != 0 && captionId_ != 0xFFFF) {
      if (char16_t* caption = loadString(captionId_)) {
        delete[] text_;
        text_ = caption;
      }
    }
  }
  layout();
  return 0;
}

// Returns a new[] array that the caller must delete[], or null for id 0xFFFF, an empty string, no
// memory or a failed read. The extra character is for the terminator.
char16_t* CKRFGadgetHandler::loadString(uint16_t id) const {
  if (!resources_ || id == 0xFFFF) return nullptr;
  uint16_t length = resources_->getStringLength(id);
  if (length == 0) return nullptr;
  char16_t* text = new (std::nothrow) char16_t[size_t(length) + 1];
  if (!text) return nullptr;
  text[0] = 0;
  if (!resources_->getString(id, text, length + 1)) {
    delete[] text;
    return nullptr;
  }
  text[length] = 0;
  return text;
}

// ---------------------------------------------------------------------------
// Layout and drawing

int CKRFGadgetHandler::lineHeight(uint16_t font) const {
  // Without a font manager the font id is looked up as an image id, and that image's height is
  // used.
  if (fonts_) return fonts_->getLineHeight(font);
  return graphics_ ? graphics_->getImageHeight(font) : 0;
}

bool CKRFGadgetHandler::frameDrawn() const {
  // The top left corner decides for the whole frame. layout() and draw() both ask here, so the
  // space reserved and the pieces drawn agree.
  return frameAlpha_ != 0 && frameImages_[0] != 0xFFFF && graphics_ && graphics_->getImage(frameImages_[0]);
}

bool CKRFGadgetHandler::captionDrawn() const {
  return captionFont_ != 0xFFFF && captionAlpha_ != 0 && text_ && text_[0];
}

// Sets rect_ and client_ before laying out the children, because they place themselves against the
// parent's rectangles. With y 10, height 100, 8-pixel corners and a 20-pixel caption, the client
// area starts at y 38 and is 64 high.
void CKRFGadgetHandler::layout() {
  CKRFGadget::layout();
  int16_t width = requestedWidth_;
  int16_t x = alignedX(width);
  int16_t y = yAnchor_.position;
  int screenHeight = graphics_ ? graphics_->getScreenHeight() : 0;
  // A height of -1 starts as the rest of the screen, so the children have an area to be laid out
  // in; the final height is set at the end.
  int16_t height = requestedHeight_ == -1 ? int16_t(screenHeight - y) : requestedHeight_;
  captionBottom_ = y;
  rect_ = KRRect{x, y, width, height};
  client_ = rect_;
  int frameHeight = 0;
  if (frameDrawn()) {
    int tlw = graphics_->getImageWidth(frameImages_[0]), tlh = graphics_->getImageHeight(frameImages_[0]);
    int brw = graphics_->getImageWidth(frameImages_[4]), brh = graphics_->getImageHeight(frameImages_[4]);
    client_.x = int16_t(client_.x + tlw);
    client_.width = int16_t(client_.width - tlw - brw);
    client_.height = int16_t(client_.height - tlh - brh);
    client_.y = int16_t(client_.y + tlh);
    frameHeight = tlh + brh;
  }
  int caption = captionDrawn() ? lineHeight(captionFont_) : 0;
  if (caption) {
    client_.height = int16_t(client_.height - caption);
    client_.y = int16_t(client_.y + caption);
    captionBottom_ = int16_t(captionBottom_ + caption);
  }
  for (Node* n = first_; n; n = n->next) n->gadget->layout();
  // Child coordinates start at the top of the client area, so the lowest child edge is the client
  // height, any gap above the first child included. Children reaching down to 90, with 16 of frame
  // and 20 of caption, give a height of 126. With no children only frame and caption remain.
  if (requestedHeight_ == -1) {
    KRRect bounds{0, 0, 0, 0};
    getChildrenBounds(&bounds);
    int16_t bottom = int16_t(bounds.y + bounds.height);
    client_.height = bottom;
    rect_.height = int16_t(bottom + frameHeight + caption);
  }
}

namespace {

// Tiles one image along a strip between two corners, clipped to the strip,
// when the strip is dirty.
void tileStrip(CKRFGraphics* g, uint16_t image, const KRRect& strip, bool across, int alpha) {
  int step = across ? g->getImageWidth(image) : g->getImageHeight(image);
  // A step of zero, from an image without a size, would keep the loops below from ending.
  if (step <= 0 || strip.width <= 0 || strip.height <= 0 || !g->isRectRecordDirty(strip)) return;
  g->flip();
  g->setClipRectRecord(strip);
  if (across) {
    // The last tile may overrun and is cut by the clip: a 100-wide strip at x 0 with 32-pixel
    // tiles draws at 0, 32, 64 and 96, and shows 4 pixels of the last.
    for (int x = strip.x; x < strip.x + strip.width; x += step) g->drawImage(image, x, strip.y, 0, alpha);
  } else {
    for (int y = strip.y; y < strip.y + strip.height; y += step) g->drawImage(image, strip.x, y, 0, alpha);
  }
  g->flip();
  g->resetClipRect();
}

}  // namespace

void CKRFGadgetHandler::draw(const KRRect& rect, int alpha) {
  // This guards only the handler's own background, frame and caption; visible children are visited
  // below in either case.
  if (graphics_ && needsRedraw()) {
    CKRFGraphics* g = graphics_;
    if (backgroundAlpha_ != 0) {
      // The background fills the client area only, so it stays out from under the frame and the
      // caption.
      KRRect client;
      getAbsoluteOrigin(&client);
      if (g->isRectRecordDirty(client))
        g->fillRectRecord(client, backgroundColour_, 0, KRFAlphaScale(alpha, backgroundAlpha_));
    }
    if (frameDrawn()) {
      int a = KRFAlphaScale(alpha, frameAlpha_);
      // Pieces run clockwise from the top left: even indices are corners, odd ones are edges. The
      // frame starts below the caption, hence the captionBottom_ offset in `top`.
      const uint16_t* im = frameImages_;
      auto w = [g](uint16_t i) { return g->getImageWidth(i); };
      auto h = [g](uint16_t i) { return g->getImageHeight(i); };
      int left = rect.x, right = rect.x + rect.width;
      int top = rect.y + (captionBottom_ - rect_.y), bottom = rect.y + rect.height;
      int rightX = right - w(im[3]), bottomY = bottom - h(im[5]);
      g->drawImage(im[0], left, top, 0, a);
      g->drawImage(im[2], rightX, top, 0, a);
      g->drawImage(im[6], left, bottomY, 0, a);
      g->drawImage(im[4], rightX, bottomY, 0, a);
      auto strip = [](int x, int y, int width, int height) {
        return KRRect{int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
      };
      tileStrip(g, im[1], strip(left + w(im[0]), top, rightX - left - w(im[0]), h(im[1])), true, a);
      tileStrip(g, im[5], strip(left + w(im[6]), bottomY, rightX - left - w(im[6]), h(im[5])), true, a);
      tileStrip(g, im[7], strip(left, top + h(im[0]), w(im[7]), bottomY - top - h(im[0])), false, a);
      tileStrip(g, im[3], strip(rightX, top + h(im[2]), w(im[3]), bottomY - top - h(im[2])), false, a);
    }
    if (captionDrawn() && fonts_) {
      int a = KRFAlphaScale(alpha, captionAlpha_);
      if (a != 0) fonts_->drawTextLine(text_, rect.x, rect.y, rect.width, 0, captionFont_, a);
    }
  }
  // List order is drawing order, so later gadgets cover earlier ones.
  for (Node* n = first_; n; n = n->next)
    if (n->gadget->isVisible()) n->gadget->redraw(alpha);
}

// ---------------------------------------------------------------------------
// Input

int CKRFGadgetHandler::handlePen(uint32_t kind, int16_t x, int16_t y) {
  DispatchScope scope(this);
  // Each level takes off its own client origin before passing the point on: x 50 with client_.x at
  // 38 becomes 12 for the children.
  int16_t cx = int16_t(x - client_.x), cy = int16_t(y - client_.y);
  int answer = kKRNotHandled;
  // Goes from last to first, so the gadget drawn on top is asked first. The first answer other
  // than kKRNotHandled ends the walk.
  for (Node* n = last_; n && answer == kKRNotHandled; n = n->previous) {
    // A gadget can be removed by a handler called earlier in the same walk. Its node can still be
    // read, but it must get no more events.
    if (n->removed) continue;
    CKRFGadget* g = n->gadget;
    if (!g->isVisible() || !g->isEnabled()) continue;
    answer = g->handlePen(kind, cx, cy);
  }
  return answer;
}

int CKRFGadgetHandler::handleKey(uint16_t key, uint8_t navigation) {
  // The keys listed in isNavigationKey() move the focus, and only the root does that. A nested
  // group hands them back, since the root searches the groups itself.
  if (navigation && isNavigationKey(key)) return parentHandler_ ? kKRNotHandled : moveFocus(key);
  DispatchScope scope(this);
  // Shifted once before the walk, so the gadgets asked below get the shifted key.
  if (keyboard_ && !navigation) key = keyboard_->applyShift(key);
  int answer = kKRNotHandled;
  for (Node* n = last_; n && answer == kKRNotHandled; n = n->previous) {
    if (n->removed) continue;
    answer = n->gadget->handleKey(key, navigation);
  }
  return answer;
}

int CKRFGadgetHandler::handleText(const char16_t* text) {
  DispatchScope scope(this);
  // Text goes to the gadgets without stopping at one that takes it, and their answers are dropped.
  for (Node* n = first_; n; n = n->next)
    if (!n->removed) n->gadget->handleText(text);
  return 0;
}

void CKRFGadgetHandler::update() {
  DispatchScope scope(this);
  for (Node* n = first_; n; n = n->next)
    if (!n->removed) n->gadget->update();
}

// ---------------------------------------------------------------------------
// Focus

void CKRFGadgetHandler::setFocusNode(Node* node) {
  DispatchScope scope(this);
  Node* previous = focused_node_;
  // The node is the focused one before its gadget hears of it, so a removal
  // during the focus event moves the focus on rather than leaving it there.
  focused_node_ = node;
  if (previous && !previous->removed) previous->gadget->setFocus(0);
  // Tested only now, because the previous gadget's setFocus(0) may have led to the removal of this
  // one. The node must not be null.
  if (!node->removed) node->gadget->setFocus(1);
}

void CKRFGadgetHandler::setFocus(uint16_t id) {
  // 0xFFFF asks for the first tab stop. When nothing is found the focus stays where it was.
  Node* n = id == 0xFFFF ? firstTabStop(this) : findNode(id, true);
  if (n) setFocusNode(n);
}

uint16_t CKRFGadgetHandler::getFocusId() const { return focused_node_ ? focused_node_->gadget->id() : 0xFFFF; }

int CKRFGadgetHandler::moveFocus(uint16_t key) {
  if (!focused_node_) return kKRNotHandled;
  // The start node is read again after its gadget has had the key, which needs discard() to queue
  // removed nodes and not delete them.
  DispatchScope scope(this);
  Node* start = focused_node_;
  CKRFGadget* focused = start->gadget;
  // The focused gadget sees the key first and can keep it; only an unused key turns into neighbour
  // directions.
  int answer = focused->handleKey(key, 1);
  if (answer == kKRHandled) return answer;
  if (key == 13) return answer;
  // The gadget went, or moved the focus itself, while it had the key.
  if (start->removed || focused_node_ != start) return answer;
  int first = -1, second = -1;
  switch (key) {
    case 38: first = kKRFUp; break;
    case 39: first = kKRFRight; break;
    case 40: first = kKRFDown; break;
    case 37: first = kKRFLeft; break;
    case 9: first = kKRFRight, second = kKRFDown; break;
    case kKRFKeyReverseTab: first = kKRFLeft, second = kKRFUp; break;
    default: return answer;
  }
  Walk w = walkNeighbours(this, focused, focused, first);
  // Tab goes right, then down from where the first walk ended. If the right neighbour is a hidden
  // B that has no right neighbour itself, B's down neighbour is tried next.
  if (!w.result && !w.cameBack && second >= 0) w = walkNeighbours(this, w.end, focused, second);
  if (!w.result) return answer;
  setFocusNode(w.result);
  return kKRHandled;
}

void CKRFGadgetHandler::moveFocusOff(const Node* node) {
  // The search has to pass the node to know what follows it, so this must run while the node is
  // still linked. Neither gadget gets a setFocus() call, and the focus becomes none when no tab
  // stop follows.
  bool found = false;
  focused_node_ = nextTabStopAfter(this, node, found);
}

void CKRFGadgetHandler::moveFocusFrom(uint16_t id) {
  // Acts only on the root, and only while the gadget with this id has the focus.
  if (parentHandler_ || !focused_node_ || focused_node_->gadget->id() != id) return;
  moveFocusOff(focused_node_);
}

CKRFGadget* CKRFGadgetHandler::findFirstInTabOrder() const {
  Node* n = firstTabStop(this);
  return n ? n->gadget : nullptr;
}

// Does not wrap round: the result is null after the last tab stop, as it is for an unknown id.
CKRFGadget* CKRFGadgetHandler::findNextInTabOrder(uint16_t id) const {
  Node* target = findNode(id, true);
  if (!target) return nullptr;
  bool found = false;
  Node* n = nextTabStopAfter(this, target, found);
  return n ? n->gadget : nullptr;
}

namespace {

CKRFGadget* firstFocusableCandidate(const CKRFGadgetHandler* h, int screenWidth) {
  CKRFGadget* best = nullptr;
  int32_t bestKey = 0;
  for (CKRFGadgetHandler::Node* n = h->first(); n; n = n->next) {
    CKRFGadget* candidate = nullptr;
    // A group is not a candidate itself; the best gadget inside it stands for it.
    if (asHandler(n->gadget)) {
      if (CKRFGadgetHandler* sub = openGroup(n)) candidate = firstFocusableCandidate(sub, screenWidth);
    } else if (takesFocus(n)) {
      candidate = n->gadget;
    }
    if (!candidate) continue;
    // Orders by row, then by column: on a 320-wide screen x 300, y 20 gives 6700 and comes before
    // x 0, y 21 with 6720. Equal keys keep the gadget found earlier.
    int32_t key = int32_t(candidate->rect().y) * screenWidth + candidate->rect().x;
    if (!best || key < bestKey) {
      best = candidate;
      bestKey = key;
    }
  }
  return best;
}

}  // namespace

CKRFGadget* CKRFGadgetHandler::findFirstFocusable() const {
  CKRFGadget* g = firstFocusableCandidate(this, graphics_ ? graphics_->getScreenWidth() : 0);
  return g ? g->getGadget() : nullptr;
}

// ---------------------------------------------------------------------------
// Children

uint32_t CKRFGadgetHandler::totalCount() const {
  uint32_t n = 0;
  for (Node* node = first_; node; node = node->next) {
    // Groups count as well as the gadgets in them, because walkNeighbours() can step on either.
    ++n;
    if (CKRFGadgetHandler* sub = asHandler(node->gadget)) n += sub->totalCount();
  }
  return n;
}

// Takes ownership of the gadget whatever the outcome. On failure it is deleted here, so the caller
// must not use the pointer again.
KRStatus CKRFGadgetHandler::addGadget(const KRFGadgetTemplate* tmpl, CKRFGadget* gadget) {
  if (!gadget) return kKRErrGeneral;
  Node* node = new (std::nothrow) Node;
  if (!node) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    delete gadget;
    return kKRErrNoMemory;
  }
  // The parent comes first because create() can lay the gadget out, and a layout may read the
  // parent's rectangles.
  gadget->setParent(this);
  KRStatus st = gadget->create(tmpl);
  if (st < 0) {
    delete gadget;
    delete node;
    return st;
  }
  // Linked only after create() has succeeded, so no walk of the list meets an unfinished gadget.
  node->gadget = gadget;
  node->previous = last_;
  if (last_) last_->next = node;
  else first_ = node;
  last_ = node;
  ++count_;
  // Only a keyboard that was made counts, so a failed one is never kept.
  if (isKeyboard(gadget)) keyboard_ = gadget;
  return 0;
}

// Changes the list alone; the count, the focus and keyboard_ are left to the caller.
void CKRFGadgetHandler::unlink(Node* node) {
  // The node keeps its own links, so a walk standing on it can go on.
  if (node->previous) node->previous->next = node->next;
  else first_ = node->next;
  if (node->next) node->next->previous = node->previous;
  else last_ = node->previous;
}

void CKRFGadgetHandler::discard(Node* node) {
  CKRFGadgetHandler* root = getRootHandler();
  node->removed = true;
  if (root->dispatchDepth_ > 0) {
    // The queue has a link of its own, so `next` and `previous` stay good for a walk that stands
    // on this node.
    node->nextRemoved = root->removedNodes_;
    root->removedNodes_ = node;
    return;
  }
  delete node->gadget;
  delete node;
}

void CKRFGadgetHandler::purgeRemoved() {
  while (Node* n = removedNodes_) {
    // The node leaves the queue before its gadget is deleted, so the queue is in order if the
    // destructor comes back to it.
    removedNodes_ = n->nextRemoved;
    delete n->gadget;
    delete n;
  }
}

bool CKRFGadgetHandler::containsNode(const Node* node) const {
  for (Node* n = first_; n; n = n->next) {
    if (n == node) return true;
    if (CKRFGadgetHandler* sub = asHandler(n->gadget))
      if (sub->containsNode(node)) return true;
  }
  return false;
}

// Looks among the direct children first, then asks each nested group to do the same, so the
// handler that holds the gadget does the unlinking and the counting. An id found nowhere gives
// kKRErrGeneral.
KRStatus CKRFGadgetHandler::removeGadget(uint16_t id) {
  Node* node = nullptr;
  for (Node* n = first_; n && !node; n = n->next)
    if (n->gadget->id() == id) node = n;
  if (!node) {
    for (Node* n = first_; n; n = n->next)
      if (CKRFGadgetHandler* sub = asHandler(n->gadget))
        if (sub->removeGadget(id) == 0) return 0;
    return kKRErrGeneral;
  }
  CKRFGadget* g = node->gadget;
  CKRFGadgetHandler* root = getRootHandler();
  // The focus leaves the gadget, or the group that holds the focused one.
  CKRFGadgetHandler* sub = asHandler(g);
  // Done before unlink(), as moveFocusOff() needs the node in the list. When a group is removed
  // the search skips its contents, so the focus goes to a gadget after the group.
  if (root->focused_node_ && (root->focused_node_ == node || (sub && sub->containsNode(root->focused_node_))))
    root->moveFocusOff(node);
  if (focused_node_ == node) focused_node_ = nullptr;
  unlink(node);
  uint16_t neighbours[4];
  for (int d = 0; d < 4; ++d) neighbours[d] = g->getNeighbour(d);
  KRFAnchor x = g->xAnchor(), y = g->yAnchor();
  // The gadget is already unlinked, so only those that remain are told its id, neighbours and
  // anchors. Starting at the root also reaches gadgets in other groups.
  root->remapIds(g->id(), neighbours, x, y);
  if (keyboard_ == g) keyboard_ = nullptr;
  --count_;
  discard(node);
  return 0;
}

void CKRFGadgetHandler::removeAllGadgets() {
  CKRFGadgetHandler* root = getRootHandler();
  // containsNode() walks the list, so this comes before the list is emptied. The focus is dropped
  // here, where removeGadget() moves it on.
  if (root != this && root->focused_node_ && containsNode(root->focused_node_)) root->focused_node_ = nullptr;
  focused_node_ = nullptr;
  keyboard_ = nullptr;
  count_ = 0;
  Node* n = first_;
  first_ = last_ = nullptr;
  while (n) {
    // Read before discard(), which may delete the node at once.
    Node* next = n->next;
    discard(n);
    n = next;
  }
}

void CKRFGadgetHandler::setSize(int16_t width, int16_t height) {
  requestedWidth_ = width;
  requestedHeight_ = height;
  layout();
}

void CKRFGadgetHandler::remapIds(uint16_t removedId, const uint16_t removedNeighbours[4], const KRFAnchor& removedX,
                                 const KRFAnchor& removedY) {
  CKRFGadget::remapIds(removedId, removedNeighbours, removedX, removedY);
  // Nested handlers override this method, so the call goes down through the whole tree.
  for (Node* n = first_; n; n = n->next) n->gadget->remapIds(removedId, removedNeighbours, removedX, removedY);
}

// ---------------------------------------------------------------------------
// Lookups

CKRFGadgetHandler::Node* CKRFGadgetHandler::findNode(uint16_t id, bool nested) const {
  // A group is matched before its contents, and with duplicate ids the first one met wins. Hidden
  // gadgets are found too.
  for (Node* n = first_; n; n = n->next) {
    if (n->gadget->id() == id) return n;
    if (nested)
      if (CKRFGadgetHandler* sub = asHandler(n->gadget))
        if (Node* r = sub->findNode(id, true)) return r;
  }
  return nullptr;
}

// Null when the index is past the end, which includes an empty list.
CKRFGadgetHandler::Node* CKRFGadgetHandler::getNodeAt(uint16_t index) const {
  Node* n = first_;
  for (uint16_t i = 0; n && i < index; ++i) n = n->next;
  return n;
}

// Looks at direct children only; 0xFFFF means not found.
uint16_t CKRFGadgetHandler::indexOfId(uint16_t id) const {
  uint16_t i = 0;
  for (Node* n = first_; n; n = n->next, ++i)
    if (n->gadget->id() == id) return i;
  return 0xFFFF;
}

// Returns what the gadget's own getGadget() gives, while the tab order lookups return the node's
// gadget directly.
CKRFGadget* CKRFGadgetHandler::getGadget(uint16_t id) const {
  Node* n = findNode(id, true);
  return n ? n->gadget->getGadget() : nullptr;
}

// For an unknown id the result is false and the rectangle is left untouched.
bool CKRFGadgetHandler::getGadgetRect(uint16_t id, KRRect* rect) const {
  Node* n = findNode(id, true);
  if (!n) return false;
  n->gadget->getRect(rect);
  return true;
}

void CKRFGadgetHandler::setGadgetValue(uint16_t id, uint32_t value) {
  if (Node* n = findNode(id, true)) {
    // Keeps the gadget in memory should its setValue() lead to its own removal.
    DispatchScope scope(this);
    n->gadget->setValue(value);
  }
}

// An unknown id gives 0, which looks the same as a gadget whose value is 0.
uint32_t CKRFGadgetHandler::getGadgetValue(uint16_t id) const {
  Node* n = findNode(id, true);
  return n ? n->gadget->getValue() : 0;
}

void CKRFGadgetHandler::setGadgetText(uint16_t id, const char16_t* text) {
  if (Node* n = findNode(id, true)) {
    DispatchScope scope(this);
    n->gadget->setText(text);
  }
}

const char16_t* CKRFGadgetHandler::getGadgetText(uint16_t id) const {
  Node* n = findNode(id, true);
  return n ? n->gadget->getText() : nullptr;
}

void CKRFGadgetHandler::replaceGadgetText(uint16_t id, const char16_t* token, const char16_t* text) {
  if (Node* n = findNode(id, true)) n->gadget->replaceText(token, text);
}

void CKRFGadgetHandler::setGadgetFont(uint16_t id, uint16_t font) {
  if (Node* n = findNode(id, true)) n->gadget->setFont(font);
}

void CKRFGadgetHandler::showGadget(uint16_t id, int visible) {
  if (Node* n = findNode(id, true)) n->gadget->setVisible(visible);
  // The whole tree is laid out again, even when the id was not found.
  getRootHandler()->layout();
}

int CKRFGadgetHandler::isGadgetVisible(uint16_t id) const {
  Node* n = findNode(id, true);
  return n && n->gadget->isVisible() ? 1 : 0;
}

void CKRFGadgetHandler::setGadgetAnchors(uint16_t id, const KRFAnchor& x, const KRFAnchor& y) {
  Node* n = findNode(id, true);
  if (!n) return;
  // Paired with the call after the layout, so the handler is marked with its rectangle both before
  // and after the move.
  invalidate();
  n->gadget->setAnchors(x, y);
  getRootHandler()->layout();
  invalidate();
}

void CKRFGadgetHandler::layoutGadget(uint16_t id) {
  if (Node* n = findNode(id, true)) n->gadget->layout();
}

uint16_t CKRFGadgetHandler::getGadgetNeighbour(uint16_t id, int direction) const {
  Node* n = findNode(id, true);
  return n ? n->gadget->getNeighbour(direction) : 0xFFFF;
}

// Gives the chosen gadget the value 1 and the others with the same group id 0, in nested groups as
// well. With ids 5, 6 and 7 in the group and 6 chosen, the values become 0, 1, 0. A chosen id
// outside the group sets them all to 0.
void CKRFGadgetHandler::selectInGroup(uint16_t groupId, uint16_t chosenId) {
  DispatchScope scope(this);
  for (Node* n = first_; n; n = n->next) {
    if (n->removed) continue;
    CKRFGadget* g = n->gadget;
    if (g->groupId() == groupId) g->setValue(g->id() == chosenId ? 1 : 0);
    if (CKRFGadgetHandler* sub = asHandler(g)) sub->selectInGroup(groupId, chosenId);
  }
}

// The first child seeds the bounds, so they are not stretched to the origin. Children at (10, 20)
// sized 30 by 40 and at (5, 50) sized 10 by 20 give (5, 20) sized 35 by 50. With no children the
// rectangle is left as it was, so layout() clears it beforehand.
void CKRFGadgetHandler::getChildrenBounds(KRRect* rect) const {
  if (!rect) return;
  bool any = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  for (Node* n = first_; n; n = n->next) {
    const KRRect& r = n->gadget->rect();
    if (!any) {
      left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
      any = true;
      continue;
    }
    if (r.x < left) left = r.x;
    if (r.y < top) top = r.y;
    if (r.x + r.width > right) right = r.x + r.width;
    if (r.y + r.height > bottom) bottom = r.y + r.height;
  }
  if (any) *rect = KRRect{int16_t(left), int16_t(top), int16_t(right - left), int16_t(bottom - top)};
}

// ---------------------------------------------------------------------------
// Events and services

int CKRFGadgetHandler::postGadgetEvent(KRFGadgetEvent* event) {
  DispatchScope scope(this, false);
  // Climbs to the nearest handler that has a form, which after create() is one without a parent.
  // With no form the event counts as not handled.
  for (CKRFGadgetHandler* h = this; h; h = h->parentHandler_)
    if (h->form_) return h->form_->handleControlEvent(event);
  return kKRNotHandled;
}

int CKRFGadgetHandler::postFormEvent(KRFFormEvent* event) {
  DispatchScope scope(this, false);
  for (CKRFGadgetHandler* h = this; h; h = h->parentHandler_)
    if (h->form_) return h->form_->handleFormEvent(event);
  return kKRNotHandled;
}

CKRFGadgetHandler* CKRFGadgetHandler::getRootHandler() {
  CKRFGadgetHandler* h = this;
  while (h->parentHandler_) h = h->parentHandler_;
  return h;
}

bool CKRFGadgetHandler::isFormInteractive() const {
  // Searches the ancestors because form_ is null in a nested handler.
  CKRFObject* f = findAncestor(kKRFTypeForm);
  return f && static_cast<CKRFForm*>(f)->isInteractive();
}

void CKRFGadgetHandler::getAbsoluteOrigin(KRRect* rect) const {
  if (!rect) return;
  // Adds the client origin of each enclosing handler and keeps the size. A client area at (10, 10)
  // inside a parent's client area at (38, 5) comes out at (48, 15).
  KRRect r = client_;
  for (const CKRFGadgetHandler* h = parentHandler_; h; h = h->parentHandler_) {
    r.x = int16_t(r.x + h->client_.x);
    r.y = int16_t(r.y + h->client_.y);
  }
  *rect = r;
}

// ---------------------------------------------------------------------------
// State

int16_t CKRFGadgetHandler::serialise(KRStream* stream) {
  // The stream holds the base state, the gadget count, the focus id and the caption, then a name
  // field and the state of each gadget. Reading fills gadgets that are already there and creates
  // none, so the same kinds must have been added in the same order beforehand.
  const bool reading = KRStreamDirection(stream) == 1;
  KRStatus st = CKRFGadget::serialise(stream);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  // A copy, so that a count read from the stream can be checked against count_ instead of
  // replacing it.
  uint16_t count = count_;
  if ((st = KRStreamSerialiseWord(stream, count, 1)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  uint16_t focusId = getFocusId();
  if ((st = KRStreamSerialiseWord(stream, focusId, 1)) < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  // The caption goes through a copy: the stream always stores it empty, and
  // an empty one read back keeps the caption loaded from the resource.
  char16_t* caption = nullptr;
  st = KRStreamSerialiseCountedString(stream, &caption, 1);
  if (st < 0) {
    delete[] caption;
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  if (reading && caption) {
    delete[] text_;
    text_ = caption;
  } else {
    delete[] caption;
  }
  if (count != count_) return kKRErrMissingService;
  for (Node* n = first_; n; n = n->next) {
    CKRFGadget* g = n->gadget;
    // The name field is zero-filled after the name.
    char name[kClassNameField] = {};
    // Stops after nine characters, which leaves the last byte zero.
    for (size_t i = 0; i + 1 < kClassNameField && g->name()[i]; ++i) name[i] = g->name()[i];
    char stored[kClassNameField] = {};
    std::memcpy(stored, name, kClassNameField);
    if ((st = KRStreamSerialiseBuffer(stream, stored, kClassNameField, 1)) < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    // A different name means the stream was written for another set of gadgets. What was read up
    // to here stays applied.
    if (reading && std::strncmp(stored, name, kClassNameField) != 0) return kKRErrMissingService;
    if ((st = g->serialise(stream)) < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    // The state just read can change the gadget's size, as a new image id does for a picture.
    g->layout();
  }
  // Comes last, when the gadgets have their restored state. 0xFFFF means that nothing had the
  // focus; it is skipped because setFocus() would take it as a request for the first tab stop.
  if (reading && focusId != 0xFFFF) setFocus(focusId);
  return 0;
}
