// The list of item gadgets.
#include "krf/gadgets/krf_gadget_list.h"

#include <algorithm>
#include <new>
#include <optional>

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_sliderbar.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/gadgets/krf_gadget_url.h"
#include "krf/graphics/krf_graphics.h"

namespace {
constexpr const char* kSource = ".\\krf_gadget_list";
constexpr uint16_t kKeyEnter = 13, kKeyUp = 38, kKeyDown = 40;
// A pen of this kind ends a press; handlePen then selects the focused row, but only when no item
// has used the pen itself.
constexpr uint32_t kPenUp = 0;
// Stands in for a padding of 0 in create, so a row's item area starts 2 pixels in from the list's
// left edge and is 4 pixels narrower than the list.
constexpr int16_t kDefaultPadding = 2;
// While an item handles input, gadgets removed meanwhile (from the items,
// or the list itself from its own handler) stay until the input has been
// handled.
class InputGuard {
 public:
  // Either handler may be null and then gets no scope. Members are destroyed in reverse order, so
  // the items' scope ends while the list, which the owner's scope may be holding back from
  // deletion, still exists.
  InputGuard(CKRFGadgetHandler* owner, CKRFGadgetHandler* items) {
    if (owner) owner_.emplace(owner);
    if (items) items_.emplace(items);
  }

 private:
  std::optional<CKRFGadgetHandler::DispatchScope> owner_;
  std::optional<CKRFGadgetHandler::DispatchScope> items_;  // released first
};
}  // namespace

// The form the items belong to. It gives them a form to find and to report
// to, and passes what they report on to the list.
class CKRFGadgetList::ItemForm : public CKRFForm {
 public:
  // The list is both the form's parent and the receiver of what its items report; form_ is deleted
  // in the list's destructor, so list_ stays valid for the form's whole life.
  explicit ItemForm(CKRFGadgetList* list) : CKRFForm(list), list_(list) {}
  int handleControlEvent(KRFGadgetEvent* event) override { return list_->postEvent(event); }
  // The form holds the handler from now on and deletes it with itself.
  void adopt(CKRFGadgetHandler* handler) { gadgets_ = handler; }

 private:
  CKRFGadgetList* list_;
};

CKRFGadgetList::CKRFGadgetList() : CKRFGadgetList(nullptr) {}

CKRFGadgetList::CKRFGadgetList(CKRFObject* parent) : CKRFGadget(parent) {
  setName("gdtLst");
  tabStop_ = 1;
}

// Only the form is deleted here, as adopt made it the owner of the item handler; deleting items_
// as well would free it twice.
CKRFGadgetList::~CKRFGadgetList() {
  delete form_;
  form_ = nullptr;
  items_ = nullptr;
}

CKRFForm* CKRFGadgetList::embeddedForm() const { return form_; }

// Makes the form once and then its handler. If the handler cannot be had the form is kept, and as
// items_ is still null the next create comes back here and tries for the handler alone.
KRStatus CKRFGadgetList::makeItemHandler() {
  if (!form_) {
    form_ = new (std::nothrow) ItemForm(this);
    if (!form_) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  }
  // While it is made, the embedded form hangs under the form handler (the
  // application when there is none), so that no gadget handler lies above
  // it: the new handler is then a root handler that belongs to the
  // embedded form.
  CKRFObject* host = findAncestor(kKRFTypeFormHandler);
  // The handler looks at its surroundings while it is constructed, so the form must have this
  // temporary parent before the next line and its real one only after it.
  form_->setParent(host ? host : application_);
  CKRFGadgetHandler* handler = new (std::nothrow) CKRFGadgetHandler(form_);
  // Done before the allocation is checked, so the form is back under the list on the failing path
  // too.
  form_->setParent(this);
  if (!handler) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  form_->adopt(handler);
  items_ = handler;
  placed_ = KRRect{0, 0, -1, -1};
  return 0;
}

