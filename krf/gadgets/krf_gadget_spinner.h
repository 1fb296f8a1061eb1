// The spinner: one of a list of texts between a left and a right arrow,
// drawn like the push button. The arrows step to the previous and the next
// item, wrapping round; with the drop-down on, a tap on the middle (or
// Enter) opens a list of all the items, with its own scroll-bar column when
// they do not all fit. Its value is the current item's index; every change
// the user makes is reported as event 13. Without items it steps through
// 0 .. the last item index of its record, its text staying as set.
#pragma once

#include <cstdint>

#include "krf/core/krf_list.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_scrollbar.h"

// How the owner wants the drop-down to look.
struct KRFDropDownStyle {
  uint16_t frameColour = 0;  // RGB565
  uint8_t frameAlpha = 0;
  uint16_t backgroundColour = 0;
  uint8_t backgroundAlpha = 0;
  // Up arrow, up arrow pressed, down arrow, down arrow pressed.
  uint16_t arrows[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t arrowAlpha = 0;
  uint16_t trackColour = 0;
  uint8_t trackAlpha = 0;
  uint16_t thumbColour = 0;
  uint8_t thumbAlpha = 0;
};

class CKRFGadgetSpinner : public CKRFGadget {
 public:
  // Zones and pieces: left arrow, middle, right arrow.
  enum : int { kLeft = 0, kMiddle = 1, kRight = 2 };
  // Image versions.
  enum : int { kNormal = 0, kPressed = 1, kFocused = 2 };
  static constexpr int16_t kRowPadding = 2;

  CKRFGadgetSpinner();
  explicit CKRFGadgetSpinner(CKRFObject* parent);
  ~CKRFGadgetSpinner() override;

  // The minimum width, the text's length, the last item index, the text's
  // characters, then the visible flag. Neither the value nor the items.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  // The focus fill only without a focused left image.
  void drawFocus(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void layout() override;
  // The value is an item index; the item's text shows (an index past the
  // items leaves the text). No event.
  void setValue(uint32_t index) override;
  void setText(const char16_t* text) override;
  void replaceText(const char16_t* token, const char16_t* replacement) override;
  CKRFGadget* getGadget() override { return this; }

  // Appends a copy of the text (nothing without memory): 0, or -9.
  KRStatus addItem(const char16_t* text);
  // Appends the text of string resource `id`; nothing when it has none.
  KRStatus addItemResource(uint16_t id);
  // Turns the drop-down on (closed) with that look; add the items after.
  void setDropDown(const KRFDropDownStyle& style);
  void removeAllItems();
  // Steps one item back or on, wrapping round, and reports event 13.
  void stepDown();
  void stepUp();
  // The size from the text and the arrows, then the drop-down's place.
  void measure();

  uint32_t itemCount() const { return items_.count(); }
  const char16_t* itemText(uint32_t index) const { return static_cast<const char16_t*>(items_.valueAt(index)); }
  uint8_t lastItem() const { return lastItem_; }
  bool isDropDownEnabled() const { return dropEnabled_ != 0; }
  bool isDropDownOpen() const { return dropOpen_ != 0; }
  bool isPressed(int zone) const { return pressed_[zone] != 0; }
  uint16_t savedValue() const { return savedValue_; }
  // The drop-down relative to the gadget: x, y, width, height.
  const KRRect& dropDownRect() const { return drop_; }
  uint16_t dropDownTop() const { return dropTop_; }
  uint16_t visibleRows() const { return uint16_t(visibleRows_); }
  int16_t rowHeight() const { return rowHeight_; }
  int16_t rowWidth() const { return rowWidth_; }
  bool hasDropDownBar() const { return dropBar_ != 0; }
  const KRFScrollBar& dropDownBar() const { return bar_; }
  uint16_t image(int version, int piece) const { return images_[version * 3 + piece]; }
  uint16_t font() const { return font_; }
  uint16_t minWidth() const { return minWidth_; }

 private:
  // Its own rectangle and, while the drop-down is open, the drop-down's.
  void invalidateAll();
  // The drop-down in the parent handler's client coordinates.
  KRRect dropDownPlace() const;
  void layoutDropDown();
  void keepValueInView();
  void open();
  void close();
  // Shows the value's text, reports event 13 with it.
  void confirm();
  void post();
  // The zone of the gadget a pen is in, -1 for none.
  int zoneAt(int16_t x, int16_t y) const;
  void releaseZones();
  void drawDropDown(const KRRect& rect, int alpha);

  uint8_t pressed_[3] = {0, 0, 0};
  uint16_t images_[9] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t alphas_[3] = {255, 255, 255};
  uint16_t font_ = 0xFFFF;
  uint16_t minWidth_ = 0xFFFF;
  uint8_t lastItem_ = 0;
  uint8_t dropOpen_ = 0;
  uint16_t savedValue_ = 0;
  uint8_t dropEnabled_ = 0;
  KRFDropDownStyle style_;
  KRRect drop_{0, 0, 0, 0};
  uint16_t dropTop_ = 0;
  int16_t rowPaddingX_ = kRowPadding;
  int16_t rowPaddingY_ = kRowPadding;
  int16_t rowWidth_ = 0;
  int16_t rowHeight_ = 0;
  int16_t rowAreaHeight_ = 0;
  int16_t visibleRows_ = 0;
  uint8_t dropBar_ = 0;
  KRFScrollBar bar_;
  KRFList items_;  // heap wide strings the spinner owns
};
