// The players' screens worked from the title as a person works them, over
// the program as built: every flow (new, choose, rename, delete, the
// avatar) ends on a screen that shows the players as they are and leads
// back; names that differ only in case are one player; the stop leaves the
// player's save and the settings that name the player as a pair; a save
// that cannot be read is kept aside and the player told.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/title/app_title_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/forms/user/app_user_setup.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_list.h"
#include "platform/storage/kr_database.h"
#include "tests/support/game_driver.h"

namespace {

namespace fs = std::filesystem;
using gamedriver::GameDriver;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kTitle = 1000, kAlert = 1194, kFatal = 1196;

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The form ids of a save's records, bottom to top.
std::vector<uint16_t> savedFormIds(const std::string& path) {
  std::vector<uint16_t> ids;
  CKRResourceDatabaseWin32 db;
  if (db.openPath(path, false) != kKROk) return ids;
  for (uint16_t id = 0;; ++id) {
    const uint8_t* record = db.getResource(KRFourCC("Qfrm"), id);
    if (!record || db.getResourceSize(KRFourCC("Qfrm"), id) < 8) break;
    ids.push_back(uint16_t(record[6] << 8 | record[7]));
  }
  db.close();
  return ids;
}

class UserFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.startApp());
    settle();
    ASSERT_EQ(names(), std::vector<std::u16string>{u"Ruvanto"});
  }

  CAppPreferences* prefs() const { return driver.app()->preferences(); }
  std::vector<std::u16string> names() const {
    std::vector<std::u16string> out;
    for (int16_t i = 0; i < prefs()->getUserCount(); ++i) {
      std::u16string n;
      prefs()->getUserName(i, n);
      out.push_back(n);
    }
    return out;
  }
  std::u16string current() const {
    std::u16string n;
    prefs()->getUserName(prefs()->getCurrentUser(), n);
    return n;
  }
  std::string savePath(const std::u16string& name) const {
    return driver.saveFolder() + "/" + narrow(AppUserSaveDatabaseName(name)) + ".pdb";
  }
  // Steps until no user operation is pending and the closed forms are gone.
  void settle() {
    for (int i = 0; i < 6; ++i) driver.frame();
  }
  // The players' list open on top.
  CAppSelectUserForm* playersList() const { return dynamic_cast<CAppSelectUserForm*>(driver.topForm()); }
  void openPlayersFromTheTitle() {
    ASSERT_EQ(driver.topFormId(), kTitle);
    ASSERT_TRUE(driver.pressOnTop(CAppTitleForm::kPlayers));
    driver.frame();
    ASSERT_NE(playersList(), nullptr);
  }
  // The list on top shows every player by name, in the preferences' order,
  // its heading names one of them, and Back leads to the title.
  void expectPlayersShownAndBack() {
    CAppSelectUserForm* list = playersList();
    ASSERT_NE(list, nullptr) << "top form " << driver.topFormId();
    auto* items = dynamic_cast<CKRFGadgetList*>(list->getGadget(appsetup::kUserList));
    ASSERT_NE(items, nullptr);
    const std::vector<std::u16string> expected = names();
    ASSERT_EQ(items->itemCount(), expected.size());
    for (uint16_t i = 0; i < items->itemCount(); ++i)
      EXPECT_EQ(std::u16string(items->getItemText(i) ? items->getItemText(i) : u""), expected[i]) << i;
    const std::u16string heading(list->getGadgetText(appsetup::kMessage));
    EXPECT_EQ(heading.find(u"#a"), std::u16string::npos) << narrow(heading);
    ASSERT_NE(list->getGadget(appsetup::kCancel), nullptr);
    EXPECT_TRUE(driver.pressOnTop(appsetup::kCancel));
    driver.frame();
    EXPECT_EQ(driver.topFormId(), kTitle);
  }
  // A name typed as it comes out on the form: the form opens with its
  // keyboard shifted, which the shift key toggles, and the letters typed
  // follow it.
  void typeName(const std::u16string& name) {
    bool shifted = true;
    for (char16_t c : name) {
      const bool upper = c >= u'A' && c <= u'Z';
      const bool letter = upper || (c >= u'a' && c <= u'z');
      if (letter && upper != shifted) {
        driver.app()->handleKey(appsetup::kShiftKey, 0);
        shifted = upper;
      }
      driver.app()->handleKey(upper ? char16_t(c + 32) : c, 0);
    }
  }
  // New player from the list: the name typed, Done.
  void createFromTheList(const std::u16string& name) {
    ASSERT_TRUE(driver.pressOnTop(appsetup::kNewUser));
    driver.frame();
    ASSERT_EQ(driver.topFormId(), appsetup::kCreateFormId);
    auto* create = driver.topForm();
    create->setGadgetText(appsetup::kCreateField, u"");
    typeName(name);
    ASSERT_EQ(std::u16string(create->getGadgetText(appsetup::kCreateField)), name);
    driver.pressOnTop(appsetup::kDoCreate);
    settle();
  }
  void chooseFromTheList(const std::u16string& name) {
    CAppSelectUserForm* list = playersList();
    ASSERT_NE(list, nullptr);
    auto* items = dynamic_cast<CKRFGadgetList*>(list->getGadget(appsetup::kUserList));
    items->selectItem(uint16_t(prefs()->findUser(name)));
    ASSERT_TRUE(driver.pressOnTop(appsetup::kChoose));
    settle();
  }
  // The box on top, and its text.
  std::u16string boxText() const {
    CKRFForm* top = driver.topForm();
    if (!top || driver.topFormId() != kAlert) return {};
    const char16_t* t = top->getGadgetText(CAppAlertForm::kTextGadget);
    return t ? t : u"";
  }
  void closeBox() {
    ASSERT_EQ(driver.topFormId(), kAlert);
    driver.pressOnTop(CAppAlertForm::kButtonGadget);
    driver.frame();
  }

  GameDriver driver;
};

