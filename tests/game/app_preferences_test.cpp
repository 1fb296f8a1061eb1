// The game's preferences: the user list, the "pr" record as it is stored
// (byte for byte) and read back, and stored records that hold nonsense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/app_preferences.h"
#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_preferences.h"
#include "support/settings_fixture.h"

namespace {

const uint16_t kPr = krprefs::id("pr");

class ReportingApp : public CKRFApplication {
 public:
  void reportError(const char* file, int line, KRStatus status) override {
    reports.push_back(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(status));
  }
  std::vector<std::string> reports;
};

std::u16string nameOf(const CAppPreferences& p, int i) {
  std::u16string s;
  EXPECT_TRUE(p.getUserName(i, s)) << "user " << i;
  return s;
}

std::vector<std::u16string> namesOf(const CAppPreferences& p) {
  std::vector<std::u16string> v;
  for (int i = 0; i < p.getUserCount(); ++i) v.push_back(nameOf(p, i));
  return v;
}

void addAll(CAppPreferences& p, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names) ASSERT_TRUE(p.addUser(n, nullptr)) << std::string(n, n + 1);
}

TEST(AppPreferencesUsers, AddFindAndDelete) {
  CAppPreferences p(nullptr);
  p.setDefaults();
  EXPECT_EQ(p.typeId(), kKRFTypePreferences);
  EXPECT_EQ(p.findUser(u""), -1);  // an empty list finds nothing, not even ""
  int16_t at = -5;
  ASSERT_TRUE(p.addUser(u"Ruvanto", &at));
  EXPECT_EQ(at, 0);
  addAll(p, {u"Besk", u"Calloway"});
  EXPECT_EQ(p.getCurrentUser(), 2);
  EXPECT_EQ(p.findUser(u"Besk"), 1);
  // Names that differ only in the case of A-Z are one user (they find one
  // save); other letters are compared as they stand.
  EXPECT_EQ(p.findUser(u"besk"), 1);
  EXPECT_EQ(p.findUser(u"BESK"), 1);
  EXPECT_EQ(p.findUser(u"B\u00C9sk"), -1);
  EXPECT_EQ(p.findUser(u"Bes"), -1);

  // The same name again, in any case, moves to the end and becomes current.
  ASSERT_TRUE(p.addUser(u"RUVANTO", &at));
  EXPECT_EQ(at, 2);
  EXPECT_EQ(namesOf(p), (std::vector<std::u16string>{u"Besk", u"Calloway", u"RUVANTO"}));
  ASSERT_TRUE(p.addUser(u"Ruvanto", &at));
  EXPECT_EQ(at, 2);
  EXPECT_EQ(namesOf(p), (std::vector<std::u16string>{u"Besk", u"Calloway", u"Ruvanto"}));
  EXPECT_EQ(p.getCurrentUser(), 2);

  std::u16string save;
  ASSERT_TRUE(p.getSaveName(1, save));
  EXPECT_EQ(save, u"CallowayDorn-Save");
  EXPECT_FALSE(p.getSaveName(3, save));
  EXPECT_FALSE(p.getUserName(-1, save));

  // Deleting before the current user moves it down with its name.
  ASSERT_TRUE(p.deleteUser(0));
  EXPECT_EQ(p.getCurrentUser(), 1);
  EXPECT_EQ(nameOf(p, 1), u"Ruvanto");
  EXPECT_FALSE(p.deleteUser(2));
  // Deleting the current user leaves the index: it names the next user, or
  // none when the current was the last.
  ASSERT_TRUE(p.deleteUser(1));
  EXPECT_EQ(p.getCurrentUser(), 1);
  EXPECT_FALSE(p.isValidUser(p.getCurrentUser()));
  EXPECT_EQ(namesOf(p), (std::vector<std::u16string>{u"Calloway"}));

  p.clearUsers();
  EXPECT_EQ(p.getUserCount(), 0);
  EXPECT_EQ(p.getCurrentUser(), -1);
}

TEST(AppPreferencesUsers, NamesAndCountsAtTheirLimits) {
  CAppPreferences p(nullptr);
  p.setDefaults();
  EXPECT_FALSE(p.addUser(u"Elevenchars", nullptr));
  ASSERT_TRUE(p.addUser(u"Tencharsok", nullptr));
  EXPECT_EQ(nameOf(p, 0), u"Tencharsok");
  EXPECT_FALSE(p.setUserName(0, u"Elevenchars"));
  EXPECT_EQ(nameOf(p, 0), u"Tencharsok");
  ASSERT_TRUE(p.setUserName(0, u"Dov"));
  EXPECT_EQ(nameOf(p, 0), u"Dov");  // the longer name left nothing behind
  EXPECT_FALSE(p.setUserName(1, u"Nobody"));

  addAll(p, {u"B", u"C", u"D", u"E", u"F", u"G", u"H"});
  ASSERT_EQ(p.getUserCount(), 8);
  // A ninth user fails even when its name is already there; nothing moves.
  EXPECT_FALSE(p.addUser(u"C", nullptr));
  EXPECT_EQ(p.findUser(u"C"), 2);
  EXPECT_EQ(p.getUserCount(), 8);
  EXPECT_EQ(p.getCurrentUser(), 7);
}

