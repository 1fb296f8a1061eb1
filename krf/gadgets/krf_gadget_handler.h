// The container of gadgets: the root of every form's gadgets, and the group
// gadget nested inside another handler. It keeps its children in creation
// order, lays them out in its client rectangle, draws an optional
// background, nine-piece frame and caption behind them, routes pen, key and
// text input to them, moves the focus along their neighbour chains, reports
// their events to the owning form, remaps references when a gadget goes, and
// saves and restores their state. It also reads the gadget records of a form
// resource into gadgets.
#pragma once

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFForm;
struct KRFFormEvent;

class CKRFGadgetHandler : public CKRFGadget {
 public:
  // A node of the children list.
  // A node of the children list. A node removed while an event is being
  // handled is unlinked and marked at once but kept (with its gadget) until
  // the outermost dispatch has returned, so a walk standing on it can go on.
  struct Node {
    CKRFGadget* gadget = nullptr;
    Node* previous = nullptr;
    Node* next = nullptr;
    bool removed = false;
    Node* nextRemoved = nullptr;
  };

  // Counts input and event dispatches in progress on the root handler. A
  // gadget removed meanwhile is only unlinked; the outermost dispatch deletes
  // it once everything that may still stand on it has returned. Event posts
  // count but leave the deleting to the dispatch around them (or the next
  // one). Gadgets that hand input to gadgets of their own (the list's items)
  // hold one on that handler around the call.
  class DispatchScope {
   public:
    explicit DispatchScope(CKRFGadgetHandler* handler, bool purge = true)
        : root_(handler->getRootHandler()), purge_(purge) {
      ++root_->dispatchDepth_;
    }
    ~DispatchScope() {
      if (--root_->dispatchDepth_ == 0 && purge_) root_->purgeRemoved();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

   private:
    CKRFGadgetHandler* root_;
    bool purge_;
  };

  // Runs create without a template; a handler without a parent handler finds
  // its owning form (the closest ancestor of type 8).
  explicit CKRFGadgetHandler(CKRFObject* parent);
  ~CKRFGadgetHandler() override;

  // The gadget state block: the visible flag, the child count, the focused
  // id, the caption as a counted string, then each child's class name (10
  // bytes) and state. A count or name that differs from the live children
  // gives -50.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  void drawFocus(const KRRect&, int) override {}
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  int handleKey(uint16_t key, uint8_t navigation) override;
  int handlePen(uint32_t kind, int16_t x, int16_t y) override;
  int handleText(const char16_t* text) override;
  void update() override;
  void layout() override;
  void remapIds(uint16_t removedId, const uint16_t removedNeighbours[4], const KRFAnchor& removedX,
                const KRFAnchor& removedY) override;
  void setValue(uint32_t) override {}
  uint32_t getValue() override { return 0; }
  void setText(const char16_t*) override {}
  const char16_t* getText() override { return nullptr; }
  void replaceText(const char16_t*, const char16_t*) override {}
  CKRFGadget* getGadget() override { return this; }

  // Children. addGadget takes ownership also when it fails (the gadget is
  // then deleted): -1 for null, -9 without memory, or create's status.
  KRStatus addGadget(const KRFGadgetTemplate* tmpl, CKRFGadget* gadget);
  // 0, or -1 when no handler holds the id. Removal during the gadget's own
  // event is deferred until the event has returned.
  KRStatus removeGadget(uint16_t id);
  void removeAllGadgets();
  // Height 0xFFFF: fit to the children.
  void setSize(int16_t width, int16_t height);

  // Lookups (nested groups searched unless noted).
  Node* findNode(uint16_t id, bool nested) const;
  Node* getNodeAt(uint16_t index) const;
  uint16_t indexOfId(uint16_t id) const;  // this list only; 0xFFFF absent
  // The gadget's own getGadget, null when absent.
  CKRFGadget* getGadget(uint16_t id) const;
  bool getGadgetRect(uint16_t id, KRRect* rect) const;
  void setGadgetValue(uint16_t id, uint32_t value);
  uint32_t getGadgetValue(uint16_t id) const;
  void setGadgetText(uint16_t id, const char16_t* text);
  const char16_t* getGadgetText(uint16_t id) const;
  void replaceGadgetText(uint16_t id, const char16_t* token, const char16_t* text);
  void setGadgetFont(uint16_t id, uint16_t font);
  void showGadget(uint16_t id, int visible);
  int isGadgetVisible(uint16_t id) const;
  void setGadgetAnchors(uint16_t id, const KRFAnchor& x, const KRFAnchor& y);
  void layoutGadget(uint16_t id);
  uint16_t getGadgetNeighbour(uint16_t id, int direction) const;
  void selectInGroup(uint16_t groupId, uint16_t chosenId);
  void getChildrenBounds(KRRect* rect) const;