// May run again on a list in use: the form and handler are then kept and only emptied. Without a
// template the look and size stay as they were, but the focus, the choice and the scroll position
// are still reset.
KRStatus CKRFGadgetList::create(const KRFGadgetTemplate* tmpl) {
  KRStatus st = KRFReported(this, kSource, __LINE__, CKRFGadget::create(tmpl));
  if (st < 0) return st;
  if (!items_) {
    if ((st = makeItemHandler()) < 0) return st;
  } else {
    items_->removeAllGadgets();
  }
  if (tmpl) {
    copyTemplateCommon(*tmpl);
    const KRFGadgetTemplate::List& l = tmpl->list;
    width_ = int16_t(l.width);
    height_ = int16_t(l.height);
    // The record's pairs: frame, background, selection; then track, thumb.
    frameAlpha_ = l.pairs[0].alpha;
    frameColour_ = l.pairs[0].colour;
    backgroundAlpha_ = l.pairs[1].alpha;
    backgroundColour_ = l.pairs[1].colour;
    selectionAlpha_ = l.pairs[2].alpha;
    selectionColour_ = l.pairs[2].colour;
    // Bit 0x02 of this byte is kFlagScrollBar, which decides whether layout takes a column off the
    // item area for the bar.
    flags_ = l.byte38;
    // 0xFFFF leaves the row height to the items; layout treats a smaller value as the least height
    // a row may have.
    itemHeightRequest_ = l.layout39;
    for (int i = 0; i < 4; ++i) bar_.images[i] = l.images[i];
    bar_.imageAlpha = l.byte49;
    bar_.trackAlpha = l.pairs2[0].alpha;
    bar_.trackColour = l.pairs2[0].colour;
    bar_.thumbAlpha = l.pairs2[1].alpha;
    bar_.thumbColour = l.pairs2[1].colour;
  }
  // Settled before layout runs, since itemX_ and itemWidth_ are worked out from it.
  if (padding_ == 0) padding_ = kDefaultPadding;
  top_ = 0;
  focusedItem_ = selected_ = kNone;
  // A bar still held from before would keep drawing pens to itself, as handlePen sends it all pens
  // inside the list while it is pressed.
  bar_.release();
  layout();
  return 0;
}

// ---------------------------------------------------------------------------
// Layout

void CKRFGadgetList::placeItems(int x, int y, int width, int height) {
  if (!items_) return;
  // Narrowed to 16 bits before comparing, so that want and placed_ hold the same kind of value and
  // an unmoved row is recognised.
  const KRRect want{int16_t(x), int16_t(y), int16_t(width), int16_t(height)};
  if (want.x != placed_.x || want.y != placed_.y) {
    KRFAnchor ax, ay;
    ax.position = want.x;
    ay.position = want.y;
    items_->setAnchors(ax, ay);
  }
  // Kept apart from the move: going from row to row with items of equal height changes only the
  // anchors and leaves the size alone.
  if (want.width != placed_.width || want.height != placed_.height) items_->setSize(want.width, want.height);
  placed_ = want;
}

