// A started headless application for the form fuzzers: a 240 x 320 screen
// mode, a layout table whose entry i holds 2 * i, an in-memory resource
// source, a sprite set of plain images (ids 10 to 17) and a font manager
// over their glyphs. Made once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource_format.h"
#include "tests/platform/kr_image_test_util.h"

namespace fuzzform {

// The first call to world() builds the application and later calls return the same one. The order
// of its steps matters: the backend is installed before the shell and graphics start, the sprite
// resource is stored before the application loads set 1, and the font manager comes last, over an
// application that already has its sprites. Code 68 here is the one that selectScreenMode()
// answers with the layout table.
inline const KRScreenModeEntry kModes[] = {{68, 16, 240, 320, 0}};

class FuzzApp : public CKRFApplication {
 public:
  FuzzApp() {
    for (uint16_t i = 0; i < 868; ++i) table.values[i] = int16_t(2 * i);
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = kModes;
    return 1;
  }
  // Other codes get null. The table is a member, so the pointer lasts as long as the application.
  const KRFLayoutTable* selectScreenMode(uint16_t code) override { return code == 68 ? &table : nullptr; }
  // The pointer is borrowed: World's unique_ptr owns the font manager.
  void useFonts(CKRFFontManager* f) { fonts_ = f; }
  KRFLayoutTable table;
};

// Members are destroyed in reverse order, so the fonts would go before the application they were
// made with.
struct World {
  std::unique_ptr<krtest::ScopedSource> source;
  std::unique_ptr<FuzzApp> app;
  std::unique_ptr<CKRFFontManager> fonts;
};

inline World& world() {
  // Kept by a plain pointer that is not deleted, so the World's destructor does not run at exit.
  static World* w = [] {
    auto* made = new World;
    auto backend = std::make_unique<host::HeadlessBackend>();
    backend->setClientSize(240, 320);
    host::setBackend(std::move(backend));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 512;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    KRStartGraphics();
    made->source = std::make_unique<krtest::ScopedSource>();
    std::vector<krtest::BlobDesc> blobs;
    const uint16_t sizes[][3] = {{10, 4, 4},  {11, 8, 8},  {12, 16, 8}, {13, 2, 16},
                                 {14, 10, 12}, {15, 6, 20}, {16, 20, 6}, {17, 1, 1}};
    for (const auto& s : sizes) {
      krtest::BlobDesc b;
      b.id = s[0];
      b.width = s[1];
      b.height = s[2];
      for (int p = 0; p < b.width * b.height; ++p) krtest::push16le(b.pixels, 0x07E0);
      // This counts bytes, not pixels: at two bytes a pixel, the 4 x 4 image 10 gives 32.
      b.pixelField = uint16_t(b.pixels.size());
      blobs.push_back(std::move(b));
    }
    made->source->put(kKRTypeBst, 1, krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {}, 0, blobs));
    made->source->put(krres::kTypeText, 1, {'O', 'K', 0});
    made->app = std::make_unique<FuzzApp>();
    made->app->start();
    made->app->graphics()->loadBlobSet(1);
    made->fonts = std::make_unique<CKRFFontManager>(made->app.get());
    static const char16_t kRepertoire[] = u"ABCDEFGH";
    made->fonts->init(kRepertoire);
    made->app->useFonts(made->fonts.get());
    return made;
  }();
  return *w;
}

}  // namespace fuzzform
