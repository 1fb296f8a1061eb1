// The menu handler: the stack of a form's menus.
#include "krf/menus/krf_menu_handler.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/menus/krf_menu_bar.h"
#include "krf/menus/krf_menu_bar_quick.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_popup.h"
#include "krf/menus/krf_menu_popup_fullscreen.h"
#include "krf/menus/krf_menu_quick.h"
#include "krf/services/krf_resource.h"

namespace {
constexpr const char* kSource = ".\\krf_menu_handler";
constexpr int kLineSetMenu = 107;
constexpr int kLineAddMenu = 301;
namespace res = krf_menu_resource;
}  // namespace

// Entries nest: a form told of a new menu in push may call setMenu before push returns. Only the
// end of the outermost entry compares the stack with the form's activation, so menus closed and
// replaced within one call cause no switching in between.
CKRFMenuHandler::Call::~Call() {
  if (--handler->depth_ == 0) handler->syncActivation();
}

CKRFMenuHandler::CKRFMenuHandler(CKRFObject* form) : CKRFObject(form), state_(KRFMenuState::defaults()) {
  setType(kKRFTypeMenuHandler, this);
}

// The menus go first; then a form that was deactivated for an open menu gets its activation back,
// since no later syncActivation could do it.
CKRFMenuHandler::~CKRFMenuHandler() {
  deleteAll();
  if (formDeactivated_) {
    formDeactivated_ = false;
    if (CKRFForm* f = form()) f->activate();
  }
}

CKRFForm* CKRFMenuHandler::form() const {
  CKRFObject* f = findAncestor(kKRFTypeForm);
  return f ? static_cast<CKRFForm*>(f) : nullptr;
}

// ---------------------------------------------------------------------------
// The stack.

CKRFMenuHandler::Node* CKRFMenuHandler::topLiveNode() const {
  // Marked menus stay linked until a purge, so a search for the working top has to step over them.
  for (Node* n = top_; n; n = n->below)
    if (!n->menu->isMarked()) return n;
  return nullptr;
}

CKRFMenu* CKRFMenuHandler::topMenu() const {
  Node* n = topLiveNode();
  return n ? n->menu : nullptr;
}

CKRFMenu* CKRFMenuHandler::bottomMenu() const {
  for (Node* n = bottom_; n; n = n->above)
    if (!n->menu->isMarked()) return n->menu;
  return nullptr;
}

int CKRFMenuHandler::menuCount() const {
  int count = 0;
  for (Node* n = top_; n; n = n->below)
    if (!n->menu->isMarked()) ++count;
  return count;
}

// Mends the neighbours and the two ends only. The node keeps its own links, and the caller still
// has to delete the node and its menu.
void CKRFMenuHandler::unlink(Node* node) {
  if (node->above) node->above->below = node->below;
  else top_ = node->below;
  if (node->below) node->below->above = node->above;
  else bottom_ = node->above;
}

void CKRFMenuHandler::deleteMarked() {
  for (Node* n = top_; n;) {
    // Read before the node is deleted below.
    Node* below = n->below;
    if (n->menu->isMarked()) {
      unlink(n);
      delete n->menu;
      delete n;
    }
    n = below;
  }
}

void CKRFMenuHandler::deleteAll() {
  while (top_) {
    Node* n = top_;
    // Unlinked before the delete, so a search of the stack during the menu's destructor cannot
    // meet the dying menu.
    unlink(n);
    delete n->menu;
    delete n;
  }
}

