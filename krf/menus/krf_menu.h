// The menu base: what every kind of menu shares (the application's services,
// the resource id, the bounds, open and fade state, the mark that removes it
// at the next purge), the event a menu sends its form, the appearance block
// a menu handler hands its menus, and the pieces the three list menus (menu
// bar, popup, full-screen popup) share: their 43-byte header, their 10-byte
// entries and their eight-piece frame.
#pragma once

#include <cstdint>
#include <memory>

#include "host/bytes.h"
#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CKRFFontManager;
class CKRFForm;
class CKRFGraphics;
class CKRFMenuHandler;
class CKRFMetrics;
class CKRFResourceManager;

// What a menu tells its form (CKRFForm::handleCommandEvent); valid only
// during the call.
enum : uint32_t {
  kKRFMenuOpened = 0,   // a menu of this id was opened or attached
  kKRFMenuCommand = 1,  // a command was chosen
};
struct KRFMenuCommandEvent {
  uint16_t menuId = 0xFFFF;
  uint32_t kind = kKRFMenuOpened;
  uint16_t commandId = 0xFFFF;
};

// Menu appearance a handler gives every menu it makes; a word of 0xFFFF
// leaves the menu's own value.
struct KRFMenuState {
  static constexpr int kWords = 17;
  enum : int {
    kBarBackground = 0,       // button bar: background image
    kRowHeight = 1,           // full-screen: row height
    kTitleBarImage = 2,       // full-screen: title bar (tiled)
    kTitleText = 3,           // full-screen: title string
    kBackText = 4,            // full-screen: back-button string
    kBackFont = 5,            // full-screen: back-button font
    kBackImages = 6,          // 6, 7, 8: left, middle (tiled), right
    kBackPressedImages = 9,   // 9, 10, 11 while pressed
    kScreenColour = 12,       // full-screen: fill when there is no image
    kScreenImage = 13,        // full-screen: tiled over the screen
    kDividerImages = 14,      // 14, 15, 16: row divider left, middle, right
  };
  uint16_t words[kWords];

  // Every word 0xFFFF except the row height and the screen colour (0).
  static KRFMenuState defaults();
};

// The keys the menus answer. Every key a form passes to its menus counts
// as pressed: the user interface hands a form each key once (F1 and F2 only
// when they are released), so a form calls the handler with down = true.
// Only the handler's own menu-key step (CKRFMenuHandler::toggleMenu) offers
// the menu key as released.
namespace krf_menu_key {
inline constexpr uint16_t kEnter = 13;
inline constexpr uint16_t kLeft = 37;
inline constexpr uint16_t kUp = 38;
inline constexpr uint16_t kRight = 39;
inline constexpr uint16_t kDown = 40;
inline constexpr uint16_t kF1 = 112;
inline constexpr uint16_t kF2 = 113;
inline constexpr uint16_t kMenu = 261;  // the menus' open and close key
}  // namespace krf_menu_key

// Pen kinds.
inline constexpr uint32_t kKRFPenUp = 0, kKRFPenDown = 1, kKRFPenMove = 2;

// A span rounded up (or down) to whole tiles of `tile`; a tile without size
// leaves the span as it is, and a span below 1 gives 0.
int KRFMenuRoundUpToTiles(int span, int tile);
int KRFMenuRoundDownToTiles(int span, int tile);
// Draws the image down a column from y while short of toY (the last may run
// past it); nothing for an image without height.
void KRFMenuTileDown(CKRFGraphics* graphics, uint16_t image, int x, int fromY, int toY, int alpha);

// The eight frame images of a list menu: top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left; no frame without a top-left.
struct KRFMenuFrame {
  enum : int { kTopLeft = 0, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft };
  uint16_t images[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t alpha = 255;

  bool present() const { return images[kTopLeft] != 0xFFFF; }
  int width(const CKRFGraphics* g, int piece) const;
  int height(const CKRFGraphics* g, int piece) const;
  // Corners at the corners of r, the edges repeated between them.
  void draw(CKRFGraphics* g, const KRRect& r, int alpha) const;
};

// The 43-byte header of the list menus.
struct KRFMenuListHeader {
  uint8_t flags = 0;
  uint8_t fillAlpha = 0;  // colour A
  uint16_t fill = 0;
  uint8_t selectionAlpha = 0;  // colour B
  uint16_t selection = 0;
  uint8_t disabledAlpha = 0;  // colour C
  uint16_t disabled = 0;
  uint16_t font = 0xFFFF;
  uint8_t fontAlpha = 255;
  uint16_t disabledFont = 0xFFFF;
  uint8_t disabledFontAlpha = 255;
  KRFMenuFrame frame;
  uint16_t arrowLeft = 0xFFFF;
  uint16_t arrowRight = 0xFFFF;
  uint16_t count = 0;
};

// One entry of a list menu: a bar's title, a popup's item, a full-screen
// row. The text is loaded at load (null when the string is missing).
struct KRFMenuItemType {
  uint16_t id = 0xFFFF;
  uint16_t textId = 0xFFFF;
  uint16_t flags = 0;
  uint16_t imageA = 0xFFFF;
  uint16_t imageB = 0xFFFF;
  std::unique_ptr<char16_t[]> text;
};

// Reads the header and the entries of a list menu, within the record: -4
// when the record is shorter than its item count says, -1 without memory.
KRStatus KRFReadMenuList(const uint8_t* record, uint32_t size, KRFMenuListHeader& header,
                         std::unique_ptr<KRFMenuItemType[]>& items);

class CKRFMenu : public CKRFObject {
 public:
  explicit CKRFMenu(CKRFObject* parent);
  // Marks the bounds dirty, so that what lay below is drawn again.
  ~CKRFMenu() override;

