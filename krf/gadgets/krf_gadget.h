// The base of every widget placed in a form: identity, placement by two
// anchors, the rectangle relative to the parent handler's client area,
// focus, visibility, a value and a text, the neighbour ids that drive focus
// movement, and the services taken at create. Gadgets report to their form
// synchronously through KRFGadgetEvent.
#pragma once

#include <cstdint>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"
#include "krf/gadgets/krf_gadget_template.h"

class CKRFApplication;
class CKRFGadgetHandler;
class CKRFGraphics;
class CKRFFontManager;
class CKRFResourceManager;
class KRStream;

// Event types a gadget reports.
enum : uint32_t {
  kKRFGadgetEventButton = 1,
  kKRFGadgetEventSlider = 2,
  kKRFGadgetEventCheckbox = 4,
  kKRFGadgetEventText = 5,
  kKRFGadgetEventList = 9,
  kKRFGadgetEventTimer = 10,
  kKRFGadgetEventTable = 12,
  kKRFGadgetEventSpinner = 13,
};

// What a gadget reports to its form; valid only during the call.
struct KRFGadgetEvent {
  uint16_t gadgetId = 0xFFFF;
  uint32_t type = 0;
  uint8_t sliderValue = 0;
  uint16_t checkboxGroup = 0xFFFF;
  uint8_t checkboxValue = 0;
  uint16_t listIndex = 0;
  uint16_t listItemId = 0xFFFF;
  class CKRFGadget* listItem = nullptr;
  uint16_t tableRow = 0;
  uint8_t spinnerValue = 0;
};

// Neighbour directions.
enum : int { kKRFUp = 0, kKRFRight = 1, kKRFDown = 2, kKRFLeft = 3 };

class CKRFGadget : public CKRFObject {
 public:
  CKRFGadget();
  explicit CKRFGadget(CKRFObject* parent);
  ~CKRFGadget() override;

  // State: the visible flag (minimum version 3; an older stream leaves the
  // gadget visible).
  int16_t serialise(KRStream* stream) override;

  // Draws the gadget in its absolute rectangle at the alpha given.
  virtual void draw(const KRRect& rect, int alpha) = 0;
  // Fills the rectangle with the focus colour at the focus alpha where dirty.
  virtual void drawFocus(const KRRect& rect, int alpha);
  // Takes the services; each class copies the template's fields itself.
  virtual KRStatus create(const KRFGadgetTemplate* tmpl);
  // 1 handled, 2 not handled.
  virtual int handleKey(uint16_t key, uint8_t navigation);
  // x, y relative to the parent handler's client origin; kind 1 down, 0 up,
  // 2 move.
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  virtual int handleText(const char16_t* text);
  virtual void update() {}
  // Resolves the anchored positions; each class then sizes its rectangle.
  virtual void layout();
  virtual void remapIds(uint16_t removedId, const uint16_t removedNeighbours[4], const KRFAnchor& removedX,
                        const KRFAnchor& removedY);
  virtual int isEnabled() { return 1; }
  virtual void setValue(uint32_t value);
  virtual uint32_t getValue() { return value_; }
  // A copy of the text; null clears it.
  virtual void setText(const char16_t* text);
  virtual const char16_t* getText() { return text_; }
  // The first occurrence of the token replaced; no text: unchanged.
  virtual void replaceText(const char16_t* token, const char16_t* replacement);
  virtual CKRFGadget* getGadget() { return nullptr; }
  virtual void setFont(uint16_t font) { (void)font; }
  virtual void setAlignment(uint32_t alignment) { alignment_ = alignment; }
  // The key as the gadget's shift state makes it; only the on-screen
  // keyboard has one (the handler passes typed keys through it).
  virtual uint16_t applyShift(uint16_t key) { return key; }

  // Focus fill (when focused) and draw, in absolute coordinates.
  void redraw(int alpha);
  void invalidate();
  // The absolute rectangle grown by a pixel meets a dirty, unhidden cell.
  bool needsRedraw() const;
  void getRect(KRRect* rect) const;
  // The rectangle in screen coordinates.
  KRRect absoluteRect() const;
  // Gaining the focus tells the form (event 9).
  void setFocus(uint8_t flag);
  uint16_t getNeighbour(int direction) const;
  void setNeighbour(int direction, uint16_t id);
  void setAnchors(const KRFAnchor& x, const KRFAnchor& y);

  uint16_t id() const { return id_; }
  void setId(uint16_t id) { id_ = id; }
  uint16_t groupId() const { return groupId_; }
  bool isTabStop() const { return tabStop_ != 0; }
  bool isFocused() const { return focused_ != 0; }
  bool isVisible() const { return visible_ != 0; }
  void setVisible(int flag) { visible_ = flag ? 1 : 0; }
  const KRFAnchor& xAnchor() const { return xAnchor_; }
  const KRFAnchor& yAnchor() const { return yAnchor_; }
  const KRRect& rect() const { return rect_; }
  uint32_t alignment() const { return alignment_; }
  int16_t padding() const { return padding_; }
  CKRFApplication* application() const { return application_; }
  CKRFGadgetHandler* parentHandler() const { return parentHandler_; }
  CKRFGadgetHandler* rootHandler() const { return rootHandler_; }
  CKRFGraphics* graphics() const { return graphics_; }
  CKRFFontManager* fonts() const { return fonts_; }
  CKRFResourceManager* resources() const { return resources_; }

 protected:
  // The fields every class but the label copies from a template: id,
  // anchors, alignment, padding, focus colour and alpha, neighbours.
  void copyTemplateCommon(const KRFGadgetTemplate& tmpl);
  // Id, anchors and alignment only.
  void copyTemplatePlacement(const KRFGadgetTemplate& tmpl);
  // x from the resolved anchor and the alignment: left, centre, right.
  int16_t alignedX(int16_t width) const;

  CKRFApplication* application_ = nullptr;
  CKRFGadgetHandler* rootHandler_ = nullptr;
  CKRFGadgetHandler* parentHandler_ = nullptr;
  CKRFGraphics* graphics_ = nullptr;
  CKRFFontManager* fonts_ = nullptr;
  CKRFResourceManager* resources_ = nullptr;
  uint16_t id_ = 0xFFFF;
  uint16_t groupId_ = 0xFFFF;
  uint8_t tabStop_ = 0;
  KRFAnchor xAnchor_;
  KRFAnchor yAnchor_;
  KRRect rect_{0, 0, 0, 0};
  uint32_t alignment_ = 0;
  int16_t padding_ = 0;
  uint16_t focusColour_ = 0;
  uint8_t focusAlpha_ = 127;
  uint8_t focused_ = 0;
  uint32_t value_ = 0;
  char16_t* text_ = nullptr;
  uint16_t neighbours_[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t visible_ = 1;
};

// Alpha helpers shared by the gadgets and the frames: own + given − 255
// clamped to 0..255; own × given / 255.
int KRFAlphaAdd(int own, int given);
int KRFAlphaScale(int own, int given);
// A new[] copy of a terminated wide text (null for null or no memory);
// lengths come from KRStrLen (krf/core/krf_text.h).
char16_t* KRFCopyText(const char16_t* text);