// The caller owns the menu returned. On null, *status holds the error; otherwise it holds whatever
// non-negative status init or load gave.
CKRFMenu* CKRFMenuHandler::makeMenu(uint16_t id, bool bottom, int16_t x, int16_t y, uint8_t flags,
                                    KRStatus* status) {
  KRResourceLock lock;
  const uint8_t* data = lock.lock(res::kType, id);
  if (!data) {
    *status = kKRErrMissingService;
    return nullptr;
  }
  const uint32_t size = lock.size();
  CKRFMenu* menu = nullptr;
  // The size test keeps byte 0 of an empty resource from being read; 0xFF matches no kind and
  // leaves the menu null.
  switch (size ? data[res::kKind] : 0xFF) {
    case res::kKindQuick: menu = new (std::nothrow) CKRFMenuQuick(this); break;
    case res::kKindBar: menu = new (std::nothrow) CKRFMenuBar(this); break;
    case res::kKindPopup: menu = new (std::nothrow) CKRFMenuPopup(this); break;
    case res::kKindButtonBar: menu = new (std::nothrow) CKRFMenuBarQuick(this); break;
    case res::kKindFullScreen: menu = new (std::nothrow) CKRFMenuPopupFullScreen(this); break;
    default: break;
  }
  if (!menu) {
    *status = kKRErrNoMemory;
    return nullptr;
  }
  // Menus copy what they keep; the resource goes with the lock.
  KRStatus st = bottom ? menu->init(id, data, size) : menu->load(id, data, size, x, y, flags);
  if (st < 0) {
    delete menu;
    *status = st;
    return nullptr;
  }
  // A menu made after setMenuState still gets the current state this way.
  menu->setState(state_);
  *status = st;
  return menu;
}

// Success is told by *made, not by the status: without a form the menu is already on the stack
// when the error is set, so *made is valid beside kKRErrMissingService.
KRStatus CKRFMenuHandler::push(uint16_t id, bool bottom, int16_t x, int16_t y, uint8_t flags, int line,
                               CKRFMenu** made) {
  *made = nullptr;
  Node* node = new (std::nothrow) Node;
  if (!node) return kKRErrNoMemory;
  KRStatus st = kKROk;
  node->menu = makeMenu(id, bottom, x, y, flags, &st);
  if (!node->menu) {
    delete node;
    return st;
  }
  CKRFMenu* menu = node->menu;
  // Looked up before the new node is linked, or the new menu would be found as its own opener.
  Node* opener = topLiveNode();
  if (!bottom && opener && opener->menu->getKind() == res::kKindBar) {
    KRRect slot{0, 0, 0, 0};
    opener->menu->selectedSlot(&slot);
    menu->setOpenedFromBar(opener->menu->bounds(), slot);
  }
  // On top; a bottom menu lies above whatever waits for its purge, so it is
  // the lowest live menu.
  node->below = top_;
  if (top_) top_->above = node;
  else bottom_ = node;
  top_ = node;
  *made = menu;
  KRFMenuCommandEvent opened;
  opened.menuId = id;
  if (CKRFForm* f = form()) {
    // The form may call back into the handler here. Such a call runs at depth 2 or more, where
    // menus are marked but not deleted, so the menu pointer is still good afterwards.
    f->handleCommandEvent(&opened);
  } else {
    KRFReportError(this, kSource, line, kKRErrMissingService);
    st = kKRErrMissingService;
  }
  menu->setAnimated(animated_ != 0);
  return st;
}

KRStatus CKRFMenuHandler::setMenu(uint16_t id) {
  Call call(this);
  // This call has already counted itself, so a depth of 1 means nobody else is inside and the old
  // menus can be deleted at once. At 2 they are only marked, and the new menu is pushed above
  // them.
  removeAll(depth_ > 1);
  CKRFMenu* menu = nullptr;
  const KRStatus st = push(id, true, 0, 0, 0, kLineSetMenu, &menu);
  // The form's own menu waits closed for the menu key; a button bar ignores this and stays as it
  // was.
  if (menu) menu->setOpen(false);
  return st;
}

KRStatus CKRFMenuHandler::addMenu(uint16_t id, int16_t x, int16_t y, uint8_t flags) {
  Call call(this);
  // Counts live menus only; those waiting for a purge take no room from the limit.
  if (menuCount() >= kMaxMenus) return kKRErrFull;
  CKRFMenu* menu = nullptr;
  const KRStatus result = push(id, false, x, y, flags, kLineAddMenu, &menu);
  if (!menu) return result;
  menu->setOpen(true);
  menu->animate();
  // A menu bar shows its first title's submenu as it opens. The bar is open
  // by now, so this is the one step that opens further menus as a menu
  // opens; the stack's limit ends a cycle of bars in the data.
  if (menu->getKind() == res::kKindBar && !menu->isMarked())
    static_cast<CKRFMenuBar*>(menu)->openSelectedSubmenu();
  return result;
}

