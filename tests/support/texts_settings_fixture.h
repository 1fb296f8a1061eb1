// A settings database in a fresh SaveDir (creator "KRZP", title string
// 7420) with the resource manager holding the program's source and a source
// of texts the test fills; every global it touched is put back at the end.
// Subclasses add to the start-up record and the texts before the database
// opens.
#pragma once

#include <gtest/gtest.h>

#include "platform/kr_db_test_folders.h"
#include "platform/kr_resource_test_source.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource_source.h"

namespace kr_test {

class TextsSettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folders_.use("SaveDir");
    KRStartupRecord& rec = KRGetStartupRecord();
    rec.titleStringId = 7420;
    rec.creatorCode = KRFourCC("KRZP");
    describe(rec);
    KRGetResourceManager().clear();
    KRGetResourceManager().addSource(new CKRResourceSourceEXE);
    texts_ = new MemorySource;
    putTexts(*texts_);
    KRGetResourceManager().addSource(texts_);
    ASSERT_EQ(KROpenPreferences(), 0);
  }
  void TearDown() override {
    KRClosePreferences();
    KRGetResourceManager().clear();
    KRGetStartupRecord() = KRStartupRecord{};
  }
  // What the test adds to the start-up record.
  virtual void describe(KRStartupRecord&) {}
  // The texts the source holds when the database opens.
  virtual void putTexts(MemorySource&) {}

  TestFolders folders_;
  MemorySource* texts_ = nullptr;  // owned by the resource manager
};

}  // namespace kr_test
