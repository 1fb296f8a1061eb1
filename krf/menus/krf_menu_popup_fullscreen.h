// The full-screen popup: a list menu over the whole screen, with a screen
// background, a title bar holding a title and a back button, and a framed
// panel of rows below it. Rows are commands, submenus, check rows, on/off
// switches whose knob slides, and separators that split the panel into
// framed sections. Its look beyond the list header comes from the menu
// handler's state block.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

// One row.
struct KRFFullScreenMenuItemType : KRFMenuItemType {
  uint8_t pressed = 0;
  uint8_t dragging = 0;
  int16_t slideDistance = 0;
  int16_t slideTime = 0;  // ticks left
  int16_t knobOffset = 0;
};

class CKRFMenuPopupFullScreen : public CKRFMenuList {
 public:
  // A slide of the whole travel lasts this many ticks.
  static constexpr int kSlideTicks = 20;

  // Rows hidden by 0x200; the keys pass over hidden, disabled and separator
  // rows (0x302).
  explicit CKRFMenuPopupFullScreen(CKRFObject* parent) : CKRFMenuList(parent, 0x200, 0x302) {}

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  void setState(const KRFMenuState& state) override;
  void setItemFlags(uint16_t itemId, uint16_t flags) override;
  uint8_t getKind() const override { return 4; }
  void animate() override;
  int handleKey(uint16_t key, bool down) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;
  void setOpenedFromBar(const KRRect& bar, const KRRect& slot) override {
    (void)bar;
    (void)slot;
    fromBar_ = true;
  }

  void relayout() override;
  // Opened from another full-screen menu: its row's text as the title, the
  // opener's title on the back button.
  void setTitleIds(uint16_t titleId, uint16_t backId);
  // The n-th visible row, with the pen's position (keys: byKey); 2 after a
  // command, else 1.
  int carryOut(int n, bool carry, int x, int y, bool byKey = false);
  // The y offset of the n-th visible row from the content top, and the
  // visible row at an offset (kNone past the last).
  int rowOffset(int n) const;
  int rowAtOffset(int offset) const;

  int rowHeight() const { return rowHeight_; }
  int dividerHeight() const { return dividerHeight_; }
  int separatorHeight() const { return separatorHeight_; }
  int contentHeight() const { return contentHeight_; }
  const KRRect& panel() const { return panel_; }
  const KRRect& backButton() const { return back_; }
  uint16_t titleId() const { return titleText_; }
  uint16_t backTextId() const { return backText_; }
  const char16_t* title() const { return title_.get(); }
  const char16_t* backText() const { return backLabel_.get(); }
  const KRFFullScreenMenuItemType* row(int n) const;
  int checkColumnX() const { return checkX_; }
  int checkColumnWidth() const { return checkWidth_; }
  int textColumnWidth() const { return textWidth_; }

 protected:
  bool allocateEntries(int count) override;
  KRFMenuItemType& entry(int i) override { return items_[i]; }
  KRRect framed() const override { return panel_; }

 private:
  bool isSeparator(int i) const;
  bool isSwitch(int i) const;
  // The signed travel of a switch's strip from where it rests.
  int travel(const KRFFullScreenMenuItemType& row) const;
  void startSlide(KRFFullScreenMenuItemType& row, int offset);
  void invalidateRow(int n);
  KRRect rowRect(int n) const;
  bool inSwitch(int x) const;
  void releaseRow();
  void loadTexts();
  void drawScreenBackground(const KRRect& area, int alpha);
  void drawTiledStrip(const uint16_t images[3], int x, int y, int width, int alpha);
  void drawSeparator(int y, int alpha);
  void drawRow(int n, int y);

  std::unique_ptr<KRFFullScreenMenuItemType[]> items_;
  uint8_t flags_ = 0;
  // From the state block.
  uint16_t rowSetting_ = 0xFFFF;
  uint16_t titleBar_ = 0xFFFF;
  int titleBarHeight_ = 0;
  uint16_t titleText_ = 0xFFFF;
  uint16_t backText_ = 0xFFFF;
  uint16_t backFont_ = 0xFFFF;
  uint16_t backImages_[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t backPressedImages_[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t screenColour_ = 0;
  uint16_t screenImage_ = 0xFFFF;
  uint16_t dividers_[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  std::unique_ptr<char16_t[]> title_;
  std::unique_ptr<char16_t[]> backLabel_;

  KRRect back_{0, 0, 0, 0};
  uint8_t backPressed_ = 0;
  bool tracking_ = false;
  bool hasStart_ = false;
  int startX_ = 0, startY_ = 0;
  int contentHeight_ = 0;
  int separatorHeight_ = 0;
  int dividerHeight_ = 0;
  int rowHeight_ = 0;
  int arrowX_ = 0, arrowWidth_ = 0, textX_ = 0, textWidth_ = 0, checkX_ = 0, checkWidth_ = 0;
  KRRect panel_{0, 0, 0, 0};
  bool fromBar_ = false;
};
