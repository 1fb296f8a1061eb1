// The button bar: a tool bar across the screen at the top or the bottom,
// holding image items (an image above a text) and buttons (a three-piece
// frame around a text), chosen by a tap. It opens itself at load and takes
// no keys.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

class CKRFMenuBarQuick;

// One item of the bar.
class KRFButtonBarItemType {
 public:
  virtual ~KRFButtonBarItemType() = default;
  // Reads the kind's fields of the 26-byte record (from byte 6).
  virtual void read(KRCursor& in) = 0;
  // Sets width and height (and the offsets) from the images and the text.
  virtual void measure(const CKRFMenuBarQuick& bar) = 0;
  // Draws into the item's slot: the fade and the dimming of a disabled item
  // are taken off every alpha.
  virtual void draw(CKRFMenuBarQuick& bar, const KRRect& slot, int fade, int dim) = 0;

  uint16_t id = 0xFFFF;
  uint16_t textId = 0xFFFF;
  uint16_t flags = 0;
  uint8_t pressed = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t imageOffset = 0;  // image item: x of the image in its box
  int16_t textOffset = 0;   // image item: y of the text in its box
  uint8_t position = 1;     // buttons: 0 the first, 1 between, 2 the last
  int16_t gap = 0;
  std::unique_ptr<char16_t[]> text;
};

class KRFButtonBarMenuItem : public KRFButtonBarItemType {
 public:
  void read(KRCursor& in) override;
  void measure(const CKRFMenuBarQuick& bar) override;
  void draw(CKRFMenuBarQuick& bar, const KRRect& slot, int fade, int dim) override;

  uint16_t image = 0xFFFF;
  uint8_t imageAlpha = 255;
  uint16_t font = 0xFFFF;
  uint8_t textAlpha = 255;
};

class KRFButtonBarButton : public KRFButtonBarItemType {
 public:
  void read(KRCursor& in) override;
  void measure(const CKRFMenuBarQuick& bar) override;
  void draw(CKRFMenuBarQuick& bar, const KRRect& slot, int fade, int dim) override;

  uint16_t font = 0xFFFF;
  uint8_t textAlpha = 255;
  uint16_t images[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // left, middle (tiled), right
  uint8_t alpha = 255;
  uint16_t pressedImages[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t pressedAlpha = 255;
};

class CKRFMenuBarQuick : public CKRFMenu {
 public:
  explicit CKRFMenuBarQuick(CKRFObject* parent) : CKRFMenu(parent) {}
  ~CKRFMenuBarQuick() override;

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  void setState(const KRFMenuState& state) override;
  void setItemFlags(uint16_t itemId, uint16_t flags) override;
  // Never closed by the handler.
  void setOpen(bool open) override { (void)open; }
  uint8_t getKind() const override { return 3; }
  int handleKey(uint16_t key, bool down) override {
    (void)key;
    (void)down;
    return 2;
  }
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;

  // Chooses the n-th visible item (disabled ones counted; a disabled one is
  // not chosen); carrying out sends its command or opens its submenu. 1.
  int activateItem(int n, bool carryOut);
  void layout();
  // The slot under x (one left of the bar: the first), -1 for none.
  int slotAt(int x) const;
  KRRect slotRect(int n) const;

  int visibleCount() const { return visible_; }
  int slotWidth(int n) const { return n >= 0 && n < visible_ ? slots_[n] : 0; }
  int averageSlotWidth() const { return average_; }
  int selectedIndex() const { return selected_; }
  const KRFButtonBarItemType* item(int i) const { return i >= 0 && i < count_ ? items_[i].get() : nullptr; }
  // The array index of the n-th visible item, -1 for none.
  int visibleItem(int n) const;

  // For the items' measuring and drawing.
  CKRFGraphics* graphics() const { return graphics_; }
  CKRFFontManager* fonts() const { return fonts_; }
  int screenW() const { return screenWidth(); }
  int barWidth() const { return bounds_.width; }
  bool rectDirty(const KRRect& r) const { return dirty(r); }

 protected:
  void ownPlace(uint8_t& flags, int16_t& x, int16_t& y) override;

 private:
  void drawBackground();
  void releaseSelection();
  bool inside(int x, int y) const;

  uint8_t flags_ = 0;
  int16_t anchorY_ = 0;
  uint8_t backgroundAlpha_ = 0;
  uint16_t background_ = 0xFFFF;
  uint8_t highlightAlpha_ = 0;
  uint16_t highlight_ = 0xFFFF;
  int16_t gap_ = 0;
  uint8_t disabledAlpha_ = 0;
  int count_ = 0;
  std::unique_ptr<std::unique_ptr<KRFButtonBarItemType>[]> items_;
  int selected_ = -1;  // slot
  int selectedItem_ = -1;
  int visible_ = 0;
  int average_ = 0;
  std::unique_ptr<int16_t[]> slots_;
};
