/*
 * Exercises the device and system services through their public calls, from version checks and
 * battery state to locking, browser launching and message boxes. Where a service would touch the
 * real machine, the test first puts in a substitute: a temporary power supply folder, a launcher
 * that only records, or the headless back end. The folder, the launcher and the exit request
 * outlive a single call, so the tests that change them set them back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/headless/headless_backend.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_preferences.h"
#include "support/temp_dir.h"

TEST(KRDeviceServices, VersionsAndPlatforms) {
  // Together these four checks place the reported version at 5.0 or above and below 5.2.
  EXPECT_TRUE(KRIsOSVersionAtLeast(4, 20));
  EXPECT_TRUE(KRIsOSVersionAtLeast(5, 0));
  EXPECT_FALSE(KRIsOSVersionAtLeast(5, 2));
  EXPECT_FALSE(KRIsOSVersionAtLeast(6, 0));
  // The four-argument form compares two given versions, the wanted one last: 4.21 satisfies 4.20,
  // while 4.10 does not.
  EXPECT_TRUE(KROSVersionAtLeast(4, 21, 4, 20));
  EXPECT_FALSE(KROSVersionAtLeast(4, 10, 4, 20));
  EXPECT_EQ(KRGetAudioPlatform(), 0x303);
  EXPECT_EQ(KRAudioPlatformFor(4, 20, 0), 0x303);
  // In these two cases below 4.20 the third arguments are only one apart, yet 11170 gives 0x300
  // and 11171 gives 0x302.
  EXPECT_EQ(KRAudioPlatformFor(4, 10, 11170), 0x300);
  EXPECT_EQ(KRAudioPlatformFor(3, 0, 11171), 0x302);
  EXPECT_TRUE(KRIsNotSmartPhone());
  // The bytes 41 42 43 44 are the ASCII letters A to D, read from the highest byte and put in
  // quotes. The next value, 12345, is 0x00003039, which does not give four printable letters, and
  // comes out in decimal.
  EXPECT_EQ(KRDeviceIdText(0x41424344), u"'ABCD'");
  EXPECT_EQ(KRDeviceIdText(12345), u"12345");
  EXPECT_EQ(KRGetDeviceIdText(), u"0");
  EXPECT_GT(KRGetFreeMemory(), 0u);
}

TEST(KRDeviceServices, Battery) {
  std::string root = makeTempFolder("vantelo-power");
  ASSERT_FALSE(root.empty());
  KRSetPowerSupplyFolder(root);
  KRBatteryStatus s;
  KRGetBatteryStatus(s);
  EXPECT_EQ(s.level, 5);  // no battery
  EXPECT_EQ(s.percent, 1);

  // The mains supply sits beside the battery, so the reader has to tell them apart by their type
  // files.
  std::filesystem::create_directories(root + "/AC");
  std::ofstream(root + "/AC/type") << "Mains\n";
  std::filesystem::create_directories(root + "/BAT0");
  std::ofstream(root + "/BAT0/type") << "Battery\n";
  // While discharging, the level goes from 1 to 3 as the charge falls through 80, 20 and 3;
  // charging gives 4. An empty capacity or 999 cannot be used as a percentage and yields level 0
  // with percent 1.
  struct {
    const char* status;
    const char* capacity;
    uint8_t level, percent;
  } cases[] = {{"Discharging", "80", 1, 80}, {"Discharging", "20", 2, 20}, {"Discharging", "3", 3, 3},
               {"Charging", "50", 4, 50},    {"Unknown", "", 0, 1},        {"Full", "999", 0, 1}};
  for (auto& c : cases) {
    // Each temporary stream truncates its file and closes at the end of its statement, so the
    // status call below reads only this round's text.
    std::ofstream(root + "/BAT0/status") << c.status << "\n";
    std::ofstream(root + "/BAT0/capacity") << c.capacity << "\n";
    KRGetBatteryStatus(s);
    EXPECT_EQ(s.level, c.level) << c.status << " " << c.capacity;
    EXPECT_EQ(s.percent, c.percent);
  }
  KRSetPowerSupplyFolder("");
  std::filesystem::remove_all(root);
}

TEST(KRDeviceServices, ChangeFlags) {
  KRChangeFlag f;
  KRChangeFlagInit(f, 3);
  EXPECT_FALSE(KRChangeFlagPending(f));
  // A set value waits beside the current one: the flag still reads 3 with 4 pending. The first
  // take moves 4 into place and returns 1, the second finds nothing pending and returns 0.
  KRChangeFlagSet(f, 4);
  EXPECT_TRUE(KRChangeFlagPending(f));
  EXPECT_EQ(KRChangeFlagGet(f), 3u);
  EXPECT_EQ(KRChangeFlagGetPending(f), 4u);
  EXPECT_EQ(KRChangeFlagTake(f), 1);
  EXPECT_EQ(KRChangeFlagTake(f), 0);
  EXPECT_TRUE(KRChangeFlagTest(f, 4));
  EXPECT_FALSE(KRChangeFlagTest(f, 3));
}

TEST(KRDeviceServices, AppStateAcknowledgeAndPoll) {
  KRClearExitRequest();
  KRAcknowledgeAppState(7);
  EXPECT_EQ(KRGetAckAppState(), 7u);
  EXPECT_FALSE(KRExitRequested());
  KRPollAppStateChange();  // where watching starts
  KRRequestAppState(9);
  // A requested state is reported by one poll only; the next poll gives 0.
  EXPECT_EQ(KRPollAppStateChange(), 9u);
  EXPECT_EQ(KRPollAppStateChange(), 0u);
  // Acknowledging 256 also raises the exit request, which acknowledging 7 did not.
  KRAcknowledgeAppState(256);
  EXPECT_TRUE(KRExitRequested());
  KRClearExitRequest();
}

TEST(KRDeviceServices, CriticalSectionIsRecursive) {
  KRCriticalSection cs;
  KRInitCriticalSection(&cs);
  ASSERT_NE(cs.impl, nullptr);
  KREnterCriticalSection(&cs);
  KREnterCriticalSection(&cs);  // the holder may take it again
  bool otherGot = true;
  // The attempt needs another thread, because the holder itself would succeed on a recursive lock.
  // Joining before the check also makes the result safe to read.
  std::thread([&] { otherGot = cs.try_lock(); }).join();
  EXPECT_FALSE(otherGot);
  KRLeaveCriticalSection(&cs);
  KRLeaveCriticalSection(&cs);
  std::thread([&] {
    otherGot = cs.try_lock();
    // The thread that took the lock must release it before it ends, so that the section is free
    // when it is deleted below.
    if (otherGot) cs.unlock();
  }).join();
  EXPECT_TRUE(otherGot);
  KRDeleteCriticalSection(&cs);
  EXPECT_EQ(cs.impl, nullptr);
}

namespace {
// Kept outside the function because a plain function used as the launcher cannot capture a local
// variable.
std::vector<std::string> gLaunched;
int recordLaunch(const std::vector<std::string>& argv) {
  gLaunched = argv;
  return 0;
}
}  // namespace

TEST(KRDeviceServices, OpenURLStartsTheBrowserWithAnArgumentVector) {
  KRSetURLLauncher(&recordLaunch);
  EXPECT_EQ(KROpenURL(u"example.com/a?b=1"), 0);
  EXPECT_EQ(gLaunched, (std::vector<std::string>{"xdg-open", "http://example.com/a?b=1"}));
  EXPECT_EQ(KROpenURL(u"https://example.com"), 0);
  EXPECT_EQ(gLaunched[1], "https://example.com");
  // Other schemes become harmless http addresses; spaces, control
  // characters and overlong addresses are refused.
  EXPECT_EQ(KRURLOpenCommand(u"file:///etc/passwd")[1], "http://file:///etc/passwd");
  EXPECT_EQ(KRURLOpenCommand(u"-x").at(1), "http://-x");
  // Emptied so that a refused address which still reached the launcher would leave a trace.
  gLaunched.clear();
  EXPECT_EQ(KROpenURL(u"a b"), -1);
  EXPECT_EQ(KROpenURL(u"a;\nrm"), -1);
  EXPECT_EQ(KROpenURL(std::u16string(106, u'a')), -1);
  EXPECT_EQ(KROpenURL(u""), -1);
  EXPECT_TRUE(gLaunched.empty());
  KRSetURLLauncher(nullptr);
}

TEST(KRDeviceServices, MessagesAndDates) {
  auto owned = std::make_unique<host::HeadlessBackend>();
  // The back end is handed over on the next line, so this plain pointer is the test's only way to
  // read the recorded boxes, and is valid only while that back end stays installed.
  host::HeadlessBackend* b = owned.get();
  host::setBackend(std::move(owned));
  KRShowMessage(u"hello");
  KRShowBuildDetails(u"Jan 1 2024", u"10:00:00");
  ASSERT_EQ(b->messageBoxes().size(), 2u);
  EXPECT_EQ(b->messageBoxes()[0].caption, u"Application Message");
  EXPECT_EQ(b->messageBoxes()[0].flags, 0x50000u);
  EXPECT_EQ(b->messageBoxes()[1].caption, u"Build Details");
  EXPECT_EQ(b->messageBoxes()[1].flags, 0x40000u);
  // The date is passed before the time, but the text shows the time first.
  EXPECT_EQ(b->messageBoxes()[1].text,
            u"PRX Build:\n14:03:14\nDec 18 2008\n\nApplication Build:\n10:00:00\nJan 1 2024");

  KRDateTime t;
  t.year = 2008;
  t.month = 12;
  t.day = 18;
  t.hour = 14;
  t.minute = 3;
  t.second = 14;
  EXPECT_EQ(KRFormatTimeOf(t, false), u"14:03");
  EXPECT_EQ(KRFormatTimeOf(t, true), u"14:03:14");
  EXPECT_FALSE(KRFormatDateOf(t).empty());
  KRDateTime now;
  KRGetDateTime(now);
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}
