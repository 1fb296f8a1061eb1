// The hook functions through which the platform reaches the application;
// one global holds the application object.
#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_hooks.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"

namespace {
// Set by AppOnStart and cleared by AppOnStop. The hooks that use it test it for null first, so a
// call outside that span does nothing or returns a fixed value.
CKRFApplication* gApplication = nullptr;
KRFProgram gProgram = {nullptr, nullptr};
}  // namespace

CKRFApplication* KRFGetApplication() { return gApplication; }

void KRFSetProgram(const KRFProgram& program) { gProgram = program; }

int AppOnConfigure(KRStartupRecord* record) {
  // The callback's own result is dropped; this hook returns 0 either way.
  if (gProgram.fillStartupConfig) gProgram.fillStartupConfig(record);
  return 0;
}

KRStatus AppOnStart() {
  // The global is set before start() runs, so code called from start() can already reach the
  // object through KRFGetApplication.
  gApplication = gProgram.createApplication ? gProgram.createApplication() : nullptr;
  if (!gApplication) return kKRErrNoMemory;
  KRSetFullScreen(1);
  return gApplication->start();
}

KRStatus AppOnStop() {
  if (!gApplication) return 0;
  // stop() runs while the global still points at the object, and its status is kept in a local
  // because the object is deleted before the return.
  KRStatus st = gApplication->stop();
  KRSetFullScreen(0);
  delete gApplication;
  gApplication = nullptr;
  return st;
}

int AppOnWindowMessage(KRFWindowMessage* message) {
  return gApplication ? gApplication->handleSystemEvent(message) : 2;
}

int AppOnMessageHandled(KRFWindowMessage* message) {
  (void)message;
  return 2;
}

KRStatus AppOnTimer() {
  if (!gApplication) return 1;
  KRStatus st = gApplication->step();
  // A negative status from the step skips the drawing for this tick, while zero and positive ones
  // draw.
  if (st >= 0) gApplication->drawFrame();
  return st;
}

int AppOnPenEvent(uint32_t kind, int16_t x, int16_t y) { return gApplication ? gApplication->handlePen(kind, x, y) : 2; }

int AppOnKeyEvent(uint16_t character, uint16_t keyCode, uint16_t modifiers) {
  (void)character;
  (void)keyCode;
  (void)modifiers;
  return 2;
}

int AppOnCommand(uint16_t command) {
  (void)command;
  return 2;
}

int AppOnActivate(int active) { return gApplication ? gApplication->setActive(active) : 2; }

int AppOnError(KRStatus status) {
  (void)status;
  return 2;
}

KRStatus AppOnFirstRun() { return 2; }

int AppOnRedraw() {
  if (gApplication) gApplication->redraw();
  return 1;
}

int AppOnDisplayChange() {
  // Only raises the restart flag; nothing is torn down inside this call.
  if (gApplication) gApplication->requestRestart();
  return 0;
}

namespace {
// The entries are matched by position, so their order must follow the members of KRAppHooks.
const KRAppHooks kFrameworkHooks = {
    &AppOnConfigure, &AppOnStart,   &AppOnStop,     &AppOnWindowMessage, &AppOnMessageHandled,
    &AppOnTimer,     &AppOnPenEvent, &AppOnKeyEvent, &AppOnCommand,       &AppOnActivate,
    &AppOnError,     &AppOnFirstRun, &AppOnRedraw,   &AppOnDisplayChange,
};
}  // namespace

void KRFInstallHooks() { KRSetAppHooks(&kFrameworkHooks); }
