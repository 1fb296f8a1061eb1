// The form stack: opening, routing, the end-of-frame removal, drawing, and
// saving and restoring a user's stack.
#include "krf/forms/krf_form_handler.h"

#include <algorithm>
#include <new>
#include <vector>

#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form.h"
#include "krf/services/krf_database.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_resource.h"

namespace {

// Names the source in the error reports that saving and restoring make.
constexpr const char* kSource = ".\\krf_form_handler";
constexpr uint32_t kTypeSavedForm = KRFourCC("Qfrm");
constexpr uint32_t kTypeSaveDatabase = KRFourCC("USER");
// Stands for no form in getTopFormId and for no fallback in restoreFormStack. It also bounds the
// record ids there, so id 0xFFFF is never read.
constexpr uint16_t kNone = 0xFFFF;

// Only the kind is filled in; the other fields keep the defaults of KRFFormEvent. The form is
// called directly, so its code has run by the time this returns.
void sendEvent(CKRFForm* form, uint32_t kind) {
  KRFFormEvent e;
  e.kind = kind;
  form->handleFormEvent(&e);
}

}  // namespace

// The language is read once here. saveFormStack writes this copy into each record and
// restoreRecord compares records with it.
CKRFFormHandler::CKRFFormHandler(CKRFObject* parent) : CKRFObject(parent), language_(KRFGetLanguage()) {
  setType(kKRFTypeFormHandler, this);
}

CKRFFormHandler::~CKRFFormHandler() {
  // Must be cleared before the removal below: with the flag set, removeClosedForms returns at once
  // and the forms and nodes would leak.
  processing_ = false;
  for (Node* n = top_; n; n = n->below) n->form->markClosing();
  removeClosedForms();
}

CKRFApplication* CKRFFormHandler::application() const {
  // An application among the ancestors wins; the global one serves a handler that has none above
  // it.
  CKRFObject* app = findAncestor(kKRFTypeApplication);
  return app ? static_cast<CKRFApplication*>(app) : KRFGetApplication();
}

bool CKRFFormHandler::applicationStopping() const {
  CKRFApplication* app = application();
  // A requested restart counts as stopping too. Without an application the answer is false, so
  // removeForm still activates and deactivates forms.
  return app && (app->isQuitting() || app->restartRequested());
}

// ---------------------------------------------------------------------------
// The stack.

KRStatus CKRFFormHandler::openForm(uint16_t id, CKRFForm* form, uint32_t parameter) {
  // A null form is answered like exhausted memory, so a caller may pass on the result of a failed
  // allocation without testing it.
  if (!form) return kKRErrNoMemory;
  Node* node = new (std::nothrow) Node;
  if (!node) {
    delete form;
    return kKRErrNoMemory;
  }
  node->form = form;
  form->setParent(this);
  // The parent is set before this call so that open can already search its ancestors. The node is
  // linked only after success, so a failing form never appears on the stack and nothing has to be
  // unlinked.
  KRStatus st = form->open(id, parameter);
  if (st != kKROk) {
    delete form;
    delete node;
    return st;
  }
  // Read after open, not before it: if open itself pushed another form, that one ends up beneath
  // this one.
  Node* previous = top_;
  node->below = previous;
  if (previous) previous->above = node;
  else bottom_ = node;
  top_ = node;
  // Counted before deactivate and activate run, so form code called from them sees the new top
  // together with the new count.
  ++topChanges_;
  if (previous) previous->form->deactivate();
  form->activate();
  return kKROk;
}

// With duplicate ids the uppermost form wins. Forms already marked closing are still found until
// they are removed.
CKRFFormHandler::Node* CKRFFormHandler::findNode(uint16_t id) const {
  for (Node* n = top_; n; n = n->below)
    if (n->form->id() == id) return n;
  return nullptr;
}

void CKRFFormHandler::closeForm(uint16_t id) {
  if (Node* n = findNode(id)) {
    // Only the area and the mark change here. The form stays on the stack until a removal pass, so
    // a form may close itself from its own code without being deleted under it.
    n->form->invalidate();
    n->form->markClosing();
  }
}

void CKRFFormHandler::closeFormsAbove(uint16_t id, int inclusive) {
  Node* target = findNode(id);
  for (Node* n = top_; n; n = n->below) {
    // An unknown id leaves target null, which no node equals, so the walk marks everything down to
    // the bottom. With forms 1, 2, 3 from the bottom, id 1 marks 3 and 2, and form 1 as well when
    // inclusive.
    if (n == target) {
      if (inclusive) {
        n->form->invalidate();
        n->form->markClosing();
      }
      break;
    }
    n->form->invalidate();
    n->form->markClosing();
  }
}