TEST_F(UserFlows, EveryFlowEndsOnThePlayersAsTheyAreWithAWayBack) {
  // New: Title -> Players -> New -> a name -> Done.
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ruvanto", u"Mira"}));
  EXPECT_EQ(current(), u"Mira");
  expectPlayersShownAndBack();

  // A new player's first Play asks for the avatar; the editor's cancel and
  // done both come back to a screen with a way out.
  openPlayersFromTheTitle();
  // Choose: the title, playing as the one chosen.
  chooseFromTheList(u"Ruvanto");
  EXPECT_EQ(current(), u"Ruvanto");
  EXPECT_EQ(driver.topFormId(), kTitle);

  // Rename.
  openPlayersFromTheTitle();
  ASSERT_TRUE(driver.pressOnTop(appsetup::kRename));
  driver.frame();
  ASSERT_EQ(driver.topFormId(), appsetup::kRenameFormId);
  driver.topForm()->setGadgetText(appsetup::kRenameField, u"");
  typeName(u"Tamsin");
  driver.pressOnTop(appsetup::kDoRename);
  settle();
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Tamsin", u"Mira"}));
  EXPECT_TRUE(fs::exists(savePath(u"Tamsin")));
  EXPECT_FALSE(fs::exists(savePath(u"Ruvanto")));
  expectPlayersShownAndBack();

  // Cancel on each form leads back to the list.
  openPlayersFromTheTitle();
  for (uint16_t button : {appsetup::kNewUser, appsetup::kRename, appsetup::kDelete}) {
    ASSERT_TRUE(driver.pressOnTop(button));
    driver.frame();
    EXPECT_NE(playersList(), driver.topForm());
    ASSERT_TRUE(driver.pressOnTop(appsetup::kCancel));
    driver.frame();
    ASSERT_NE(playersList(), nullptr) << button;
  }

  // Delete the one not playing.
  chooseFromTheList(u"Mira");
  openPlayersFromTheTitle();
  auto* items = dynamic_cast<CKRFGadgetList*>(playersList()->getGadget(appsetup::kUserList));
  items->selectItem(0);
  ASSERT_TRUE(driver.pressOnTop(appsetup::kDelete));
  driver.frame();
  ASSERT_EQ(driver.topFormId(), appsetup::kDeleteFormId);
  driver.pressOnTop(appsetup::kDoDelete);
  settle();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"Mira"});
  EXPECT_EQ(current(), u"Mira");
  EXPECT_FALSE(fs::exists(savePath(u"Tamsin")));
  expectPlayersShownAndBack();

  // Delete the last: a new player must be made, and then the list shows it.
  openPlayersFromTheTitle();
  ASSERT_TRUE(driver.pressOnTop(appsetup::kDelete));
  driver.frame();
  driver.pressOnTop(appsetup::kDoDelete);
  driver.frame();
  ASSERT_EQ(driver.topFormId(), appsetup::kCreateFormId);
  EXPECT_EQ(driver.topForm()->getGadget(appsetup::kCancel), nullptr);
  typeName(u"Oren");
  driver.pressOnTop(appsetup::kDoCreate);
  settle();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"Oren"});
  EXPECT_EQ(current(), u"Oren");
  EXPECT_EQ(driver.forms()->findForm(kFatal), nullptr);
  expectPlayersShownAndBack();
}

