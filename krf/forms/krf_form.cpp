// The form base: building a form from its "qFRM" resource, routing input,
// the two drawing passes, geometry and the saved state.
#include "krf/forms/krf_form.h"

#include <new>
#include <vector>

#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_core.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_lines.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_handler.h"
#include "krf/services/krf_database.h"
#include "krf/services/krf_resource.h"
#include "platform/storage/kr_resource.h"

namespace {

constexpr const char* kSource = ".\\krf_form";
constexpr uint32_t kTypeForm = KRFourCC("qFRM");
constexpr uint16_t kNone = 0xFFFF;
// Fields of the saved state that older streams still carry.
constexpr uint16_t kStateMinVersion = 1;

// The application above the object, else the program's one application.
CKRFApplication* applicationOf(const CKRFObject* object) {
  // The cast relies on the type tag: findAncestor is asked for the application type only.
  CKRFObject* app = object->findAncestor(kKRFTypeApplication);
  return app ? static_cast<CKRFApplication*>(app) : KRFGetApplication();
}

// What the fixed header of a form resource holds.
struct FormHeader {
  uint16_t frameImages[8];
  uint8_t frameAlpha;
  uint16_t titleImages[3];
  uint8_t titleAlpha;
  uint16_t titleFont;
  uint8_t titleTextAlpha;
  uint16_t titleString;
  uint8_t backgroundAlpha;
  uint8_t colour[3];
  uint8_t focusAlpha;
  uint8_t focusColour[3];
  uint16_t widthIndex;
  uint16_t heightIndex;
  uint16_t menu;
  uint16_t flags;
};

// The order of the reads is the stored layout, 45 bytes in all. Nothing is tested here; open()
// checks the cursor before it uses the values.
FormHeader readHeader(KRCursor& in) {
  FormHeader h{};
  for (auto& v : h.frameImages) v = in.be16();
  h.frameAlpha = in.u8();
  for (auto& v : h.titleImages) v = in.be16();
  h.titleAlpha = in.u8();
  h.titleFont = in.be16();
  h.titleTextAlpha = in.u8();
  h.titleString = in.be16();
  h.backgroundAlpha = in.u8();
  for (auto& v : h.colour) v = in.u8();
  h.focusAlpha = in.u8();
  for (auto& v : h.focusColour) v = in.u8();
  h.widthIndex = in.be16();
  h.heightIndex = in.be16();
  h.menu = in.be16();
  h.flags = in.be16();
  return h;
}

}  // namespace

CKRFForm::CKRFForm() { setType(kKRFTypeForm, this); }

CKRFForm::CKRFForm(CKRFObject* parent) : CKRFObject(parent) { setType(kKRFTypeForm, this); }

CKRFForm::~CKRFForm() {
  // The area is marked for redrawing while frameRect and graphics_ are still there.
  if (graphics_) graphics_->invalidateRectRecord(frameRect);
  delete[] title_;
  title_ = nullptr;
  delete gadgets_;
  gadgets_ = nullptr;
  // The member is cleared before the delete, so form methods that run during the handler's
  // destruction find no menus.
  CKRFMenuHandler* menus = menus_;
  menus_ = nullptr;
  delete menus;
  delete core_;
  core_ = nullptr;
  // These three are borrowed from the application in open(), so they are dropped and not deleted.
  graphics_ = nullptr;
  resources_ = nullptr;
  fonts_ = nullptr;
}

// ---------------------------------------------------------------------------
// Opening.

