// The menu bar: a drop-down bar of titles across the screen. A title either
// opens its submenu below (or above) it or sends its command to the form.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

class CKRFMenuBar : public CKRFMenuList {
 public:
  // Titles hidden by any of 0x20B; the keys pass over hidden, disabled and
  // image titles (0x30B).
  explicit CKRFMenuBar(CKRFObject* parent) : CKRFMenuList(parent, 0x20B, 0x30B) {}

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  uint8_t getKind() const override { return 1; }
  int handleKey(uint16_t key, bool down) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;
  bool selectedSlot(KRRect* slot) const override;

  // Sizes, places and selects the first title the keys reach.
  void relayout() override;
  // The n-th visible title: selected, and when carrying out its submenu
  // opened or its command sent (2 after a command, else 1).
  int carryOut(int n, bool carry);
  // As the bar opens: the selected title's submenu, when it has one. A
  // title with a command is only selected, never carried out.
  void openSelectedSubmenu();
  // The visible title under x (left of the titles: the first), kNone.
  int titleAt(int x) const;
  KRRect titleSlot(int n) const;

  int titleWidth(int n) const { return n >= 0 && n < visible_ ? widths_[n] : 0; }
  int margin() const { return margin_; }

 protected:
  void ownPlace(uint8_t& flags, int16_t& x, int16_t& y) override;

 private:
  bool submenuOpen() const;

  int16_t anchorY_ = 0;
  std::unique_ptr<int16_t[]> widths_;
  int margin_ = 0;
};