// Works out everything derived from the size, padding, flags and items. The order matters: the
// item area must be known before the items are placed, the items before their bounds give the row
// height, and the row height before the number of rows in view and the scroll position. Methods
// that change items, focus or choice end by calling it.
void CKRFGadgetList::layout() {
  CKRFGadget::layout();
  rect_.width = width_;
  rect_.height = height_;
  rect_.x = alignedX(width_);
  rect_.y = yAnchor_.position;
  itemX_ = padding_;
  itemY_ = 1;
  // With a width of 100 and a padding of 2 the items get 96 pixels from x 2; a bar 10 pixels wide
  // then leaves them 86.
  itemWidth_ = int16_t(width_ - 2 * padding_);
  if (hasScrollBar()) {
    bar_.place(graphics_, width_, height_);
    itemWidth_ = int16_t(itemWidth_ - bar_.width);
  } else {
    // Clears what an earlier layout may have left, for a list created again without the bar.
    bar_.x = bar_.upHeight = bar_.downTop = bar_.width = bar_.trackHeight = 0;
  }
  // The embedded form covers the item area; the items are laid out in it
  // as if in the first row.
  const KRRect screen = absoluteRect();
  if (form_) form_->contentRect = KRRect{int16_t(screen.x + itemX_), int16_t(screen.y + itemY_), itemWidth_, height_};
  // The size of -1 by -1 differs from an ordinary item area, so the next call sets the handler's
  // size again even when the area has not changed.
  placed_ = KRRect{0, 0, -1, -1};
  placeItems(screen.x + itemX_, screen.y + itemY_, itemWidth_, height_);
  // Rows as tall as the tallest item (all items share the first row).
  itemHeight_ = height_;
  // Without items there is nothing to measure, and the one row is as tall as the list.
  if (itemCount() > 0) {
    KRRect bounds{0, 0, 0, 0};
    items_->getChildrenBounds(&bounds);
    itemHeight_ = bounds.height;
  }
  // The request can only raise the height: with items 18 pixels tall a request of 24 gives rows of
  // 24, while a request of 12 leaves them at 18.
  if (itemHeightRequest_ != 0xFFFF && int(itemHeightRequest_) > itemHeight_) itemHeight_ = int16_t(itemHeightRequest_);
  visible_ = uint16_t(KRFTilesWithin(height_, itemHeight_));
  // The focused item stays in view.
  if (focusedItem_ != kNone && visible_ > 0) {
    // A focus above the view becomes the top row and one below it becomes the bottom row: with 4
    // rows in view, top_ at 2 and the focus on 7, top_ becomes 4 and rows 4 to 7 show.
    if (focusedItem_ < top_) top_ = focusedItem_;
    else if (focusedItem_ >= top_ + visible_) top_ = uint16_t(focusedItem_ - visible_ + 1);
  }
  invalidate();
}

// Called by handleKey before the item gets its key, so that the item's position on the screen is
// that of its row and not that of the first row, or of whichever row was drawn last.
void CKRFGadgetList::placeAtFocusedRow() {
  CKRFGadget* item = itemAt(focusedItem_);
  if (!item) return;
  const KRRect screen = absoluteRect();
  // For a row of 30 and an item of 20 the offset is 5: the handler starts 5 pixels into the row
  // and is 10 pixels shorter than the list.
  int d = centring(item->rect().height);
  placeItems(screen.x + itemX_, rowTop(screen.y, int(focusedItem_) - int(top_)) + d, itemWidth_, rect_.height - 2 * d);
}

// ---------------------------------------------------------------------------
// Drawing

void CKRFGadgetList::draw(const KRRect& rect, int alpha) {
  if (!graphics_ || !graphics_->isRectRecordDirty(rect)) return;
  graphics_->fillRectRecord(rect, backgroundColour_, 0, backgroundAlpha_);
  graphics_->frameRectRecord(rect, 1, frameAlpha_, frameColour_);
  // kNone is ruled out first, so nothing chosen means no bar. The sum is computed as an int and
  // cannot wrap at 16 bits.
  auto inView = [this](uint16_t index) { return index != kNone && index >= top_ && index < top_ + visible_; };
  // The bars are filled before the items are drawn, and the focus after the selection, so that on
  // a shared row the focus lies over the selection and the item over both.
  if (inView(selected_)) {
    graphics_->fillRect(rect.x + itemX_, rowTop(rect.y, selected_ - top_), itemWidth_, itemHeight_, selectionColour_,
                        0, selectionAlpha_);
  }
  if (focused_ && focusedItem_ != kNone) {
    if (inView(focusedItem_)) {
      graphics_->fillRect(rect.x + itemX_, rowTop(rect.y, focusedItem_ - top_), itemWidth_, itemHeight_,
                          focusColour_, 0, focusAlpha_);
    } else {
      layout();  // scrolls it into view for the next frame
      invalidate();
    }
  }
  const uint16_t count = itemCount();
  if (hasScrollBar() && count > 0) bar_.draw(graphics_, rect.x, rect.y, rect.height, count, visible_, top_);
  // Each item vertically centred in its row.
  CKRFGadgetHandler::Node* n = items_ ? items_->getNodeAt(top_) : nullptr;
  // Walks the nodes from the top item on. A hidden item is passed over but still counts as a row,
  // which stays blank, so rows and item indexes keep in step with handlePen.
  for (int row = 0; n && row < visible_; n = n->next, ++row) {
    CKRFGadget* item = n->gadget;
    if (!item->isVisible()) continue;
    int d = centring(item->rect().height);
    // The single item handler has to be moved to this row before the item redraws, because all
    // items are anchored as if they were in the first row.
    placeItems(rect.x + itemX_, rowTop(rect.y, row) + d, itemWidth_, rect_.height - 2 * d);
    item->redraw(alpha);
  }
}

