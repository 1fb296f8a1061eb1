/*
 * Brings up the framework's services, runs them tick by tick and takes them down again. start()
 * builds them in order of need and marks the application initialised at the end; stop() deletes
 * whichever exist, so it also cleans up after a start that failed halfway. Event handlers leave
 * heavy work to step() by setting flags for it, such as the one for a restart. Handlers and
 * drawing check the service pointers first, since these are null outside a run.
 */
#include "krf/core/krf_application.h"

#include <new>

#include "host/win_messages.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_divider.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_keyboard.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "krf/gadgets/krf_gadget_scroll_text.h"
#include "krf/gadgets/krf_gadget_sliderbar.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/gadgets/krf_gadget_text_entry.h"
#include "krf/gadgets/krf_gadget_timer.h"
#include "krf/gadgets/krf_gadget_url.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_device.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_startup.h"

namespace {
constexpr const char* kSource = ".\\krf_application";

// Each scale pair multiplies by N into units and divides by N out of them.
template <int N>
int32_t toUnits(int32_t v) {
  // A 16-bit value comes back unchanged through fromUnits with the same N: 3 becomes 351 for N =
  // 117, and 351 gives 3 again.
  return v * N;
}
template <int N>
int32_t fromUnits(int32_t v) {
  // The shifts round down while the division rounds towards zero, which shows with negative
  // values: -65 gives -2 for N = 64 but -1 for N = 59. Results are cut to 16 bits.
  if constexpr (N == 128) return int16_t(v >> 7);
  else if constexpr (N == 64) return int16_t(v >> 6);
  else if constexpr (N == 32) return int16_t(v >> 5);
  else return int16_t(v / N);
}

struct ScalePair {
  int n;
  KRFScaleFunction to, from;
};
// Takes the key and both functions from one N, so an entry cannot mix factors.
#define KRF_SCALE(N) {N, &toUnits<N>, &fromUnits<N>}
const ScalePair kScales[] = {KRF_SCALE(128), KRF_SCALE(117), KRF_SCALE(99), KRF_SCALE(94), KRF_SCALE(86),
                             KRF_SCALE(64),  KRF_SCALE(59),  KRF_SCALE(45), KRF_SCALE(43), KRF_SCALE(35),
                             KRF_SCALE(32),  KRF_SCALE(26),  KRF_SCALE(20)};
#undef KRF_SCALE

// The fourteen built-in gadget classes.
template <class T>
CKRFObject* makeGadget() {
  // Gives null instead of throwing when memory runs out.
  return new (std::nothrow) T();
}
const KRFClassRecord kGadgetClasses[] = {
    {"gdtButton", &makeGadget<CKRFGadgetButton>}, {"gdtSpinner", &makeGadget<CKRFGadgetSpinner>},
    {"gdtChkBox", &makeGadget<CKRFGadgetCheckbox>}, {"gdtGrphc", &makeGadget<CKRFGadgetGraphic>},
    {"gdtKybd", &makeGadget<CKRFGadgetKeyboard>}, {"gdtLbl", &makeGadget<CKRFGadgetLabel>},
    {"gdtLst", &makeGadget<CKRFGadgetList>}, {"gdtSdrbr", &makeGadget<CKRFGadgetSliderbar>},
    {"gdtTxtEnt", &makeGadget<CKRFGadgetTextEntry>}, {"gdtTmr", &makeGadget<CKRFGadgetTimer>},
    {"gdtURL", &makeGadget<CKRFGadgetURL>}, {"gdtSclTxt", &makeGadget<CKRFGadgetScrollText>},
    {"gdtTable", &makeGadget<CKRFGadgetTable>}, {"gdtDvdr", &makeGadget<CKRFGadgetDivider>}};
}  // namespace

// Set by start() from the graphics mode. stop() leaves it alone, so the table has to stay valid
// after the application stops.
const KRFLayoutTable* gKRFLayoutTable = nullptr;

// Null for a factor without an entry in kScales, so test the result before calling it.
KRFScaleFunction KRFScaleToUnits(int n) {
  for (const ScalePair& p : kScales)
    if (p.n == n) return p.to;
  return nullptr;
}

KRFScaleFunction KRFScaleFromUnits(int n) {
  for (const ScalePair& p : kScales)
    if (p.n == n) return p.from;
  return nullptr;
}

uint16_t KRFGetDeviceType() { return KRGetDeviceType(); }

// Walks up from the object to its application, or takes the object itself when it is the
// application. An error from an object under no application is dropped.
void KRFReportError(const CKRFObject* object, const char* sourceFile, int line, KRStatus status) {
  if (!object) return;
  CKRFObject* app = object->findAncestor(kKRFTypeApplication);
  if (!app && object->typeId() == kKRFTypeApplication) app = const_cast<CKRFObject*>(object);
  if (app) static_cast<CKRFApplication*>(app)->reportError(sourceFile, line, status);
}

