// Device services beyond identity and time: system queries, the battery,
// application-state flags, the critical section, messages, date and time,
// and opening web addresses.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <locale.h>
#include <mutex>
#include <new>
#include <thread>

#include <dirent.h>

#include "host/host.h"
#include "platform/shell/kr_alert.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/storage/kr_preferences.h"
#include "platform/shell/kr_text.h"

extern char** environ;

namespace {
std::string gPowerSupplyFolder;
uint32_t gLastPolledState = 0;
bool gPolledOnce = false;
int (*gUrlLauncher)(const std::vector<std::string>&) = nullptr;

const char16_t kPlatformBuildDate[] = u"Dec 18 2008";
const char16_t kPlatformBuildTime[] = u"14:03:14";

std::string readLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

int spawnDetached(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the spawn call; the list must end in a null
  // pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for a bare program name. A 0 result tells that the process started,
  // not how it ended.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  // Reap the child when it ends, without holding anything up.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; an unwaited child would stay as a
    // zombie. pid is captured by value because the thread can outlive this function.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

std::u16string formatWith(const KRDateTime& when, const char* format) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so December 2008 becomes 108 and 11.
  tm.tm_year = int(when.year) - 1900;
  tm.tm_mon = int(when.month) - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  tm.tm_wday = int(when.dayOfWeek % 7);
  tm.tm_isdst = -1;
  char buf[128];
  size_t n = 0;
  // The user's own formats, as the desktop's locale settings give them.
  locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t(0));
  // A temporary locale object leaves the process-wide locale alone; if it cannot be made, strftime
  // uses the current one.
  if (loc) {
    n = strftime_l(buf, sizeof buf, format, &tm, loc);
    freelocale(loc);
  } else {
    n = std::strftime(buf, sizeof buf, format, &tm);
  }
  return host::fromUtf8(std::string(buf, n));
}
}  // namespace

bool KROSVersionAtLeast(uint32_t osMajor, uint32_t osMinor, uint32_t major, uint32_t minor) {
  // The minor version counts only when the majors are equal: 5.1 passes against 4.20, since 5 is
  // above 4 and 1 is not compared with 20.
  return osMajor > major || (osMajor == major && osMinor >= minor);
}

bool KRIsOSVersionAtLeast(uint32_t major, uint32_t minor) {
  return KROSVersionAtLeast(kKROSMajorVersion, kKROSMinorVersion, major, minor);
}

uint16_t KRAudioPlatformFor(uint32_t osMajor, uint32_t osMinor, uint32_t build) {
  if (KROSVersionAtLeast(osMajor, osMinor, 4, 20)) return 0x303;
  return build < 11171 ? 0x300 : 0x302;
}

uint16_t KRGetAudioPlatform() { return KRAudioPlatformFor(kKROSMajorVersion, kKROSMinorVersion, kKROSBuildNumber); }

uint32_t KRGetDeviceId() { return 0; }
uint32_t KRGetSystemFlag() { return 0; }

std::u16string KRDeviceIdText(uint32_t id) {
  if (id >= 0x10000000) {
    std::u16string s = u"'";
    // The high byte comes first: 0x41424344 passes 0x41, 0x42, 0x43 and 0x44 in turn.
    for (int shift = 24; shift >= 0; shift -= 8) s += KRWiden1252(uint8_t(id >> shift));
    return s + u"'";
  }
  return host::fromUtf8(std::to_string(id));
}

std::u16string KRGetDeviceIdText() { return KRDeviceIdText(KRGetDeviceId()); }

bool KRIsDeviceProcessor() { return true; }

uint32_t KRGetFreeMemory() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when a value is unavailable; it is caught here before the casts would turn
  // it into a huge number.
  if (pages <= 0 || size <= 0) return 0;
  // The product needs 64 bits: 2097152 pages of 4096 bytes are 8 GiB, which then saturates.
  unsigned long long bytes = (unsigned long long)pages * (unsigned long long)size;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

void KRSetPowerSupplyFolder(const std::string& folder) { gPowerSupplyFolder = folder; }

