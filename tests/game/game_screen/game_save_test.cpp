// A game in progress written and read back: the saved bytes in the measure,
// write and read modes, the fields kept beyond the original list, and
// truncated or damaged records refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/wheel/app_wheel.h"
#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_table.h"
#include "krf/core/krf_stream.h"
#include "tests/game/game_form/game_form_rig.h"

namespace {

using namespace gameformtest;
using F = CAppGameForm;

// The game form's own fields before the board: 304 bytes.
constexpr size_t kOwnFields = 304;

void be16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void be32(Bytes& b, uint32_t v) {
  be16(b, uint16_t(v >> 16));
  be16(b, uint16_t(v));
}
void chars(Bytes& b, const std::u16string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) be16(b, i < text.size() ? text[i] : 0);
}

// What one object writes through a memory stream.
Bytes written(CKRFObject* o) {
  KRStream m = KRStream::measure(4);
  EXPECT_EQ(o->serialise(&m), 0);
  Bytes out(m.position, 0xAA);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), 4);
  EXPECT_EQ(o->serialise(&w), 0);
  return out;
}

class GameSave : public GameFormTest {
 protected:
  // A jackpot round of three, the third contestant's turn, "TEN" called,
  // $5,600 in the jackpot, contestant 1 opened round 3 and the jackpot was
  // claimed: the form's fields by hand, then what the board, the keyboard
  // and the contestants of a started game write, then the kept extras.
  Bytes goldenRecord() {
    Bytes b;
    be32(b, F::kPhaseTurn);
    b.push_back(3);  // contestants
    b.push_back(2);  // current
    chars(b, u"TEN", 27);
    b.push_back(3);
    be32(b, F::kJackpot);
    be16(b, 4);       // round number
    b.insert(b.end(), {1, 1, 0, 0});  // vowels and consonants left, bonus letters chosen
    be32(b, 0);       // end reason
    be32(b, 6000);    // solve countdown
    b.push_back(0);
    chars(b, u"PHRASE", 100);
    be16(b, 5600);    // jackpot
    b.push_back(0);   // title running
    be32(b, 9);       // no overlay
    be32(b, 0);
    be16(b, 796);
    b.push_back(0);
    be16(b, 96);
    be16(b, 100);
    b.push_back(0);   // roadside letters lit
    b.push_back(0);   // best-round display
    be32(b, 1234);    // best round score
    EXPECT_EQ(b.size(), kOwnFields);
    for (CKRFObject* o : std::initializer_list<CKRFObject*>{game->board(), game->keyboard(), game->player(0),
                                                             game->player(1), game->player(2)}) {
      Bytes part = written(o);
      b.insert(b.end(), part.begin(), part.end());
    }
    b.insert(b.end(), {0xA5, 1, 1});
    b.push_back(0xA6);  // the whole jackpot, no letters past the list's
    be32(b, 5600);
    b.push_back(0);
    return b;
  }
  int16_t read(const Bytes& b) {
    KRStream r = KRStream::readMemory(b.data(), uint16_t(b.size()), 4);
    return game->serialise(&r);
  }
  Bytes write() { return written(game.get()); }

  void SetUp() override {
    GameFormTest::SetUp();
    if (HasFatalFailure()) return;
    start(3);
    startRound(3);
  }
};

TEST_F(GameSave, GoldenBytesReadWriteAndMeasure) {
  const Bytes golden = goldenRecord();
  ASSERT_EQ(read(golden), 0);
  EXPECT_EQ(game->phase(), F::kPhaseTurn);
  EXPECT_EQ(game->playerCount(), 3);
  EXPECT_EQ(game->currentPlayer(), 2);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"TEN");
  EXPECT_EQ(game->lettersCalledCount(), 3);
  EXPECT_EQ(game->roundType(), F::kJackpot);
  EXPECT_EQ(game->roundNumber(), 4);
  EXPECT_EQ(game->solveCountdown(), 6000);
  EXPECT_EQ(std::u16string(game->category()), u"PHRASE");
  EXPECT_EQ(game->jackpot(), 5600u);
  EXPECT_EQ(game->overlayState(), F::kNoOverlay);
  EXPECT_EQ(game->bestRoundScore(), 1234u);
  // Kept beyond the original list.
  EXPECT_EQ(game->firstPlayerOfRound3(), 1);
  EXPECT_TRUE(game->jackpotClaimed());
  for (int i = 0; i < 3; ++i) ASSERT_NE(game->player(i), nullptr) << i;

  // Writing gives the same bytes back, and measuring their count.
  EXPECT_EQ(write(), golden);
  KRStream m = KRStream::measure(4);
  ASSERT_EQ(game->serialise(&m), 0);
  EXPECT_EQ(m.position, golden.size());
}

