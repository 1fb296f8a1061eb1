// The menu reader and the menus built from what it read. The input holds
// two "qMNU" resources (ids 1 and 2, so that items may open each other, or
// themselves) and a script of keys and pens: u16 length and bytes of the
// first, u16 length and bytes of the second, then three bytes a step (the
// step's kind, x, y). The form's menu is the first; every step is offered to
// the form, which routes it to its menus, and each frame purges and draws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu_format.h"
#include "krf/menus/krf_menu_handler.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/storage/kr_resource_format.h"
#include "platform/shell/kr_startup.h"
#include "tests/platform/kr_image_test_util.h"

namespace {

const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};
constexpr uint16_t kFormId = 1000;
constexpr char16_t kRepertoire[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

class FuzzApp : public CKRFApplication {
 public:
  FuzzApp() {
    for (uint16_t i = 0; i < 868; ++i) table.values[i] = int16_t(i % 40);
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = kModes;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t) override { return &table; }
  void useFonts(CKRFFontManager* f) { fonts_ = f; }
  KRFLayoutTable table;
};

// The form tries what a game form might do in its command: change an
// item's flags, close submenus, remove every menu.
class FuzzForm : public CKRFForm {
 public:
  explicit FuzzForm(CKRFObject* parent) : CKRFForm(parent) {}
  int handleCommandEvent(KRFMenuCommandEvent* e) override {
    switch ((e->commandId ^ e->kind) % 7) {
      case 0: setMenuItemFlags(e->commandId, 0x0400); break;
      case 1: closeSubmenus(); break;
      case 2: removeMenus(); break;
      case 3: setMenuItemFlags(e->commandId, 0x0100); break;
      default: break;
    }
    return 1;
  }
};

struct World {
  host::HeadlessBackend* headless = nullptr;
  std::unique_ptr<krtest::ScopedSource> source;
  std::unique_ptr<FuzzApp> app;
  std::unique_ptr<CKRFFontManager> fonts;

  World() {
    auto b = std::make_unique<host::HeadlessBackend>();
    headless = b.get();
    headless->setClientSize(240, 320);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 512;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    KRStartGraphics();
    source = std::make_unique<krtest::ScopedSource>();
    // Images 0 to 63 of assorted sizes (some of no width), glyphs from 100.
    std::vector<krtest::BlobDesc> art;
    for (uint16_t i = 0; i < 64; ++i) {
      krtest::BlobDesc s;
      s.id = i;
      s.width = uint16_t(i % 9 == 0 ? 0 : 1 + i % 13);
      s.height = uint16_t(1 + i % 11);
      s.pixels.assign(size_t(s.width) * s.height, uint8_t(1 + i % 3));
      s.pixelField = uint16_t(s.pixels.size());
      art.push_back(std::move(s));
    }
    for (uint16_t p = 0; kRepertoire[p]; ++p) {
      krtest::BlobDesc s;
      s.id = uint16_t(100 + p);
      s.width = 3;
      s.height = 5;
      s.pixels.assign(15, 1);
      s.pixelField = 15;
      art.push_back(std::move(s));
    }
    source->put(kKRTypeBst, 1, krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {0, 0xF800, 0x07E0, 0x001F}, 4, art));
    app = std::make_unique<FuzzApp>();
    app->start();
    app->graphics()->loadBlobSet(1);
    fonts = std::make_unique<CKRFFontManager>(app.get());
    fonts->init(kRepertoire);
    app->useFonts(fonts.get());
    // Texts 1 to 8.
    for (uint16_t id = 1; id <= 8; ++id) {
      std::vector<uint8_t> text(size_t(id), uint8_t('A' + id));
      text.push_back(0);
      source->put(krres::kTypeText, id, text);
    }
    // A plain form naming menu 1.
    namespace r = krf_form_resource;
    std::vector<uint8_t> form(r::kHeaderSize + 6, 0xFF);
    form[r::kBackgroundAlpha] = 255;
    be::put16(&form[r::kContentWidth], 20);
    be::put16(&form[r::kContentHeight], 20);
    be::put16(&form[r::kMenu], 1);
    be::put16(&form[r::kFlags], 0);
    be::put16(&form[r::kHeaderSize + 4], 0);
    source->put(KRFourCC("qFRM"), kFormId, form);
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  KRCursor in(data, size);
  for (uint16_t id = 1; id <= 2; ++id) {
    const uint16_t n = in.be16();
    const size_t take = n < in.remaining() ? n : in.remaining();
    const uint8_t* p = in.bytes(take);
    w.source->put(krf_menu_resource::kType, id, p ? std::vector<uint8_t>(p, p + take) : std::vector<uint8_t>());
  }

  FuzzForm form(w.app.get());
  if (form.open(kFormId, 0) < 0) return 0;
  form.activate();
  static const uint16_t kKeys[] = {13, 37, 38, 39, 40, 112, 113, 261};
  int steps = 0;
  while (in.remaining() >= 3 && steps++ < 64) {
    const uint8_t kind = in.u8();
    const int16_t x = int16_t(in.u8() - 8);
    const int16_t y = int16_t(in.u8() * 320 / 255 - 4);
    switch (kind % 6) {
      case 0: form.handleKey(kKeys[(kind / 6) % 8], 0, 1); break;
      case 1: form.handlePen(kind & 0x80 ? 2 : 1, x, y); break;
      case 2: form.handlePen(0, x, y); break;
      case 3: form.handlePen(2, x, y); break;
      case 4:
        w.headless->advanceMs(uint64_t(kind) * 10);
        w.app->metrics()->step();
        form.update();
        break;
      default:
        if ((kind & 0x20) && form.menuHandler()) {
          // A look of assorted images, texts and heights.
          KRFMenuState state = KRFMenuState::defaults();
          for (int i = 0; i < KRFMenuState::kWords; ++i)
            state.words[i] = ((x + i * y) & 7) == 0 ? 0xFFFF : uint16_t((x * 7 + y + i) % 70);
          form.menuHandler()->setMenuState(state);
        }
        w.app->graphics()->invalidateAll();
        if (CKRFMenuHandler* h = form.menuHandler()) {
          h->setAnimated(kind & 0x40);
          h->drawMenus();
        }
        w.app->graphics()->flip();
        w.app->graphics()->clearUpdateRegion();
        break;
    }
  }
  form.update();
  return 0;
}
