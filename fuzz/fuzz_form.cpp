// The form reader over arbitrary bytes: a "qFRM" resource opened as a
// form, then laid out, drawn, handed pens and keys, and its state written
// and read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_form_app.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzform::World& w = fuzzform::world();
  // An exact-size copy, so that a read past the end shows.
  w.source->put(KRFourCC("qFRM"), 1, std::vector<uint8_t>(data, data + size));
  CKRFForm* form = new CKRFForm(w.app.get());
  if (form->open(1, 7) == 0) {
    CKRFGraphics* g = w.app->graphics();
    g->invalidateAll();
    form->prepareDraw();
    form->draw();
    g->flip();
    form->handlePen(1, form->titleRect.x, form->titleRect.y);
    form->handlePen(2, 300, 300);
    form->handlePen(0, 0, 0);
    form->handlePen(1, int16_t(form->contentRect.x + 1), int16_t(form->contentRect.y + 1));
    form->handlePen(0, int16_t(form->contentRect.x + 1), int16_t(form->contentRect.y + 1));
    form->handleKey(9, 0, 1);
    form->handleKey(65, 0, 0);
    form->update();
    g->invalidateRect(0, 0, 240, 320);
    g->clearUpdateRegion();
    g->invalidateRect(0, 0, 240, 320);
    g->buildUpdateRects();
    form->prepareDraw();
    form->draw();
    g->flip();
    g->clearUpdateRegion();

    const uint32_t n = form->getSerialisedSize();
    if (n && n < 0xFFFF) {
      std::vector<uint8_t> state(n);
      KRStream out = KRStream::writeMemory(state.data(), uint16_t(n), 4);
      if (form->saveState(&out, nullptr) == 0) {
        KRStream in = KRStream::readMemory(state.data(), uint16_t(n), 4);
        form->restoreState(&in, nullptr);
      }
    }
  }
  delete form;
  return 0;
}
