// One screen of the user interface: a window-like layer on the form stack,
// built from a "qFRM" resource (frame images, colours and alphas, title,
// content size as layout-table indexes, optional menu, frame renderer choice
// and the gadget records). It owns a frame renderer, a gadget handler and,
// with a menu, a menu handler; routes the keys and pens the form handler
// gives the top form; draws itself into the dirty cells; and saves and
// restores its state for the saved form stack. The hooks a game form
// overrides answer 2 (not handled) here.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "host/win_messages.h"
#include "krf/core/krf_object.h"

class CKRFFormCore;
class CKRFGadget;
class CKRFGadgetHandler;
class CKRFGraphics;
class CKRFFontManager;
class CKRFResourceManager;
class CKRFMenuHandler;
class CKRFRsrcDatabase;
class KRStream;
struct KRFAnchor;
struct KRFGadgetEvent;
struct KRFGadgetTemplate;
struct KRFMenuCommandEvent;

// Form event kinds.
enum : uint32_t {
  kKRFFormOpened = 0,
  kKRFFormClosing = 1,
  kKRFFormActivated = 2,
  kKRFFormDeactivated = 3,
  kKRFFormAboutToDraw = 4,
  kKRFFormBeforeSave = 5,
  kKRFFormAfterSave = 6,
  kKRFFormBeforeRestore = 7,
  kKRFFormAfterRestore = 8,
  kKRFFormFocusMoved = 9,
};

// What reaches a form's event hooks; valid only during the call.
struct KRFFormEvent {
  uint32_t kind = 0;
  // Kind 0: the form-specific data of the resource the frame did not take.
  uint16_t dataLength = 0;
  const uint8_t* data = nullptr;
  // Kind 9: the gadget that gained the focus.
  uint16_t gadgetId = 0xFFFF;
};

// The framework's reverse-Tab key code.
inline constexpr uint16_t kKRFKeyReverseTab = vk::REVERSE_TAB;
// The menus' open and close key.
inline constexpr uint16_t kKRFKeyMenu = vk::MENU_KEY;

struct KRFKeyEvent {
  uint16_t key = 0;
  uint16_t modifiers = 0;
  uint8_t navigation = 0;  // 1 arrows, Enter, Tab, reverse Tab, F1, F2
};

// Pen kinds: 1 down, 0 up, 2 move, 16 move with the second button.
struct KRFPenEvent {
  uint32_t kind = 0;
  int16_t x = 0;
  int16_t y = 0;
};

// The fixed part of a "qFRM" resource (big-endian), shared with the data
// tool. The optional block, padding, focus id, gadget count and records
// follow it.
namespace krf_form_resource {
inline constexpr uint32_t kFrameImages = 0;  // 8 × u16
inline constexpr uint32_t kFrameAlpha = 16;
inline constexpr uint32_t kTitleImages = 17;  // 3 × u16
inline constexpr uint32_t kTitleAlpha = 23;
inline constexpr uint32_t kTitleFont = 24;
inline constexpr uint32_t kTitleTextAlpha = 26;
inline constexpr uint32_t kTitleString = 27;
inline constexpr uint32_t kBackgroundAlpha = 29;
inline constexpr uint32_t kColour = 30;  // r, g, b
inline constexpr uint32_t kFocusAlpha = 33;
inline constexpr uint32_t kFocusColour = 34;  // r, g, b
inline constexpr uint32_t kContentWidth = 37;
inline constexpr uint32_t kContentHeight = 39;  // 0xFFFF: auto height
inline constexpr uint32_t kMenu = 41;
inline constexpr uint32_t kFlags = 43;
inline constexpr uint32_t kHeaderSize = 45;
// Flags: bit 0 a form-specific block follows; bit 1 fixed; bits 0-2 all set
// the full-screen frame.
inline constexpr uint16_t kFlagBlock = 0x1, kFlagFixed = 0x2, kFlagFullScreen = 0x7;
// The full-screen frame takes the first 45 bytes of the block.
inline constexpr uint32_t kFullScreenBlockSize = 45;
// Those bytes: the title-bar tile image, its alpha, the background tile
// image, then two caption buttons (left, right) of 20 bytes each: present
// (1), command id, text string id, font, alpha, three normal and three
// pressed images (left cap, middle, right cap).
namespace iform {
inline constexpr uint32_t kTitleTile = 0, kTitleAlpha = 2, kBackgroundTile = 3, kButtons = 5, kButtonSize = 20;
inline constexpr uint32_t kPresent = 0, kCommand = 1, kText = 3, kFont = 5, kAlpha = 7, kNormal = 8, kPressed = 14;
}  // namespace iform
}  // namespace krf_form_resource

