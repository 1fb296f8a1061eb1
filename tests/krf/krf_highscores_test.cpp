// The high-score front end: tables from their defaults, saved at the stop
// and read back at the next start through the settings database.
#include <gtest/gtest.h>

#include "host/bytes.h"
#include "krf/services/krf_highscores.h"
#include "platform/storage/kr_highscore.h"
#include "platform/storage/kr_preferences.h"
#include "support/highscore_fixture.h"

namespace {

// Each test starts from two default tables: text 900 holds 50, 40 and 30, text 901 holds 500, 400
// and 300. Table n takes its rows from text 900 + n, so the expected scores below depend on these
// strings.
class HighscoresTest : public kr_test::HighscoreFixture {
 protected:
  void SetUp() override {
    HighscoreFixture::SetUp();
    texts_->putText(900, "3\nAnna,50\nBo,40\nCy,30\n");
    texts_->putText(901, "3\nDi,500\nEd,400\nFy,300\n");
    texts_->putText(800, "6 1 1 0 0 0 0");
  }
  static uint32_t score(const uint8_t* entry) { return le::u32(entry + krhs::kEntryOffScore); }
};

TEST_F(HighscoresTest, TablesComeFromTheirDefaultsAndSurviveARestart) {
  {
    // This scope ends the first object's life before the settings database is closed and reopened,
    // so the second object can learn of the new score only from what was stored.
    CKRFHighscores hs(nullptr);
    ASSERT_EQ(hs.init(2, 3, 900, 0), 0);
    EXPECT_EQ(score(hs.getEntry(0, 0)), 50u);
    EXPECT_EQ(score(hs.getEntry(1, 0)), 500u);
    EXPECT_EQ(hs.getPosition(0, 45), 1);
    EXPECT_EQ(hs.getPosition(0, 10), -1);
    // 45 falls between 50 and 40, so it takes position 1, moves 40 to position 2 and pushes 30 out
    // of the three rows.
    EXPECT_EQ(hs.insert(0, 45, u"Gus", 0), 1);
    hs.shutdown();
  }
  ASSERT_EQ(KRClosePreferences(), 0);
  ASSERT_EQ(KROpenPreferences(), 0);
  CKRFHighscores hs(nullptr);
  ASSERT_EQ(hs.init(2, 3, 900, 0), 0);
  EXPECT_EQ(score(hs.getEntry(0, 1)), 45u);
  EXPECT_EQ(score(hs.getEntry(0, 2)), 40u);
  hs.reset(0);
  EXPECT_EQ(score(hs.getEntry(0, 1)), 40u);
}

TEST_F(HighscoresTest, BadTableIndexesAnswerNothing) {
  CKRFHighscores hs(nullptr);
  ASSERT_EQ(hs.init(1, 3, 900, 0), 0);
  EXPECT_EQ(hs.getEntry(1, 0), nullptr);
  EXPECT_EQ(hs.getEntry(-1, 0), nullptr);
  EXPECT_EQ(hs.getEntry(0, 3), nullptr);
  EXPECT_EQ(hs.getPosition(5, 1000), -1);
  // 1000 would beat every default score, so the -1 can come only from the table index.
  EXPECT_EQ(hs.insert(5, 1000, u"X", 0), -1);
  char16_t code[krfhs::kCodeCapacity];
  EXPECT_EQ(hs.getSubmissionCode(3, code), nullptr);
}

TEST_F(HighscoresTest, ASubmissionCodeOnlyForATopScoreBeatingTheDefaults) {
  CKRFHighscores hs(nullptr);
  ASSERT_EQ(hs.init(1, 3, 900, 0), 0);
  char16_t code[krfhs::kCodeCapacity] = {};
  EXPECT_EQ(hs.getSubmissionCode(0, code), nullptr);  // the default's own top score
  hs.insert(0, 60, u"Gus", 0);
  // Success hands back the caller's own buffer, failure a null pointer.
  ASSERT_EQ(hs.getSubmissionCode(0, code), code);
  EXPECT_EQ(std::u16string(code).size(), 20u);
}

}  // namespace
