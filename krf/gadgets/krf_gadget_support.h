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

// The room a text gadget of automatic size takes from its parent handler's
// client area (the logical screen without a parent): the width from the
// anchor x, pw − x for left alignment, twice the nearer edge's distance for
// centre, x for right; the height below the anchor y, from the parent's
// height when it is known (not 0 and not itself automatic), else from the
// screen's.
int KRFAutomaticWidth(const CKRFGadget* gadget);
int KRFAutomaticHeight(const CKRFGadget* gadget);

// A three-piece frame (left cap, tiled middle, right cap) around one line
// of text, as the button and the spinner draw it. Its content width: the
// left cap alone when there is no text or no middle tile, else both caps and
// as many middle tiles as cover the text; the text's width without a left
// cap.
int KRFPieceFrameWidth(const CKRFGraphics* graphics, const uint16_t pieces[3], bool hasText, int textWidth);
// Draws it in the rectangle: the left cap inside the padding; with a
// non-empty text and a right cap, the middle tiled from the left cap up to
// the right cap (the last tile may run under it), the right cap against the
// padding, and the text centred across the rectangle in `font` (none
// without a font). Each piece at its own alpha, the text at `textAlpha`.
void KRFDrawPieceFrame(CKRFGraphics* graphics, CKRFFontManager* fonts, const KRRect& rect, int padding,
                       const uint16_t pieces[3], const int alphas[3], const char16_t* text, uint16_t font,
                       int textAlpha);

// The inclusive hit test of the gadgets that take the pen: x..x + width and
// y..y + height, both ends included.
inline bool KRFContains(const KRRect& r, int x, int y) {
  return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

// The nine frame images (normal, pressed, focused; each left, middle,
// right) and the three alphas of a button record, as the button and the
// spinner keep them.
void KRFCopyPieceFrames(const KRFGadgetTemplate::Button& look, uint16_t images[9], uint8_t alphas[3]);
