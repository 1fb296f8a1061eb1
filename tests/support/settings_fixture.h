// The settings database of one test: a fresh save folder, the start-up
// record that names the database (creator "KRZP", title string 7420), the
// database open for the object's life; every global it touched is put back
// at the end.
#pragma once

#include <gtest/gtest.h>

#include "platform/kr_db_test_folders.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"

namespace kr_test {

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    save_ = folders_.use("SaveDir");
    KRGetStartupRecord().titleStringId = 7420;
    KRGetStartupRecord().creatorCode = KRFourCC("KRZP");
    ASSERT_EQ(KROpenPreferences(), 0);
  }
  void TearDown() override {
    KRClosePreferences();
    KRGetStartupRecord() = KRStartupRecord{};
    KRGetFrameworkSettings() = KRFrameworkSettings{};
  }
  // The database closed and opened again.
  void reopen() {
    ASSERT_EQ(KRClosePreferences(), 0);
    ASSERT_EQ(KROpenPreferences(), 0);
  }

  TestFolders folders_;
  std::string save_;
};

}  // namespace kr_test