KRStatus CKRFForm::open(uint16_t id, uint32_t parameter) {
  // A form may be opened again. The gadget handler is then reused, but its gadgets are removed
  // before the resource is looked up, so a failure after that leaves the form without its earlier
  // gadgets.
  if (!gadgets_) {
    gadgets_ = new (std::nothrow) CKRFGadgetHandler(this);
    if (!gadgets_) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
  } else {
    gadgets_->removeAllGadgets();
  }
  gadgets_->create(nullptr);

  // The lock stays in scope to the end of the function, because the header, the block and the
  // gadget records are all read through data.
  KRResourceLock lock;
  const uint8_t* data = lock.lock(kTypeForm, id);
  if (!data) {
    KRFReportError(this, kSource, __LINE__, kKRErrNotFound);
    return kKRErrNotFound;
  }
  CKRFApplication* app = applicationOf(this);
  if (!app) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  graphics_ = app->graphics();
  resources_ = app->resourceManager();
  fonts_ = app->fontManager();
  // The id and the parameter are kept so that reload() can open the same form again.
  id_ = id;
  parameter_ = parameter;

  // Everything up to the gadget records is checked before the form changes.
  KRCursor in(data, lock.size());
  FormHeader h = readHeader(in);
  uint16_t blockLength = 0;
  const uint8_t* block = nullptr;
  // The flags count only when the whole header was read. The optional block carries its own 16-bit
  // length, and its place is between the header and the padding index.
  if (in.ok() && (h.flags & krf_form_resource::kFlagBlock)) {
    blockLength = in.be16();
    block = in.bytes(blockLength);
  }
  uint16_t paddingIndex = in.be16();
  uint16_t focusId = in.be16();
  uint16_t count = in.be16();
  // The comparison with the whole mask requires all of its bits to be set, not just one of them.
  const bool full = (h.flags & krf_form_resource::kFlagFullScreen) == krf_form_resource::kFlagFullScreen;
  // The full-screen frame takes the screen's size, not the table's.
  const bool badSize = !full && (!KRFLayoutIndexValid(h.widthIndex) ||
                                 (h.heightIndex != kNone && !KRFLayoutIndexValid(h.heightIndex)));
  // kNone is a valid padding index and means that padding_ keeps its present value.
  const bool badPadding = paddingIndex != kNone && !KRFLayoutIndexValid(paddingIndex);
  // The reads above are not tested one by one; this check relies on the cursor remembering a
  // failed read. A full-screen form must also bring a block large enough for its frame.
  if (!in.ok() || badSize || badPadding || (full && blockLength < krf_form_resource::kFullScreenBlockSize)) {
    KRFReportError(this, kSource, __LINE__, kKRErrSizeMismatch);
    return kKRErrSizeMismatch;
  }

  for (int i = 0; i < 8; ++i) frameImages_[i] = h.frameImages[i];
  frameAlpha_ = h.frameAlpha;
  for (int i = 0; i < 3; ++i) titleImages_[i] = h.titleImages[i];
  titleAlpha_ = h.titleAlpha;
  titleFont_ = h.titleFont;
  titleTextAlpha_ = h.titleTextAlpha;
  backgroundAlpha_ = h.backgroundAlpha;
  colour_ = CKRFGraphics::makeColour(h.colour[0], h.colour[1], h.colour[2]);
  focusAlpha_ = h.focusAlpha;
  focusColour_ = CKRFGraphics::makeColour(h.focusColour[0], h.focusColour[1], h.focusColour[2]);
  flags_ = h.flags;
  fullScreen_ = full ? 1 : 0;
  // A height index of 0xFFFF leaves the height open; it is taken from the gadgets once they have
  // been read.
  autoHeight_ = h.heightIndex == kNone ? 1 : 0;

  delete core_;
  if (full) core_ = new (std::nothrow) CKRFFormCoreIForm(this);
  else core_ = new (std::nothrow) CKRFFormCoreStandard(this);
  if (!core_) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }

  // The frame takes what it needs from the start of the block; the rest is
  // the form's own.
  std::vector<uint8_t> blockCopy;
  uint16_t restLength = 0;
  const uint8_t* rest = nullptr;
  if (h.flags & krf_form_resource::kFlagBlock) {
    // The vector reports lack of memory by an exception, which is turned into the same status as
    // the nothrow allocations give.
    try {
      blockCopy.assign(block, block + blockLength);
    } catch (const std::bad_alloc&) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
    int32_t consumed = core_->loadFromResource(blockLength, blockCopy.data());
    // The range check comes before the subtraction, so the rest fits 16 bits. With a block of 12
    // bytes of which the frame takes 8, the form gets the last 4.
    if (consumed < 0 || consumed > blockLength) {
      KRFReportError(this, kSource, __LINE__, kKRErrSizeMismatch);
      return kKRErrSizeMismatch;
    }
    restLength = uint16_t(blockLength - consumed);
    rest = restLength ? blockCopy.data() + consumed : nullptr;
  }

  if (paddingIndex != kNone) padding_ = KRFLayoutValue(paddingIndex, padding_);

  setTitleFromResource(h.titleString);

  core_->setSize(h.widthIndex, h.heightIndex);
  // -1 stands for an open height, because the real one is not known until the gadgets have been
  // read.
  gadgets_->setSize(contentRect.width, autoHeight_ ? int16_t(-1) : contentRect.height);

  KRStatus status = kKROk;
  // The gadget records begin where the cursor stopped, and the number of bytes left goes along as
  // their bound.
  const size_t at = in.position();
  gadgets_->readGadgetList(count, data + at, uint32_t(lock.size() - at), padding_, focusColour_, focusAlpha_,
                           &status);
  // By now the form has its new frame and title, so only the partly read gadgets are taken back.
  if (status < 0) {
    gadgets_->removeAllGadgets();
    KRFReportError(this, kSource, __LINE__, kKRErrSizeMismatch);
    return kKRErrSizeMismatch;
  }
  // The focus is set by id, so the gadgets must have been read first.
  gadgets_->setFocus(focusId);

  // The content height has to be final before layout(), which arranges the frame around it.
  if (autoHeight_) contentRect.height = childrenBottom();
  frameRect.x = 0;
  frameRect.y = 0;
  core_->layout();
  // The title was measured when it was set, before the size was known, so it is measured again
  // after the layout.
  core_->measureTitle();

  KRFFormEvent opened;
  opened.kind = kKRFFormOpened;
  opened.dataLength = restLength;
  // The data points into blockCopy, which ends with this function, so an event handler must copy
  // whatever it wants to keep.
  opened.data = rest;
  // The event is sent once the gadgets are in place but before centring, so a size changed by its
  // handler is still taken into account by centre().
  handleFormEvent(&opened);

  centre();
  invalidate();

  if (h.menu != kNone) {
    menuId_ = h.menu;
    // An existing handler is left as it is. If its menu differs from menuId_, update() replaces
    // it, and update() also tries again when the allocation here failed.
    if (!menus_) {
      menus_ = new (std::nothrow) CKRFMenuHandler(this);
      if (menus_) menus_->setMenu(menuId_);
    }
  }
  return kKROk;
}

