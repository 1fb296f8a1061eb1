// The built data set (the build's data folder) as tests see it: a catalogue
// of its files (forms, sprite sets with their blob ids, id remapping, the
// graphics modes offered), and a headless application started over it in
// one screen mode with the game's layout tables, start sprite sets, glyph
// sets and font manager.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layout/app_layout_index.h"
#include "game/core/app_application.h"
#include "game/core/app_font_manager.h"
#include "host/bytes.h"
#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_format.h"
#include "platform/storage/kr_resource_source.h"
#include "support/temp_dir.h"

namespace datasettest {

inline const std::string kDataFolder = std::string(VANTELO_BUILD_DIR) + "/data";

inline constexpr uint32_t kTypeForm = KRFourCC("qFRM");
inline constexpr uint32_t kTypeBst = KRFourCC("qBST");

struct SpriteSet {
  std::string file;
  uint16_t id = 0;
  std::vector<uint16_t> blobs;
};

struct Catalogue {
  std::vector<std::string> files;                               // paths of the .pdb files
  std::vector<std::pair<std::string, uint16_t>> forms;          // file name, form id
  std::vector<SpriteSet> sets;
  std::vector<KRRemapEntry> remaps;
  std::set<uint16_t> modes;                                     // of every "qGML"
  std::vector<std::string> faults;                              // resources that did not read
};

// The blob ids of a "qBST"; false when its header or entries do not fit.
inline bool blobIdsOf(const uint8_t* data, uint32_t size, std::vector<uint16_t>& out) {
  KRBstHeader h;
  if (!KRReadBstHeader(data, size, &h) || h.blobCount < 0) return false;
  const uint64_t entries = uint64_t(h.paletteOffset) + 2u * uint64_t(h.paletteEntries());
  if (entries + uint64_t(h.blobCount) * kKRBstEntrySize > size) return false;
  for (int i = 0; i < h.blobCount; ++i) out.push_back(KRReadBstEntry(data + entries + size_t(i) * kKRBstEntrySize, false).id);
  return true;
}

inline Catalogue readCatalogue(const std::string& folder = kDataFolder) {
  Catalogue c;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".pdb") c.files.push_back(e.path().string());
  std::sort(c.files.begin(), c.files.end());
  for (const std::string& path : c.files) {
    const std::string file = std::filesystem::path(path).filename().string();
    CKRResourceDatabaseWin32 db;
    if (db.openPath(path, false) != kKROk) {
      c.faults.push_back(file + ": does not open");
      continue;
    }
    for (uint32_t i = 0; i < db.resourceCount(); ++i) {
      uint32_t type = 0, size = 0;
      uint16_t id = 0;
      if (!db.resourceAt(i, type, id, size)) continue;
      const uint8_t* data = db.getResource(type, id);
      if (!data && size) {
        c.faults.push_back(file + ": a resource does not read");
        continue;
      }
      if (type == kTypeForm) {
        c.forms.emplace_back(file, id);
      } else if (type == kTypeBst) {
        SpriteSet s{file, id, {}};
        if (!blobIdsOf(data, size, s.blobs)) c.faults.push_back(file + ": sprite set " + std::to_string(id) + " is damaged");
        c.sets.push_back(std::move(s));
      } else if (type == krres::kTypeRemapList) {
        std::vector<KRRemapEntry> r;
        if (KRParseRemapList(data, size, r) < 0) c.faults.push_back(file + ": its id remapping is damaged");
        c.remaps.insert(c.remaps.end(), r.begin(), r.end());
      } else if (type == krres::kTypeGraphicsModeList) {
        std::vector<uint16_t> m;
        if (KRParseGraphicsModeList(data, size, m) < 0) c.faults.push_back(file + ": its mode list is damaged");
        c.modes.insert(m.begin(), m.end());
      }
    }
  }
  return c;
}

// The screen sizes of the modes.
struct ModeSize {
  uint16_t code;
  uint16_t width, height;
};
inline constexpr ModeSize kModeSizes[] = {{67, 240, 240}, {68, 240, 320}, {69, 320, 240}, {70, 320, 320},
                                          {74, 480, 640}, {75, 640, 480}, {90, 480, 800}, {91, 800, 480}};
inline const ModeSize* modeSize(uint16_t code) {
  for (const ModeSize& m : kModeSizes)
    if (m.code == code) return &m;
  return nullptr;
}

// The application: the game's, started as far as the framework starts it
// (its forms find the game's application above them), in one screen mode
// with the game's layout table for it.
class DataSetApp : public CAppApplication {
 public:
  explicit DataSetApp(const ModeSize& m) : mode_{m.code, 16, m.width, m.height, 0} {}
  KRStatus start() override { return CKRFApplication::start(); }
  KRStatus registerClasses() override { return CKRFApplication::registerClasses(); }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = &mode_;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t code) override {
    for (int i = 0; i < kAppLayoutModeCount; ++i)
      if (kAppLayoutModes[i] == code) return &kAppLayoutTables[i];
    return nullptr;
  }
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  void setFontManager(CKRFFontManager* fonts) { fonts_ = fonts; }

  std::vector<std::string> reports;

 private:
  KRScreenModeEntry mode_;
};

// The sets the program loads at start, and its glyph sets.
inline constexpr int kStartSets[] = {0, 1, 128, 3, 4, 5, 131, 121, 124, 8};
inline constexpr int kGlyphSets[] = {910, 911, 912, 913, 914};

// A headless application started over the data folder in one mode. What
// the start could not load is in `missing`.
class DataSetRig {
 public:
  explicit DataSetRig(const ModeSize& m, const std::string& folder = kDataFolder) {
    // Whatever the forms save lands in a folder of the test's own.
    setenv("VANTELO_SaveDir", saves.path().c_str(), 1);
    auto b = std::make_unique<host::HeadlessBackend>();
    headless = b.get();
    headless->setClientSize(m.width, m.height);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = 5000;
    KRGetStartupRecord().spriteSetSlots = 150;
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    KRGetResourceManager().clear();
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".pdb") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
      if (CKRResourceSourcePDB* s = CKRResourceSourcePDB::fromPath(f, false)) KRGetResourceManager().addSource(s);
    started = KRStartGraphics() == 0;
    app = std::make_unique<DataSetApp>(m);
    started = started && app->start() == 0;
    if (!started) return;
    KRSetGraphicsMode(int16_t(m.code));
    for (int id : kStartSets)
      if (app->graphics()->loadBlobSet(id) < 0) missing.push_back("sprite set " + std::to_string(id));
    for (int id : kGlyphSets)
      if (app->graphics()->loadBlobSet(id) < 0) missing.push_back("glyph set " + std::to_string(id));
    fonts = std::make_unique<CAppFontManager>(app.get());
    if (fonts->init(kAppGlyphRepertoire) < 0) missing.push_back("the font manager");
    app->setFontManager(fonts.get());
  }
  ~DataSetRig() {
    if (app) {
      app->setFontManager(nullptr);
      fonts.reset();
      if (started) app->stop();
    }
    app.reset();
    KRStopGraphics();
    KRGetResourceManager().clear();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
    unsetenv("VANTELO_SaveDir");
  }
  DataSetRig(const DataSetRig&) = delete;
  DataSetRig& operator=(const DataSetRig&) = delete;

  TempDir saves;
  host::HeadlessBackend* headless = nullptr;
  std::unique_ptr<DataSetApp> app;
  std::unique_ptr<CAppFontManager> fonts;
  bool started = false;
  std::vector<std::string> missing;
};

}  // namespace datasettest
