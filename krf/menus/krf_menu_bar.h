// The menu bar: a drop-down bar of titles across the screen. A title either
// opens its submenu below (or above) it or sends its command to the form.
#pragma once

#include <cstdint>
#include <memory>

#include "krf/menus/krf_menu.h"

class CKRFMenuBar : public CKRFMenu {
 public:
  static constexpr int kNone = -1;

  explicit CKRFMenuBar(CKRFObject* parent) : CKRFMenu(parent) {}

  KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags) override;
  KRStatus init(uint16_t id, const uint8_t* record, uint32_t size) override;
  void setItemFlags(uint16_t itemId, uint16_t flags) override;
  uint8_t getKind() const override { return 1; }
  int handleKey(uint16_t key, bool down) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  void draw() override;
  bool selectedSlot(KRRect* slot) const override;

  // Sizes, places and selects the first title the keys reach.
  void relayout();
  // The n-th visible title: selected, and when carrying out its submenu
  // opened or its command sent (2 after a command, else 1).
  int carryOut(int n, bool carry);
  // As the bar opens: the selected title's submenu, when it has one. A
  // title with a command is only selected, never carried out.
  void openSelectedSubmenu();
  // The visible title under x (left of the titles: the first), kNone.
  int titleAt(int x) const;
  KRRect titleSlot(int n) const;

  int visibleCount() const { return visible_; }
  int selected() const { return selected_; }
  int titleWidth(int n) const { return n >= 0 && n < visible_ ? widths_[n] : 0; }
  int margin() const { return margin_; }
  KRRect innerRect() const;

 private:
  int visibleItem(int n) const;
  bool reachable(int i) const;
  // From the selection (or the end) one step on, cyclically, to a title the
  // keys reach; the selection stays when there is none.
  void step(int direction);
  bool submenuOpen() const;

  KRFMenuListHeader header_;
  std::unique_ptr<KRFMenuItemType[]> items_;
  int count_ = 0;
  int16_t anchorY_ = 0;
  int visible_ = 0;
  std::unique_ptr<int16_t[]> widths_;
  int16_t innerLeft_ = 0, innerTop_ = 0, frameWidth_ = 0, frameHeight_ = 0;
  int margin_ = 0;
  int selected_ = kNone;
  int selectedItem_ = kNone;
};