KRStatus CKRFForm::reload() {
  KRStatus st = open(id_, parameter_);
  KRFFormEvent e;
  e.kind = kKRFFormClosing;
  handleFormEvent(&e);
  return st;
}

int16_t CKRFForm::childrenBottom() const {
  // The rectangle starts empty, so a form without a gadget handler answers 0. The y counts too:
  // bounds at y 4 with height 50 give 54, which keeps the gap above the first gadget.
  KRRect r{};
  if (gadgets_) gadgets_->getChildrenBounds(&r);
  return int16_t(r.y + r.height);
}

// ---------------------------------------------------------------------------
// Frame step and input.

void CKRFForm::update() {
  // open() and restoreState() change menuId_, and the handler is brought into line here. A missing
  // handler counts as kNone, so a form that has no menu does nothing.
  if ((menus_ ? menus_->getMenuId() : kNone) != menuId_) {
    // Whether the old menu was open is noted before the handler goes, so that the new one can be
    // opened in its place.
    const bool wasOpen = menus_ && menus_->isMenuOpen();
    CKRFMenuHandler* old = menus_;
    menus_ = nullptr;
    delete old;
    if (menuId_ != kNone) menus_ = new (std::nothrow) CKRFMenuHandler(this);
    if (menus_) {
      menus_->setMenu(menuId_);
      if (wasOpen) menus_->toggleMenu();
    }
  }
  if (gadgets_) gadgets_->update();
  if (menus_) menus_->purgeClosedMenus();
  // tick() comes last and sees the gadgets already updated and the closed menus gone.
  tick();
}

// This only sends the event. The count kept by activate() and deactivate() does not change, so
// isInteractive() answers as before.
void CKRFForm::setActive(int flag) {
  KRFFormEvent e;
  e.kind = flag ? kKRFFormActivated : kKRFFormDeactivated;
  handleFormEvent(&e);
}