// ---------------------------------------------------------------------------
// Opening and closing.

bool CKRFMenuHandler::isMenuOpen() const {
  // Two live menus count as open whatever their kinds. A quick menu or button bar alone does not,
  // so the form stays active beside it.
  if (menuCount() > 1) return true;
  CKRFMenu* b = bottomMenu();
  return b && b->isOpen() && b->getKind() != res::kKindQuick && b->getKind() != res::kKindButtonBar;
}

uint16_t CKRFMenuHandler::getMenuId() const {
  CKRFMenu* b = bottomMenu();
  return b ? b->id() : 0xFFFF;
}

void CKRFMenuHandler::toggleMenu() {
  Call call(this);
  toggle();
}

void CKRFMenuHandler::toggle() {
  CKRFMenu* top = topMenu();
  if (!top) return;
  // The top menu may use the key itself (as released: a quick menu's right
  // soft key, a list menu closing).
  int answer = top->isOpen() ? top->handleKey(krf_menu_key::kMenu, false) : 2;
  CKRFMenu* bottom = bottomMenu();
  if (answer != 1 && bottom) {
    if (bottom->isOpen()) {
      closeAllButBottom();
    } else {
      bottom->setOpen(true);
      if (bottom->getKind() == res::kKindBar) static_cast<CKRFMenuBar*>(bottom)->openSelectedSubmenu();
    }
  }
  // Both are looked up again, because the key or the closing may have marked the menus found
  // earlier.
  bottom = bottomMenu();
  top = topMenu();
  if (bottom && bottom->isOpen() && top) {
    KRFMenuCommandEvent opened;
    opened.menuId = top->id();
    if (CKRFForm* f = form()) f->handleCommandEvent(&opened);
    // Fetched once more, as the form's handler may have removed the bottom menu.
    if (CKRFMenu* b = bottomMenu()) b->animate();
  }
}

void CKRFMenuHandler::closeTopMenu() {
  Call call(this);
  CKRFMenu* top = topMenu();
  if (!top) return;
  // The bottom menu is closed but kept, so that toggle can open it again; a menu above it is
  // marked for deletion.
  if (top == bottomMenu()) {
    top->setOpen(false);
  } else {
    top->invalidate();
    top->mark();
  }
}

void CKRFMenuHandler::closeAllButBottom() {
  Call call(this);
  invalidateMenus();
  CKRFMenu* bottom = bottomMenu();
  for (Node* n = top_; n; n = n->below)
    if (n->menu != bottom && !n->menu->isMarked()) n->menu->mark();
  if (bottom) bottom->setOpen(false);
}

// The menu itself stays open. If it is null or not on the stack, the walk never stops early and
// marks the whole stack, the bottom menu included.
void CKRFMenuHandler::closeMenusAbove(const CKRFMenu* menu) {
  Call call(this);
  for (Node* n = top_; n && n->menu != menu; n = n->below) {
    if (n->menu->isMarked()) continue;
    n->menu->invalidate();
    n->menu->mark();
  }
}

void CKRFMenuHandler::purgeClosedMenus() {
  Call call(this);
  // Nothing is deleted while a menu call is running: the menu may be the
  // caller.
  if (depth_ == 1) deleteMarked();
  for (Node* n = top_; n; n = n->below)
    if (!n->menu->isMarked()) n->menu->animate();
}

void CKRFMenuHandler::removeAllMenus() {
  Call call(this);
  removeAll(depth_ > 1);
}

void CKRFMenuHandler::removeAll(bool deferred) {
  if (deferred) {
    // Asked for during a menu call (a form's command): the menus are
    // closed and marked now and deleted at the next purge.
    for (Node* n = top_; n; n = n->below) {
      if (n->menu->isMarked()) continue;
      n->menu->setOpen(false);
      n->menu->mark();
    }
    return;
  }
  deleteAll();
}