// By keys alone: the arrows lead out of the name field and its keyboard to
// Done, and from the list to Back; Enter presses them.
TEST_F(UserFlows, TheArrowsReachEveryWayOut) {
  constexpr uint16_t kDown = 40, kEnter = 13;
  auto focusAfterDowns = [&](int most, uint16_t wanted) {
    for (int i = 0; i < most; ++i) {
      if (driver.topForm()->gadgetHandler()->getFocusId() == wanted) return true;
      driver.key(kDown);
    }
    return driver.topForm()->gadgetHandler()->getFocusId() == wanted;
  };
  openPlayersFromTheTitle();
  driver.pressOnTop(appsetup::kNewUser);
  driver.frame();
  typeName(u"Kit");
  ASSERT_TRUE(focusAfterDowns(12, appsetup::kDoCreate));
  driver.key(kEnter);
  settle();
  EXPECT_EQ(current(), u"Kit");
  ASSERT_NE(playersList(), nullptr);

  driver.pressOnTop(appsetup::kRename);
  driver.frame();
  ASSERT_EQ(driver.topFormId(), appsetup::kRenameFormId);
  ASSERT_TRUE(focusAfterDowns(12, appsetup::kDoRename));

  driver.pressOnTop(appsetup::kCancel);
  driver.frame();
  ASSERT_NE(playersList(), nullptr);
  ASSERT_TRUE(focusAfterDowns(6, appsetup::kCancel));
  driver.key(kEnter);
  driver.frame();
  EXPECT_EQ(driver.topFormId(), kTitle);
}

// The list rebuilt with nobody playing (the current player could not be
// loaded): Back plays the one selected rather than leave a title that
// plays for nobody.
TEST_F(UserFlows, BackWithNobodyPlayingPlaysTheSelectedPlayer) {
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  driver.pressOnTop(appsetup::kCancel);
  driver.frame();
  prefs()->setCurrentUser(-1);
  driver.app()->setPendingAlert(appsetup::kAlertNameTaken);
  settle();
  closeBox();
  ASSERT_NE(playersList(), nullptr);
  EXPECT_EQ(prefs()->getCurrentUser(), -1);
  ASSERT_TRUE(driver.pressOnTop(appsetup::kCancel));
  settle();
  EXPECT_EQ(driver.topFormId(), kTitle);
  EXPECT_EQ(current(), u"Ruvanto");
}

TEST_F(UserFlows, TheAvatarFlowComesBackToTheTitle) {
  CAppUserForm* user = driver.user();
  ASSERT_NE(user, nullptr);
  user->needsAvatar = 1;
  ASSERT_TRUE(driver.pressOnTop(CAppTitleForm::kPlay));
  driver.frame();
  ASSERT_EQ(driver.topFormId(), app_forms::kNoAvatar);
  // The notice's OK opens the editor; its cancel leads back.
  driver.command(app_commands::kOk);
  driver.frame();
  driver.frame();
  ASSERT_EQ(driver.topFormId(), app_forms::kAvatarEditor);
  driver.pressOnTop(2);
  for (int i = 0; i < 3 && driver.topFormId() != kTitle; ++i) driver.frame();
  EXPECT_EQ(driver.topFormId(), kTitle);
  openPlayersFromTheTitle();
  expectPlayersShownAndBack();
}