// Starts from the answer for no battery and replaces it with the first entry whose type is
// Battery, so a missing folder or one with only mains adapters leaves level 5.
void KRGetBatteryStatus(KRBatteryStatus& out) {
  out = KRBatteryStatus{};
  std::string folder = gPowerSupplyFolder.empty() ? std::string("/sys/class/power_supply") : gPowerSupplyFolder;
  // A desktop without a battery reports "no battery" with an unknown
  // percentage.
  out.level = 5;
  out.percent = 1;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    std::string base = folder + "/" + d->d_name;
    if (readLine(base + "/type") != "Battery") continue;
    std::string status = readLine(base + "/status");
    std::string capacity = readLine(base + "/capacity");
    int percent = -1;
    // At most three characters, all digits, so stoi can neither throw nor overflow. Anything else,
    // and 101 to 999 in the next check, counts as unknown.
    if (!capacity.empty() && capacity.size() <= 3 && capacity.find_first_not_of("0123456789") == std::string::npos)
      percent = std::stoi(capacity);
    if (percent > 100) percent = -1;
    out.percent = percent < 0 ? 1 : uint8_t(percent);
    // Charging wins over every percentage. Otherwise 0 to 5 is critical, 6 to 32 low, and 33
    // upwards high.
    if (status == "Charging") out.level = 4;
    else if (percent < 0) out.level = 0;
    else if (percent <= 5) out.level = 3;
    else if (percent < 33) out.level = 2;
    else out.level = 1;
    break;
  }
  ::closedir(dir);
}

int32_t KRRandomIsZero() { return 0; }
int32_t KRRandomByte() { return 255; }

int KRDebugTrace(int, const char*, ...) { return 0; }
int KRPlatformCleanupHook() { return 0; }

void KRAcknowledgeAppState(uint32_t state) {
  // For 256 the request only sets the exit flag, so requestedState keeps its value while
  // acknowledgedState becomes 256.
  if (state == 256) KRRequestAppState(256);
  KRGetFrameworkSettings().acknowledgedState = state;
}

uint32_t KRGetAckAppState() { return KRGetFrameworkSettings().acknowledgedState; }

uint32_t KRPollAppStateChange() {
  uint32_t requested = KRGetFrameworkSettings().requestedState;
  // Requested states 0, 0, 3, 3 over four polls return 0, 0, 3, 0. Only the state at the moment of
  // the poll is compared, not those set and replaced in between.
  if (gPolledOnce && requested == gLastPolledState) return 0;
  bool first = !gPolledOnce;
  gPolledOnce = true;
  gLastPolledState = requested;
  // The state held at the first poll is where watching starts, not a change.
  return first ? 0 : requested;
}

void KRChangeFlagInit(KRChangeFlag& f, uint32_t value) { f.current = f.pending = value; }
// Set stages a value and Take commits it. A second Set replaces the first, so with current 1,
// setting 2 and then 1 leaves nothing pending.
void KRChangeFlagSet(KRChangeFlag& f, uint32_t value) { f.pending = value; }
bool KRChangeFlagPending(const KRChangeFlag& f) { return f.current != f.pending; }
int KRChangeFlagTake(KRChangeFlag& f) {
  bool changed = f.current != f.pending;
  f.current = f.pending;
  return changed ? 1 : 0;
}
uint32_t KRChangeFlagGet(const KRChangeFlag& f) { return f.current; }
bool KRChangeFlagTest(const KRChangeFlag& f, uint32_t mask) { return (f.current & mask) != 0; }
uint32_t KRChangeFlagGetPending(const KRChangeFlag& f) { return f.pending; }

// These need the mutex that KRInitCriticalSection stored in impl. With these three method names
// the type also works with std::lock_guard and std::unique_lock.
void KRCriticalSection::lock() { static_cast<std::recursive_mutex*>(impl)->lock(); }
void KRCriticalSection::unlock() { static_cast<std::recursive_mutex*>(impl)->unlock(); }
bool KRCriticalSection::try_lock() { return static_cast<std::recursive_mutex*>(impl)->try_lock(); }

