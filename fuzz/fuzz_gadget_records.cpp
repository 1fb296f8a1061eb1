// Gadget records read through the gadget handler's record reader (the
// on-screen keyboard's and the table's above all, whose lengths come from
// their records), then every gadget made is driven: laid out, drawn, given
// pens at its edges and corners, keys and input-method text, and its state
// saved and read back. The first byte is the record count (1 to 4); the
// rest are the records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "tests/platform/kr_image_test_util.h"

namespace {

const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};
constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'%";

class FuzzApp : public CKRFApplication {
 public:
  FuzzApp() {
    for (uint16_t i = 0; i < 868; ++i) table.values[i] = int16_t(i % 64);
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = kModes;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t code) override { return code == 68 ? &table : nullptr; }
  void installFonts(CKRFFontManager* f) { fonts_ = f; }
  KRFLayoutTable table;
};

// Images 0..31 of assorted sizes and glyphs from 64; every other id names
// no image, so it has no size.
krtest::Bytes artwork() {
  std::vector<krtest::BlobDesc> blobs;
  for (uint16_t id = 0; id < 32 + 64; ++id) {
    krtest::BlobDesc b;
    b.id = id < 32 ? id : uint16_t(64 + (id - 32));
    b.width = id < 32 ? uint16_t(1 + id % 13) : 4;
    b.height = id < 32 ? uint16_t(1 + (id * 7) % 11) : 6;
    b.pixels.assign(size_t(b.width) * b.height, 1);
    b.pixelField = uint16_t(b.pixels.size());
    blobs.push_back(std::move(b));
  }
  return krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {0, 0x07E0}, 2, blobs);
}

struct World {
  World() {
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 512;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    KRStartGraphics();
    source.put(kKRTypeBst, 1, artwork());
    app.start();
    app.graphics()->loadBlobSet(1);
    fonts = std::make_unique<CKRFFontManager>(&app);
    fonts->init(kRepertoire);
    app.installFonts(fonts.get());
    form = std::make_unique<Form>(&app);
  }
  struct Form : CKRFForm {
    explicit Form(CKRFObject* parent) : CKRFForm(parent) {}
    int handleControlEvent(KRFGadgetEvent*) override { return 1; }
  };
  krtest::ScopedSource source;
  FuzzApp app;
  std::unique_ptr<CKRFFontManager> fonts;
  std::unique_ptr<Form> form;
};

World& world() {
  static World* w = new World();  // lives to the end of the run
  return *w;
}

void drive(CKRFGadget* g, CKRFGraphics* graphics) {
  g->layout();
  graphics->invalidateAll();
  g->redraw(255);
  g->setFocus(1);
  g->redraw(100);
  const KRRect r = g->rect();
  const int xs[] = {r.x - 1, r.x, r.x + 1, r.x + r.width / 2, r.x + r.width - 1, r.x + r.width, r.x + r.width + 1};
  const int ys[] = {r.y - 1, r.y, r.y + r.height / 2, r.y + r.height, r.y + r.height + 1};
  for (int x : xs)
    for (int y : ys)
      for (uint32_t kind : {1u, 2u, 0u}) g->handlePen(kind, int16_t(x), int16_t(y));
  for (uint16_t key : {37, 38, 39, 40, 13}) g->handleKey(key, 1);
  for (uint16_t key : {16, 20, int('a'), int('5'), 8, 37, 39}) g->handleKey(key, 0);
  g->handleText(u"x");
  g->handleText(u"yz");
  if (auto* t = dynamic_cast<CKRFGadgetTable*>(g)) {
    for (int i = 0; i < 3; ++i) {
      int32_t row = t->addRow();
      if (row < 0) break;
      for (uint16_t c = 0; c < t->columnCount(); ++c) t->setCellText(c, uint16_t(row), u"ab", 1);
    }
    t->setCellFromResource(0, 0, 5, 2);
    t->layout();
  }
  g->redraw(255);
  // Saved state, written and read back.
  uint8_t buffer[4096];
  KRStream out = KRStream::writeMemory(buffer, sizeof buffer, 4);
  if (g->serialise(&out) >= 0) {
    KRStream in = KRStream::readMemory(buffer, out.position, 4);
    g->serialise(&in);
    g->layout();
    g->redraw(255);
  }
  g->setFocus(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& w = world();
  CKRFGadgetHandler root(w.form.get());
  root.setSize(240, 320);
  const uint16_t count = uint16_t(data[0] % 4 + 1);
  KRStatus status = 0;
  root.readGadgetList(count, data + 1, uint32_t(size - 1), int16_t(data[0] >> 4), 0x001F, 200, &status);
  root.layout();
  for (CKRFGadgetHandler::Node* n = root.first(); n; n = n->next) drive(n->gadget, w.app.graphics());
  w.app.graphics()->flip();
  w.app.graphics()->clearUpdateRegion();
  return 0;
}
