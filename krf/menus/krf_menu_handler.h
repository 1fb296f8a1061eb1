// A form's menus: a stack whose bottom is the form's own menu (named by the
// form resource) and whose upper menus are the submenus opened from it. The
// handler makes menus from "qMNU" resources, offers them keys and pens from
// the top down, keeps its form deactivated while a menu is open, draws them
// above the form and tells the form when a menu opens.
//
// A menu is never deleted while a menu call is running: closing only marks
// it, and the marked menus are deleted by purgeClosedMenus (once per frame),
// or at the end of the outermost handler call when the form asked for every
// menu to go during one of its own commands.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"
#include "krf/menus/krf_menu.h"

class CKRFForm;

class CKRFMenuHandler : public CKRFObject {
 public:
  // The most menus on the stack: a menu that opens its submenu as it opens
  // (a menu bar) cannot open menus without end when the data names menus in
  // a cycle.
  static constexpr int kMaxMenus = 16;

  explicit CKRFMenuHandler(CKRFObject* form);
  // Deletes every menu; a form it had deactivated is activated again.
  ~CKRFMenuHandler() override;

  // Every menu replaced by the resource's menu as the only (bottom) menu,
  // closed: -50 when the resource is missing (the old menus are gone all the
  // same), -9 for no memory or an unknown kind, -4 for a short resource, or
  // the kind's failure.
  KRStatus setMenu(uint16_t id);
  // Pushes the resource's menu on top, open, placed at the anchor by the
  // flags. As setMenu, and -2 when the stack is full.
  KRStatus addMenu(uint16_t id, int16_t x, int16_t y, uint8_t flags);
  // The menu key: opens or closes the bottom menu.
  void toggleMenu();
  // A key for the menus (down: pressed): 1 taken, 2 not.
  int handleKey(uint16_t key, uint16_t modifiers, bool down);
  // A pen event: 1 taken, 2 not.
  int handlePen(uint32_t kind, int16_t x, int16_t y);
  // Marks the topmost live menu, or closes the bottom one.
  void closeTopMenu();
  // Marks every menu above the bottom and closes the bottom.
  void closeAllButBottom();
  // Marks every menu above the given one.
  void closeMenusAbove(const CKRFMenu* menu);
  // Deletes the marked menus and animates the others.
  void purgeClosedMenus();
  // Closes and deletes every menu; during a menu call they are marked and
  // deleted when the call has returned.
  void removeAllMenus();
  // A menu other than a quick menu or a button bar is open.
  bool isMenuOpen() const;
  // The bottom menu's id, 0xFFFF without one.
  uint16_t getMenuId() const;
  void drawMenus();
  void invalidateMenus();
  bool hitTestMenus() const;
  // While a menu is open: to the top menu.
  void setItemFlags(uint16_t itemId, uint16_t flags);
  void setMenuState(const KRFMenuState& state);
  void setAnimated(bool flag);

  // The topmost and the bottom live menu, null without; the live menus.
  CKRFMenu* topMenu() const;
  CKRFMenu* bottomMenu() const;
  int menuCount() const;
  const KRFMenuState& menuState() const { return state_; }

 private:
  struct Node {
    CKRFMenu* menu = nullptr;
    Node* below = nullptr;  // toward the bottom
    Node* above = nullptr;  // toward the top
  };
  // Counts a running call; the outermost one ends by deleting what a
  // removal asked for and bringing the form's activation up to date.
  struct Call {
    explicit Call(CKRFMenuHandler* h) : handler(h) { ++h->depth_; }
    ~Call();
    CKRFMenuHandler* handler;
  };

  // The menu of a resource, loaded (init when bottom) and given the state:
  // null and the status on failure.
  CKRFMenu* makeMenu(uint16_t id, bool bottom, int16_t x, int16_t y, uint8_t flags, KRStatus* status);
  // Makes the menu, puts it on top and tells the form (without a form: the
  // failure reported with `line`, -50); *made is the menu or null.
  KRStatus push(uint16_t id, bool bottom, int16_t x, int16_t y, uint8_t flags, int line, CKRFMenu** made);
  Node* topLiveNode() const;
  void unlink(Node* node);
  void deleteMarked();
  void deleteAll();
  // Every menu deleted, or (deferred, during a menu call) closed and marked.
  void removeAll(bool deferred);
  // The form is deactivated while a menu is open and active again when none
  // is.
  void syncActivation();
  CKRFForm* form() const;
  void toggle();

  KRFMenuState state_;
  Node* top_ = nullptr;
  Node* bottom_ = nullptr;
  uint8_t animated_ = 0;
  int depth_ = 0;
  bool formDeactivated_ = false;
};