TEST_F(GameSave, AJackpotPastSixteenBitsAndLettersPastTheListComeBackWhole) {
  Bytes b = goldenRecord();
  ASSERT_EQ(read(b), 0);
  game->setJackpot(123456);
  const char16_t* many = u"RSTLNEABCDFGHIJKMOPQUVWXYZ";  // 26, then seven more
  std::u16string letters = std::u16string(many) + u"ABCDEFG";
  game->setLettersCalled(letters.c_str());
  ASSERT_EQ(game->lettersCalledCount(), 33);
  const Bytes saved = write();
  game->setJackpot(0);
  game->setLettersCalled(u"");
  ASSERT_EQ(read(saved), 0);
  EXPECT_EQ(game->jackpot(), 123456u);
  EXPECT_EQ(std::u16string(game->lettersCalled()), letters);
  // A count of further letters that does not match the list's is refused.
  Bytes bad = saved;
  bad[bad.size() - 2 * 6 - 1] = 5;
  EXPECT_LT(read(bad), 0);
}

TEST_F(GameSave, ARecordWithoutTheKeptExtrasReadsAsBefore) {
  Bytes old = goldenRecord();
  old.resize(old.size() - 3 - 6);
  game->setFirstOfRound3(2);
  ASSERT_EQ(read(old), 0);
  EXPECT_EQ(game->firstPlayerOfRound3(), 0);
  EXPECT_FALSE(game->jackpotClaimed());
  EXPECT_EQ(game->roundNumber(), 4);
}

TEST_F(GameSave, TheLettersCalledAreTerminatedByTheirCount) {
  // 26 letters read back whole; stray characters past the count are not.
  Bytes b = goldenRecord();
  const std::u16string all = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = 0; i < 27; ++i) {
    const uint16_t c = i < all.size() ? all[i] : u'!';
    b[6 + 2 * i] = uint8_t(c >> 8);
    b[7 + 2 * i] = uint8_t(c);
  }
  b[60] = 26;
  ASSERT_EQ(read(b), 0);
  EXPECT_EQ(std::u16string(game->lettersCalled()), all);
  b[60] = 2;
  ASSERT_EQ(read(b), 0);
  EXPECT_EQ(std::u16string(game->lettersCalled()), u"AB");
}

// What the form holds before a refused read, to compare after it.
struct Snapshot {
  uint32_t phase, roundType;
  uint16_t roundNumber;
  uint8_t count, current, first;
  uint32_t jackpot;
  CAppGamePlayer* players[3];
  CAppGameBoard* board;
  std::u16string letters;
  bool operator==(const Snapshot& o) const {
    return phase == o.phase && roundType == o.roundType && roundNumber == o.roundNumber && count == o.count &&
           current == o.current && first == o.first && jackpot == o.jackpot && players[0] == o.players[0] &&
           players[1] == o.players[1] && players[2] == o.players[2] && board == o.board && letters == o.letters;
  }
};
Snapshot snap(const RiggedGameForm* g) {
  return {g->phase(),         g->roundType(),     g->roundNumber(), g->playerCount(),
          g->currentPlayer(), g->firstPlayerOfRound3(), g->jackpot(),
          {g->player(0), g->player(1), g->player(2)}, g->board(), std::u16string(g->lettersCalled())};
}

TEST_F(GameSave, ATruncatedRecordIsRefusedWhole) {
  const Bytes golden = goldenRecord();
  const Snapshot before = snap(game.get());
  // Every cut short of the end but those that leave out exactly the kept
  // extras (records written before they were kept).
  for (size_t n = 0; n < golden.size(); ++n) {
    if (n == golden.size() - 3 - 6 || n == golden.size() - 6) continue;
    Bytes cut(golden.begin(), golden.begin() + long(n));
    EXPECT_LT(read(cut), 0) << n;
    ASSERT_TRUE(snap(game.get()) == before) << "changed by a record of " << n << " bytes";
  }
  EXPECT_FALSE(app->reports.empty());
  EXPECT_EQ(app->reports.back().rfind("app_form_game:", 0), 0u) << app->reports.back();
}

TEST_F(GameSave, ADamagedRecordIsRefusedWhole) {
  const Bytes golden = goldenRecord();
  const size_t end = golden.size();
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"phase past the last", 3, {14}},
      {"two contestants", 4, {2}},
      {"no contestant", 4, {0}},
      {"current past the count", 5, {3}},
      {"more letters called than the field holds", 60, {uint8_t(F::kLettersCalledMax + 1)}},
      {"round type past roadside", 64, {6}},
      {"round number 0", 65, {0, 0}},
      {"round number 9", 65, {0, 9}},
      {"end reason 6", 74, {6}},
      {"overlay state 10", 286, {10}},
      {"overlay picture before the first", 291, {0x03, 0x1B}},
      {"overlay picture past the last", 291, {0x03, 0x38}},
      {"extras' tag", end - 9, {0x5A}},
      {"first of round 3 past the count", end - 8, {3}},
      {"claimed flag 2", end - 7, {2}},
      {"wide extras' tag", end - 6, {0x5A}},
      {"letters past the list without the count's", end - 1, {1}},
  };
  const Snapshot before = snap(game.get());
  for (const Case& c : cases) {
    Bytes b = golden;
    for (size_t i = 0; i < c.bytes.size(); ++i) b[c.at + i] = c.bytes[i];
    EXPECT_LT(read(b), 0) << c.what;
    EXPECT_TRUE(snap(game.get()) == before) << c.what;
  }
  // The untouched record still reads.
  EXPECT_EQ(read(golden), 0);
}