void CKRFFormHandler::closeAllForms() {
  for (Node* n = top_; n; n = n->below) {
    n->form->invalidate();
    n->form->markClosing();
  }
}

void CKRFFormHandler::removeForm(Node* node) {
  CKRFForm* form = node->form;
  // Read once before any form code runs, so the deactivation here and the activation below follow
  // the same answer.
  const bool stopping = applicationStopping();
  if (!stopping) form->deactivate();
  // Sent while the form is still linked, so its code can still find it and its neighbours through
  // the handler.
  sendEvent(form, kKRFFormClosing);
  if (node->above) node->above->below = node->below;
  if (node->below) node->below->above = node->above;
  if (bottom_ == node) bottom_ = node->above;
  if (top_ == node) {
    ++topChanges_;
    top_ = node->below;
    // The closed form is unlinked but not yet deleted at this point, so the new top's code already
    // sees the finished stack.
    if (top_ && !stopping) top_->form->activate();
  }
  delete form;
  delete node;
}

void CKRFFormHandler::removeClosedForms() {
  // During the end-of-frame walk the walk itself removes them.
  if (processing_) return;
  Node* n = top_;
  while (n) {
    // Taken before the removal, because removeForm deletes n.
    Node* below = n->below;
    if (n->form->isClosing()) removeForm(n);
    n = below;
  }
}

void CKRFFormHandler::processClosedForms() {
  if (processing_) return;
  processing_ = true;
  // The walk starts from the present top, so a form opened by an update lands above it and is
  // first updated in the next walk. While processing_ is set, removal requested from form code is
  // refused, which keeps the saved below pointer valid.
  Node* n = top_;
  while (n) {
    Node* below = n->below;
    if (n->form->isClosing()) removeForm(n);
    else n->form->update();
    n = below;
  }
  processing_ = false;
}

int CKRFFormHandler::handleKey(uint16_t key, uint16_t modifiers, int navigation) {
  return top_ ? top_->form->handleKey(key, modifiers, uint8_t(navigation)) : 2;
}

int CKRFFormHandler::handlePen(uint32_t kind, int16_t x, int16_t y) {
  constexpr uint32_t kPenUp = 0, kPenDown = 1;
  if (kind == kPenDown) {
    penDown_ = true;
    // A press at count 5 stores 5. If it gets a box removed, the count becomes 6, so the release
    // is answered 1 without reaching a form, and it ends the stroke.
    penTop_ = topChanges_;
  } else if (penDown_ && penTop_ != topChanges_) {
    if (kind == kPenUp) penDown_ = false;
    return 1;
  }
  // Cleared before the form is called, so the stroke is over even if the release opens or closes
  // forms.
  if (kind == kPenUp) penDown_ = false;
  return top_ ? top_->form->handlePen(kind, x, y) : 2;
}

int CKRFFormHandler::handleText(const char16_t* text) { return top_ ? top_->form->handleText(text) : 2; }

void CKRFFormHandler::setActiveAll(int active) {
  for (Node* n = top_; n; n = n->below) n->form->setActive(active);
}

void CKRFFormHandler::drawForms() {
  // Every form finishes its preparation before the first one draws; drawing then runs upwards so
  // that upper forms cover lower ones.
  for (Node* n = top_; n; n = n->below) n->form->prepareDraw();
  for (Node* n = bottom_; n; n = n->above) n->form->draw();
}

uint16_t CKRFFormHandler::getTopFormId() const { return top_ ? top_->form->id() : kNone; }

CKRFForm* CKRFFormHandler::getTopForm() const { return top_ ? top_->form : nullptr; }

CKRFForm* CKRFFormHandler::findForm(uint16_t id) const {
  Node* n = findNode(id);
  return n ? n->form : nullptr;
}

CKRFForm* CKRFFormHandler::getBottomForm() const { return bottom_ ? bottom_->form : nullptr; }

// Null both for an unknown id and for the top form, which has nothing above it.
CKRFForm* CKRFFormHandler::getFormAbove(uint16_t id) const {
  Node* n = findNode(id);
  return n && n->above ? n->above->form : nullptr;
}

uint32_t CKRFFormHandler::formCount() const {
  uint32_t count = 0;
  for (Node* n = top_; n; n = n->below) ++count;
  return count;
}

// ---------------------------------------------------------------------------
// Saving.
//
// The records are built in the opened database's memory and the file is
// written once, whole, by the database's save (a temporary file renamed over
// the old one). Until then the previous save stays on storage untouched; a
// save that fails anywhere drops what it built.

