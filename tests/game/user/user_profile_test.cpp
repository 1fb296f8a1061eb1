// The profile's own operations: the miles of each stop, the roadside
// letters awarded from a puzzle's board text, and what clearing the
// statistics and resetting the profile leave.
#include <string>

#include "game/user/user_fixture.h"

namespace {

using namespace usertest;

// The scripted random source: always the same number.
int gRandomValue = 0;
int scriptedRandom() { return gRandomValue; }

class UserProfileTest : public UserFixture {};

TEST_F(UserProfileTest, MilesOfEachStop) {
  const uint16_t miles[] = {0, 807, 2733, 3590, 3898, 4195, 5179, 5488, 5629, 6683};
  TestUserForm f;
  for (uint8_t stop = 0; stop < 10; ++stop) {
    f.stopIndex = stop;
    EXPECT_EQ(f.milesAt(), miles[stop]) << int(stop);
  }
}

TEST_F(UserProfileTest, RoadsideLettersComeFromThePuzzle) {
  KRSetRandomSource(scriptedRandom);
  struct Case {
    const char* what;
    const char16_t* collected;
    const char16_t* board;
    int random;
    const char16_t* after;
  } cases[] = {
      {"the given letters never", u"", u"RSTLNE STREETS", 0, u""},
      {"only capitals A to Z", u"", u"rst? 1 \u00C9", 0, u""},
      {"the first candidate", u"", u"BOAT RIDE", 0, u"B"},
      {"the fourth, each letter a candidate once", u"", u"BOOB ACB", 3, u"C"},
      {"a number past the count wraps", u"", u"BOOB ACB", 5, u"O"},
      {"collected letters are left out", u"BO", u"BOAT", 0, u"BOA"},
      {"all collected: nothing", u"BOA", u"BOAT", 0, u"BOA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestUserForm f;
    std::u16string(c.collected).copy(f.collectedLetters, 25);
    gRandomValue = c.random;
    f.awardBonusLetterFrom(c.board);
    EXPECT_EQ(std::u16string(f.collectedLetters), c.after);
  }
  // Never past the slots: twenty letters are all a board can give.
  TestUserForm full;
  for (int i = 0; i < 30; ++i) full.awardBonusLetterFrom(u"ABCDFGHIJKMOPQUVWXYZ");
  EXPECT_EQ(full.collectedCount(), 20u);
}

TEST_F(UserProfileTest, ResetAndClearLeaveWhatTheyShould) {
  CAppUserForm* f = openUserForm();
  ASSERT_NE(f, nullptr);
  f->journeyMode = 3;
  f->stopIndex = 4;
  f->stopRound = 13;
  f->needsAvatar = 0;
  f->arrivedAtStop = 1;
  f->roadsideDone = 1;
  f->setSouvenir(1, true);
  f->totalWinnings = 10;
  f->firstGameWinnings = 5;
  f->gameWinnings = 6;
  f->lettersWon = 2;
  f->collectedLetters[0] = u'K';
  CAppAvatar* oldRival = f->slot(1).avatar;

  f->clearStatistics();
  EXPECT_EQ(f->totalWinnings, 0u);
  EXPECT_EQ(f->firstGameWinnings, 0u);
  EXPECT_EQ(f->gameWinnings, 0u);
  EXPECT_EQ(f->lettersWon, 0);
  EXPECT_EQ(f->collectedCount(), 0u);
  EXPECT_EQ(f->stopIndex, 4);  // the journey stays
  EXPECT_EQ(f->slot(1).avatar, oldRival);

  f->resetProfile();
  EXPECT_EQ(f->journeyMode, 0u);
  EXPECT_EQ(f->stopIndex, 0);
  EXPECT_EQ(f->stopRound, 0);
  EXPECT_EQ(f->roadsideDone, 0);
  EXPECT_FALSE(f->souvenirAt(1));
  EXPECT_EQ(f->needsAvatar, 0);    // left as it was
  EXPECT_EQ(f->arrivedAtStop, 1);  // left as it was
  EXPECT_EQ(f->slot(0).avatar, f->ownAvatar());
  EXPECT_EQ(f->slot(3).avatar, f->ownAvatar());
  EXPECT_EQ(f->slot(1).source, appuser::kSourceOwned);
  EXPECT_NE(f->slot(1).avatar, f->ownAvatar());
  EXPECT_EQ(f->contestantAvatar(2), f->slot(2).avatar);
  EXPECT_EQ(f->contestantAvatar(7), f->ownAvatar());
}

}  // namespace
