// A started headless application for form and gadget tests: a 240 x 320
// screen mode, a layout table whose entry i holds 2 * i, an in-memory
// resource source for "qFRM", string and sprite-set resources, one loaded
// sprite set of plain images of known sizes, and a form that records every
// control and form event it is given.
//
// Extend by adding; what is here is relied on by the form and gadget tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_blob_format.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_resource_format.h"
#include "tests/platform/kr_image_test_util.h"

namespace krftest {

using Bytes = krtest::Bytes;

inline constexpr uint32_t kTypeForm = KRFourCC("qFRM");
inline const KRScreenModeEntry kFormModes[] = {{68, 16, 240, 320, 0}};
inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;

// The layout table's entry i holds 2 * i (tests may change entries).
inline int16_t layoutValueOf(uint16_t index) { return int16_t(2 * index); }

// The sprite set loaded at start, and its plain images: id, width, height.
inline constexpr uint16_t kSpriteSet = 1;
struct PlainImage {
  uint16_t id;
  uint16_t width;
  uint16_t height;
};
inline constexpr PlainImage kImages[] = {
    {10, 4, 4}, {11, 8, 8}, {12, 16, 8}, {13, 2, 16}, {14, 10, 12}, {15, 6, 20}, {16, 20, 6}, {17, 1, 1},
};
inline constexpr uint16_t kImageColour = 0x07E0;

// Big-endian writers for hand-made resources.
inline void put8(Bytes& b, size_t at, uint8_t v) {
  if (b.size() < at + 1) b.resize(at + 1);
  b[at] = v;
}
inline void put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, uint16_t(v >> 16));
  put16(b, at + 2, uint16_t(v));
}
inline void append(Bytes& b, const Bytes& more) {
  if (more.empty()) return;
  const size_t at = b.size();
  b.resize(at + more.size());
  std::memcpy(b.data() + at, more.data(), more.size());
}

// A sprite set of single-colour images.
inline Bytes plainSpriteSet(const PlainImage* images, size_t count, uint16_t colour) {
  std::vector<krtest::BlobDesc> blobs;
  for (size_t i = 0; i < count; ++i) {
    krtest::BlobDesc b;
    b.id = images[i].id;
    b.width = images[i].width;
    b.height = images[i].height;
    b.pixels.assign(size_t(b.width) * b.height, 1);  // palette index 1
    b.pixelField = uint16_t(b.pixels.size());
    blobs.push_back(std::move(b));
  }
  return krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, {0, colour}, 2, blobs);
}

// The application of the tests. Classes listed in `extraClasses` before
// start are registered ahead of the built-in ones, so a test class can stand
// in under a built-in tag.
class FormTestApp : public CKRFApplication {
 public:
  FormTestApp() {
    for (uint16_t i = 0; i < 868; ++i) table.values[i] = layoutValueOf(i);
  }
  int getScreenModes(const KRScreenModeEntry** modes) override {
    *modes = kFormModes;
    return 1;
  }
  const KRFLayoutTable* selectScreenMode(uint16_t code) override { return code == 68 ? &table : nullptr; }
  KRStatus registerClasses() override {
    for (const auto& c : extraClasses)
      if (!registry_.add(c.first.c_str(), c.second)) return kKRErrNoMemory;
    return CKRFApplication::registerClasses();
  }
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }

  // Something moved this frame.
  void resetIdleFrames() override { ++idleResets; }
  // Tests that draw text install a font manager of their own (the
  // application never deletes it).
  void setFontManager(CKRFFontManager* fonts) { fonts_ = fonts; }

  KRFLayoutTable table;
  std::vector<std::pair<std::string, KRFClassFactory>> extraClasses;
  std::vector<std::string> reports;
  int idleResets = 0;
};

// One form event as recorded (the data copied).
struct RecordedFormEvent {
  uint32_t kind = 0;
  uint16_t gadgetId = 0xFFFF;
  Bytes data;
};

// A form that records the control and form events it is given. `log` holds
// both in order: "control <id> <type>" and "form <kind> <gadget id>".
// onControl / onForm, when set, run inside the event and give its answer.
class RecordingForm : public CKRFForm {
 public:
  explicit RecordingForm(CKRFObject* parent) : CKRFForm(parent) {}
  int handleControlEvent(KRFGadgetEvent* event) override {
    controls.push_back(*event);
    log.push_back("control " + std::to_string(event->gadgetId) + " " + std::to_string(event->type));
    return onControl ? onControl(event) : controlAnswer;
  }
  int handleFormEvent(KRFFormEvent* event) override {
    RecordedFormEvent r;
    r.kind = event->kind;
    r.gadgetId = event->gadgetId;
    if (event->data && event->dataLength) r.data.assign(event->data, event->data + event->dataLength);
    forms.push_back(std::move(r));
    log.push_back("form " + std::to_string(event->kind) + " " + std::to_string(event->gadgetId));
    return onForm ? onForm(event) : formAnswer;
  }
  void clearLog() {
    controls.clear();
    forms.clear();
    log.clear();
  }

  std::vector<KRFGadgetEvent> controls;
  std::vector<RecordedFormEvent> forms;
  std::vector<std::string> log;
  std::function<int(KRFGadgetEvent*)> onControl;
  std::function<int(KRFFormEvent*)> onForm;
  int controlAnswer = 1;
  int formAnswer = 2;
};

// The fixture. A test that registers extra classes sets them in
// SetUpClasses (called before the application starts).
class KRFFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    headless = b.get();
    headless->setClientSize(kScreenWidth, kScreenHeight);
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetStartupRecord().spriteMapLength = SpriteMapLength();
    KRSetModeAvailableFunction([](int16_t) { return 1; });
    ASSERT_EQ(KRStartGraphics(), 0);
    source = std::make_unique<krtest::ScopedSource>();
    source->put(kKRTypeBst, kSpriteSet, plainSpriteSet(kImages, std::size(kImages), kImageColour));
    app = std::make_unique<FormTestApp>();
    SetUpClasses(*app);
    ASSERT_EQ(app->start(), 0);
    ASSERT_EQ(app->graphics()->loadBlobSet(kSpriteSet), 0);
    form = std::make_unique<RecordingForm>(app.get());
  }
  void TearDown() override {
    form.reset();
    if (app) {
      app->graphics()->releaseBlobSet(kSpriteSet);
      app->stop();
    }
    app.reset();
    // The layout table was the application's own.
    gKRFLayoutTable = nullptr;
    source.reset();
    KRStopGraphics();
    KRSetModeAvailableFunction(nullptr);
    host::setBackend(nullptr);
    KRResetShell();
  }
  virtual void SetUpClasses(FormTestApp& application) { (void)application; }
  // How many sprite ids the sprite map holds (the game's artwork ids run
  // higher than the framework's).
  virtual uint16_t SpriteMapLength() const { return 512; }

  // Resources.
  void putForm(uint16_t id, Bytes data) { source->put(kTypeForm, id, std::move(data)); }
  // An 8-bit string resource.
  void putString(uint16_t id, const std::string& text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    source->put(krres::kTypeText, id, std::move(b));
  }
  void putResource(uint32_t type, uint16_t id, Bytes data) { source->put(type, id, std::move(data)); }

  // The screen's pixel.
  uint16_t pixel(int x, int y) const {
    const KRPlane* s = KRGetScreenPlane();
    return s->pixels16()[size_t(y) * s->pitch + x];
  }

  host::HeadlessBackend* headless = nullptr;
  std::unique_ptr<krtest::ScopedSource> source;
  std::unique_ptr<FormTestApp> app;
  std::unique_ptr<RecordingForm> form;
};

}  // namespace krftest
