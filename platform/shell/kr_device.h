// Device services: device identity, the tick clock and sleep, random
// numbers, the creator code and the application-state requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/kr_types.h"

// Family in the high byte (3 Pocket PC, 4 SmartPhone), generation in the low.
uint16_t KRGetDeviceType();
inline bool KRIsSmartPhoneFamily() { return (KRGetDeviceType() >> 8) == 4; }
uint32_t KRGetCreatorCode();

// Hundredths of a second since start; wraps at 32 bits.
uint32_t KRGetTicks();
void KRSleep(uint32_t ticks);
// True when `period` ticks have passed since `last`, across a wrap too.
inline bool KRTicksElapsed(uint32_t now, uint32_t last, uint32_t period) { return uint32_t(now - last) >= period; }

// An integer below n (0 for n = 0), from one replaceable source: the C
// library's rand unless a test set another.
int32_t KRRandom(int32_t n);
void KRSetRandomSource(int (*source)());
void KRSeedRandom(uint32_t seed);

// 256 sets the exit flag; any other state becomes the requested state of the
// unsaved framework settings.
void KRRequestAppState(uint32_t state);
bool KRExitRequested();
void KRClearExitRequest();

// --- System queries. This desktop answers as a Pocket PC of OS 5.1. ---

constexpr uint32_t kKROSMajorVersion = 5;
constexpr uint32_t kKROSMinorVersion = 1;
constexpr uint32_t kKROSBuildNumber = 14847;

inline bool KRIsNotSmartPhone() { return !KRIsSmartPhoneFamily(); }
// True when the OS major version is above major, or equal with a minor
// version at least minor.
bool KRIsOSVersionAtLeast(uint32_t major, uint32_t minor);
// The answer for a given OS version (the rule behind KRIsOSVersionAtLeast).
bool KROSVersionAtLeast(uint32_t osMajor, uint32_t osMinor, uint32_t major, uint32_t minor);
// 0x303 from OS 4.20 on, else 0x300 below build 11171, else 0x302.
uint16_t KRGetAudioPlatform();
uint16_t KRAudioPlatformFor(uint32_t osMajor, uint32_t osMinor, uint32_t build);
uint32_t KRGetDeviceId();
uint32_t KRGetSystemFlag();
// The device id as text: a quoted four-character code for ids of
// 0x10000000 and more, else decimal.
std::u16string KRGetDeviceIdText();
std::u16string KRDeviceIdText(uint32_t id);
// True unless the processor is the desktop emulator's.
bool KRIsDeviceProcessor();
// Available physical memory in bytes (saturated at 4 GiB - 1).
uint32_t KRGetFreeMemory();

// Battery: level 1 high, 2 low, 3 critical, 4 charging, 5 no battery, 0
// unknown; percent 0-100 (an unknown percentage is reported as 1).
struct KRBatteryStatus {
  uint8_t level = 0;
  uint8_t percent = 0;
};
void KRGetBatteryStatus(KRBatteryStatus& out);
// The folder read for batteries (normally /sys/class/power_supply); tests
// point it at a folder of their own. Empty restores the default.
void KRSetPowerSupplyFolder(const std::string& folder);

int32_t KRRandomIsZero();
int32_t KRRandomByte();
int KRDebugTrace(int level, const char* format, ...);
int KRPlatformCleanupHook();

// --- Application state and change flags. ---

// The acknowledged state: set (256 also sets the exit flag), read, and the
// requested state returned once after it changed, else 0.
void KRAcknowledgeAppState(uint32_t state);
uint32_t KRGetAckAppState();
uint32_t KRPollAppStateChange();

struct KRChangeFlag {
  uint32_t current = 0;
  uint32_t pending = 0;
};
void KRChangeFlagInit(KRChangeFlag& f, uint32_t value);
void KRChangeFlagSet(KRChangeFlag& f, uint32_t value);
bool KRChangeFlagPending(const KRChangeFlag& f);
// Makes the pending value current; 1 when it changed.
int KRChangeFlagTake(KRChangeFlag& f);
uint32_t KRChangeFlagGet(const KRChangeFlag& f);
bool KRChangeFlagTest(const KRChangeFlag& f, uint32_t mask);
uint32_t KRChangeFlagGetPending(const KRChangeFlag& f);

// --- The critical section: a recursive lock, made by Init and destroyed by
// Delete; the thread that holds it may take it again. ---

struct KRCriticalSection {
  void* impl = nullptr;
  void lock();
  void unlock();
  bool try_lock();
};
void KRInitCriticalSection(KRCriticalSection* cs);
void KRDeleteCriticalSection(KRCriticalSection* cs);
inline void KREnterCriticalSection(KRCriticalSection* cs) { cs->lock(); }
inline void KRLeaveCriticalSection(KRCriticalSection* cs) { cs->unlock(); }

// --- Messages and texts. ---

// A message box without owner titled "Application Message".
int KRShowMessage(const std::u16string& text);
// The build details box: the platform layer's build time and date, then the
// application's.
int KRShowBuildDetails(const std::u16string& appDate, const std::u16string& appTime);
void KRGetFrameworkBuildTime(std::u16string& date, std::u16string& time);
// A copy of a compiled-in string (at most 255 characters); empty when none.
std::u16string KRLoadStringCopy(uint16_t id);

// --- Date and time. ---

struct KRDateTime {
  uint16_t year = 0;
  uint16_t month = 0;  // 1-12
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint32_t dayOfWeek = 0;  // 0 Sunday
};
void KRGetDateTime(KRDateTime& out);
// The user's short date and time formats; without `seconds` the time has no
// seconds.
std::u16string KRFormatDateOf(const KRDateTime& when);
std::u16string KRFormatTimeOf(const KRDateTime& when, bool seconds);
void KRFormatDateTimeOf(const KRDateTime& when, std::u16string& date, std::u16string& time, bool seconds);
std::u16string KRFormatDate();
std::u16string KRFormatTime(bool seconds);
void KRFormatDateTime(std::u16string& date, std::u16string& time, bool seconds);

// --- Web addresses. ---

// Opens an address in the desktop's browser (`xdg-open`, started directly
// with an argument vector, never through a shell). "http://" is put in
// front unless the address begins with "http://" or "https://"; addresses
// longer than 105 characters, or with spaces or control characters, are
// refused. 0 when the browser was started, -1 otherwise.
KRStatus KROpenURL(const std::u16string& url);
// The argument vector KROpenURL would start, empty when it refuses.
std::vector<std::string> KRURLOpenCommand(const std::u16string& url);
// Tests replace the starter; null restores posix_spawn.
void KRSetURLLauncher(int (*launcher)(const std::vector<std::string>& argv));