TEST_F(GameSave, AReadGameArrangesItsRound) {
  // A bonus round: the person's avatar goes to the middle panel and the
  // computers step back.
  Bytes b = goldenRecord();
  b[64] = uint8_t(F::kBonus);
  b[66] = 6;
  b[5] = 0;
  ASSERT_EQ(read(b), 0);
  EXPECT_EQ(game->roundType(), F::kBonus);
  EXPECT_FALSE(game->player(1)->active());
  EXPECT_FALSE(game->player(2)->active());
  EXPECT_TRUE(game->player(0)->active());
}

TEST_F(GameSave, AReadGameWhoseTitleRanStartsItAgain) {
  Bytes b = goldenRecord();
  b[282] = 1;
  ASSERT_EQ(read(b), 0);
  EXPECT_TRUE(game->titleRunning());
  EXPECT_EQ(game->titleSteps(), 0);
  EXPECT_FALSE(game->titleTextShown());
  EXPECT_EQ(std::u16string(game->titleLine1()), u"JACKPOT");
}

// The whole form state, as the saved form stack and the saved-game slot
// keep it: the gadgets (the wheels among them), the menu, the parameter and
// the game.
Bytes formState(CKRFForm* f) {
  KRStream m = KRStream::measure(4);
  EXPECT_EQ(f->saveState(&m, nullptr), 0);
  Bytes out(m.position, 0);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), 4);
  EXPECT_EQ(f->saveState(&w, nullptr), 0);
  return out;
}

TEST_F(GameSave, TheWheelKeepsItsPrizeAndKeepTurnWedgesAcrossARestore) {
  // Round 3's wheel with both specials on it; then one taken.
  for (bool prizeTaken : {false, true}) {
    SCOPED_TRACE(prizeTaken ? "prize taken" : "both on the wheel");
    start(3);
    startRound(3);
    game->bigWheel()->setRound(kAppWheelLayoutNormal);
    if (prizeTaken) game->bigWheel()->removeWedgePrize(kAppWedgePrize);
    const Bytes state = formState(game.get());
    // A new form over the same wheel models reads it back.
    start(3);
    KRStream r = KRStream::readMemory(state.data(), uint16_t(state.size()), 4);
    ASSERT_EQ(game->restoreState(&r, nullptr), 0);
    CAppGadgetWheel* wheel = game->bigWheel();
    EXPECT_EQ(wheel->roundLayout(), kAppWheelLayoutNormal);
    EXPECT_EQ(wheel->specialFlag(kAppWedgePrize), prizeTaken ? 0 : 1);
    EXPECT_EQ(wheel->specialFlag(kAppWedgeKeepTurn), 1);
    EXPECT_EQ(models.big->specialFlag(kAppWedgePrize), prizeTaken ? 0 : 1);
    EXPECT_EQ(models.big->specialFlag(kAppWedgeKeepTurn), 1);
    // The wedges under the pointer say so (wedge 4 the prize, 18 keep a turn).
    const int perWedge = 256 / 24;
    EXPECT_EQ(wheel->model()->wedgeValueAt(4 * perWedge + 5, 0), prizeTaken ? 700u : uint32_t(kAppWedgePrize));
    EXPECT_EQ(wheel->model()->wedgeValueAt(18 * 256 / 24 + 5, 0), uint32_t(kAppWedgeKeepTurn));
  }
}

TEST_F(GameSave, AWheelRecordNamingNoLayoutOrContestantIsRefused) {
  CAppGadgetWheel* wheel = game->bigWheel();
  wheel->setRound(kAppWheelLayoutJackpot);
  const Bytes good = written(wheel);
  // active, spinning, three longs, two angles, then the layout (u16) at 18
  // and the contestant at 20.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {{"layout 5", 19, 5}, {"layout 0x105", 18, 1}, {"contestant 3", 20, 3}};
  for (const Case& c : cases) {
    Bytes b = good;
    b[c.at] = c.value;
    KRStream r = KRStream::readMemory(b.data(), uint16_t(b.size()), 4);
    EXPECT_LT(wheel->serialise(&r), 0) << c.what;
    EXPECT_EQ(wheel->roundLayout(), kAppWheelLayoutJackpot) << c.what;
  }
  KRStream r = KRStream::readMemory(good.data(), uint16_t(good.size()), 4);
  EXPECT_EQ(wheel->serialise(&r), 0);
}

}  // namespace
