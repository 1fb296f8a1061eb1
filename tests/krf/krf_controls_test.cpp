// The controls front end over the platform's controls manager.
#include <gtest/gtest.h>

#include "krf/core/krf_application.h"
#include "platform/input/kr_controls.h"
#include "platform/storage/kr_preferences.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/shell/kr_startup.h"
#include "tests/platform/kr_db_test_folders.h"
#include "tests/platform/kr_resource_test_source.h"
#include "support/texts_settings_fixture.h"

namespace {

// Control 1 gets three keys, mapped as 81 ('Q'), 200 and 134; the short names come back by rising
// key number, 81, 134, 200.
KRStatus testMap(KRControlsManager* m) {
  m->mapKey(38, 0);
  m->mapKey('Q', 1);
  m->mapKey(200, 1);
  m->mapKey(134, 1);
  return 0;
}

// Never started: it makes just the resource manager, which is enough for the texts and the stored
// settings these tests use.
class ControlsApp : public CKRFApplication {
 public:
  ControlsApp() { resources_ = new CKRFResourceManager(this); }
};

class ControlsTest : public kr_test::TextsSettingsFixture {
 protected:
  void SetUp() override {
    kr_test::TextsSettingsFixture::SetUp();
    // A failed ASSERT in the base only leaves the base's function, so the check is needed to stop
    // here.
    if (HasFatalFailure()) return;
    KRResetKeyMessages();
    KRSetDefaultControlMapping(testMap);
  }
  void TearDown() override {
    KRSetDefaultControlMapping(nullptr);
    KRResetKeyMessages();
    kr_test::TextsSettingsFixture::TearDown();
  }
  void putTexts(kr_test::MemorySource& texts) override {
    texts.putText(10, "Up");
    texts.putText(14, "Action");
    texts.putText(25, "None");
  }
};

TEST_F(ControlsTest, StartsWithTheProgramsMapAndForwardsKeys) {
  ControlsApp app;
  CKRFControls c(&app);
  ASSERT_EQ(c.init(1), 0);
  ASSERT_NE(c.manager(), nullptr);
  EXPECT_EQ(c.manager()->getKeyForControl(0), 38);
  c.onKeyMessage(38, 0, 1);
  EXPECT_EQ(KRGetAsyncKeyState(38) != 0, true);  // the key-down reached the manager's record
  c.manager()->poll();
  EXPECT_NE(c.isControlDown(38), 0);
  c.onKeyMessage(38, 0, 0);
  c.clearKeyStates();
  EXPECT_EQ(c.isControlDown(38), 0);

  // Reserved keys are neither mapped nor reported.
  EXPECT_TRUE(CKRFControls::isReservedKey(115));
  EXPECT_FALSE(CKRFControls::isReservedKey(116));
  // 2 means the key was refused; the same call with 'W' gives 0.
  EXPECT_EQ(c.mapKey(2, 115), 2);
  EXPECT_EQ(c.mapKey(2, 'W'), 0);
  EXPECT_EQ(c.manager()->getKeyForControl(2), 'W');

  // The stop saves the key map; the next start reads it back.
  c.shutdown();
  EXPECT_EQ(c.manager(), nullptr);
  // Without the program's map, 'W' on control 2 can come only from the saved settings.
  KRSetDefaultControlMapping(nullptr);
  CKRFControls again(&app);
  ASSERT_EQ(again.init(1), 0);
  EXPECT_EQ(again.manager()->getKeyForControl(2), 'W');
}

TEST_F(ControlsTest, DisabledControlsReportNothingAndNoManagerMapsNothing) {
  ControlsApp app;
  CKRFControls c(&app);
  // With no manager the answer is 0, the same as for a key that was mapped.
  EXPECT_EQ(c.mapKey(0, 38), 0);
  EXPECT_EQ(c.isControlDown(38), 0);
  c.onKeyMessage(38, 0, 1);  // no manager yet: ignored
  // 0 still makes a manager, which the poll() below relies on, but switches the reports off.
  ASSERT_EQ(c.init(0), 0);
  c.onKeyMessage(38, 0, 1);
  c.manager()->poll();
  EXPECT_EQ(c.isControlDown(38), 0);
}

TEST_F(ControlsTest, KeyNames) {
  ControlsApp app;
  CKRFControls c(&app);
  ASSERT_EQ(c.init(1), 0);
  char16_t name[krfctl::kNameCapacity];
  c.getKeyName(0, name);
  EXPECT_EQ(std::u16string(name), u"Up");
  c.getKeyName(1, name);  // the lowest key of control 1 is 'Q'
  EXPECT_EQ(std::u16string(name), u"Q");
  // Control 9 has no key, which gives text 25.
  c.getKeyName(9, name);
  EXPECT_EQ(std::u16string(name), u"None");
  char16_t names[krfctl::kShortNamesCapacity];
  c.getKeyNamesShort(1, names);
  // 134 is named by text 14, while 200 has no name of its own and falls back to its number.
  EXPECT_EQ(std::u16string(names), u"Q/Action/Btn 200");
  c.getKeyNamesShort(9, names);
  EXPECT_EQ(std::u16string(names), u"None");

  // Without an application nothing is written.
  CKRFControls orphan(nullptr);
  char16_t untouched[4] = u"abc";
  orphan.getKeyName(0, untouched, 4);
  EXPECT_EQ(std::u16string(untouched), u"abc");
}

}  // namespace
