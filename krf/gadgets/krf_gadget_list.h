// The list: a column of items, one per row, each item itself a gadget
// (label, picture, button, check box, slider or link), with a selection
// bar, a focus bar and an optional scroll-bar column. The user's pick is
// reported as event 9 with the item's index, id and gadget.
//
// The items live in a gadget handler of their own that belongs to a form
// embedded in the list. That form is never opened, drawn or stacked; it
// only gives the items a form to report to, and passes every event of
// theirs on to the form that owns the list (postEvent), so a button in a
// row reaches the owning form as if it were one of its own gadgets. Items
// are placed by their own anchors as if in the first row; the list moves
// the item handler to each row as it draws the row or hands it a key.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_scrollbar.h"

class CKRFForm;

class CKRFGadgetList : public CKRFGadget {
 public:
  static constexpr uint8_t kFlagScrollBar = 0x02;
  static constexpr uint16_t kNone = 0xFFFF;

  CKRFGadgetList();
  explicit CKRFGadgetList(CKRFObject* parent);
  // The embedded form goes, and with it the item handler and the items.
  ~CKRFGadgetList() override;

  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect&, int) override {}
  // -9 when the item handler cannot be made. A list created again loses
  // its items.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  // The items in view run their frame.
  void update() override;
  void layout() override;
  void setValue(uint32_t) override {}
  uint32_t getValue() override { return 0; }
  void setText(const char16_t*) override {}
  const char16_t* getText() override { return nullptr; }
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  // Items, each placed at the row's left (alignment 0), centre (1) or
  // right (2). The first item added to a list without a focused item gets
  // the focus. 0, or the status of a failed add (the item is then gone).
  KRStatus addLabelItem(uint16_t id, uint32_t alignment, uint16_t font, const char16_t* text);
  KRStatus addGraphicItem(uint16_t id, uint32_t alignment, uint16_t image, uint8_t alpha);
  KRStatus addButtonItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Button& look);
  KRStatus addCheckboxItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Checkbox& look);
  KRStatus addSliderbarItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Slider& look);
  KRStatus addURLItem(uint16_t id, uint32_t alignment, const KRFGadgetTemplate::Url& look);

  // Selection without an event: none for an index past the items or an
  // absent id.
  void selectItem(uint16_t index);
  void selectItemById(uint16_t id);
  // The focused item becomes the selected one and event 9 reports it; 1.
  int selectFocusedItem();
  void removeAllItems();
  // 0, or -1 when there is no such item.
  KRStatus removeItem(uint16_t id);
  KRStatus removeItemAt(uint16_t index);

  void setItemValue(uint16_t id, uint32_t value);
  void setItemValueAt(uint16_t index, uint32_t value);
  void setItemText(uint16_t id, const char16_t* text);
  void setItemTextAt(uint16_t index, const char16_t* text);
  void replaceItemText(uint16_t id, const char16_t* token, const char16_t* text);
  void replaceItemTextAt(uint16_t index, const char16_t* token, const char16_t* text);
  uint32_t getItemValue(uint16_t id) const;
  const char16_t* getItemText(uint16_t id) const;
  CKRFGadget* getItem(uint16_t id) const;
  CKRFGadget* getItemAt(uint16_t index) const;
  // The selected item's id, 0xFFFF when none.
  uint16_t getSelectedId() const;

  // What the embedded form does with an item's event: it goes on, as it
  // is, to the list's own handler and so to the owning form.
  int postEvent(KRFGadgetEvent* event);

  uint16_t itemCount() const { return items_ ? items_->count() : 0; }
  uint16_t topItem() const { return top_; }
  uint16_t focusedItem() const { return focusedItem_; }
  uint16_t selectedItem() const { return selected_; }
  int16_t itemHeight() const { return itemHeight_; }
  uint16_t visibleItems() const { return visible_; }
  // The item area within the gadget.
  KRRect itemArea() const { return KRRect{itemX_, itemY_, itemWidth_, rect_.height}; }
  uint8_t flags() const { return flags_; }
  bool hasScrollBar() const { return (flags_ & kFlagScrollBar) != 0; }
  const KRFScrollBar& scrollBar() const { return bar_; }
  CKRFGadgetHandler* itemHandler() const { return items_; }
  CKRFForm* embeddedForm() const;

 private:
  class ItemForm;

  KRStatus addItem(KRFGadgetTemplate tmpl, uint32_t alignment, CKRFGadget* item);
  KRStatus makeItemHandler();
  // The screen position of row `row` counted from the top item, and the
  // offset that centres an item of height h in it.
  int rowTop(int screenY, int row) const { return screenY + itemY_ + itemHeight_ * row; }
  int centring(int h) const { return (itemHeight_ - h) / 2; }
  // Puts the item handler where the row's item is drawn (screen
  // coordinates) with the item vertically centred in it.
  void placeItems(int x, int y, int width, int height);
  // The item handler at the focused row, for its key.
  void placeAtFocusedRow();
  CKRFGadget* itemAt(uint16_t index) const;
  uint16_t indexOfItem(uint16_t id) const;
  // Keeps the focused item within the rows in view after a scroll.
  void pullFocusIntoView();
  // What removing the item at `index` leaves focused and selected.
  void afterRemoval(uint16_t index);
  int handleBarPen(uint32_t kind, int16_t x, int16_t y);

  ItemForm* form_ = nullptr;
  CKRFGadgetHandler* items_ = nullptr;  // held by the embedded form
  uint8_t flags_ = 0;
  int16_t width_ = 0;
  int16_t height_ = 0;
  uint16_t itemHeightRequest_ = 0xFFFF;
  int16_t itemHeight_ = 0;
  uint16_t visible_ = 0;
  int16_t itemX_ = 0;
  int16_t itemY_ = 1;
  int16_t itemWidth_ = 0;
  uint16_t top_ = 0;
  uint16_t focusedItem_ = kNone;
  uint16_t selected_ = kNone;
  uint16_t frameColour_ = 0;
  uint8_t frameAlpha_ = 0;
  uint16_t backgroundColour_ = 0;
  uint8_t backgroundAlpha_ = 0;
  uint16_t selectionColour_ = 0;
  uint8_t selectionAlpha_ = 0;
  KRFScrollBar bar_;
  // Where the item handler was last put, so that it is laid out again only
  // when it moves.
  KRRect placed_{0, 0, -1, -1};
};