class AppPreferencesRecord : public kr_test::SettingsFixture {
 protected:
  std::vector<uint8_t> stored() {
    std::vector<uint8_t> b(KRGetPreferencesSize(kPr, true));
    if (!b.empty()) {
      EXPECT_EQ(KRReadPreferences(kPr, true, b.data(), uint32_t(b.size()), true), 0);
    }
    return b;
  }
  // A 32-byte record with a good checksum: count, current, the slot's units.
  void put(int16_t count, int16_t current, const std::u16string& slot, uint16_t textLength = 0,
           size_t size = 32) {
    std::vector<uint8_t> b(size, 0);
    if (size >= 8) {
      be::put16(&b[4], uint16_t(count));
      be::put16(&b[6], uint16_t(current));
    }
    for (size_t i = 0; i < slot.size() && 8 + 2 * i + 2 <= size; ++i) be::put16(&b[8 + 2 * i], slot[i]);
    if (size >= 32) be::put16(&b[30], textLength);
    ASSERT_EQ(KRWritePreferencesChecked(kPr, true, b.data(), uint32_t(b.size()), true), 0);
  }
};

// A 32-byte record from its first bytes, zeros after them, with its checksum.
std::vector<uint8_t> withChecksum(std::vector<uint8_t> bytes) {
  bytes.resize(32, 0);
  le::put32(bytes.data(), KRComputePrefsChecksum(bytes.data(), 32));
  return bytes;
}

void saveUsers(std::initializer_list<const char16_t*> names, int16_t current) {
  CAppPreferences p(nullptr);
  p.setDefaults();
  addAll(p, names);
  p.setCurrentUser(current);
  ASSERT_EQ(p.save(), 0);
}

TEST_F(AppPreferencesRecord, HoldsOnlyTheCurrentUser) {
  saveUsers({u"A", u"B", u"C"}, 1);
  EXPECT_EQ(stored(), withChecksum({0, 0, 0, 0, 0x00, 0x03, 0x00, 0x01, 0x00, 'B'}));

  // No current user: 0xFFFF, and slot 0 travels.
  saveUsers({u"A", u"B", u"C"}, -1);
  EXPECT_EQ(stored(), withChecksum({0, 0, 0, 0, 0x00, 0x03, 0xFF, 0xFF, 0x00, 'A'}));
}

TEST_F(AppPreferencesRecord, ReadsBackIntoTheCurrentUsersSlot) {
  saveUsers({u"Anwen", u"Borrin", u"Cray"}, 1);
  CAppPreferences q(nullptr);
  ASSERT_EQ(q.load(), 0);
  EXPECT_EQ(q.getUserCount(), 3);
  EXPECT_EQ(q.getCurrentUser(), 1);
  EXPECT_EQ(nameOf(q, 1), u"Borrin");
  EXPECT_EQ(nameOf(q, 0), u"");  // the other names are not kept
}

TEST_F(AppPreferencesRecord, NonsenseInAStoredRecordStaysInRange) {
  struct Case {
    const char* what;
    int16_t count, current;
    std::u16string slot;
    int16_t wantCount, wantCurrent;
    std::u16string wantName;  // of the current user, or of slot 0 when there is none
  } cases[] = {
      {"count past eight", 200, 3, u"Dace", 8, 3, u"Dace"},
      {"negative count", -3, 0, u"Dace", 0, -1, u""},
      {"current past the count", 3, 9, u"Dace", 3, 2, u"Dace"},
      {"current past every slot", 8, 0x7FFF, u"Dace", 8, 7, u"Dace"},
      {"current below none", 2, -7, u"Dace", 2, -1, u"Dace"},
      {"no current user", 2, -1, u"Dace", 2, -1, u"Dace"},
      {"name of eleven units, no terminator", 1, 0, u"Elevenunits", 1, 0, u"Elevenunit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.count, c.current, c.slot);
    CAppPreferences p(nullptr);
    ASSERT_EQ(p.load(), 0);
    EXPECT_EQ(p.getUserCount(), c.wantCount);
    EXPECT_EQ(p.getCurrentUser(), c.wantCurrent);
    int16_t shown = p.getCurrentUser();
    if (shown < 0 && p.getUserCount() > 0) shown = 0;
    std::u16string name;
    if (p.isValidUser(shown)) {
      EXPECT_TRUE(p.getUserName(shown, name));
      EXPECT_EQ(name, c.wantName);
    }
    // Every slot the count allows reads, and the list still works.
    for (int i = 0; i < p.getUserCount(); ++i) EXPECT_LE(nameOf(p, i).size(), 10u);
    p.clearUsers();
    EXPECT_TRUE(p.addUser(u"Fresh", nullptr));
  }
}

TEST_F(AppPreferencesRecord, RecordsThatDoNotReadLeaveTheDefaults) {
  ReportingApp app;
  struct Case {
    const char* what;
    size_t size;
    uint16_t textLength;
    bool reported;
  } cases[] = {
      {"one byte short", 31, 0, false},
      {"text that runs past the record", 32, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.reports.clear();
    put(3, 1, u"Gale", c.textLength, c.size);
    CAppPreferences p(&app);
    EXPECT_EQ(p.load(), kKRErrSizeMismatch);
    EXPECT_EQ(p.getUserCount(), 0);
    EXPECT_EQ(p.getCurrentUser(), -1);
    if (c.reported) {
      EXPECT_EQ(app.reports, std::vector<std::string>{".\\app_preferences:51:-10"});
    } else {
      EXPECT_TRUE(app.reports.empty());
    }
  }
}

}  // namespace