void CKRFMenuHandler::syncActivation() {
  CKRFForm* f = form();
  if (!f) return;
  const bool open = isMenuOpen();
  if (open && !formDeactivated_) {
    // The flag changes before the form is called. The depth is 0 here, so if deactivate enters the
    // handler again, the end of that entry runs syncActivation once more; it finds the flag set
    // and does nothing.
    formDeactivated_ = true;
    f->deactivate();
  } else if (!open && formDeactivated_) {
    formDeactivated_ = false;
    f->activate();
  }
}

// ---------------------------------------------------------------------------
// Input.

int CKRFMenuHandler::handleKey(uint16_t key, uint16_t modifiers, bool down) {
  (void)modifiers;
  Call call(this);
  for (Node* n = topLiveNode(); n;) {
    // A closed menu (a form's own list menu before the menu key opens it)
    // takes no keys.
    if (n->menu->isOpen() && n->menu->handleKey(key, down) == 1) return 1;
    // The node is still linked even if its menu was marked while handling the key, because nested
    // calls delete nothing. The step then passes over marked menus below.
    do n = n->below;
    while (n && n->menu->isMarked());
  }
  // kMenu toggles whether down is true or false, kF2 only on the press. The key counts as used
  // even when there is no menu to toggle.
  if (key == krf_menu_key::kMenu || (key == krf_menu_key::kF2 && down)) {
    toggle();
    return 1;
  }
  if (key == krf_menu_key::kF1 && down) return 1;
  return 2;
}

int CKRFMenuHandler::handlePen(uint32_t kind, int16_t x, int16_t y) {
  Call call(this);
  CKRFMenu* bottom = bottomMenu();
  if (!bottom || !bottom->isOpen()) return 2;
  bool declined = false;
  for (Node* n = topLiveNode(); n;) {
    // Checked again on each round, since the menu asked before may have closed or replaced the
    // bottom one.
    bottom = bottomMenu();
    if (!bottom || !bottom->isOpen()) break;
    const int answer = n->menu->handlePen(kind, x, y);
    // Once a menu has declined and closed, the pen event counts as used. With a popup over a bar,
    // the popup answers 2 and is marked; if the bar then answers 0, the result is 1. The same 0
    // from the first menu asked gives 2.
    if (answer != 2) return answer == 1 || declined ? 1 : 2;
    // Declined: this menu closes and the one below is asked.
    declined = true;
    if (n->menu == bottom) {
      bottom->setOpen(false);
      break;
    }
    n->menu->invalidate();
    n->menu->mark();
    do n = n->below;
    while (n && n->menu->isMarked());
  }
  return declined ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Drawing and appearance.

void CKRFMenuHandler::drawMenus() {
  // From the bottom up, so that a submenu is painted over the menu that opened it.
  for (Node* n = bottom_; n; n = n->above)
    if (!n->menu->isMarked()) n->menu->drawIfShown();
}

void CKRFMenuHandler::invalidateMenus() {
  for (Node* n = top_; n; n = n->below) n->menu->invalidate();
}

// No point is tested: the answer is whether some live menu reports itself dirty.
bool CKRFMenuHandler::hitTestMenus() const {
  for (Node* n = top_; n; n = n->below)
    if (!n->menu->isMarked() && n->menu->isDirty()) return true;
  return false;
}

void CKRFMenuHandler::setItemFlags(uint16_t itemId, uint16_t flags) {
  Call call(this);
  // Only the top live menu is changed, and only while open; an item with this id in a lower menu
  // keeps its flags.
  CKRFMenu* top = topMenu();
  if (top && top->isOpen()) top->setItemFlags(itemId, flags);
}

void CKRFMenuHandler::setMenuState(const KRFMenuState& state) {
  Call call(this);
  state_ = state;
  for (Node* n = top_; n; n = n->below)
    if (!n->menu->isMarked()) n->menu->setState(state_);
}

void CKRFMenuHandler::setAnimated(bool flag) {
  animated_ = flag ? 1 : 0;
  // Marked menus are set too, which does no harm; menus pushed later take the stored value in
  // push.
  for (Node* n = top_; n; n = n->below) n->menu->setAnimated(flag);
}