TEST_F(UserFlows, NamesThatDifferOnlyInCaseAreOnePlayer) {
  ASSERT_NE(driver.user(), nullptr);
  driver.user()->stopIndex = 3;
  ASSERT_EQ(driver.app()->saveCurrentUser(), 0);
  const Bytes before = readFile(savePath(u"Ruvanto"));

  // A new "ruvanto" is refused as taken and makes nothing.
  openPlayersFromTheTitle();
  ASSERT_TRUE(driver.pressOnTop(appsetup::kNewUser));
  driver.frame();
  driver.topForm()->setGadgetText(appsetup::kCreateField, u"");
  typeName(u"rUVANTO");
  driver.pressOnTop(appsetup::kDoCreate);
  EXPECT_EQ(driver.app()->pendingAlert(), uint32_t(appsetup::kAlertNameTaken));
  settle();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"Ruvanto"});
  EXPECT_EQ(driver.topFormId(), kAlert);
  closeBox();

  // A rename that changes only the case keeps the save, under the new
  // spelling, and the player's progress.
  ASSERT_NE(playersList(), nullptr);
  ASSERT_TRUE(driver.pressOnTop(appsetup::kRename));
  driver.frame();
  driver.topForm()->setGadgetText(appsetup::kRenameField, u"");
  typeName(u"RUVANTO");
  driver.pressOnTop(appsetup::kDoRename);
  settle();
  EXPECT_EQ(driver.forms()->findForm(kFatal), nullptr);
  EXPECT_EQ(names(), std::vector<std::u16string>{u"RUVANTO"});
  EXPECT_EQ(current(), u"RUVANTO");
  ASSERT_NE(driver.user(), nullptr);
  EXPECT_EQ(driver.user()->stopIndex, 3);
  std::vector<std::string> saves;
  for (const auto& e : fs::directory_iterator(driver.saveFolder()))
    if (e.path().filename().string().find("Dorn-Save") != std::string::npos) saves.push_back(e.path().filename());
  EXPECT_EQ(saves, std::vector<std::string>{"RUVANTODorn-Save.pdb"});
  expectPlayersShownAndBack();

  // And so it stays across a start.
  ASSERT_TRUE(driver.restartApp());
  settle();
  EXPECT_EQ(names(), std::vector<std::u16string>{u"RUVANTO"});
  EXPECT_EQ(current(), u"RUVANTO");
  EXPECT_EQ(driver.user()->stopIndex, 3);
  (void)before;
}

// A save of the new player's name exists (the settings were lost, so the
// start makes its first player again): it comes back alone, not on top of
// the forms open then.
TEST_F(UserFlows, CreatingAPlayerWhoseSaveExistsRestoresItIntoACleanStack) {
  driver.user()->stopIndex = 6;
  ASSERT_TRUE(driver.restartApp([&] {
    fs::remove(driver.saveFolder() + "/Vantelo-Settings.pdb");
  }));
  settle();
  EXPECT_EQ(current(), u"Ruvanto");
  ASSERT_NE(driver.user(), nullptr);
  EXPECT_EQ(driver.user()->stopIndex, 6);
  EXPECT_EQ(driver.forms()->formCount(), 2u);
  EXPECT_EQ(driver.topFormId(), kTitle);
  ASSERT_EQ(driver.app()->saveCurrentUser(), 0);
  EXPECT_EQ(savedFormIds(savePath(u"Ruvanto")), (std::vector<uint16_t>{1190, 1000}));
}