// The key is offered to the menus, then to handleKeyEvent(), then to the gadgets. An answer of 2
// means that it was not taken and passes it on; any other answer ends the search.
int CKRFForm::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  if (CKRFApplication* app = applicationOf(this)) app->enableSound(1);
  if (closing_) return 2;
  int answer = 2;
  // Without a menu handler the menus' own key does nothing else. Every key
  // reaches the form once, so the menus take it as pressed. A typed
  // character is never a menu key: "p" (112) is not F1, nor "(" (40) Down.
  if (!menus_ && navigation && key == kKRFKeyMenu) answer = 1;
  // The menus get navigation keys only. An open menu still keeps typed characters from the form
  // and its gadgets: those return here with the answer 2.
  if (menus_) {
    if (navigation) answer = menus_->handleKey(key, modifiers, true);
    // This is asked after the menus had the key, so a key that opens a menu stops here, while one
    // that closes it goes on if the answer is 2.
    if (menus_->isMenuOpen()) return answer;
  }
  if (answer == 2) {
    KRFKeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    e.navigation = navigation;
    answer = handleKeyEvent(&e);
  }
  if (answer == 2 && gadgets_) answer = gadgets_->handleKey(key, navigation);
  return answer;
}

// Both edges belong to the bar: with x 10 and width 100, the positions 10 to 110 are inside.
bool CKRFForm::inTitleBar(int16_t x, int16_t y) const {
  return x >= titleRect.x && x <= titleRect.x + titleRect.width && y >= titleRect.y &&
         y <= titleRect.y + titleRect.height;
}

// The pen goes to the menus, the frame, a running drag, the form's own handler and at last the
// gadgets. Kind 1 starts a drag, kind 0 ends it, and other kinds move it along.
int CKRFForm::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (closing_) return 2;
  int answer = 2;
  if (menus_) {
    answer = menus_->handlePen(kind, x, y);
    if (menus_->isMenuOpen()) return answer;
  }
  if (answer == 2 && core_) answer = core_->handlePen(kind, x, y);
  if (answer != 2) return answer;

  // Title-bar dragging.
  if (dragging_) {
    if (kind != 1) {
      // The form moves by the distance since the last event: from (50, 20) to (58, 17) is a move
      // of 8 and -3.
      move(int16_t(x - dragX_), int16_t(y - dragY_), 1);
      if (kind == 0) {
        dragging_ = 0;
        invalidate();
      }
    } else {
      invalidate();
    }
    // The pen's place is stored even when the clamp shortened the move, so a form held at the
    // screen's edge follows as soon as the pen turns back.
    dragX_ = x;
    dragY_ = y;
    return 1;
  }
  // A full-screen form, or one with the fixed flag, cannot be dragged, and a press on its title
  // goes on to the handlers below.
  if (kind == 1 && !fullScreen_ && !(flags_ & krf_form_resource::kFlagFixed) && inTitleBar(x, y)) {
    dragging_ = 1;
    dragX_ = x;
    dragY_ = y;
    invalidate();
    return 1;
  }

  // The differences serve only this test; the event carries the coordinates as they came. The
  // gadgets are offered the pen outside the content area as well.
  const int cx = x - contentRect.x, cy = y - contentRect.y;
  if (cx >= 0 && cx <= contentRect.width && cy >= 0 && cy <= contentRect.height) {
    KRFPenEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    answer = handlePenEvent(&e);
  }
  if (answer == 2 && gadgets_) answer = gadgets_->handlePen(kind, x, y);
  return answer;
}

int CKRFForm::handleText(const char16_t* text) { return gadgets_ ? gadgets_->handleText(text) : 2; }

int CKRFForm::handleClose() {
  CKRFApplication* app = applicationOf(this);
  if (!app) return 2;
  // With the flag set only this form closes: closing_ makes it refuse keys and pen and stops its
  // drawing. Otherwise the request ends the whole application.
  if (app->closeFormFlag()) {
    invalidate();
    closing_ = 1;
    return 1;
  }
  app->requestQuit();
  return 1;
}

// ---------------------------------------------------------------------------
// Activation.

void CKRFForm::activate() {
  // Deactivations nest, so after two calls of deactivate() only the second activate() sends the
  // event. A call on a form that is already active does nothing.
  if (inactiveCount_ == 0) return;
  if (--inactiveCount_ == 0) {
    KRFFormEvent e;
    e.kind = kKRFFormActivated;
    handleFormEvent(&e);
    invalidate();
  }
}

void CKRFForm::deactivate() {
  // The count stops at 255. Wrapping round to 0 would make an inactive form count as active.
  if (inactiveCount_ == 255) return;
  if (inactiveCount_++ == 0) {
    KRFFormEvent e;
    e.kind = kKRFFormDeactivated;
    handleFormEvent(&e);
    invalidate();
  }
}