  // Menus are never serialised.
  int16_t serialise(KRStream* stream) override {
    (void)stream;
    return 0;
  }
  uint32_t getSerialisedSize() override { return 0; }

  // Stores the id and takes the application's services (-50, reported,
  // without an application). Each kind then reads the record, which holds
  // `size` bytes (a record shorter than its kind and count: -4), placing
  // itself at the anchor (x, y) by the placement flags.
  virtual KRStatus load(uint16_t id, const uint8_t* record, uint32_t size, int16_t x, int16_t y, uint8_t flags);
  // The same; each kind derives the anchor and flags from the record's byte
  // 1 (placed as a form's own menu) and calls its load.
  virtual KRStatus init(uint16_t id, const uint8_t* record, uint32_t size);
  virtual void setState(const KRFMenuState& state) { (void)state; }
  // Replaces the high byte of the flags of every entry with that id.
  virtual void setItemFlags(uint16_t itemId, uint16_t flags) = 0;
  // Opens or closes: without animation the fade jumps; the frame rate goes
  // up; the bounds are invalidated.
  virtual void setOpen(bool open);
  virtual uint8_t getKind() const = 0;
  // One frame of the fade, then tickItems.
  virtual void animate();
  // 1 handled, 2 not.
  virtual int handleKey(uint16_t key, bool down) = 0;
  // 1 handled, 2 declined (the handler closes the menu), 0 ignored.
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y) = 0;
  virtual void tickItems() {}
  virtual void draw() = 0;
  // Popups: set by the handler when a menu bar opened them, with the bar's
  // bounds and the opening title's slot.
  virtual void setOpenedFromBar(const KRRect& bar, const KRRect& slot) {
    (void)bar;
    (void)slot;
  }
  // A menu bar: the slot of its selected title (false with none).
  virtual bool selectedSlot(KRRect* slot) const {
    (void)slot;
    return false;
  }

  // Draws while not wholly faded out.
  void drawIfShown();
  void invalidate();
  bool isDirty() const;

  uint16_t id() const { return id_; }
  const KRRect& bounds() const { return bounds_; }
  bool isOpen() const { return open_ != 0; }
  bool isMarked() const { return marked_ != 0; }
  void mark() { marked_ = 1; }
  int16_t fade() const { return fade_; }
  bool isAnimated() const { return animated_ != 0; }
  // Takes the flag; the fade level starts at 255 with animation, else 0.
  void setAnimated(bool flag);

 protected:
  // The form above the menu (closest ancestor of type 8), or null.
  CKRFForm* form() const;
  CKRFMenuHandler* handler() const;
  // {id, kind, command} to the form; false without a form.
  bool sendToForm(uint32_t kind, uint16_t commandId);
  int screenWidth() const;
  int screenHeight() const;
  // Measures through the font manager; 0 without one.
  int lineHeight(uint16_t font) const;
  int textWidth(const char16_t* text, uint16_t font) const;
  int metricA(uint16_t font) const;
  int metricB(uint16_t font) const;
  int imageWidth(uint16_t image) const;
  int imageHeight(uint16_t image) const;
  // One line of text when the alpha is above 0.
  void drawText(const char16_t* text, int x, int y, int width, int alignment, uint16_t font, int alpha);
  void fill(const KRRect& r, uint16_t colour, int alpha);
  void drawImage(uint16_t image, int x, int y, int alpha);
  bool dirty(const KRRect& r) const;
  // An image centred in the rectangle.
  void drawImageCentred(uint16_t image, const KRRect& r, int alpha);
  // A bar's anchor as a form's own menu: the top of the screen, or its
  // bottom with placement bit 1.
  void placeAsBar(uint8_t flags, int16_t& x, int16_t& y) const;
  // A kind's init: the services, then the kind's load at the anchor that
  // ownPlace gives for the record's placement byte. A failure is reported
  // with the kind's source name and line.
  KRStatus initPlaced(uint16_t id, const uint8_t* record, uint32_t size, const char* source, int line);
  // Where a form's own menu of this kind is anchored; the flags may change.
  virtual void ownPlace(uint8_t& flags, int16_t& x, int16_t& y) {
    (void)flags;
    x = y = 0;
  }
  // The start of a kind's load: the base load, its failure reported.
  KRStatus beginLoad(uint16_t id, const uint8_t* record, uint32_t size, const char* source, int line);

