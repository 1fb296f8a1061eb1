// The popup menu: a framed list of items opening at a screen position or
// beside the item that opened it. An item sends its command to the form or
// opens its submenu beside it, on the side with more room.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

class CKRFMenuPopup : public CKRFMenuList {
 public:
  // Items hidden by 0x200; the keys pass over hidden, disabled and image
  // items (0x302).
  explicit CKRFMenuPopup(CKRFObject* parent) : CKRFMenuList(parent, 0x200, 0x302) {}

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  uint8_t getKind() const override { return 2; }
  int handleKey(uint16_t key, bool down) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;
  void setOpenedFromBar(const KRRect& bar, const KRRect& slot) override;

  void relayout() override;
  // The n-th visible item: selected, and when carrying out its submenu
  // opened or its command sent (2 after a command, else 1).
  int carryOut(int n, bool carry);
  // The visible row under y, kNone outside the rows.
  int rowAt(int y) const;

  int rowHeight() const { return rowHeight_; }
  bool submenusLeft() const { return submenusLeft_; }
  int textColumnX() const { return textX_; }
  int textColumnWidth() const { return textWidth_; }
  int arrowColumnX() const { return arrowX_; }
  int arrowColumnWidth() const { return arrowWidth_; }
  int checkColumnX() const { return checkX_; }
  int checkColumnWidth() const { return checkWidth_; }
  bool openedFromBar() const { return fromBar_; }

 private:
  uint8_t flags_ = 0;
  int16_t anchorX_ = 0, anchorY_ = 0;
  int rowHeight_ = 0;
  int arrowWidth_ = 0, textWidth_ = 0, checkWidth_ = 0;
  int arrowX_ = 0, textX_ = 0, checkX_ = 0;  // within the menu
  bool submenusLeft_ = false;
  bool fromBar_ = false;
  KRRect openerBar_{0, 0, 0, 0};
  KRRect openerSlot_{0, 0, 0, 0};
};