KRStatus CKRFFormHandler::saveFormStack(uint32_t creator, const std::u16string& name) {
  CKRFRsrcDatabase* db = new (std::nothrow) CKRFRsrcDatabase;
  if (!db || !db->valid()) {
    delete db;
    KRFReportError(this, kSource, 270, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  CKRResourceDatabaseWin32* file = db->platform();
  bool fresh = false;
  KRStatus st = db->open(name, creator, kTypeSaveDatabase, false);
  if (st == kKROk) {
    // The new save replaces every resource of the old one.
    uint32_t type;
    uint16_t id;
    uint32_t size;
    // Index 0 is asked for each time because the list shrinks with every removal. A refused
    // removal must leave the loop, or the same resource would come back forever.
    while (file->resourceAt(0, type, id, size)) {
      if (file->removeResource(type, id) != kKROk) break;
    }
  } else {
    fresh = true;
    st = db->create(name, creator, kTypeSaveDatabase);
    if (st == kKROk) st = db->open(name, creator, kTypeSaveDatabase, false);
    if (st != kKROk) {
      delete db;
      return st;
    }
  }
  // Abandoning: nothing built reaches storage. A database made just now
  // for this save goes again; an old one keeps its file as it was.
  auto abandon = [&](KRStatus status) {
    if (fresh) {
      db->deleteDatabase();
    } else {
      file->unloadAll();
      db->close();
    }
    delete db;
    return status;
  };

  // Every form is told before the first size is measured, so state changed in response is still
  // counted. Unnamed and closing forms hear it too, though they get no record.
  for (Node* n = bottom_; n; n = n->above) sendEvent(n->form, kKRFFormBeforeSave);

  uint16_t recordId = 0;
  for (Node* n = bottom_; n; n = n->above) {
    CKRFForm* form = n->form;
    // The name is what restoreRecord passes to createByName, so a form without one could not be
    // made again.
    if (!form->name()[0] || form->isClosing()) continue;
    const uint32_t size = form->getSerialisedSize() + krf_saved_form::kHeaderSize;
    // The stream takes a 16-bit length. A state of 65515 bytes plus the 20-byte header gives 65535
    // and passes; one byte more abandons the whole save.
    if (size > 0xFFFF) return abandon(kKRErrOverrun);
    uint8_t one = 0;
    if (db->addResource(kTypeSavedForm, recordId, 1, &one) != kKROk ||
        db->resizeResource(kTypeSavedForm, recordId, size) != kKROk)
      return abandon(kKRErrOverrun);
    uint8_t* data = db->getResource(kTypeSavedForm, recordId);
    if (!data) return abandon(kKRErrOverrun);
    KRStream s = KRStream::resource(db, data, uint16_t(size), true, krf_saved_form::kRecordVersion);
    uint32_t zero = 0;
    uint16_t version = krf_saved_form::kRecordVersion;
    uint16_t formId = form->id();
    uint8_t className[krf_saved_form::kClassNameSize] = {};
    KRStrNCopyAscii(reinterpret_cast<char*>(className), form->name(), sizeof className);
    uint16_t language = language_;
    // Zero holds the place of the checksum, which can only be computed once the rest is written.
    // The fields take 4 + 2 + 2 + 10 + 2 = 20 bytes, and restoreRecord reads them in this same
    // order.
    st = KRStreamSerialiseLong(&s, zero, 0);
    if (st >= 0) st = KRStreamSerialiseWord(&s, version, 0);
    if (st >= 0) st = KRStreamSerialiseWord(&s, formId, 0);
    if (st >= 0) st = KRStreamSerialiseBytes(&s, className, sizeof className, 0);
    if (st >= 0) st = KRStreamSerialiseWord(&s, language, 0);
    if (st >= 0) st = form->saveState(&s, db);
    if (st < 0) return abandon(kKRErrOverrun);
    // The custom state may have added resources: take the record again.
    data = db->getResource(kTypeSavedForm, recordId);
    if (!data || db->put32(data, krf_saved_form::kChecksum, KRComputePrefsChecksum(data, size)) != kKROk)
      return abandon(kKRErrOverrun);
    db->releaseResource(kTypeSavedForm, recordId);
    // Advances only for forms that were written, so skipped forms leave no gap; restoreFormStack
    // takes the first missing id as the end.
    ++recordId;
  }

  if (db->save() != kKROk) return abandon(kKRErrOverrun);
  db->close();
  delete db;
  // Sent only once the file is written and closed; an abandoned save returns before this.
  for (Node* n = bottom_; n; n = n->above) sendEvent(n->form, kKRFFormAfterSave);
  return kKROk;
}

// ---------------------------------------------------------------------------
// Restoring.

CKRFForm* CKRFFormHandler::restoreRecord(CKRFRsrcDatabase* db, uint16_t recordId, uint32_t size) {
  // The lower bound guarantees a whole header, which is why the header reads further down go
  // unchecked. The upper bound keeps the 16-bit length from being cut.
  if (size < krf_saved_form::kHeaderSize || size > 0xFFFF) return nullptr;
  uint8_t* data = db->getResource(kTypeSavedForm, recordId);
  if (!data) return nullptr;
  KRStream s = KRStream::resource(db, data, uint16_t(size), false, krf_saved_form::kRecordVersion);
  uint32_t checksum = 0;
  // Reads the first field and compares it before any other field is used, so a damaged record
  // creates no object.
  if (KRStreamSerialiseLong(&s, checksum, 0) < 0 || checksum != KRComputePrefsChecksum(data, size)) return nullptr;
  uint16_t version = 0, formId = 0, language = 0;
  // Terminated here whatever the record holds.
  char className[krf_saved_form::kClassNameSize + 1] = {};
  KRStreamSerialiseWord(&s, version, 0);
  // From here on the stream carries the record's own version, so reads that depend on a version go
  // by what was saved.
  s.version = version;
  KRStreamSerialiseWord(&s, formId, 0);
  KRStreamSerialiseBytes(&s, reinterpret_cast<uint8_t*>(className), krf_saved_form::kClassNameSize, 0);
  KRStreamSerialiseWord(&s, language, 0);

  CKRFApplication* app = application();
  CKRFObject* object = app ? app->createByName(className) : nullptr;
  if (!object) return nullptr;
  // Only a class that really makes a form is opened as one.
  CKRFForm* form = object->typeId() == kKRFTypeForm ? dynamic_cast<CKRFForm*>(object) : nullptr;
  if (!form) {
    delete object;
    return nullptr;
  }
  // The form is not on the stack yet, so deleting it is enough.
  if (language != language_ && !form->isLanguageNeutral()) {
    delete form;
    return nullptr;
  }
  // On failure openForm has already deleted the form, so it must not be touched here.
  if (openForm(formId, form, 0) != kKROk) return nullptr;
  // Code run while opening may have pushed another form on top; the record then counts as failed.
  // The stack owns the form by now, so it is not deleted here.
  if (getTopForm() != form) return nullptr;
  sendEvent(form, kKRFFormBeforeRestore);
  if (form->restoreState(&s, db) < 0) {
    // A form whose state could not be read is not kept, whatever its id.
    form->invalidate();
    form->markClosing();
    return nullptr;
  }
  sendEvent(form, kKRFFormAfterRestore);
  return form;
}

KRStatus CKRFFormHandler::restoreFormStack(uint32_t creator, const std::u16string& name, int deleteAfter,
                                          uint16_t fallbackId) {
  CKRFRsrcDatabase* db = new (std::nothrow) CKRFRsrcDatabase;
  if (!db || !db->valid()) {
    delete db;
    KRFReportError(this, kSource, 384, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  // Opened to read only: a lazily read database never writes its file.
  KRStatus st = db->platform()->open(name, creator, kTypeSaveDatabase, true, false);
  if (st != kKROk) {
    delete db;
    return st;
  }
  std::vector<CKRFForm*> restored;
  for (uint16_t id = 0; id < kNone; ++id) {
    const uint32_t size = db->platform()->getResourceSize(kTypeSavedForm, id);
    // Size 0 marks the end of the records, so a database without any restores nothing and still
    // succeeds.
    if (size == 0) break;
    CKRFForm* form = restoreRecord(db, id, size);
    db->releaseResource(kTypeSavedForm, id);
    if (form) {
      restored.push_back(form);
      continue;
    }
    // The restore stops at this record. When the fallback form came back,
    // the forms this restore brought back stay open (every other form
    // closes); otherwise every form closes. Either way the stack is not
    // whole: the result is a failure and the save is kept for another try.
    db->close();
    delete db;
    // If the fallback is the form of record 0 and record 2 fails, the forms of records 0 and 1
    // stay. If record 0 itself fails, restored is empty and every form closes, including those
    // open before the restore.
    const bool keep = fallbackId != kNone && std::any_of(restored.begin(), restored.end(), [&](CKRFForm* f) {
                        return f->id() == fallbackId;
                      });
    for (Node* n = top_; n; n = n->below) {
      if (keep && std::find(restored.begin(), restored.end(), n->form) != restored.end()) continue;
      n->form->invalidate();
      n->form->markClosing();
    }
    // Takes effect at once, except when the restore was started from the end-of-frame walk; the
    // marked forms then wait for the walk.
    removeClosedForms();
    return keep ? kKRFRestorePartial : kKRErrSizeMismatch;
  }
  if (deleteAfter) db->deleteDatabase();
  else db->close();
  delete db;
  return kKROk;
}