CKRFApplication::CKRFApplication(CKRFObject* parent) : CKRFObject(parent) {
  setType(kKRFTypeApplication, this);
  // Ticks are started here, before start() has run; step() therefore returns early until
  // initialised_ is set.
  setFrameRate(5, 10);
}

CKRFApplication::~CKRFApplication() {
  // In a destructor only this class's stop() can run, as any subclass part is already gone. The
  // registry is emptied after the services are deleted.
  CKRFApplication::stop();
  registry_.clear();
}

int CKRFApplication::getScreenModes(const KRScreenModeEntry** table) {
  if (table) *table = nullptr;
  return 0;
}

// With this default start() ends in kKRErrGeneral, so a program that is to run has to override it.
const KRFLayoutTable* CKRFApplication::selectScreenMode(uint16_t modeCode) {
  (void)modeCode;
  return nullptr;
}

// stop() keeps the registry filled, so a restart adds these same records again.
KRStatus CKRFApplication::registerClasses() {
  for (const KRFClassRecord& c : kGadgetClasses) {
    if (!registry_.add(c)) return kKRErrNoMemory;
  }
  return 0;
}

#define KRF_FAIL(status, line)                      \
  do {                                              \
    KRStatus st_ = (status);                        \
    KRFReportError(this, kSource, (line), st_);     \
    return st_;                                     \
  } while (0)

KRStatus CKRFApplication::start() {
  // Seven is the number of advanceLoadScreen() calls below; a step added to or taken from start()
  // has to change it.
  if (loadScreen_) loadScreen_->addTotal(7);
  const KRScreenModeEntry* modes = nullptr;
  int modeCount = getScreenModes(&modes);

  KRStatus st = registerClasses();
  if (st < 0) KRF_FAIL(st, 110);
  advanceLoadScreen();

  resources_ = new (std::nothrow) CKRFResourceManager(this);
  if (!resources_) KRF_FAIL(kKRErrNoMemory, 115);
  if ((st = resources_->init()) < 0) KRF_FAIL(st, 116);
  advanceLoadScreen();

  audio_ = new (std::nothrow) CKRFAudioManager(this);
  if (!audio_) KRF_FAIL(kKRErrNoMemory, 121);
  if ((st = audio_->open()) < 0) KRF_FAIL(st, 122);
  advanceLoadScreen();

  graphics_ = new (std::nothrow) CKRFGraphics(this);
  if (!graphics_) KRF_FAIL(kKRErrNoMemory, 127);
  if ((st = graphics_->init(modes, modeCount)) < 0) KRF_FAIL(st, 128);
  advanceLoadScreen();

  // Has to follow the graphics' init, which settles the mode code. The load screen begins only
  // once graphics and layout are both there.
  gKRFLayoutTable = selectScreenMode(graphics_->getModeCode());
  if (!gKRFLayoutTable) KRF_FAIL(kKRErrGeneral, 133);
  if (loadScreen_) loadScreen_->begin();
  advanceLoadScreen();

  metrics_ = new (std::nothrow) CKRFMetrics(this);
  if (!metrics_) KRF_FAIL(kKRErrNoMemory, 140);
  advanceLoadScreen();

  ui_ = new (std::nothrow) CKRFUI(this);
  if (!ui_) KRF_FAIL(kKRErrNoMemory, 149);
  if ((st = ui_->init()) < 0) KRF_FAIL(st, 150);
  advanceLoadScreen();

  graphics_->setOption(3, 1);
  // Set last, so step() and redraw() leave a half-built application alone.
  initialised_ = 1;
  return 0;
}

#undef KRF_FAIL

// Takes the services down in the reverse order of start(), except that audio goes first. Each
// pointer is cleared after its delete, so a second call, as from the destructor, finds nothing to
// do.
KRStatus CKRFApplication::stop() {
  if (audio_) {
    audio_->close();
    delete audio_;
    audio_ = nullptr;
    advanceLoadScreen();
  }
  if (ui_) {
    ui_->shutdown();
    delete ui_;
    ui_ = nullptr;
    advanceLoadScreen();
  }
  if (metrics_) {
    delete metrics_;
    metrics_ = nullptr;
    if (loadScreen_) loadScreen_->end();
    advanceLoadScreen();
  }
  if (graphics_) {
    graphics_->shutdown();
    delete graphics_;
    graphics_ = nullptr;
    advanceLoadScreen();
  }
  if (resources_) {
    resources_->shutdown();
    delete resources_;
    resources_ = nullptr;
    advanceLoadScreen();
  }
  initialised_ = 0;
  return 0;
}

// Every service is deleted and built anew, so pointers to the old ones must not be kept across
// this call. The request is cleared only on success.
KRStatus CKRFApplication::restart() {
  KRStatus st = stop();
  if (st < 0) {
    KRFReportError(this, kSource, 49, st);
    return st;
  }
  st = start();
  if (st < 0) {
    KRFReportError(this, kSource, 50, st);
    return st;
  }
  restartRequest_ = 0;
  return 0;
}

