// A game in progress written and read back: the saved bytes in the measure,
// write and read modes, the fields kept beyond the original list, and
// truncated or damaged records refused whole.
#include <gtest/gtest.h>

#include <functional>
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
      {"end reason 7", 74, {7}},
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

// Records whose bytes are whole (a saved game's checksum only says that)
// but whose values no game reaches: every field is checked against the
// round it belongs to, and a record with one such value is refused whole.
TEST_F(GameSave, ARecordWithValuesNoGameReachesIsRefusedWhole) {
  // Offsets of the fields and of the contestants' records (22 bytes each,
  // the last one ending before the 9 bytes of the kept extras).
  constexpr size_t kLetters = 6, kCount = 60, kType = 61, kNumber = 65, kVowels = 67, kBonusVowels = 69,
                   kCountdown = 75, kCategory = 80, kJackpot = 280, kOverlayState = 283, kOverlayTimer = 287,
                   kOverlayFrame = 293, kRoadsideLit = 298, kBestRound = 299, kBestScore = 300;
  constexpr size_t kBoard = 304, kTile = kBoard + 9 + 2 * 53;
  constexpr size_t kPlayer = 22, kBank = 5, kScore = 9, kTurns = 13, kHuman = 14, kHighlight = 15, kPrize = 17,
                   kSkill = 18, kMystery = 21;
  using Edit = std::function<void(Bytes&)>;
  auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  auto player = [](const Bytes& b, int i) { return b.size() - 9 - kPlayer * size_t(3 - i); };
  auto set = [](size_t at, std::vector<uint8_t> bytes) -> Edit {
    return [at, bytes](Bytes& b) { std::copy(bytes.begin(), bytes.end(), b.begin() + long(at)); };
  };
  auto setPlayer = [&](int i, size_t field, std::vector<uint8_t> bytes) -> Edit {
    return [=](Bytes& b) { std::copy(bytes.begin(), bytes.end(), b.begin() + long(player(b, i) + field)); };
  };
  auto playerLong = [&](int i, size_t field, uint32_t v) -> Edit {
    return [=](Bytes& b) { put32(b, player(b, i) + field, v); };
  };
  // Both jackpot fields: the list's low 16 bits and the whole one.
  auto jackpot = [&](uint32_t v) -> Edit {
    return [=](Bytes& b) {
      b[kJackpot] = uint8_t(v >> 8);
      b[kJackpot + 1] = uint8_t(v);
      put32(b, b.size() - 5, v);
    };
  };

  // A toss-up as the form writes it, and the jackpot round of the golden
  // record.
  start(3);
  startRound(1);
  game->setPhase(F::kPhaseTurn);
  const Bytes tossUp = write();
  ASSERT_EQ(read(tossUp), 0);
  start(3);
  startRound(3);
  const Bytes jackpotRound = goldenRecord();
  ASSERT_EQ(read(jackpotRound), 0);

  struct Case {
    const char* what;
    const Bytes* base;
    Edit edit;
  } cases[] = {
      // The toss-up.
      {"a round score of 32767 in a toss-up", &tossUp, playerLong(1, kScore, 32767)},
      {"a bank of 32767 in the first toss-up", &tossUp, playerLong(0, kBank, 32767)},
      {"the bonus round's type in a toss-up", &tossUp, set(kType + 3, {uint8_t(F::kBonus)})},
      {"the normal round's type in a toss-up", &tossUp, set(kType + 3, {uint8_t(F::kNormal)})},
      {"a letter called in a toss-up", &tossUp, [&](Bytes& b) {
         b[kLetters + 1] = 'E';
         b[kCount] = 1;
       }},
      {"a consonant's phase in a toss-up", &tossUp, set(3, {uint8_t(F::kPhaseConsonant)})},
      {"the bonus letters' phase in a toss-up", &tossUp, set(3, {uint8_t(F::kPhaseBonusLetters)})},
      {"a prize token in a toss-up", &tossUp, setPlayer(2, kPrize, {1})},
      // The jackpot round.
      {"a control character in the category", &jackpotRound, set(kCategory + 4, {0x00, 0x01})},
      {"a character no text holds in the category", &jackpotRound, set(kCategory + 4, {0xFF, 0xFF})},
      {"an unterminated category", &jackpotRound,
       [&](Bytes& b) {
         for (size_t i = 0; i < 100; ++i) b[kCategory + 2 * i] = 0, b[kCategory + 2 * i + 1] = 'A';
       }},
      {"a small letter called", &jackpotRound, set(kLetters, {0x00, 'e'})},
      {"vowels left 2", &jackpotRound, set(kVowels, {2})},
      {"a bonus vowel chosen in the jackpot round", &jackpotRound, set(kBonusVowels, {1})},
      {"a countdown past a minute", &jackpotRound, [&](Bytes& b) { put32(b, kCountdown, 6001); }},
      {"a countdown far below 0", &jackpotRound, [&](Bytes& b) { put32(b, kCountdown, uint32_t(-21)); }},
      {"a jackpot below its start", &jackpotRound, jackpot(4000)},
      {"a jackpot past what the spins can add", &jackpotRound, jackpot(200000)},
      {"a title running twice", &jackpotRound, set(282, {2})},
      {"a jackpot whose halves differ", &jackpotRound, [&](Bytes& b) { put32(b, b.size() - 5, 5700); }},
      {"a jackpot in the mystery round", &jackpotRound,
       [&](Bytes& b) {
         b[kType + 3] = uint8_t(F::kMystery);
         b[kNumber + 1] = 5;
       }},
      {"the bonus prize's overlay in the jackpot round", &jackpotRound, set(kOverlayState + 3, {3})},
      {"an overlay timer past its longest step", &jackpotRound, [&](Bytes& b) { put32(b, kOverlayTimer, 161); }},
      {"an overlay frame past the last", &jackpotRound, set(kOverlayFrame, {9})},
      {"roadside tiles lit in the jackpot round", &jackpotRound, set(kRoadsideLit, {1})},
      {"best-round display 2", &jackpotRound, set(kBestRound, {2})},
      {"a best round past what a round pays", &jackpotRound, [&](Bytes& b) { put32(b, kBestScore, 900000); }},
      {"the jackpot won and still being solved for", &jackpotRound, [&](Bytes& b) { b[b.size() - 7] = 3; }},
      {"a jackpot solve outside the solving phase", &jackpotRound, [&](Bytes& b) { b[b.size() - 7] = 2; }},
      {"a computer that is the person", &jackpotRound, setPlayer(1, kHuman, {1})},
      {"a highlight of 2", &jackpotRound, setPlayer(2, kHighlight, {2})},
      {"a skill past 100", &jackpotRound, setPlayer(1, kSkill, {101})},
      {"a computer with the person's mystery prize", &jackpotRound, setPlayer(2, kMystery, {1})},
      {"a mystery prize before the mystery round", &jackpotRound, setPlayer(0, kMystery, {1})},
      {"a bank below 0", &jackpotRound, playerLong(0, kBank, 0xFFFFFFFF)},
      {"a bank past what the rounds pay", &jackpotRound, playerLong(1, kBank, 0x7FFFFFFF)},
      {"a round score past what a round pays", &jackpotRound, playerLong(2, kScore, 2000000)},
      {"eleven turns", &jackpotRound, setPlayer(0, kTurns, {11})},
      // The board and its first tile (after the form's 304 bytes).
      {"a board state past the last", &jackpotRound, set(kBoard + 3, {5})},
      {"a random-reveal flag of 2", &jackpotRound, set(kBoard + 6, {2})},
      {"more letters than tiles", &jackpotRound, set(kBoard + 7, {60})},
      {"more letters hidden than there are", &jackpotRound, set(kBoard + 8, {60})},
      {"a control character in the layout", &jackpotRound, set(kBoard + 9, {0x00, 0x01})},
      {"a tile state past the last", &jackpotRound, set(kTile + 3, {8})},
      {"a tile of a small letter", &jackpotRound, set(kTile + 8, {0x00, 'g'})},
      {"a tile showing a character of no kind", &jackpotRound, set(kTile + 10, {0x00, 0x07})},
      {"a letter tile marked as a mark", &jackpotRound, set(kTile + 13, {1})},
      {"a computer playing the bonus round", &jackpotRound,
       [&](Bytes& b) {
         b[kType + 3] = uint8_t(F::kBonus);
         b[kNumber + 1] = 6;
         b[kJackpot] = b[kJackpot + 1] = 0;
         put32(b, b.size() - 5, 0);
       }},
  };
  const Snapshot before = snap(game.get());
  for (const Case& c : cases) {
    Bytes b = *c.base;
    c.edit(b);
    ASSERT_NE(b, *c.base) << c.what;
    EXPECT_LT(read(b), 0) << c.what;
    ASSERT_TRUE(snap(game.get()) == before) << c.what;
  }
  // The records unchanged still read.
  EXPECT_EQ(read(tossUp), 0);
  EXPECT_EQ(read(jackpotRound), 0);
  // The roadside round keeps what the game before it left: the bonus
  // letters' counts, and, when its puzzle is missing, the contestant then
  // current.
  Bytes roadside = jackpotRound;
  roadside[kType + 3] = uint8_t(F::kRoadside);
  roadside[kNumber + 1] = 8;
  jackpot(0)(roadside);
  roadside[kBonusVowels] = 1;
  roadside[kBonusVowels + 1] = 3;
  roadside[5] = 0;
  EXPECT_EQ(read(roadside), 0);
  roadside[5] = 2;
  EXPECT_LT(read(roadside), 0);
  roadside[74] = uint8_t(F::kEndPuzzleMissing);
  EXPECT_EQ(read(roadside), 0);
  // A jackpot solve under way (the offer taken, not yet won) reads back as
  // one, and is written so again.
  Bytes solving = jackpotRound;
  solving[3] = uint8_t(F::kPhaseSolving);
  solving[solving.size() - 7] = 2;
  ASSERT_EQ(read(solving), 0);
  EXPECT_TRUE(game->jackpotAttempt());
  EXPECT_FALSE(game->jackpotClaimed());
  EXPECT_EQ(write(), solving);
}

