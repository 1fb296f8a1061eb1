// The stack of open forms of the user interface. It opens a form on top,
// routes keys, pens and text to the top form only, updates and removes
// forms at the end of every frame step (closing is always deferred: a form
// is only marked, and removed during the next step), draws them top down
// then bottom up, and saves the whole stack into a user's save database
// and rebuilds it from there.
//
// A saved form is one "Qfrm" resource of the save database (type "USER"),
// ids 0, 1, 2 ... from the bottom of the stack, big-endian:
//   0  u32 checksum over bytes 4 to the end
//   4  u16 record version (4)
//   6  u16 form id
//   8  10 bytes of class name, zero-filled
//  18  u16 language of the handler that saved it
//  20  the form's state (CKRFForm::saveState)
#pragma once

#include <cstdint>
#include <string>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CKRFForm;
class CKRFRsrcDatabase;

namespace krf_saved_form {
inline constexpr uint32_t kChecksum = 0;
inline constexpr uint32_t kVersion = 4;
inline constexpr uint32_t kFormId = 6;
inline constexpr uint32_t kClassName = 8;
inline constexpr uint32_t kClassNameSize = 10;
inline constexpr uint32_t kLanguage = 18;
inline constexpr uint32_t kHeaderSize = 20;
inline constexpr uint16_t kRecordVersion = 4;
}  // namespace krf_saved_form

// A restore that stopped at a failing record while the fallback form had
// been restored: the forms restored so far stay open, but the stack is not
// whole, so the result is a failure. It is the status of a restore that
// failed outright too; a caller tells the two apart by whether the fallback
// form is open (only then is anything left open).
inline constexpr KRStatus kKRFRestorePartial = -4;

class CKRFFormHandler : public CKRFObject {
 public:
  explicit CKRFFormHandler(CKRFObject* parent);
  // Marks every form closing and removes them all.
  ~CKRFFormHandler() override;

  // Opens the form (taking ownership) on top of the stack: -9 without a
  // form or memory; a failing open deletes the form and is returned.
  virtual KRStatus openForm(uint16_t id, CKRFForm* form, uint32_t parameter);
  // The first form with that id from the top is invalidated and marked.
  virtual void closeForm(uint16_t id);
  // From the top down, every form above the first with that id (and it too
  // when inclusive); every form when none has the id.
  virtual void closeFormsAbove(uint16_t id, int inclusive);
  // Every form invalidated and marked closing.
  virtual void closeAllForms();
  // To the top form; 2 without forms.
  virtual int handleKey(uint16_t key, uint16_t modifiers, int navigation);
  // A pen stroke belongs to the form that was on top at its pen-down: once
  // another form is on top (the box the pen-down closed is gone, or a new
  // one opened), the rest of the stroke reaches no form and answers 1. So
  // one click presses one control, never also the one beneath a closed box.
  virtual int handlePen(uint32_t kind, int16_t x, int16_t y);
  // Text input (null clears it); 2 without forms.
  virtual int handleText(const char16_t* text);
  // Every form, top down, gets setActive.
  virtual void setActiveAll(int active);
  // Top down prepareDraw, then bottom up draw.
  virtual void drawForms();
  // From the top down: a closing form is removed, every other updated.
  virtual void processClosedForms();
  // 0xFFFF when no form is open.
  virtual uint16_t getTopFormId() const;
  CKRFForm* getTopForm() const;
  // The first form with that id from the top, or null.
  CKRFForm* findForm(uint16_t id) const;
  CKRFForm* getBottomForm() const;
  // The form just above the first with that id, or null.
  CKRFForm* getFormAbove(uint16_t id) const;
  // The number of forms on the stack, closing ones included.
  uint32_t formCount() const;
  // Removes the forms marked closing at once (deferred to the walk when
  // called during processClosedForms).
  void removeClosedForms();

  // Writes every named, not closing form, bottom up, into the save
  // database (type "USER"). The new database replaces the old one only
  // when it is complete: a failure leaves the previous save as it was.
  // 0, -9, -10 (a record could not be made), or the database's status.
  virtual KRStatus saveFormStack(uint32_t creator, const std::u16string& name);
  // Rebuilds the stack from the save database, record after record, until
  // one fails (bad checksum, too short, unknown class, a class that makes
  // no form, another language for a form that is not language neutral, a
  // failing open or state). The file is only read; it is deleted afterwards
  // when deleteAfter is set and every record restored. 0 when every record
  // restored; kKRFRestorePartial (-4) when a record failed after the
  // fallback form came back (the forms this restore brought back stay open,
  // every other form is removed); -4 when a record failed otherwise (every
  // form removed); the database's own failure (-12 not found).
  virtual KRStatus restoreFormStack(uint32_t creator, const std::u16string& name, int deleteAfter,
                                    uint16_t fallbackId);

  uint16_t language() const { return language_; }
  // Counts every change of the top form (a form pushed, the top removed):
  // a press and its release went to one form when the count is unchanged.
  uint32_t topChanges() const { return topChanges_; }

 protected:
  struct Node {
    CKRFForm* form = nullptr;
    Node* above = nullptr;
    Node* below = nullptr;
  };

  // Deactivates (unless quitting), sends the closing event, unlinks,
  // activates the new top (unless quitting) and deletes.
  void removeForm(Node* node);
  Node* findNode(uint16_t id) const;
  CKRFApplication* application() const;
  bool applicationStopping() const;
  // One saved record made into an open form with its state read back; null
  // (nothing left open but a form marked closing) when it cannot be.
  CKRFForm* restoreRecord(CKRFRsrcDatabase* db, uint16_t recordId, uint32_t size);

  uint16_t language_ = 0;
  uint32_t topChanges_ = 0;
  // The top-form count at the pen-down of the stroke under way.
  uint32_t penTop_ = 0;
  bool penDown_ = false;
  Node* top_ = nullptr;
  Node* bottom_ = nullptr;
  // The end-of-frame walk is running: removal waits for it.
  bool processing_ = false;
};