bool CKRFForm::isInteractive() const { return inactiveCount_ == 0 && !menuOpen(); }

// With a gadget focused the default keys are refused, as they are while a menu is open.
bool CKRFForm::canTakeDefaultKeys() const {
  return !menuOpen() && (!gadgets_ || gadgets_->getFocusId() == kNone);
}

// ---------------------------------------------------------------------------
// Drawing.

void CKRFForm::prepareDraw() {
  // One occluder is pushed on each call, an empty one when the form hides nothing, because draw()
  // pops one each time.
  KRRect cover{0, 0, 0, 0};
  if (!closing_ && !(dragging_ && outlineWhileDragging_)) {
    // The event goes out before the alpha values are read, so a change made by its handler already
    // counts in this pass.
    KRFFormEvent e;
    e.kind = kKRFFormAboutToDraw;
    handleFormEvent(&e);
    // Only a form drawn wholly opaque hides what lies below it; one that
    // is fading shows the forms below through it.
    if (formAlpha_ == 255) {
      // A full-screen form covers the screen whatever its background alpha. Any other form hides
      // only its background rectangle, and only when that is opaque.
      if (fullScreen_ && graphics_) cover = KRRect{0, 0, int16_t(graphics_->getScreenWidth()),
                                                   int16_t(graphics_->getScreenHeight())};
      else if (backgroundAlpha_ == 255) cover = backgroundRect;
    }
  }
  if (graphics_) graphics_->addOccluder(cover);
}

void CKRFForm::draw() {
  if (!graphics_) return;
  // The pop comes before the other early returns, which keeps it paired with prepareDraw(), and
  // before the masks are built, so the form's own cover is not among the occluders.
  graphics_->popOccluder();
  if (closing_) return;
  if (!graphics_->buildUnhiddenMasks()) return;
  graphics_->buildVisibleRects();
  if (graphics_->isRectRecordDirty(frameRect)) {
    if (dragging_ && outlineWhileDragging_) {
      graphics_->frameRectRecord(frameRect, 3, KRFAlphaAdd(formAlpha_, backgroundAlpha_), colour_);
    } else {
      // The order is the stacking: the frame at the bottom, the gadgets on it, and
      // drawForeground() on top. The last two are left out when the content area is not dirty.
      if (core_) core_->draw();
      if (gadgets_ && graphics_->isRectRecordDirty(contentRect)) {
        gadgets_->redraw(formAlpha_);
        drawForeground();
      }
    }
  }
  // The menus are drawn even when the frame is not dirty. An inactive form shows them only while
  // one is open.
  if (menus_ && (inactiveCount_ == 0 || menus_->isMenuOpen())) menus_->drawMenus();
}

// ---------------------------------------------------------------------------
// Geometry and appearance.

void CKRFForm::move(int16_t dx, int16_t dy, uint8_t clamp) {
  // The old place is marked before the move and the new one after it, so both are drawn again.
  invalidate();
  int mx = dx, my = dy;
  if (clamp && graphics_) {
    const int sw = graphics_->getScreenWidth(), sh = graphics_->getScreenHeight();
    // The left and top limits are applied last and win. A form 400 wide at x 0 on a screen of 320
    // first gets a move of -80, which the next line turns back to 0.
    if (frameRect.x + mx + frameRect.width > sw) mx = sw - frameRect.width - frameRect.x;
    if (frameRect.x + mx < 0) mx = -frameRect.x;
    if (frameRect.y + my + frameRect.height > sh) my = sh - frameRect.height - frameRect.y;
    if (frameRect.y + my < 0) my = -frameRect.y;
  }
  // The four rectangles move by the same distance, so the frame needs no new layout.
  for (KRRect* r : {&frameRect, &titleRect, &backgroundRect, &contentRect}) {
    r->x = int16_t(r->x + mx);
    r->y = int16_t(r->y + my);
  }
  // The gadgets take their anchors from contentRect, so they follow only after it has moved.
  placeGadgets();
  invalidate();
}

void CKRFForm::placeGadgets() {
  if (!gadgets_) return;
  KRFAnchor ax, ay;
  ax.position = contentRect.x;
  ay.position = contentRect.y;
  gadgets_->setAnchors(ax, ay);
  gadgets_->layout();
}