TEST_F(GameSave, AReadGameArrangesItsRound) {
  // A bonus round: the person's avatar goes to the middle panel and the
  // computers step back.
  Bytes b = goldenRecord();
  b[64] = uint8_t(F::kBonus);
  b[66] = 6;
  b[5] = 0;
  // No jackpot outside its round (the list's 16 bits and the whole one).
  b[280] = b[281] = 0;
  for (size_t i = b.size() - 5; i < b.size() - 1; ++i) b[i] = 0;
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

// The wheel's specials come back as they were saved, whatever the round's
// layout paints: the jackpot and mystery layouts do not set the prize and
// keep-turn flags themselves, so only the saved flags can bring them back.
TEST_F(GameSave, TheWheelKeepsItsSpecialWedgesAcrossARestoreInEveryRound) {
  constexpr int kPerWedge = 256 / 24;
  auto angleOf = [](int wedge) { return wedge * 256 / 24 + kPerWedge / 2; };
  struct Case {
    const char* what;
    int layout;
    bool prize, keepTurn, own;  // on the wheel when saved; own: the round's special
    int ownWedge;               // where the round's special sits
    uint32_t ownCode, ownTaken;  // its code and what the wedge reads once taken
  } cases[] = {
      {"normal, both on", kAppWheelLayoutNormal, true, true, false, -1, 0, 0},
      {"normal, prize taken", kAppWheelLayoutNormal, false, true, false, -1, 0, 0},
      {"jackpot, all on", kAppWheelLayoutJackpot, true, true, true, 11, kAppWedgeJackpot, 500},
      {"jackpot, prize and keep-turn taken", kAppWheelLayoutJackpot, false, false, true, 11, kAppWedgeJackpot, 500},
      {"jackpot, keep-turn taken, jackpot claimed", kAppWheelLayoutJackpot, true, false, false, 11, kAppWedgeJackpot,
       500},
      {"mystery, all on", kAppWheelLayoutMystery, true, true, true, 17, kAppWedgeMystery, 1000},
      {"mystery, prize taken, mystery turned", kAppWheelLayoutMystery, false, true, false, 17, kAppWedgeMystery, 1000},
      {"mystery, keep-turn taken", kAppWheelLayoutMystery, true, false, true, 11, kAppWedgeMystery, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The game as it reached the round: round 3's wheel, its specials taken
    // or not, then the round's own layout.
    start(3);
    startRound(3);
    CAppGadgetWheel* wheel = game->bigWheel();
    wheel->setRound(kAppWheelLayoutNormal);
    if (!c.prize) wheel->removeWedgePrize(kAppWedgePrize);
    if (!c.keepTurn) wheel->removeWedgePrize(kAppWedgeKeepTurn);
    if (c.layout != kAppWheelLayoutNormal) wheel->setRound(c.layout);
    if (c.ownWedge >= 0 && !c.own) wheel->removeWedgePrize(int(c.ownCode));
    ASSERT_EQ(wheel->specialFlag(kAppWedgePrize), c.prize ? 1 : 0);
    ASSERT_EQ(wheel->specialFlag(kAppWedgeKeepTurn), c.keepTurn ? 1 : 0);
    const Bytes state = formState(game.get());
    // A new form (whose new wheel gadgets clear the models' flags) reads it.
    start(3);
    KRStream r = KRStream::readMemory(state.data(), uint16_t(state.size()), 4);
    ASSERT_EQ(game->restoreState(&r, nullptr), 0);
    wheel = game->bigWheel();
    CAppWheel* model = wheel->model();
    EXPECT_EQ(wheel->roundLayout(), c.layout);
    EXPECT_EQ(wheel->specialFlag(kAppWedgePrize), c.prize ? 1 : 0);
    EXPECT_EQ(wheel->specialFlag(kAppWedgeKeepTurn), c.keepTurn ? 1 : 0);
    EXPECT_EQ(models.big->specialFlag(kAppWedgePrize), c.prize ? 1 : 0);
    EXPECT_EQ(models.big->specialFlag(kAppWedgeKeepTurn), c.keepTurn ? 1 : 0);
    // The wedges read so (wedge 4 the prize, 18 keep a turn).
    EXPECT_EQ(model->wedgeValueAt(angleOf(4), 0), c.prize ? uint32_t(kAppWedgePrize) : 700u);
    EXPECT_EQ(model->wedgeValueAt(angleOf(18), 0), c.keepTurn ? uint32_t(kAppWedgeKeepTurn) : 300u);
    if (c.ownWedge >= 0) {
      EXPECT_EQ(wheel->specialFlag(int(c.ownCode)), c.own ? 1 : 0);
      EXPECT_EQ(model->wedgeValueAt(angleOf(c.ownWedge), 0), c.own ? c.ownCode : c.ownTaken);
    }
  }
}

// A restored game gives the person's prize button the turn's rule: the
// token calls a consonant only when an amount is under the pointer.
TEST_F(GameSave, ARestoredPrizeButtonIsOnOnlyOverAnAmount) {
  // The wheel resting at each wedge of round 3 in turn (the spins' lengths
  // from a fixed source).
  RandomScript::set({});
  int on = 0, off = 0;
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k);
    start(3);
    startRound(3);
    CAppGadgetWheel* wheel = game->bigWheel();
    wheel->setRound(kAppWheelLayoutNormal);
    wheel->setActive(1);
    wheel->spinToWedge(k);
    wheel->finishSpin();
    wheel->update();
    player(0)->setPrizeToken(1);
    game->setPhase(F::kPhaseTurn);
    game->updateButtons();
    ASSERT_TRUE(game->button(F::kPrizeButton)->isVisible());
    const uint32_t under = wheel->wedgeAtPointer();
    const bool amount = F::wedgePaysAmount(under);
    const Bytes state = formState(game.get());
    start(3);
    KRStream r = KRStream::readMemory(state.data(), uint16_t(state.size()), 4);
    ASSERT_EQ(game->restoreState(&r, nullptr), 0);
    ASSERT_EQ(game->bigWheel()->wedgeAtPointer(), under);
    CAppGadgetMyButton* prize = game->button(F::kPrizeButton);
    EXPECT_TRUE(prize->isVisible());
    EXPECT_EQ(prize->isEnabled() != 0, amount) << "wedge value " << under;
    ++(amount ? on : off);
  }
  // Both kinds were under the pointer.
  EXPECT_GT(off, 0);
  EXPECT_GT(on, 0);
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