KRStatus CKRFApplication::step() {
  if (resized_) {
    KRSetFullScreen(1);
    resized_ = 0;
  }
  if (!initialised_) return 1;
  // Checked before the restart request, so a quitting application is not rebuilt first.
  if (quitRequest_) {
    KRCloseWindow();
    return kKRErrQuitting;
  }
  if (restartRequest_ && restart() < 0) return kKRErrQuitting;
  onIdle();
  if (metrics_) metrics_->step();
  if (audio_) audio_->update();
  int t = tick();
  // A negative result or 1 from tick() goes straight back and skips the closed forms; with 0, they
  // are processed and step() answers 1.
  if (t < 0 || t == 1) return KRStatus(t);
  if (ui_) ui_->processClosedForms();
  return 1;
}

void CKRFApplication::drawFrame() {
  if (quitRequest_ || !ui_ || !graphics_) return;
  KRDrawToScreen();
  // The rectangles are built before the forms draw, and the region is cleared only after they are
  // presented. The minimise control is drawn after the forms so that it lies on top.
  graphics_->buildUpdateRects();
  ui_->drawForms();
  if (minimise_) minimise_->draw();
  graphics_->flip();
  graphics_->presentUpdateRects(presentEverything_);
  presentEverything_ = false;
  graphics_->clearUpdateRegion();
}

void CKRFApplication::redraw() {
  if (isQuitting() || !initialised_ || !graphics_) return;
  // The window asks for its picture again: it is shown whether it changed
  // or not.
  graphics_->invalidateAll();
  presentEverything_ = true;
  drawFrame();
  // drawFrame() returns before clearing this when there is no UI, so it is cleared here as well.
  presentEverything_ = false;
  // drawFrame() has just cleared the update region; marking everything again makes the next frame
  // a full one too.
  graphics_->invalidateAll();
}

int CKRFApplication::handleSystemEvent(KRFWindowMessage* message) {
  switch (message->message) {
    case wm::KILLFOCUS:
      active_ = 0;
      KRSetFullScreen(0);
      break;
    case wm::SETFOCUS:
      // Getting the focus back cancels a quit that step() has not yet acted on.
      quitRequest_ = 0;
      active_ = 1;
      KRSetFullScreen(1);
      break;
    case wm::SIZE: {
      resized_ = 1;
      int w = wm::loWord(message->lParam), h = wm::hiWord(message->lParam);
      // Both sides have to differ, as in a quarter turn: 240x320 to 320x240 can ask for a restart,
      // 240x320 to 240x268 cannot. Only the flag is set, because restarting here would delete the
      // UI that still gets this message below.
      if (graphics_ && w && h && w != graphics_->getScreenWidth() && h != graphics_->getScreenHeight() &&
          KRGetDisplayOrientation() != KRGetRememberedOrientation() && !KRCheckDisplayOrientation() &&
          KRIsFullScreen()) {
        restartRequest_ = 1;
      }
      break;
    }
    case wm::KEYDOWN:
    case wm::KEYUP:
      if (controls_) controls_->onKeyMessage(uint16_t(message->wParam), message->lParam, message->message == wm::KEYDOWN);
      break;
    default:
      break;
  }
  return ui_ ? ui_->handleSystemEvent(message) : 2;
}

int CKRFApplication::handlePen(uint32_t kind, int16_t x, int16_t y) {
  if (minimise_ && minimise_->handlePen(kind, x, y) == 1) return 1;
  return ui_ ? ui_->handlePen(kind, x, y) : 2;
}

int CKRFApplication::handleKey(uint16_t key, uint16_t modifiers) {
  int nav = 0;
  switch (key) {
    // Arrows, Return, Tab, reverse Tab, F1, F2 and code 0 are marked as navigation for the UI; F3
    // (114), for one, is not.
    case 38: case 40: case 37: case 39: case 13: case 9: case 0xA003: case 112: case 113: case 0:
      nav = 1;
      break;
    default:
      break;
  }
  return ui_ ? ui_->handleKey(key, modifiers, nav) : 2;
}

int CKRFApplication::setActive(int active) {
  // Going inactive turns the sound off, but becoming active does not turn it on again; that takes
  // a call of enableSound.
  if (!active) enableSound(0);
  if (ui_) ui_->setActiveAll(active);
  return 2;
}

bool CKRFApplication::isQuitting() const { return quitRequest_ || KRIsStopping(); }

void CKRFApplication::suspendScreen(int flag) { KRSuspendScreen(flag); }

int CKRFApplication::isScreenSuspended() const { return KRIsScreenSuspended(); }

void CKRFApplication::setFrameRate(int16_t tickPeriod, uint16_t frameSetting) {
  KRStartTicks(tickPeriod);
  KRSetFrameSetting(frameSetting);
}

KRStatus CKRFApplication::enableSound(int flag) {
  KREnableSound(flag);
  return 0;
}