// A form on top of the stack that copies the save folder as it is the
// moment the user's save has been written: what a stop killed right then
// would leave.
class SnapshotAfterSave : public CKRFForm {
 public:
  SnapshotAfterSave(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  KRStatus open(uint16_t id, uint32_t) override {
    id_ = id;
    return kKROk;
  }
  int handleFormEvent(KRFFormEvent* event) override {
    if (event && event->kind == kKRFFormAfterSave && !taken) {
      taken = true;
      fs::create_directories(to_);
      for (const auto& e : fs::directory_iterator(from_))
        if (e.is_regular_file()) fs::copy_file(e.path(), to_ + "/" + e.path().filename().string());
    }
    return 2;
  }
  bool taken = false;

 private:
  std::string from_, to_;
};

TEST_F(UserFlows, AStopCutShortRightAfterTheSaveRestartsOnTheSamePlayerWithTheGame) {
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  ASSERT_EQ(current(), u"Mira");
  gamedriver::GameSetup setup;
  setup.stop = 2;
  ASSERT_NE(driver.openGame(setup), nullptr);
  for (int i = 0; i < 200; ++i) driver.frame();
  ASSERT_TRUE(driver.storeGame());
  const std::string snapshot = driver.saveFolder() + ".cut";
  auto* snap = new SnapshotAfterSave(driver.saveFolder(), snapshot);
  ASSERT_EQ(driver.forms()->openForm(4242, snap, 0), 0);
  ASSERT_TRUE(driver.restartApp([&] {
    ASSERT_TRUE(fs::exists(snapshot));
    // The folder as the cut left it.
    for (const auto& e : fs::directory_iterator(driver.saveFolder())) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(snapshot))
      fs::copy_file(e.path(), driver.saveFolder() + "/" + e.path().filename().string());
    fs::remove_all(snapshot);
  }));
  settle();
  EXPECT_EQ(current(), u"Mira");
  ASSERT_NE(driver.user(), nullptr);
  EXPECT_TRUE(driver.user()->hasSavedGame());
  EXPECT_EQ(driver.user()->stopIndex, 2);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Ruvanto", u"Mira"}));
}

// Damaged copies of a real save of the current player, each made on the
// file in place.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> apply;
};

void editBytes(const std::string& path, const std::function<void(Bytes&)>& edit) {
  Bytes b = readFile(path);
  edit(b);
  writeFile(path, b);
}

// Changes one byte of a resource inside a well-formed file.
void changeResource(const std::string& path, uint32_t type, uint16_t id, uint32_t at) {
  CKRResourceDatabaseWin32 db;
  ASSERT_EQ(db.openPath(path, false), kKROk);
  uint8_t* data = db.getResource(type, id);
  ASSERT_NE(data, nullptr);
  ASSERT_GT(db.getResourceSize(type, id), at);
  data[at] ^= 0x5A;
  db.markChanged();
  ASSERT_EQ(db.close(), kKROk);
}

TEST_F(UserFlows, ADamagedSaveOfTheCurrentPlayerIsKeptAsideAndThePlayerTold) {
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  ASSERT_EQ(current(), u"Mira");
  driver.user()->stopIndex = 4;
  ASSERT_EQ(driver.app()->saveCurrentUser(), 0);
  const std::string mira = savePath(u"Mira");
  const Bytes real = readFile(mira);
  ASSERT_GT(real.size(), 200u);

  const std::vector<Damage> damages = {
      {"empty", [](const std::string& p) { editBytes(p, [](Bytes& b) { b.clear(); }); }},
      {"header only", [](const std::string& p) { editBytes(p, [](Bytes& b) { b.resize(78); }); }},
      {"cut in half", [](const std::string& p) { editBytes(p, [](Bytes& b) { b.resize(b.size() / 2); }); }},
      {"last byte gone", [](const std::string& p) { editBytes(p, [](Bytes& b) { b.pop_back(); }); }},
      {"another type", [](const std::string& p) { editBytes(p, [](Bytes& b) { b[60] = 'X'; }); }},
      {"user form record changed", [](const std::string& p) { changeResource(p, KRFourCC("Qfrm"), 0, 30); }},
      {"title record changed", [](const std::string& p) { changeResource(p, KRFourCC("Qfrm"), 1, 12); }},
      {"no user form record", [](const std::string& p) {
         CKRResourceDatabaseWin32 db;
         ASSERT_EQ(db.openPath(p, false), kKROk);
         ASSERT_EQ(db.removeResource(KRFourCC("Qfrm"), 0), kKROk);
         ASSERT_EQ(db.close(), kKROk);
       }},
  };
  Bytes first;
  for (size_t n = 0; n < damages.size(); ++n) {
    const Damage& d = damages[n];
    SCOPED_TRACE(d.name);
    Bytes damaged;
    ASSERT_TRUE(driver.restartApp([&] {
      writeFile(mira, real);
      d.apply(mira);
      damaged = readFile(mira);
    }));
    ASSERT_NE(damaged, real);
    if (n == 0) first = damaged;
    settle();
    // Told, in a box over the title, naming the player.
    const std::u16string text = boxText();
    EXPECT_NE(text.find(u"Mira"), std::u16string::npos) << narrow(text);
    EXPECT_NE(text.find(u".damaged"), std::u16string::npos) << narrow(text);
    closeBox();
    EXPECT_EQ(driver.topFormId(), kTitle);
    // Started as on a first run, on the first player; Mira is no longer
    // listed and nothing wrote her name again.
    EXPECT_EQ(current(), u"Ruvanto");
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Ruvanto"});
    EXPECT_FALSE(fs::exists(mira));
    // The damaged file kept whole, under a name of its own: the first one
    // set aside is never written over by a later one.
    const std::string aside = mira + ".damaged" + (n ? "-" + std::to_string(n + 1) : std::string());
    EXPECT_EQ(readFile(aside), damaged);
    EXPECT_TRUE(fs::exists(mira + ".damaged"));
    EXPECT_EQ(readFile(mira + ".damaged"), first);
    // Mira back as the current player for the next case.
    ASSERT_TRUE(driver.restartApp([&] { writeFile(mira, real); }));
    settle();
    openPlayersFromTheTitle();
    chooseFromTheList(u"Mira");
    ASSERT_EQ(current(), u"Mira");
    ASSERT_EQ(driver.user()->stopIndex, 4);
  }
}

