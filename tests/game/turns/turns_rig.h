// A game form for the turns' tests: the board rig's application, a form
// whose board, contestants, keyboard, buttons and caption strip are made
// here (the form is never opened), a wheel that reads whatever wedge the
// test puts under its pointer, message boxes recorded instead of opened,
// and short texts for every string the turns show.
#pragma once

#include <string>
#include <vector>

#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "tests/game/board/board_rig.h"

namespace turnstest {

using T = CAppGameBoardTile;

// What a message box would have shown.
struct Box {
  uint16_t textId;  // 0 for a built text
  std::u16string text;
  uint16_t menu;
};

class TurnsForm : public CAppGameForm {
 public:
  using CAppGameForm::bonusConsonantsChosen_;
  using CAppGameForm::bonusVowelsChosen_;
  using CAppGameForm::consonantsLeft_;
  using CAppGameForm::currentPlayer_;
  using CAppGameForm::endReason_;
  using CAppGameForm::jackpot_;
  using CAppGameForm::jackpotAttempt_;
  using CAppGameForm::jackpotClaimed_;
  using CAppGameForm::lettersLeftCheckDue_;
  using CAppGameForm::mysteryLetter_;
  using CAppGameForm::phase_;
  using CAppGameForm::roadsideLettersLit_;
  using CAppGameForm::roundNumber_;
  using CAppGameForm::roundType_;
  using CAppGameForm::solveCountdown_;
  using CAppGameForm::specialOffered_;
  using CAppGameForm::vowelsLeft_;

  TurnsForm(CKRFApplication* app, CAppUserForm* user) {
    setParent(app);
    application_ = app;
    userForm_ = user;
    board_ = new CAppGameBoard(this);
    keyboard_ = new CAppGameKeyboard(this);
    keyboard_->create(0, 200);
  }
  void setPlayers(int count) {
    playerCount_ = uint8_t(count);
    for (int i = 0; i < count; ++i) {
      players_[i] = new CAppGamePlayer(this);
      players_[i]->setup(uint32_t(i), i == 0 ? 1 : 0, 1);
      players_[i]->setTurnsLeft(count == 1 ? kTurnsAlone : kTurnsUnlimited);
    }
    currentPlayer_ = 0;
  }
  void setGadgets(CKRFGadgetMarquee* strip, CAppGadgetMyButton* vowel, CAppGadgetMyButton* spin,
                  CAppGadgetMyButton* solve, CAppGadgetMyButton* prize) {
    captionStrip_ = strip;
    vowelButton_ = vowel;
    spinButton_ = spin;
    solveButton_ = solve;
    prizeButton_ = prize;
  }
  void setLetters(const char16_t* letters) { setLettersCalled(letters); }

  uint32_t wedgeUnderPointer() const override { return wedge; }
  void playSound(uint16_t id, int) override { sounds.push_back(id); }
  CAppDinkyForm* openMessageBox(uint16_t textId, uint16_t menu) override {
    boxes.push_back({textId, u"", menu});
    return nullptr;
  }
  CAppDinkyForm* openMessageBoxText(const char16_t* text, uint16_t menu) override {
    boxes.push_back({0, text ? text : u"", menu});
    return nullptr;
  }

  uint32_t wedge = 500;
  std::vector<Box> boxes;
  std::vector<uint16_t> sounds;
};

// Texts: "#n" and "#a" kept visible so the tests read what was put in.
inline const std::pair<uint16_t, const char*> kTexts[] = {
    {2302, "Rival #n"},  {2303, "You"},          {2315, "thee"},          {2304, " solves"},   {2305, " solved it"}, {2306, "Bankrupt #a"},
    {2307, "#a lost"},   {2308, " wins prize"},  {2309, "One #a"},    {2310, "#n #as"},     {2311, "No consonants"},
    {2312, "No vowels"}, {2313, "No #a"},        {2314, " keeps"},    {2370, " wins 10000"}, {2371, " bankrupt"},
    {2451, " letter"},   {2454, "Roadside won "},
};

class TurnsTest : public boardtest::BoardTest {
 protected:
  void SetUp() override {
    boardtest::BoardTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& t : kTexts) putString(t.first, t.second);
    app->table.values[783] = 40;
    freshGame();
  }
  void TearDown() override {
    game.reset();
    user.reset();
    boardtest::BoardTest::TearDown();
  }
  // A new form, user and gadgets (for each case of a table).
  void freshGame() {
    game.reset();
    root->removeAllGadgets();
    user = std::make_unique<CAppUserForm>();
    strip = add<CKRFGadgetMarquee>(CKRFGadgetMarquee::makeTemplate(1290, 0, 20, 240, 16, gametest::kFont));
    vowel = add<CAppGadgetMyButton>(gametest::actionButton(1011, 20, 290, u"V"));
    spin = add<CAppGadgetMyButton>(gametest::actionButton(1012, 80, 290, u"S"));
    solve = add<CAppGadgetMyButton>(gametest::actionButton(1013, 140, 290, u"O"));
    prize = add<CAppGadgetMyButton>(gametest::actionButton(1014, 200, 290, u"P"));
    ASSERT_TRUE(strip && vowel && spin && solve && prize);
    prize->setVisible(0);
    game = std::make_unique<TurnsForm>(app.get(), user.get());
    game->setGadgets(strip, vowel, spin, solve, prize);
  }

  // The game's board with a puzzle whose tiles have appeared.
  CAppGameBoard* gameBoard() { return game->board(); }
  void puzzle(const std::u16string& text) {
    ASSERT_EQ(gameBoard()->setPuzzle(text.c_str()), 0);
    gameBoard()->finishReveals();
  }
  // A round of that type and number with `count` contestants.
  void round(uint32_t type, uint16_t number, int count = 3) {
    game->setPlayers(count);
    game->roundType_ = type;
    game->roundNumber_ = number;
  }
  CAppGamePlayer* player(int i) { return game->player(i); }
  // The last text the strip showed while it ran through its queue ("" when
  // none).
  std::u16string caption() {
    std::u16string last;
    for (int i = 0; i < 100 && (i == 0 || strip->queueCount() > 0); ++i) {
      headless->advanceMs(500);
      app->metrics()->step();
      strip->update();
      const char16_t* t = strip->getText();
      if (t && t[0]) last = t;
    }
    return last;
  }
  // Frames of the board until it is idle (the reveal phase's wait).
  void revealToIdle() {
    for (int i = 0; i < 2000 && !gameBoard()->isIdle(); ++i) {
      headless->advanceMs(20);
      app->metrics()->step();
      gameBoard()->tick();
    }
  }

  std::unique_ptr<CAppUserForm> user;
  CKRFGadgetMarquee* strip = nullptr;
  CAppGadgetMyButton *vowel = nullptr, *spin = nullptr, *solve = nullptr, *prize = nullptr;
  std::unique_ptr<TurnsForm> game;
};

}  // namespace turnstest
