// Process start, the start levels, start-up alerts and shutdown.
#include "platform/shell/kr_startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <new>

#include "platform/shell/kr_alert.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/input/kr_controls.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/shell/kr_language.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/shell/kr_shell_state.h"
#include "platform/sound/kr_sound.h"

namespace {

KRStartupRecord gRecord;
KRShellState gShell;
bool gPowered = true;
host::InstanceLock gInstanceLock;
const KRAppHooks* gHooks = nullptr;

// Answers of every hook when there is no application object.
const KRAppHooks kNoApplication = {
    [](KRStartupRecord*) { return 0; },
    []() -> KRStatus { return 0; },
    []() -> KRStatus { return 0; },
    [](KRFWindowMessage*) { return 2; },
    [](KRFWindowMessage*) { return 2; },
    []() -> KRStatus { return 1; },
    [](uint32_t, int16_t, int16_t) { return 2; },
    [](uint16_t, uint16_t, uint16_t) { return 2; },
    [](uint16_t) { return 2; },
    [](int) { return 2; },
    [](KRStatus) { return 2; },
    []() -> KRStatus { return 2; },
    []() { return 1; },
    []() { return 0; },
};

std::u16string exeText(uint16_t id, size_t capacity) {
  const char16_t* s = KRExeString(id);
  std::u16string t = s ? s : u"";
  if (t.size() > capacity - 1) t.resize(capacity - 1);
  return t;
}

// A request of a component that opens windows of its own: 0 suspends full
// screen around it, 2 releases it; requests nest.
int _FullScreenRequest(int request) {
  KRShellState& s = gShell;
  if (request == 0) {
    if (s.fullScreenDepth++ == 0) s.fullScreenSaved = KRSetFullScreen(0);
  } else if (request == 2 && s.fullScreenDepth > 0) {
    if (--s.fullScreenDepth == 0) KRSetFullScreen(s.fullScreenSaved);
  }
  return 0;
}

const char* statusName(KRStatus status) {
  switch (status) {
    case kKRErrGeneral: return "general failure";
    case kKRErrFull: return "full";
    case kKRErrNoMemory: return "out of memory";
    case kKRErrOverrun: return "stream overrun or save failed";
    case kKRErrQuitting: return "quitting";
    case kKRErrNoDatabase: return "database not found";
    case kKRErrAlreadyRunning: return "already running";
    case kKRErrColourDepth: return "colour depth not supported";
    case kKRErrMissingService: return "required service missing";
    default: return "failure";
  }
}

// The display went away for good: the orderly stop, with no window left to
// draw in, writes the player and the settings; the host then ends the
// process. A stop the loss cut short still writes the settings.
void onLostDisplay() {
  if (!gShell.stopping) {
    KRStopApplication();
  } else {
    _WriteFrameworkSettings();
    KRClosePreferences();
  }
  gInstanceLock.release();
}

// A save folder that cannot be used (a file, a path under a file, no
// right to write): said with the folder and the system's reason, on
// standard error and in a box; the start then ends without another alert.
KRStatus unusableSaveFolder(const std::string& folder, int error) {
  const std::string reason = std::strerror(error);
  std::fprintf(stderr, "vantelo: the save folder %s cannot be used: %s\n", folder.c_str(), reason.c_str());
  host::backend().messageBox(host::fromUtf8("The save folder " + folder + " cannot be used: " + reason +
                                            ". Choose another with VANTELO_SaveDir or SaveDir= in folders.ini."),
                             u"Save folder unusable", mb::ICONERROR | mb::SETFOREGROUND);
  return kKRErrQuitting;
}

// Each data file the application needs: found in one of the folders the
// data set is looked for in, and read whole as a database of the
// application. The first that is not is named, with where it was looked
// for or what is wrong with it, on standard error and in a box; the start
// then ends without another alert.
KRStatus checkDataFiles() {
  if (!gRecord.dataFiles) return kKROk;
  for (const char* const* name = gRecord.dataFiles; *name; ++name) {
    const std::string file = std::string(*name) + ".pdb";
    const KRDatabaseLookup lookup = KRLookUpDatabaseFile(host::fromUtf8(*name));
    std::string text, caption;
    if (lookup.path.empty()) {
      std::string where;
      for (const auto& [setting, folder] : lookup.folders) {
        if (!where.empty()) where += ", ";
        where += folder + (setting.empty() ? " (the current folder)" : " (" + setting + ")");
      }
      if (where.empty()) where = "no folder (no folder setting)";
      text = "The data file " + file + " is missing. It was looked for in " + where + ".";
      caption = "Data file missing";
    } else {
      const std::string damage = KRDatabaseFileDamage(lookup.path, gRecord.creatorCode);
      if (damage.empty()) continue;
      text = "The data file " + lookup.path + " is damaged (" + damage + ").";
      caption = "Data file damaged";
    }
    KRShowDataFileAlert(caption, text);
    return kKRErrQuitting;
  }
  return kKROk;
}

KRStatus _InitInstance(void* instance, int showMode) {
  (void)showMode;
  KRShellState& s = gShell;
  s.instance = instance;
  s.className = exeText(gRecord.classNameStringId, 128);
  s.title = exeText(gRecord.titleStringId, 128);
  s.installKey = exeText(gRecord.installKeyStringId, 512);

  // One instance per save folder: two must never both run and overwrite
  // each other's files. The lock is held until the process ends.
  auto saveDir = host::registryValue("SaveDir");
  if (!saveDir) return kKRErrAlreadyRunning;
  if (!gInstanceLock.acquire(*saveDir)) {
    if (gInstanceLock.heldElsewhere()) return kKRErrAlreadyRunning;
    return unusableSaveFolder(*saveDir, gInstanceLock.error());
  }

  host::Backend& b = host::backend();
  if (!b.createWindow(s.className, s.title, &KRWndProc)) return kKRErrGeneral;
  if (!s.mainWindow) s.mainWindow = host::kMainWindow;

  for (int level = 0; level <= 9; ++level) {
    KRStatus st = KRStartApplication(level);
    if (st < 0) return st;
  }
  b.showWindow(s.mainWindow);
  return 0;
}

}  // namespace


