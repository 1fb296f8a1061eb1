// Typing as a desktop types: SDL key and text events pushed into the sdl
// back end (on SDL's dummy video driver), and every key and character
// message it posts handed to a driven game as the window procedure hands
// it on. A typed character only ever types: "p" (112) and "q" (113) are not
// the soft keys F1 and F2, and "%", "&", "'", "(" (37 to 40) not the arrows.
#include <SDL.h>

#include <string>
#include <vector>

#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "host/host.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace playtest;
using Tile = CAppGameBoardTile;

std::string utf8(char16_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(char(c));
  } else if (c < 0x800) {
    s.push_back(char(0xC0 | (c >> 6)));
    s.push_back(char(0x80 | (c & 0x3F)));
  } else {
    s.push_back(char(0xE0 | (c >> 12)));
    s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(char(0x80 | (c & 0x3F)));
  }
  return s;
}

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The sdl back end with a window on the dummy driver. Its 1 ms timer marks
// the end of what the pushed events made: the back end reads every queued
// event before it looks at its timers.
class SdlInput {
 public:
  explicit SdlInput(gamedriver::GameDriver& driver)
      : video_("SDL_VIDEODRIVER", "dummy"), driver_(driver), backend_(host::makeSdlBackend()) {
    window_ = backend_->createWindow(u"Vantelo typing", u"Vantelo",
                                     [](KRWindow, uint32_t, uint32_t, uint32_t) -> intptr_t { return 0; });
    if (window_) backend_->setTimer(window_, kDrained, 1);
  }
  ~SdlInput() {
    if (window_) backend_->destroyWindow(window_);
  }
  bool ok() const { return window_ != 0; }

  // Pushes the events and hands the key and character messages made of
  // them to the game; every message made, in order.
  std::vector<host::Message> send(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    std::vector<host::Message> made;
    host::Message m;
    while (backend_->getMessage(m) && !(m.message == wm::TIMER && m.wParam == kDrained)) {
      made.push_back(m);
      if (m.message == wm::KEYDOWN || m.message == wm::KEYUP || m.message == wm::CHAR)
        driver_.message(m.message, m.wParam, m.lParam);
    }
    return made;
  }
  static SDL_Event keyEvent(uint32_t type, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
  }
  // A character as a keyboard types it: a letter's or digit's key goes
  // down (with Shift for a capital), the text comes, the key comes up.
  std::vector<host::Message> type(char16_t c) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    const std::string t = utf8(c);
    t.copy(text.text.text, sizeof text.text.text - 1);
    const bool digit = c >= u'0' && c <= u'9';
    if (!isLetter(c) && !digit) return send({text});
    const SDL_Keycode sym = SDL_Keycode(lower(c));
    const uint16_t mod = c >= u'A' && c <= u'Z' ? KMOD_LSHIFT : 0;
    return send({keyEvent(SDL_KEYDOWN, sym, mod), text, keyEvent(SDL_KEYUP, sym, mod)});
  }
  std::vector<host::Message> press(SDL_Keycode sym) {
    return send({keyEvent(SDL_KEYDOWN, sym), keyEvent(SDL_KEYUP, sym)});
  }

 private:
  static constexpr uint32_t kDrained = 77;
  ScopedEnv video_;
  gamedriver::GameDriver& driver_;
  std::unique_ptr<host::Backend> backend_;
  KRWindow window_ = 0;
};

// The characters a message list types, and whether any of its keys is a
// soft key or an arrow.
std::u16string typedBy(const std::vector<host::Message>& made) {
  std::u16string s;
  for (const host::Message& m : made)
    if (m.message == wm::CHAR) s.push_back(char16_t(m.wParam));
  return s;
}
bool softKeyOrArrow(const std::vector<host::Message>& made) {
  for (const host::Message& m : made) {
    if (m.message != wm::KEYDOWN && m.message != wm::KEYUP) continue;
    if (m.wParam == vk::F1 || m.wParam == vk::F2 || (m.wParam >= vk::LEFT && m.wParam <= vk::DOWN)) return true;
  }
  return false;
}