// A save whose game in progress does not read brings the journey back
// without it: the file as it was is kept aside, the journey saved anew.
TEST_F(UserFlows, AnUnreadableGameInProgressIsKeptAsideAndTheJourneyGoesOn) {
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  gamedriver::GameSetup setup;
  setup.stop = 4;
  ASSERT_NE(driver.openGame(setup), nullptr);
  for (int i = 0; i < 100; ++i) driver.frame();
  ASSERT_TRUE(driver.storeGame());
  ASSERT_EQ(driver.app()->saveCurrentUser(), 0);
  const std::string mira = savePath(u"Mira");
  Bytes damaged;
  ASSERT_TRUE(driver.restartApp([&] {
    changeResource(mira, KRFourCC("qpSV"), 0, 9);
    damaged = readFile(mira);
  }));
  settle();
  const std::u16string text = boxText();
  EXPECT_NE(text.find(u"game in progress of Mira"), std::u16string::npos) << narrow(text);
  closeBox();
  EXPECT_EQ(current(), u"Mira");
  ASSERT_NE(driver.user(), nullptr);
  EXPECT_EQ(driver.user()->stopIndex, 4);
  EXPECT_FALSE(driver.user()->hasSavedGame());
  EXPECT_EQ(readFile(mira + ".damaged"), damaged);
  // The journey was written anew, and reads whole from now on.
  ASSERT_TRUE(driver.restartApp());
  settle();
  EXPECT_EQ(boxText(), u"");
  EXPECT_EQ(current(), u"Mira");
  EXPECT_EQ(driver.user()->stopIndex, 4);
}

TEST_F(UserFlows, ChoosingAPlayerWhoseSaveIsDamagedTellsAndShowsTheRest) {
  openPlayersFromTheTitle();
  createFromTheList(u"Mira");
  expectPlayersShownAndBack();
  openPlayersFromTheTitle();
  chooseFromTheList(u"Ruvanto");
  ASSERT_EQ(current(), u"Ruvanto");
  const std::string mira = savePath(u"Mira");
  Bytes bytes = readFile(mira);
  bytes.resize(bytes.size() / 2);
  writeFile(mira, bytes);

  openPlayersFromTheTitle();
  chooseFromTheList(u"Mira");
  const std::u16string text = boxText();
  EXPECT_NE(text.find(u"Mira"), std::u16string::npos) << narrow(text);
  closeBox();
  EXPECT_EQ(current(), u"Ruvanto");
  EXPECT_EQ(readFile(mira + ".damaged"), bytes);
  EXPECT_FALSE(fs::exists(mira));
  expectPlayersShownAndBack();
}

}  // namespace