// ---------------------------------------------------------------------------
// Input

int CKRFGadgetList::handleKey(uint16_t key, uint8_t navigation) {
  const uint16_t count = itemCount();
  if (navigation && key == kKeyUp) {
    // At either end of the list the arrow key is answered with 2, not used, which leaves the
    // caller free to do something else with it; a step within the list gives 1.
    if (focusedItem_ == kNone || focusedItem_ == 0) return 2;
    --focusedItem_;
    // Brings the new focus into view by scrolling when needed, and asks for a redraw.
    layout();
    return 1;
  }
  if (navigation && key == kKeyDown) {
    if (focusedItem_ == kNone || focusedItem_ + 1 >= count) return 2;
    ++focusedItem_;
    layout();
    return 1;
  }
  CKRFGadget* item = itemAt(focusedItem_);
  // Also the way out for an empty list or one without a focus, as itemAt gives null for kNone.
  if (!item) return 2;
  // Whatever the item's event removes (the list too) goes once the key is
  // handled.
  InputGuard guard(parentHandler_ ? parentHandler_ : rootHandler_, items_);
  placeAtFocusedRow();
  if (navigation && key == kKeyEnter) {
    item->handleKey(key, navigation);  // a button presses itself
    // Tested again because the item's own handling may have removed items and with them the focus.
    // What the item returned is not looked at: Enter on an item counts as used.
    if (focusedItem_ != kNone) selectFocusedItem();
    return 1;
  }
  return item->handleKey(key, navigation);
}

// Takes the pen for the bar's column, and for the whole list while the bar is pressed. It answers
// 1 on both paths, so these pens do not reach the items.
int CKRFGadgetList::handleBarPen(uint32_t kind, int16_t x, int16_t y) {
  // A held bar is let go as soon as the pen slides left onto the items; the pen is used up here
  // and does not touch the row beneath it.
  if (x < rect_.x + bar_.x) {
    if (bar_.release()) invalidate();
    return 1;
  }
  const uint16_t before = top_;
  bar_.handlePen(kind, y - rect_.y, itemCount(), visible_, &top_);
  if (top_ != before) {
    // The focus has to follow before layout runs, since layout scrolls back to a focus that is out
    // of view. With 4 rows in view, focus on 1 and the bar moving top_ from 0 to 3, the focus
    // becomes 3; left on 1 it would pull top_ back to 1.
    pullFocusIntoView();
    layout();
  }
  invalidate();
  return 1;
}

void CKRFGadgetList::pullFocusIntoView() {
  const uint16_t count = itemCount();
  if (focusedItem_ == kNone || visible_ == 0 || count == 0) return;
  // The last row in view or the last item, whichever comes first: with top_ 8, 4 rows in view and
  // 10 items it is 9, not 11.
  uint16_t last = uint16_t(std::min<int>(top_ + visible_ - 1, count - 1));
  if (focusedItem_ < top_) focusedItem_ = top_;
  else if (focusedItem_ > last) focusedItem_ = last;
}