void CKRFForm::centre() {
  if (!graphics_) return;
  // The target is turned into a distance from the present place: a width of 200 on 320 aims at x
  // 60, so a form at x 10 moves by 50.
  const int dx = (graphics_->getScreenWidth() - frameRect.width) / 2 - frameRect.x;
  const int dy = (graphics_->getScreenHeight() - frameRect.height) / 2 - frameRect.y;
  move(int16_t(dx), int16_t(dy), 1);
}

void CKRFForm::fitToGadgets() {
  // Only a form whose height was left open is fitted; a fixed height stays.
  if (!autoHeight_ || !gadgets_) return;
  invalidate();
  // The height is opened again with -1 before measuring, so the earlier height does not limit the
  // gadgets. The form is not centred anew afterwards.
  gadgets_->setSize(contentRect.width, int16_t(-1));
  contentRect.height = childrenBottom();
  if (core_) {
    core_->layout();
    core_->measureTitle();
  }
  invalidate();
}

void CKRFForm::setTitle(const char16_t* title) {
  delete[] title_;
  title_ = title ? KRFCopyText(title) : nullptr;
  if (core_) core_->measureTitle();
}

void CKRFForm::setTitleFromResource(uint16_t stringId) {
  char16_t* text = stringId == kNone ? nullptr : KRFLoadCaption(resources_, stringId);
  // An empty caption is treated like a missing one, so title_ is null in both cases. The text that
  // remains belongs to the form.
  if (text && !text[0]) {
    delete[] text;
    text = nullptr;
  }
  delete[] title_;
  title_ = text;
  if (core_) core_->measureTitle();
}

void CKRFForm::setColour(uint16_t colour) {
  colour_ = colour;
  invalidate();
}

void CKRFForm::invalidate() {
  if (graphics_) graphics_->invalidateRectRecord(frameRect);
  if (menus_) menus_->invalidateMenus();
}

bool CKRFForm::isDirty() const {
  return (graphics_ && graphics_->isRectRecordDirty(frameRect)) || (menus_ && menus_->hitTestMenus());
}

// Content coordinates start at the corner of contentRect: with that at (20, 40), a rectangle at
// (5, 8) lands at (25, 48) with its size unchanged.
KRRect CKRFForm::toScreen(const KRRect& r) const {
  return KRRect{int16_t(r.x + contentRect.x), int16_t(r.y + contentRect.y), r.width, r.height};
}

void CKRFForm::fillContentRect(const KRRect& r, uint16_t colour, int alpha) {
  if (graphics_) graphics_->fillRectRecord(toScreen(r), colour, 0, alpha);
}

void CKRFForm::fillGradientContentRect(const KRRect& r, uint16_t top, uint16_t bottom, int alpha) {
  if (graphics_) graphics_->fillGradientRectRecord(toScreen(r), top, bottom, alpha);
}

void CKRFForm::frameContentRect(const KRRect& r, int thickness, int alpha, uint16_t colour) {
  if (graphics_) graphics_->frameRectRecord(toScreen(r), thickness, alpha, colour);
}

void CKRFForm::invalidateContentRect(const KRRect& r) {
  if (graphics_) graphics_->invalidateRectRecord(toScreen(r));
}

bool CKRFForm::isContentRectDirty(const KRRect& r) const {
  return graphics_ && graphics_->isRectRecordDirty(toScreen(r));
}

// ---------------------------------------------------------------------------
// Gadgets.

void CKRFForm::relayout() {
  // fitToGadgets() comes after the gadgets' layout, because it takes the height from their new
  // bounds.
  if (!gadgets_) return;
  gadgets_->layout();
  if (autoHeight_) fitToGadgets();
}

KRStatus CKRFForm::addGadget(const KRFGadgetTemplate* tmpl, CKRFGadget* gadget) {
  // The form takes over the gadget: without a handler to hold it, it is deleted here, and the
  // caller must not use it again. A null gadget counts as success.
  if (!gadget) return kKROk;
  if (!gadgets_) {
    delete gadget;
    return kKRErrMissingService;
  }
  KRStatus st = gadgets_->addGadget(tmpl, gadget);
  relayout();
  return st;
}

KRStatus CKRFForm::removeGadget(uint16_t id) {
  if (!gadgets_) return kKRErrGeneral;
  KRStatus st = gadgets_->removeGadget(id);
  relayout();
  return st;
}