class CKRFForm : public CKRFObject {
 public:
  CKRFForm();
  explicit CKRFForm(CKRFObject* parent);
  ~CKRFForm() override;

  // Custom state and the measure of the saved state.
  int16_t serialise(KRStream* stream) override { (void)stream; return 0; }
  uint32_t getSerialisedSize() override;
  virtual uint32_t getCustomStateSize() { return 0; }
  // (buffer size, current position, database, stream data) → status.
  virtual KRStatus saveCustomState(uint32_t size, uint32_t position, CKRFRsrcDatabase* db, uint8_t* data);
  virtual KRStatus loadCustomState(uint32_t size, uint32_t position, CKRFRsrcDatabase* db, uint8_t* data);
  // Builds the form from its "qFRM" resource: -5 missing, -50 no
  // application, -9 no memory, -4 a damaged resource.
  virtual KRStatus open(uint16_t id, uint32_t parameter);
  virtual void update();
  virtual void setActive(int flag);
  virtual int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation);
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual int handleText(const char16_t* text);
  virtual int handleControlEvent(KRFGadgetEvent* event) { (void)event; return 2; }
  virtual int handleKeyEvent(KRFKeyEvent* event) { (void)event; return 2; }
  virtual int handlePenEvent(KRFPenEvent* event) { (void)event; return 2; }
  virtual int handleFormEvent(KRFFormEvent* event) { (void)event; return 2; }
  virtual int handleCommandEvent(KRFMenuCommandEvent* event) { (void)event; return 2; }
  virtual int tick() { return 2; }
  virtual int drawBackground() { return 2; }
  virtual int drawForeground() { return 2; }
  virtual int handleClose();

  KRStatus reload();
  void prepareDraw();
  void draw();

  void activate();
  void deactivate();
  bool isInteractive() const;
  bool canTakeDefaultKeys() const;

  void move(int16_t dx, int16_t dy, uint8_t clamp);
  void centre();
  void fitToGadgets();
  void setTitle(const char16_t* title);
  void setTitleFromResource(uint16_t stringId);
  const char16_t* getTitle() const { return title_; }
  void setColour(uint16_t colour);
  void invalidate();
  bool isDirty() const;
  void fillContentRect(const KRRect& r, uint16_t colour, int alpha = 255);
  void fillGradientContentRect(const KRRect& r, uint16_t top, uint16_t bottom, int alpha = 255);
  void frameContentRect(const KRRect& r, int thickness, int alpha, uint16_t colour);
  void invalidateContentRect(const KRRect& r);
  bool isContentRectDirty(const KRRect& r) const;

  // Gadgets, forwarded to the gadget handler (nested groups searched).
  KRStatus addGadget(const KRFGadgetTemplate* tmpl, CKRFGadget* gadget);
  KRStatus removeGadget(uint16_t id);
  void setGadgetValue(uint16_t id, uint32_t value);
  void setGadgetText(uint16_t id, const char16_t* text);
  void replaceGadgetText(uint16_t id, const char16_t* token, const char16_t* text);
  uint32_t getGadgetValue(uint16_t id) const;
  const char16_t* getGadgetText(uint16_t id) const;
  CKRFGadget* getGadget(uint16_t id) const;
  bool getGadgetRect(uint16_t id, KRRect* rect) const;
  void setGadgetAnchors(uint16_t id, const KRFAnchor& x, const KRFAnchor& y);
  void showGadget(uint16_t id, int visible);
  int isGadgetVisible(uint16_t id) const;
  void selectInGroup(uint16_t group, uint16_t id);
  uint16_t getGadgetNeighbour(uint16_t id, int direction) const;
  CKRFGadget* findFirstFocusable() const;
  void focusFirstGadget();

  // Menus (forwarded when the form has a menu handler).
  void setMenuId(uint16_t id) { menuId_ = id; }
  uint16_t menuId() const { return menuId_; }
  void removeMenus();
  void closeSubmenus();
  void setMenuItemFlags(uint16_t itemId, uint16_t flags);
  void toggleMenu();

  // Saved state.
  KRStatus saveState(KRStream* stream, CKRFRsrcDatabase* db);
  KRStatus restoreState(KRStream* stream, CKRFRsrcDatabase* db);

  // Fields the form handler, the frame renderers and the gadgets use.
  uint16_t id() const { return id_; }
  uint32_t parameter() const { return parameter_; }
  bool isClosing() const { return closing_ != 0; }
  void markClosing() { closing_ = 1; }
  bool isLanguageNeutral() const { return languageNeutral_ != 0; }
  uint8_t inactiveCount() const { return inactiveCount_; }
  bool isDragging() const { return dragging_ != 0; }
  bool isFullScreen() const { return fullScreen_ != 0; }
  bool hasAutoHeight() const { return autoHeight_ != 0; }
  uint16_t flags() const { return flags_; }
  uint16_t frameImage(int i) const { return frameImages_[i]; }
  uint8_t frameAlpha() const { return frameAlpha_; }
  uint16_t titleImage(int i) const { return titleImages_[i]; }
  uint8_t titleAlpha() const { return titleAlpha_; }
  uint16_t titleFont() const { return titleFont_; }
  uint8_t titleTextAlpha() const { return titleTextAlpha_; }
  uint16_t colour() const { return colour_; }
  uint8_t backgroundAlpha() const { return backgroundAlpha_; }
  uint16_t focusColour() const { return focusColour_; }
  uint8_t focusAlpha() const { return focusAlpha_; }
  int16_t padding() const { return padding_; }
  uint8_t formAlpha() const { return formAlpha_; }
  void setFormAlpha(uint8_t alpha) { formAlpha_ = alpha; }
  CKRFGraphics* graphics() const { return graphics_; }
  CKRFResourceManager* resources() const { return resources_; }
  CKRFFontManager* fonts() const { return fonts_; }
  CKRFGadgetHandler* gadgetHandler() const { return gadgets_; }
  CKRFMenuHandler* menuHandler() const { return menus_; }
  CKRFFormCore* frameCore() const { return core_; }

  // Gives the gadget handler the content origin as its placement and lays
  // the gadgets out.
  void placeGadgets();

  // The four rectangles, in screen coordinates; the frame renderer fills them.
  KRRect frameRect{0, 0, 0, 0};
  KRRect titleRect{0, 0, 0, 0};
  KRRect backgroundRect{0, 0, 0, 0};
  KRRect contentRect{0, 0, 0, 0};

 protected:
  // The bottom of the gadgets' union rectangle, relative to the content.
  int16_t childrenBottom() const;
  bool inTitleBar(int16_t x, int16_t y) const;
  KRRect toScreen(const KRRect& contentRelative) const;
  // Lays the gadgets out again; an auto-height form fits itself.
  void relayout();
  bool menuOpen() const;
  // One pass over the saved state in the stream's direction.
  KRStatus transferState(KRStream* stream, CKRFRsrcDatabase* db, uint16_t* menu);

  CKRFFormCore* core_ = nullptr;
  uint16_t id_ = 0;
  uint8_t closing_ = 0;
  uint8_t inactiveCount_ = 1;
  uint32_t parameter_ = 0;
  char16_t* title_ = nullptr;
  uint8_t outlineWhileDragging_ = 1;
  uint8_t dragging_ = 0;
  int16_t dragX_ = 0;
  int16_t dragY_ = 0;
  uint16_t frameImages_[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t frameAlpha_ = 255;
  uint16_t titleImages_[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t titleAlpha_ = 255;
  uint16_t titleFont_ = 0xFFFF;
  uint8_t titleTextAlpha_ = 255;
  uint16_t colour_ = 0;
  uint8_t backgroundAlpha_ = 255;
  uint16_t focusColour_ = 0;
  uint8_t focusAlpha_ = 255;
  int16_t padding_ = 0;
  uint8_t languageNeutral_ = 0;
  uint8_t autoHeight_ = 0;
  uint8_t formAlpha_ = 255;
  uint8_t fullScreen_ = 0;
  uint16_t flags_ = 0;
  CKRFGraphics* graphics_ = nullptr;
  CKRFResourceManager* resources_ = nullptr;
  CKRFFontManager* fonts_ = nullptr;
  uint16_t menuId_ = 0xFFFF;
  CKRFMenuHandler* menus_ = nullptr;
  CKRFGadgetHandler* gadgets_ = nullptr;
};