// Answers 2 for a pen outside the list and 1 for one inside it. The pen goes to the bar or to the
// items, not both; on the items it first moves the focus to the row under it, then is offered to
// the items in view.
int CKRFGadgetList::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (!KRFContains(rect_, x, y)) {
    if (bar_.release()) invalidate();
    return 2;
  }
  if (hasScrollBar() && (x >= rect_.x + bar_.x || bar_.pressed())) return handleBarPen(kind, x, y);
  if (!items_) return 1;
  // An item's handler may remove items, or the form may remove the list while this method runs;
  // both scopes last until it returns, so the nodes and the list's own members stay usable below.
  InputGuard guard(parentHandler_ ? parentHandler_ : rootHandler_, items_);
  const uint16_t count = itemCount();
  const uint32_t index = uint32_t(top_) + uint32_t(KRFTilesWithin(y - rect_.y - itemY_, itemHeight_));
  // A pen below the last item clears the focus, so its release selects nothing. The comparison is
  // made on 32 bits, before the index is cut to 16.
  focusedItem_ = index < count ? uint16_t(index) : kNone;
  // Every item in view hears of the pen, in coordinates relative to where
  // it is drawn in its row.
  const int left = rect_.x + itemX_;
  const int top = rect_.y + itemY_;
  // Taken once, like left and top: if an item's handler makes the list lay itself out again, the
  // items after it are still measured against the rows the pen was aimed at.
  const int rowHeight = itemHeight_;
  bool handled = false;
  CKRFGadgetHandler::Node* n = items_->getNodeAt(top_);
  for (int row = 0; n && row < visible_; n = n->next, ++row) {
    // A node removed during this pen stays linked until the guard ends; it is skipped but keeps
    // its row, so the offsets of the items after it stay right.
    if (n->removed || !n->gadget->isVisible() || !n->gadget->isEnabled()) continue;
    CKRFGadget* item = n->gadget;
    int d = (rowHeight - item->rect().height) / 2;
    // With the list at 10, 20, itemX_ 2, itemY_ 1, rows of 30 and an item of 20, a pen at 40, 60
    // reaches the item in row 1 as x 28 and y 60 - 21 - 30 - 5 = 4. Items in other rows get
    // coordinates outside themselves.
    if (item->handlePen(kind, int16_t(x - left), int16_t(y - top - rowHeight * row - d)) == 1) handled = true;
  }
  invalidate();
  // A release an item has used does not also choose the row. The focus is tested again since items
  // may have gone during the loop.
  if (kind == kPenUp && !handled && focusedItem_ != kNone) selectFocusedItem();
  return 1;
}

void CKRFGadgetList::update() {
  if (!items_) return;
  // Keeps a removed item's node until the walk is over, because the loop reads n->next after the
  // item's update has run.
  InputGuard guard(nullptr, items_);
  CKRFGadgetHandler::Node* n = items_->getNodeAt(top_);
  for (int row = 0; n && row < visible_; n = n->next, ++row)
    if (!n->removed) n->gadget->update();
}

// ---------------------------------------------------------------------------
// Items

CKRFGadget* CKRFGadgetList::itemAt(uint16_t index) const {
  // Refusing kNone here lets callers pass on the result of indexOfItem, or focusedItem_ and
  // selected_, without a test of their own.
  if (!items_ || index == kNone) return nullptr;
  CKRFGadgetHandler::Node* n = items_->getNodeAt(index);
  return n ? n->gadget : nullptr;
}

uint16_t CKRFGadgetList::indexOfItem(uint16_t id) const { return items_ ? items_->indexOfId(id) : kNone; }

// The common end of the add methods. It owns the item from the call on: whichever way it fails,
// the item is gone afterwards and the caller must not touch it. The template comes by value, as
// the fields that belong to the list are filled in here.
KRStatus CKRFGadgetList::addItem(KRFGadgetTemplate t, uint32_t alignment, CKRFGadget* item) {
  if (!items_) {
    delete item;
    return KRFReported(this, kSource, __LINE__, kKRErrMissingService);
  }
  if (!item) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  alignment = alignment == 1 || alignment == 2 ? alignment : 0;
  t.padding = padding_;
  t.focusColour = focusColour_;
  t.focusAlpha = focusAlpha_;
  t.x = KRFAnchor{};
  // With an item area of 96 the anchor is 0, 48 or 96 for left, centre and right; the alignment
  // itself goes along in the template.
  t.x.position = int16_t(alignment == 1 ? itemWidth_ / 2 : alignment == 2 ? itemWidth_ : 0);
  t.y = KRFAnchor{};
  t.alignment = alignment;
  for (uint16_t& neighbour : t.neighbours) neighbour = 0xFFFF;
  KRStatus st = items_->addGadget(&t, item);  // deletes the item when it fails
  if (st < 0) return st;
  // Focus within the list is kept as an index and drawn as a bar by the list, so the item itself
  // is left without it.
  item->setFocus(0);
  // This is the first item, not the one just added: after a pen below the rows has cleared the
  // focus, adding another item puts it back on row 0.
  if (focusedItem_ == kNone) focusedItem_ = 0;
  layout();
  return 0;
}

