// The program: the real back end, the framework's hooks, the game.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "game/core/app_application.h"
#include "game/core/app_controls.h"
#include "host/host.h"
#include "krf/core/krf_application.h"
#include "platform/shell/kr_startup.h"

#ifndef VANTELO_VERSION
// Stands in only when the build defines no version itself; --version then prints "vantelo
// unknown".
#define VANTELO_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage = "usage: vantelo [--help] [--version] [--screen WIDTHxHEIGHT]\n";
constexpr const char* kScreens = "240x320, 480x640 or 480x800";

void help() {
  std::printf(
      "%s"
      "The word-puzzle game with the prize wheel.\n"
      "\n"
      "  -h, --help     show this text and end\n"
      "      --version  show the version and end\n"
      "      --screen WIDTHxHEIGHT\n"
      "                 the handheld's screen the game draws: %s\n"
      "                 (480x640 unless the setting Screen names another);\n"
      "                 the window shows it scaled\n"
      "\n"
      "Esc or Home closes the program, as does the window's close button or\n"
      "SIGINT, SIGTERM and SIGHUP (a second signal ends it at once).\n"
      "F6 and F7 raise and lower the volume.\n"
      "\n"
      "Environment:\n"
      "  VANTELO_InstallDir   folder of the data set\n"
      "  VANTELO_SaveDir      folder of the players' files (~/.local/share/vantelo)\n"
      "  VANTELO_SaveDir0..9  further save folders\n"
      "  VANTELO_Screen       the screen, as --screen gives it\n"
      "  VANTELO_DEBUG=1      print the window procedure's debug lines\n"
      "Each of these settings but VANTELO_DEBUG can also be given as name=value\n"
      "(e.g. Screen=480x800) in $XDG_CONFIG_HOME/vantelo/folders.ini.\n",
      kUsage, kScreens);
}

// Tells the user on stderr what was wrong, followed by the usage line, and hands back 2 so that
// main can end with it in one statement.
int refuse(const std::string& what) {
  std::fprintf(stderr, "vantelo: %s\n%s", what.c_str(), kUsage);
  return 2;
}

}  // namespace

// Arguments are taken from left to right, and the screen text is parsed only after the loop. So
// --help or --version still ends with 0 after a bad size, as in "--screen 1x1 --help", and of two
// --screen options the later one counts.
int main(int argc, char** argv) {
  std::optional<std::string> screenText;
  std::string screenFrom = "--screen";
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      help();
      return 0;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("vantelo %s\n", VANTELO_VERSION);
      return 0;
    }
    if (std::strcmp(a, "--screen") == 0) {
      if (i + 1 >= argc) return refuse("--screen needs a size: " + std::string(kScreens));
      // The step of i consumes the size, so the loop does not meet it again as an unexpected
      // argument.
      screenText = argv[++i];
      continue;
    }
    if (std::strncmp(a, "--screen=", 9) == 0) {
      // Skips the 9 characters of "--screen=". With nothing after the sign the text is empty but
      // still counts as given, so the setting is not asked.
      screenText = a + 9;
      continue;
    }
    return refuse(std::string(a[0] == '-' ? "unknown option" : "unexpected argument") + " '" + a + "'");
  }
  // The option wins over the setting. screenFrom changes with the source so that the message below
  // names the place the bad text came from.
  if (!screenText) {
    screenText = host::registryValue("Screen");
    screenFrom = "the setting Screen";
  }
  host::DeviceScreen screen;
  // With neither an option nor a setting, the default-constructed screen is used as it stands.
  if (screenText) {
    auto parsed = host::parseDeviceScreen(*screenText);
    if (!parsed) return refuse(screenFrom + " '" + *screenText + "' is no screen of the game: choose " + kScreens);
    screen = *parsed;
  }
  host::installStopSignals();
  // The back end lives until the program is done with it and goes here,
  // never from an exit handler (a lost display ends the process at once).
  host::setBackend(host::makeSdlBackend(screen));
  KRFSetProgram({&AppFillStartupConfig, &CreateApplication});
  KRFInstallHooks();
  KRSetDefaultControlMapping(&AppDefaultControlMapping);
  // The status is kept in a variable because the back end has to be released between the end of
  // WinMain and the return.
  int status = WinMain(nullptr, nullptr, "", 1);
  host::setBackend(nullptr);
  return status;
}