void CKRFForm::setGadgetValue(uint16_t id, uint32_t value) {
  if (!gadgets_) return;
  gadgets_->setGadgetValue(id, value);
  // A new value may change the gadget's size, and with it the height of a form that fits its
  // gadgets.
  relayout();
}

void CKRFForm::setGadgetText(uint16_t id, const char16_t* text) {
  if (!gadgets_) return;
  gadgets_->setGadgetText(id, text);
  relayout();
}

void CKRFForm::replaceGadgetText(uint16_t id, const char16_t* token, const char16_t* text) {
  if (!gadgets_) return;
  gadgets_->replaceGadgetText(id, token, text);
  relayout();
}

uint32_t CKRFForm::getGadgetValue(uint16_t id) const { return gadgets_ ? gadgets_->getGadgetValue(id) : 0; }

const char16_t* CKRFForm::getGadgetText(uint16_t id) const {
  return gadgets_ ? gadgets_->getGadgetText(id) : nullptr;
}

CKRFGadget* CKRFForm::getGadget(uint16_t id) const { return gadgets_ ? gadgets_->getGadget(id) : nullptr; }

bool CKRFForm::getGadgetRect(uint16_t id, KRRect* rect) const {
  return gadgets_ && gadgets_->getGadgetRect(id, rect);
}

void CKRFForm::setGadgetAnchors(uint16_t id, const KRFAnchor& x, const KRFAnchor& y) {
  if (!gadgets_) return;
  // The whole form is marked on both sides of the change, which covers the old and the new
  // position. An automatic height is not fitted again here.
  invalidate();
  gadgets_->setGadgetAnchors(id, x, y);
  gadgets_->layout();
  invalidate();
}

void CKRFForm::showGadget(uint16_t id, int visible) {
  if (!gadgets_) return;
  gadgets_->showGadget(id, visible);
  // Only the gadgets are arranged again. A form with automatic height keeps its size until
  // relayout() or fitToGadgets() runs.
  gadgets_->layout();
}

int CKRFForm::isGadgetVisible(uint16_t id) const { return gadgets_ ? gadgets_->isGadgetVisible(id) : 0; }

void CKRFForm::selectInGroup(uint16_t group, uint16_t id) {
  if (gadgets_) gadgets_->selectInGroup(group, id);
}

uint16_t CKRFForm::getGadgetNeighbour(uint16_t id, int direction) const {
  return gadgets_ ? gadgets_->getGadgetNeighbour(id, direction) : kNone;
}

CKRFGadget* CKRFForm::findFirstFocusable() const { return gadgets_ ? gadgets_->findFirstFocusable() : nullptr; }

void CKRFForm::focusFirstGadget() {
  // With nothing focusable, the present focus is left alone.
  CKRFGadget* g = findFirstFocusable();
  if (g && gadgets_) gadgets_->setFocus(g->id());
}

// ---------------------------------------------------------------------------
// Menus, forwarded to the menu handler.

bool CKRFForm::menuOpen() const { return menus_ && menus_->isMenuOpen(); }
void CKRFForm::removeMenus() {
  if (menus_) menus_->removeAllMenus();
}
void CKRFForm::closeSubmenus() {
  if (menus_) menus_->closeAllButBottom();
}
void CKRFForm::setMenuItemFlags(uint16_t itemId, uint16_t flags) {
  if (menus_) menus_->setItemFlags(itemId, flags);
}
void CKRFForm::toggleMenu() {
  if (menus_) menus_->toggleMenu();
}

// ---------------------------------------------------------------------------
// Saved state.

uint32_t CKRFForm::getSerialisedSize() {
  // The parts measured here must match those that transferState() writes. The menu and the
  // parameter take 2 + 4 bytes whatever their values, so a placeholder does for the menu.
  KRStream m = KRStream::measure(4);
  uint16_t menu = kNone;
  uint32_t parameter = parameter_;
  KRStreamSerialiseWord(&m, menu, kStateMinVersion);
  KRStreamSerialiseLong(&m, parameter, kStateMinVersion);
  uint32_t size = m.position;
  if (gadgets_) {
    KRStream g = KRStream::measure(4);
    gadgets_->serialise(&g);
    size += g.position;
  }
  uint32_t custom = getCustomStateSize();
  // A custom size other than 0 replaces serialise() and is not added to it, the same choice as in
  // transferState().
  if (custom == 0) {
    KRStream c = KRStream::measure(4);
    serialise(&c);
    custom = c.position;
  }
  return size + custom;
}