class TypingTest : public PlayTest {
 protected:
  // Alone at stop 8: its first round, "QUILTS AND PATCHWORK PILLOWS", on
  // the person's turn.
  void SetUp() override {
    PlayTest::SetUp();
    if (HasFatalFailure()) return;
    gamedriver::GameSetup setup;
    setup.contestants = 1;
    setup.stop = 8;
    setup.stopRound = 1;
    ASSERT_NE(driver->openGame(setup), nullptr);
    ASSERT_TRUE(driver->runUntil([&] {
      CAppGameForm* g = driver->game();
      return g && driver->topForm() == g && g->phase() == F::kPhaseTurn && g->currentPlayer() == 0;
    }));
    input = std::make_unique<SdlInput>(*driver);
    if (!input->ok()) GTEST_SKIP() << "no window on SDL's dummy video driver";
  }
  void TearDown() override {
    input.reset();
    PlayTest::TearDown();
  }
  CAppGameForm* game() const { return driver->game(); }
  CAppGameBoard* board() const { return game()->board(); }
  void startSolving() {
    driver->press(F::kSolveButton);
    ASSERT_EQ(game()->phase(), F::kPhaseSolving);
  }
  std::unique_ptr<SdlInput> input;
};

TEST_F(TypingTest, EveryCharacterOfTheRepertoireOnlyTypes) {
  ASSERT_NO_FATAL_FAILURE(startSolving());
  const uint8_t first = board()->entryCursor();
  ASSERT_EQ(board()->tile(first)->state(), Tile::kCursor);
  const std::u16string called = driver->lettersCalled();
  std::u16string repertoire(kAppGlyphRepertoire);
  for (char16_t c : std::u16string(kAppGlyphRepertoire))
    if (isLetter(c)) repertoire.push_back(c >= u'a' ? upper(c) : lower(c));  // both cases of every letter
  for (char16_t c : repertoire) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c));
    const auto made = input->type(c);
    EXPECT_EQ(typedBy(made), std::u16string(1, c));
    EXPECT_FALSE(softKeyOrArrow(made));
    // Still solving, on the game screen, nothing called.
    ASSERT_EQ(driver->topForm(), game());
    ASSERT_EQ(game()->phase(), F::kPhaseSolving);
    EXPECT_EQ(driver->lettersCalled(), called);
    if (isLetter(c)) {
      // The letter is typed at the cursor, in capitals; Backspace takes it back.
      EXPECT_EQ(board()->tile(first)->state(), Tile::kTyped);
      EXPECT_EQ(board()->tile(first)->shownLetter(), upper(c));
      EXPECT_EQ(game()->menuId(), F::kMenuSolveTyped);
      const auto back = input->press(SDLK_BACKSPACE);
      EXPECT_EQ(typedBy(back), u"\b");
    }
    EXPECT_EQ(board()->entryCursor(), first);
    EXPECT_EQ(board()->tile(first)->state(), Tile::kCursor);
    EXPECT_EQ(game()->menuId(), F::kMenuSolveEmpty);
  }
}

TEST_F(TypingTest, APuzzleWithPAndQTypedInLowerCaseSolves) {
  const std::u16string answer = driver->boardAnswer();
  ASSERT_NE(answer.find(u'P'), std::u16string::npos) << "the round's puzzle has no P";
  ASSERT_NE(answer.find(u'Q'), std::u16string::npos) << "the round's puzzle has no Q";
  ASSERT_NO_FATAL_FAILURE(startSolving());
  const int32_t bank = driver->bank(0);
  for (int guard = 0; guard < 60 && game()->phase() == F::kPhaseSolving; ++guard) {
    const Tile* t = board()->tile(board()->entryCursor());
    ASSERT_NE(t, nullptr);
    input->type(lower(t->letter()));
    ASSERT_EQ(driver->topForm() == game() || game()->phase() != F::kPhaseSolving, true);
  }
  EXPECT_TRUE(board()->isSolved());
  EXPECT_EQ(driver->boardShown(), answer);
  ASSERT_TRUE(driver->runUntil([&] { return driver->bank(0) > bank; }, 4000));
}

TEST_F(TypingTest, OnTheTurnPAndQAreLettersAndTheSoftKeysStillWork) {
  for (char16_t c : std::u16string(u"pqPQ%&'(")) {
    SCOPED_TRACE(char(c));
    input->type(c);
    ASSERT_EQ(driver->topForm(), game());
    EXPECT_EQ(game()->phase(), F::kPhaseTurn);  // neither the power meter nor the pause
  }
  // F1, the left soft key, pauses.
  input->press(SDLK_F1);
  EXPECT_EQ(driver->topFormId(), app_forms::kPauseMenu);
}

}  // namespace
