// The program: the real back end, the framework's hooks, the game.
#include "game/app_application.h"
#include "game/app_controls.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "platform/shell/kr_startup.h"

int main() {
  host::setBackend(host::makeSdlBackend());
  KRFSetProgram({&AppFillStartupConfig, &CreateApplication});
  KRFInstallHooks();
  KRSetDefaultControlMapping(&AppDefaultControlMapping);
  int status = WinMain(nullptr, nullptr, "", 1);
  host::setBackend(nullptr);
  return status;
}