// Called only when getCustomStateSize() is not 0. The size is that of the whole stream and
// position is where the custom bytes begin; this base version stores nothing and reports success.
KRStatus CKRFForm::saveCustomState(uint32_t size, uint32_t position, CKRFRsrcDatabase* db, uint8_t* data) {
  (void)size;
  (void)position;
  (void)db;
  (void)data;
  return 0;
}

KRStatus CKRFForm::loadCustomState(uint32_t size, uint32_t position, CKRFRsrcDatabase* db, uint8_t* data) {
  (void)size;
  (void)position;
  (void)db;
  (void)data;
  return 0;
}

// Saving and restoring share this path, so the fields keep one order: gadgets, menu, parameter,
// then the custom bytes or serialise(). Only the custom step needs to ask for the direction.
KRStatus CKRFForm::transferState(KRStream* stream, CKRFRsrcDatabase* db, uint16_t* menu) {
  const bool reading = KRStreamDirection(stream) == 1;
  KRStatus st = gadgets_ ? KRStatus(gadgets_->serialise(stream)) : KRStatus(kKROk);
  if (st < 0) {
    KRFReportError(this, kSource, 1053, st);
    return st;
  }
  st = KRStreamSerialiseWord(stream, *menu, kStateMinVersion);
  if (st < 0) {
    KRFReportError(this, kSource, 1056, st);
    return st;
  }
  // When reading, this sets the form's parameter directly, while the menu goes to the caller's
  // variable and is applied only after the whole pass succeeds.
  st = KRStreamSerialiseLong(stream, parameter_, kStateMinVersion);
  if (st < 0) {
    KRFReportError(this, kSource, 1057, st);
    return st;
  }
  const uint32_t custom = getCustomStateSize();
  if (custom != 0) {
    // The custom operation gets the stream's buffer and must find its
    // bytes there.
    if (stream->mode != kKRStreamMeasure && uint32_t(stream->position) + custom > stream->size) {
      KRFReportError(this, kSource, 1062, kKRErrOverrun);
      return kKRErrOverrun;
    }
    st = reading ? loadCustomState(stream->size, stream->position, db, stream->data)
                 : saveCustomState(stream->size, stream->position, db, stream->data);
    if (st < 0) {
      KRFReportError(this, kSource, 1062, st);
      return st;
    }
    // The custom operation gets the position by value, so the stream is moved past its bytes here.
    stream->position = uint16_t(stream->position + custom);
    return kKROk;
  }
  st = serialise(stream);
  if (st < 0) KRFReportError(this, kSource, 1066, st);
  return st;
}

KRStatus CKRFForm::saveState(KRStream* stream, CKRFRsrcDatabase* db) {
  if (!stream) return kKRErrGeneral;
  // The menu saved is the one the handler holds, or kNone without a handler, and not menuId_.
  uint16_t menu = menus_ ? menus_->getMenuId() : kNone;
  return transferState(stream, db, &menu);
}

KRStatus CKRFForm::restoreState(KRStream* stream, CKRFRsrcDatabase* db) {
  if (!stream) return kKRErrGeneral;
  uint16_t menu = kNone;
  KRStatus st = kKRErrGeneral;
  // A pass that fails with -1 is read again with the stream one version
  // older; a stream of version 0 reads nothing.
  while (stream->version > 0) {
    // Each pass starts from the same place, so the position is noted before the fields are read.
    const uint16_t start = stream->position;
    menu = kNone;
    st = transferState(stream, db, &menu);
    if (st >= 0) break;
    // A stream of version 4 that keeps failing with -1 is read at 4, 3, 2 and 1 before the error
    // is returned. After success, the stream keeps the version that worked.
    stream->version = uint16_t(stream->version - 1);
    stream->position = start;
    if (st != kKRErrGeneral) break;
  }
  if (st < 0) return st;
  // Only the id is set; the next update() builds the handler for it. A saved kNone leaves the
  // present menu in place.
  if (menu != kNone) menuId_ = menu;
  // Restored gadgets may need a different height, so an automatic one is fitted again.
  if (autoHeight_) fitToGadgets();
  return kKROk;
}