  // Focus.
  // 0xFFFF: the first tab stop. Hides the gadget base's setFocus(flag): a
  // handler never takes the focus itself.
  void setFocus(uint16_t id);
  uint16_t getFocusId() const;
  int moveFocus(uint16_t key);
  void moveFocusFrom(uint16_t id);
  CKRFGadget* findFirstFocusable() const;
  CKRFGadget* findNextInTabOrder(uint16_t id) const;
  CKRFGadget* findFirstInTabOrder() const;

  // Events and services.
  int postGadgetEvent(KRFGadgetEvent* event);
  int postFormEvent(KRFFormEvent* event);
  CKRFGadgetHandler* getRootHandler();
  bool isFormInteractive() const;
  bool hasAutoHeight() const { return requestedHeight_ == -1; }
  void getAbsoluteOrigin(KRRect* rect) const;
  const KRRect& clientRect() const { return client_; }
  CKRFForm* form() const { return form_; }
  CKRFGadget* keyboard() const { return keyboard_; }
  uint16_t count() const { return count_; }
  // Children here and in nested groups.
  uint32_t totalCount() const;
  Node* first() const { return first_; }
  int16_t captionBottom() const { return captionBottom_; }

  // Reading a form resource's gadget records into this handler: `count`
  // records from `data` (at most `size` bytes). Returns the bytes consumed;
  // a kind of 0 or above 15 ends the list there. *status (when given) is 0,
  // or -4 when a record runs past the data, a layout index lies outside the
  // table or groups nest deeper than eight.
  uint32_t readGadgetList(uint16_t count, const uint8_t* data, uint32_t size, int16_t padding, uint16_t focusColour,
                          uint8_t focusAlpha, KRStatus* status = nullptr, int depth = 0);

 private:
  struct RecordContext;
  struct ListArgs;

  // Record readers (krf_gadget_records.cpp): each decodes one record of the
  // context and adds its gadget; the result is the record's length.
  uint32_t readList(uint16_t count, const uint8_t* data, uint32_t size, const ListArgs& args, int depth, bool add,
                    KRStatus* status);
  bool readRecordHeader(RecordContext& c, KRFGadgetTemplate* tmpl);
  uint32_t readButtonRecord(RecordContext& c);
  uint32_t readSliderbarRecord(RecordContext& c);
  uint32_t readLabelRecord(RecordContext& c);
  uint32_t readCheckboxRecord(RecordContext& c);
  uint32_t readTextEntryRecord(RecordContext& c);
  uint32_t readKeyboardRecord(RecordContext& c);
  uint32_t readGraphicRecord(RecordContext& c);
  uint32_t readURLRecord(RecordContext& c);
  uint32_t readListRecord(RecordContext& c);
  uint32_t readTimerRecord(RecordContext& c);
  uint32_t readScrollTextRecord(RecordContext& c);
  uint32_t readTableRecord(RecordContext& c);
  uint32_t readSpinnerRecord(RecordContext& c);
  uint32_t readGroupRecord(RecordContext& c);
  uint32_t readDividerRecord(RecordContext& c);
  // Makes the gadget of the template's kind through the class registry and
  // adds it; true when it was added.
  bool addRegistered(RecordContext& c, const KRFGadgetTemplate& tmpl);
  char16_t* loadString(uint16_t id) const;

  // Removal and focus helpers.
  void unlink(Node* node);
  void discard(Node* node);
  void purgeRemoved();
  bool containsNode(const Node* node) const;
  void moveFocusOff(const Node* node);
  void setFocusNode(Node* node);
  int lineHeight(uint16_t font) const;
  bool frameDrawn() const;
  bool captionDrawn() const;

  uint16_t dispatchDepth_ = 0;
  Node* removedNodes_ = nullptr;
  CKRFForm* form_ = nullptr;
  CKRFGadget* keyboard_ = nullptr;
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node* focused_node_ = nullptr;
  uint16_t count_ = 0;
  int16_t requestedWidth_ = -1;
  int16_t requestedHeight_ = -1;
  int16_t captionBottom_ = 0;
  KRRect client_{0, 0, 0, 0};
  uint16_t frameImages_[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t frameAlpha_ = 0;
  uint16_t backgroundColour_ = 0;
  uint8_t backgroundAlpha_ = 0;
  uint16_t captionFont_ = 0xFFFF;
  uint16_t captionAlpha_ = 0;
  uint16_t captionId_ = 0xFFFF;
};