  CKRFApplication* app_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  CKRFResourceManager* resources_ = nullptr;
  CKRFFontManager* fonts_ = nullptr;
  CKRFMetrics* metrics_ = nullptr;
  uint16_t id_ = 0xFFFF;
  KRRect bounds_{0, 0, 0, 0};
  uint8_t animated_ = 0;
  int16_t fade_ = 255;
  uint8_t open_ = 0;
  uint8_t marked_ = 0;

 private:
  KRStatus takeServices(uint16_t id, int line);
};

// What the three list menus share: the header, the entries and the selection
// among the visible ones, keyboard movement, the frame's inner offsets and
// an entry's text.
class CKRFMenuList : public CKRFMenu {
 public:
  static constexpr int kNone = -1;

  // Every entry with that id takes the high byte of the flags (disabled,
  // hidden, ticked); then the menu is laid out again.
  void setItemFlags(uint16_t itemId, uint16_t flags) override {
    replaceHighByte(itemId, flags);
    relayout();
  }
  // Sizes and places the menu and selects the first entry the keys reach.
  virtual void relayout() = 0;

  int visibleCount() const { return visible_; }
  // The selected entry among the visible ones, kNone.
  int selected() const { return selected_; }
  // The area the frame surrounds less the frame.
  KRRect innerRect() const;

 protected:
  // Entries with any of `hidden` are not shown; the keys pass over those
  // with any of `unreachable`.
  CKRFMenuList(CKRFObject* parent, uint16_t hidden, uint16_t unreachable)
      : CKRFMenu(parent), hidden_(hidden), unreachable_(unreachable) {}

  // The entries' storage: plain entries unless a kind keeps more per entry.
  virtual bool allocateEntries(int count);
  virtual KRFMenuItemType& entry(int i) { return plain_[i]; }
  const KRFMenuItemType& entry(int i) const { return const_cast<CKRFMenuList*>(this)->entry(i); }
  // What the frame surrounds: the bounds (the full-screen popup: its panel).
  virtual KRRect framed() const { return bounds_; }
  // Popups as a form's own menu: none of the low four placement bits means
  // the top left; the anchor is the screen's edge or middle the bits name.
  void ownPlace(uint8_t& flags, int16_t& x, int16_t& y) override;

  // The header and the entries with their texts (with `pictures`, an image
  // entry's text id names its image and no text is loaded).
  KRStatus readEntries(const uint8_t* record, uint32_t size, bool pictures);
  // The array index of the n-th visible entry, kNone.
  int visibleItem(int n) const;
  bool reachable(int i) const { return i >= 0 && !(entry(i).flags & unreachable_); }
  // From the selection (or the end) one step on, cyclically, to an entry
  // the keys reach; the selection stays when there is none.
  void step(int direction);
  void replaceHighByte(uint16_t itemId, uint16_t flags);
  // Selects the n-th visible entry unless it has any of `refused`: its
  // array index, or kNone (nothing changed).
  int selectVisible(int n, uint16_t refused);
  // A chosen entry: its submenu opened at (x, y) with the placement flags
  // (1), or its command sent to the form and the submenus closed (2).
  int choose(const KRFMenuItemType& e, int x, int y, uint8_t flags);
  // The keys every list menu answers alike: released, the menu key closes
  // the submenus and the bottom menu (1) and other keys are not taken (2);
  // pressed, F1 and F2 close them too (1). 0 for any other key.
  int closingKey(uint16_t key, bool down);
  // The inner offsets from the frame's corners, below a title bar of `top`
  // pixels; all 0 without a frame.
  void measureFrame(int top);
  // An entry's text in one line at x, vertically centred in the row; a
  // disabled entry in the disabled font with colour C over its row (after
  // the text: screens have 16 or 32 bits).
  void drawEntryText(const KRFMenuItemType& e, int x, int width, int alignment, const KRRect& row);

  KRFMenuListHeader header_;
  int count_ = 0;
  int visible_ = 0;
  int selected_ = kNone;
  int selectedItem_ = kNone;
  int16_t innerLeft_ = 0, innerTop_ = 0, frameWidth_ = 0, frameHeight_ = 0;

 private:
  uint16_t hidden_;
  uint16_t unreachable_;
  std::unique_ptr<KRFMenuItemType[]> plain_;
};
