// The world the high-score tests run in: a settings database in a fresh
// SaveDir, a start-up record with a high-score version, and the resource
// manager with the program's source and a source of texts that holds the
// default table (string 900, five players scoring 10 down to 6).
#pragma once

#include <gtest/gtest.h>

#include "platform/kr_db_test_folders.h"
#include "platform/kr_resource_test_source.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource_source.h"
#include "support/exe_strings.h"
#include "support/texts_settings_fixture.h"

namespace kr_test {

inline constexpr uint16_t kDefaultTableId = 900;
inline constexpr const char* kDefaultTable = "5\nPlayer 1,10\nPlayer 2,9\nPlayer 3,8\nPlayer 4,7\nPlayer 5,6\n";

class HighscoreFixture : public TextsSettingsFixture {
 protected:
  void describe(KRStartupRecord& rec) override {
    rec.highscoreVersion = 3;
    rec.highscoreOldestRevision = 0;
    rec.submissionStringId = 800;
  }
  void putTexts(MemorySource& texts) override { texts.putText(kDefaultTableId, kDefaultTable); }

  ScopedExeStrings strings_;
};

}  // namespace kr_test