namespace {
// A template for an item of the kind: its id and its look.
template <class Look>
KRFGadgetTemplate itemTemplate(uint16_t id, Look KRFGadgetTemplate::*kind, const Look& look) {
  KRFGadgetTemplate t;
  t.id = id;
  // The pointer to member picks the one look that is filled in; position, padding and focus look
  // are left to addItem.
  t.*kind = look;
  return t;
}
}  // namespace

// The new gadget is passed on untested here and in the other add methods, since addItem reports a
// null one as out of memory.
KRStatus CKRFGadgetList::addLabelItem(uint16_t id, uint32_t alignment, uint16_t font, const char16_t* text) {
  KRFGadgetTemplate::Label look;
  look.width = uint16_t(itemWidth_);  // the row's width; the height its own
  look.font = font;
  look.caption = text;
  return addItem(itemTemplate(id, &KRFGadgetTemplate::label, look), alignment, new (std::nothrow) CKRFGadgetLabel());
}

KRStatus CKRFGadgetList::addGraphicItem(uint16_t id, uint32_t alignment, uint16_t image, uint8_t alpha) {
  KRFGadgetTemplate::Graphic look;
  look.image = image;
  look.alpha = alpha;
  return addItem(itemTemplate(id, &KRFGadgetTemplate::graphic, look), alignment,
                 new (std::nothrow) CKRFGadgetGraphic());
}

KRStatus CKRFGadgetList::addButtonItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Button& look) {
  return addItem(itemTemplate(id, &KRFGadgetTemplate::button, look), alignment, new (std::nothrow) CKRFGadgetButton());
}

KRStatus CKRFGadgetList::addCheckboxItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Checkbox& look) {
  return addItem(itemTemplate(id, &KRFGadgetTemplate::checkbox, look), alignment,
                 new (std::nothrow) CKRFGadgetCheckbox());
}

KRStatus CKRFGadgetList::addSliderbarItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Slider& look) {
  return addItem(itemTemplate(id, &KRFGadgetTemplate::slider, look), alignment,
                 new (std::nothrow) CKRFGadgetSliderbar());
}

KRStatus CKRFGadgetList::addURLItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Url& look) {
  return addItem(itemTemplate(id, &KRFGadgetTemplate::url, look), alignment, new (std::nothrow) CKRFGadgetURL());
}

// Leaves the focus where it is. As layout scrolls only for the focused item, a row chosen this way
// may lie out of view.
void CKRFGadgetList::selectItem(uint16_t index) {
  selected_ = index < itemCount() ? index : kNone;
  layout();
}

void CKRFGadgetList::selectItemById(uint16_t id) { selectItem(indexOfItem(id)); }

// Without a focus this clears the choice and posts nothing, yet still returns 1.
int CKRFGadgetList::selectFocusedItem() {
  selected_ = focusedItem_;
  layout();
  CKRFGadget* item = itemAt(selected_);
  if (!item) return 1;
  KRFGadgetEvent event;
  event.gadgetId = id_;
  event.type = kKRFGadgetEventList;
  event.listIndex = selected_;
  event.listItemId = item->id();
  event.listItem = item;
  // Last: the form may change the list while it hears of the choice.
  KRFPostEvent(this, &event);
  return 1;
}

void CKRFGadgetList::removeAllItems() {
  if (items_) items_->removeAllGadgets();
  focusedItem_ = selected_ = kNone;
  top_ = 0;
  layout();
}

