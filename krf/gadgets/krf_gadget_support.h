// Small pieces the framework's own gadgets share: reporting a failing
// status, sending an event to the form, and changing what a gadget measures
// from (its text, its font) with the old and the new rectangle redrawn.
#pragma once

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"

// The status, reported with the source file and line when it is negative.
inline KRStatus KRFReported(const CKRFObject* object, const char* source, int line, KRStatus status) {
  if (status < 0) KRFReportError(object, source, line, status);
  return status;
}

// Sends the event through the gadget's handler to the owning form.
inline void KRFPostEvent(const CKRFGadget* gadget, KRFGadgetEvent* event) {
  CKRFGadgetHandler* handler = gadget->parentHandler() ? gadget->parentHandler() : gadget->rootHandler();
  if (handler) handler->postGadgetEvent(event);
}

// Invalidates the old rectangle, makes the change, measures again and
// invalidates the new rectangle.
template <class Gadget, class Change>
void KRFRemeasure(Gadget* gadget, Change change) {
  gadget->invalidate();
  change();
  gadget->measure();
  gadget->invalidate();
}