void KRInitCriticalSection(KRCriticalSection* cs) {
  if (!cs) return;
  // Each Init needs its own Delete before the next Init, as impl is overwritten without looking at
  // its old value.
  cs->impl = new (std::nothrow) std::recursive_mutex;
}

void KRDeleteCriticalSection(KRCriticalSection* cs) {
  if (!cs) return;
  // No thread may still hold the lock here. Clearing impl makes a repeated Delete harmless, since
  // deleting null does nothing.
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

int KRShowMessage(const std::u16string& text) {
  return KRShowNotice(text, u"Application Message", mb::SETFOREGROUND | mb::TOPMOST);
}

int KRShowBuildDetails(const std::u16string& appDate, const std::u16string& appTime) {
  std::u16string text = KRFormatWide(u"PRX Build:\n%s\n%s\n\nApplication Build:\n%s\n%s", kPlatformBuildTime,
                                     kPlatformBuildDate, appTime.c_str(), appDate.c_str());
  return KRShowNotice(text, u"Build Details", mb::TOPMOST);
}

void KRGetFrameworkBuildTime(std::u16string& date, std::u16string& time) {
  date = kPlatformBuildDate;
  time = kPlatformBuildTime;
}

std::u16string KRLoadStringCopy(uint16_t id) {
  const char16_t* s = KRExeString(id);
  if (!s) return std::u16string();
  return std::u16string(s).substr(0, 255);
}

void KRGetDateTime(KRDateTime& out) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  out.year = uint16_t(tm.tm_year + 1900);
  out.month = uint16_t(tm.tm_mon + 1);
  out.day = uint16_t(tm.tm_mday);
  out.hour = uint16_t(tm.tm_hour);
  out.minute = uint16_t(tm.tm_min);
  out.second = uint16_t(tm.tm_sec);
  out.dayOfWeek = uint32_t(tm.tm_wday);
}

std::u16string KRFormatDateOf(const KRDateTime& when) { return formatWith(when, "%x"); }

std::u16string KRFormatTimeOf(const KRDateTime& when, bool seconds) {
  return formatWith(when, seconds ? "%H:%M:%S" : "%H:%M");
}

void KRFormatDateTimeOf(const KRDateTime& when, std::u16string& date, std::u16string& time, bool seconds) {
  date = KRFormatDateOf(when);
  time = KRFormatTimeOf(when, seconds);
}

std::u16string KRFormatDate() {
  KRDateTime now;
  KRGetDateTime(now);
  return KRFormatDateOf(now);
}

std::u16string KRFormatTime(bool seconds) {
  KRDateTime now;
  KRGetDateTime(now);
  return KRFormatTimeOf(now, seconds);
}

void KRFormatDateTime(std::u16string& date, std::u16string& time, bool seconds) {
  KRDateTime now;
  // One clock reading serves both texts, so they cannot fall on either side of midnight.
  KRGetDateTime(now);
  KRFormatDateTimeOf(now, date, time, seconds);
}

std::vector<std::string> KRURLOpenCommand(const std::u16string& url) {
  // The limit applies before the prefix is added, so the final address can reach 112 characters.
  if (url.empty() || url.size() > 105) return {};
  for (char16_t c : url) {
    if (c <= 0x20 || c == 0x7F) return {};
  }
  std::u16string full = url;
  // rfind from position 0 tests only the start of the text. The argument therefore begins with one
  // of the two prefixes and cannot be read as a command-line option.
  if (url.rfind(u"http://", 0) != 0 && url.rfind(u"https://", 0) != 0) full = u"http://" + url;
  return {"xdg-open", host::toUtf8(full)};
}

KRStatus KROpenURL(const std::u16string& url) {
  std::vector<std::string> argv = KRURLOpenCommand(url);
  if (argv.empty()) return kKRErrGeneral;
  int r = gUrlLauncher ? gUrlLauncher(argv) : spawnDetached(argv);
  return r == 0 ? kKROk : kKRErrGeneral;
}

void KRSetURLLauncher(int (*launcher)(const std::vector<std::string>& argv)) { gUrlLauncher = launcher; }
