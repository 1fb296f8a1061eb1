// The program: the real back end, the framework's hooks, the game.
#include <cstdio>
#include <cstring>

#include "game/core/app_application.h"
#include "game/core/app_controls.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "platform/shell/kr_startup.h"

#ifndef VANTELO_VERSION
#define VANTELO_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage = "usage: vantelo [--help] [--version]\n";

void help() {
  std::printf(
      "%s"
      "The word-puzzle game with the prize wheel.\n"
      "\n"
      "  -h, --help     show this text and end\n"
      "      --version  show the version and end\n"
      "\n"
      "Esc or Home closes the program, as does the window's close button or\n"
      "SIGINT, SIGTERM and SIGHUP (a second signal ends it at once).\n"
      "\n"
      "Environment:\n"
      "  VANTELO_InstallDir   folder of the data set\n"
      "  VANTELO_SaveDir      folder of the players' files (~/.local/share/vantelo)\n"
      "  VANTELO_SaveDir0..9  further save folders\n"
      "  VANTELO_DEBUG=1      print the window procedure's debug lines\n"
      "Each folder can also be set as name=value in $XDG_CONFIG_HOME/vantelo/folders.ini.\n",
      kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vantelo %s\n", VANTELO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "vantelo: %s '%s'\n%s", argv[i][0] == '-' ? "unknown option" : "unexpected argument",
                 argv[i], kUsage);
    return 2;
  }
  host::installStopSignals();
  host::setBackend(host::makeSdlBackend());
  KRFSetProgram({&AppFillStartupConfig, &CreateApplication});
  KRFInstallHooks();
  KRSetDefaultControlMapping(&AppDefaultControlMapping);
  int status = WinMain(nullptr, nullptr, "", 1);
  host::setBackend(nullptr);
  return status;
}