// Runs once the item has gone: index is its old position, while itemCount already gives the new
// count.
void CKRFGadgetList::afterRemoval(uint16_t index) {
  // The items after the removed one move up a row; the choice stays with
  // the same item.
  if (selected_ == index) selected_ = kNone;
  else if (selected_ != kNone && selected_ > index) --selected_;
  // With items 0 to 4 and the focus on 4, removing item 1 gives focus 3, still the same item.
  // Removing the focused item 2 leaves 2, now the item that followed it; if it was the last, the
  // next line steps back to the new last one.
  if (focusedItem_ != kNone && focusedItem_ > index) --focusedItem_;
  const uint16_t count = itemCount();
  if (focusedItem_ != kNone && focusedItem_ >= count) focusedItem_ = count > 0 ? uint16_t(count - 1) : kNone;
  // Keeps the view filled: 10 items with 4 rows in view allow a top_ of at most 6, and a list that
  // fits whole starts at 0.
  uint16_t lastTop = count > visible_ ? uint16_t(count - visible_) : 0;
  if (top_ > lastTop) top_ = lastTop;
  layout();
}

KRStatus CKRFGadgetList::removeItem(uint16_t id) {
  // Looked up before the removal, as the id no longer leads to the position afterwards. A found
  // index also proves that items_ is not null on the next line.
  uint16_t index = indexOfItem(id);
  if (index == kNone || items_->removeGadget(id) < 0) return kKRErrGeneral;
  afterRemoval(index);
  return 0;
}

KRStatus CKRFGadgetList::removeItemAt(uint16_t index) {
  CKRFGadget* item = itemAt(index);
  return item ? removeItem(item->id()) : kKRErrGeneral;
}

// An absent id becomes kNone, for which the indexed method finds no item and does nothing; the
// text setters work the same way.
void CKRFGadgetList::setItemValue(uint16_t id, uint32_t value) { setItemValueAt(indexOfItem(id), value); }

void CKRFGadgetList::setItemValueAt(uint16_t index, uint32_t value) {
  if (CKRFGadget* item = itemAt(index)) {
    item->setValue(value);
    // A changed item may have a new height, and the tallest item sets the height of all rows.
    layout();
  }
}

void CKRFGadgetList::setItemText(uint16_t id, const char16_t* text) { setItemTextAt(indexOfItem(id), text); }

void CKRFGadgetList::setItemTextAt(uint16_t index, const char16_t* text) {
  if (CKRFGadget* item = itemAt(index)) {
    item->setText(text);
    layout();
  }
}

void CKRFGadgetList::replaceItemText(uint16_t id, const char16_t* token, const char16_t* text) {
  replaceItemTextAt(indexOfItem(id), token, text);
}

void CKRFGadgetList::replaceItemTextAt(uint16_t index, const char16_t* token, const char16_t* text) {
  if (CKRFGadget* item = itemAt(index)) {
    item->replaceText(token, text);
    layout();
  }
}

// 0 stands for an absent item as well as for a value of 0; getItem tells the two apart.
uint32_t CKRFGadgetList::getItemValue(uint16_t id) const {
  CKRFGadget* item = getItem(id);
  return item ? item->getValue() : 0;
}

const char16_t* CKRFGadgetList::getItemText(uint16_t id) const {
  CKRFGadget* item = getItem(id);
  return item ? item->getText() : nullptr;
}

CKRFGadget* CKRFGadgetList::getItem(uint16_t id) const { return itemAt(indexOfItem(id)); }

CKRFGadget* CKRFGadgetList::getItemAt(uint16_t index) const { return itemAt(index); }

uint16_t CKRFGadgetList::getSelectedId() const {
  CKRFGadget* item = itemAt(selected_);
  return item ? item->id() : kNone;
}

int CKRFGadgetList::postEvent(KRFGadgetEvent* event) {
  // A list without a parent handler reports to the root handler; with neither the event goes
  // nowhere and the answer is 2.
  CKRFGadgetHandler* owner = parentHandler_ ? parentHandler_ : rootHandler_;
  return owner ? owner->postGadgetEvent(event) : 2;
}
