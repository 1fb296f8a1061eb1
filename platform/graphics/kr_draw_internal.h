// What the drawing files share among themselves.
#pragma once

#include "platform/graphics/kr_plane.h"

// Tells the draw-state hook (the drawing pipe) that drawing is about to happen
// at once, so that what is queued lands first.
void _KRBeforeImmediateDrawing();

// The text of a string resource into buffer (always terminated); the count.
struct KRResource;
size_t _KRResourceWideText(KRResource* r, char16_t* buffer, size_t capacity);

// The rows of a plane.
inline uint16_t* _KRRow16(const KRPlane* p, int y) { return p->pixels16() + size_t(y) * p->pitch; }
inline uint16_t* _KRMaskRow16(const KRPlane* p, int y) { return p->mask16() + size_t(y) * p->pitch; }
inline uint32_t* _KRRow32(const KRPlane* p, int y) { return p->pixels32() + size_t(y) * (p->pitch / 2u); }