KRShellState& KRShell() { return gShell; }
bool& KRPoweredFlag() { return gPowered; }
void KRClearShellState() {
  gShell = KRShellState{};
  gPowered = true;
}

KRStartupRecord& KRGetStartupRecord() { return gRecord; }

void KRSetAppHooks(const KRAppHooks* hooks) { gHooks = hooks; }
const KRAppHooks& KRGetAppHooks() { return gHooks ? *gHooks : kNoApplication; }

void* KRGetInstance() { return gShell.instance; }
KRWindow KRGetMainWindow() { return gShell.mainWindow; }
int KRIsStopping() { return gShell.stopping ? 1 : 0; }

void KRResetShell() {
  KRClearShellState();
  gRecord = KRStartupRecord{};
  KRClearExitRequest();
  KRGetFrameworkSettings() = KRFrameworkSettings{};
  gInstanceLock.release();
}

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showMode) {
  (void)previousInstance;
  (void)commandLine;
  KRResetShell();
  host::setLostDisplayHandler(&onLostDisplay);
  gShell.instance = instance;
  gRecord.creatorCode = KRFourCC("KrQB");
  gRecord.fullScreenRequest = &_FullScreenRequest;
  KRGetAppHooks().onConfigure(&gRecord);

  KRStatus status = _InitInstance(instance, showMode);
  if (status < 0) {
    KROnError(status);
    KRStopApplication();
    if (gShell.mainWindow) host::backend().destroyWindow(gShell.mainWindow);
    gInstanceLock.release();
    host::setLostDisplayHandler(nullptr);
    std::fprintf(stderr, "vantelo: start-up failed with status %d (%s)\n", int(status), statusName(status));
    return -status;
  }

  host::Backend& b = host::backend();
  host::Message m;
  bool destroyed = false;
  while (b.getMessage(m)) {
    b.dispatchMessage(m);
    if (!destroyed && (KRGetFrameworkSettings().requestedState == 256 || KRExitRequested())) {
      KRStopApplication();
      b.destroyWindow(gShell.mainWindow);
      destroyed = true;
    }
  }
  if (!destroyed) {
    // The loop ended without a close (the back end gave up): stop all the same.
    KRStopApplication();
    b.destroyWindow(gShell.mainWindow);
  }
  gInstanceLock.release();
  host::setLostDisplayHandler(nullptr);
  return b.quitCode();
}

KRStatus KRStartApplication(int level) {
  const KRAppHooks& hooks = KRGetAppHooks();
  KRFrameworkSettings& settings = KRGetFrameworkSettings();
  switch (level) {
    case 1:
      KROpenPreferences();
      _ReadFrameworkSettings();
      KRSeedRandom(KRGetTicks());
      return 0;
    case 2:
      if (KRStatus st = checkDataFiles(); st < 0) return st;
      if (CKRResourceSourceEXE* exe = new (std::nothrow) CKRResourceSourceEXE) KRGetResourceManager().addSource(exe);
      KRGetResourceManager().addSourceDatabases(gRecord.creatorCode, KRFourCC("QRES"));
      return 0;
    case 3: {
      KRStatus st = KRStartGraphics();
      if (st < 0) return st;
      st = KRStartSound();
      if (st < 0) return st;
      return KRStartControls();
    }
    case 4:
      return KRStartFont();
    case 5: {
      if (!settings.firstRunDone) {
        KRStatus st = hooks.onFirstRun();
        if (st < 0) return st;
        settings.firstRunDone = 1;
        KRSetDefaultLanguage();
        KRSetWantedOrientation(2);
      }
      gShell.lastStep = KRGetTicks();
      gShell.started = true;
      return hooks.onStart();
    }
    case 9:
      if (gShell.fullScreenApplied && KRGetDeviceType() == 0x403) host::backend().showWindow(gShell.mainWindow);
      return 0;
    default:
      return 0;
  }
}

int KROnError(KRStatus status) {
  if (KRGetAppHooks().onError(status) != 2) return 1;
  switch (status) {
    case kKRErrColourDepth: KRShowAlert(4010); return 1;
    case kKRErrAlreadyRunning:
    case kKRErrQuitting: return 1;
    case kKRErrOverrun: KRShowAlert(4008); return 1;
    case kKRErrNoMemory: KRShowAlert(4007); return 1;
    case -7: KRShowAlert(4009); return 1;
    case kKRErrFull: KRShowAlert(4005); return 1;
    default: KRShowAlert(4006); return 2;
  }
}

KRStatus KRStopApplication() {
  if (gShell.stopping) return 0;
  gShell.stopping = true;
  if (gShell.started) KRGetAppHooks().onStop();
  KRStopFont();
  KRStopControls();
  _UnloadSampleResources();
  KRStopGraphics();
  _WriteFrameworkSettings();
  KRClosePreferences();
  return 0;
}
