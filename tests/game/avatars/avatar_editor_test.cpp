// The avatar editor over the built data set: its spinners offer each part's
// choices, its controls change the avatar in place (Cancel puts the parts
// back and keeps the gender), and it gives back exactly the sprite-set
// references it took, however often it is activated or the gender changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/avatars/app_avatar.h"
#include "game/avatars/app_avatar_forms.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_stream.h"
#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_device.h"
#include "tests/game/dataset/data_set.h"

namespace {

using namespace datasettest;

// Runs the edit form inside a whole application started on the data set. Each test opens the
// editor through openEditor, hands it events made by send instead of real input, and reads the
// outcome from the shared avatar, the gadgets and the loaded sprite sets. The user form is opened
// first because Ok acts on its needsAvatar flag. Random draws come from gRandoms through gNext, so
// a test that refills the list after draws were taken must also rewind gNext.
std::vector<int> gRandoms;
size_t gNext = 0;
// An empty or used-up list yields 0 without moving gNext, so draws made before a test fills
// gRandoms cost it no entries.
int scripted() { return gNext < gRandoms.size() ? gRandoms[gNext++] : 0; }

class AvatarEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<DataSetRig>(*modeSize(68));
    ASSERT_TRUE(rig->started);
    KRSetRandomSource(&scripted);
    gRandoms.clear();
    gNext = 0;
    forms = rig->app->userInterface()->formHandler();
    user = new CAppUserForm();
    ASSERT_EQ(forms->openForm(appavatar::kUserFormId, user, 0), 0);
    user->needsAvatar = 0;
    avatar = std::make_unique<CAppAvatar>(rig->app.get());
    avatar->setGender(1);
    for (int i = 0; i < 6; ++i) avatar->setPart(i, kParts[i]);
  }
  void TearDown() override {
    // forms is still null if SetUp stopped at the started check. The comma keeps both calls under
    // the if. The forms go first because an open editor still points at the avatar, and the avatar
    // goes before the application it was built with.
    if (forms) forms->closeAllForms(), forms->processClosedForms();
    avatar.reset();
    KRSetRandomSource(nullptr);
    rig.reset();
  }
  // Returns null when the form is missing or of another type, so callers assert on the result; a
  // fatal assertion cannot be used here because the function returns a value.
  CAppAvatarEditForm* openEditor() {
    EXPECT_EQ(AppOpenAvatarEditorOn(forms, avatar.get()), 0);
    return dynamic_cast<CAppAvatarEditForm*>(forms->findForm(appavatar::kEditorFormId));
  }
  static int send(CKRFForm* f, uint16_t id, uint32_t type, uint8_t value = 0) {
    KRFGadgetEvent e;
    e.gadgetId = id;
    e.type = type;
    e.spinnerValue = value;
    return f->handleControlEvent(&e);
  }
  // A press only marks the form as closing; it leaves the handler in processClosedForms. The
  // caller must not use its editor pointer after this.
  void closeEditor(CAppAvatarEditForm* editor, uint16_t button) {
    EXPECT_EQ(send(editor, button, kKRFGadgetEventButton), 1);
    EXPECT_TRUE(editor->isClosing());
    forms->processClosedForms();
    EXPECT_EQ(forms->findForm(appavatar::kEditorFormId), nullptr);
  }
  bool loaded(int set) const { return rig->app->graphics()->isBlobSetLoaded(set); }

  static constexpr uint8_t kParts[6] = {2, 9, 4, 3, 11, 0};
  std::unique_ptr<DataSetRig> rig;
  CKRFFormHandler* forms = nullptr;
  CAppUserForm* user = nullptr;
  std::unique_ptr<CAppAvatar> avatar;
};

TEST_F(AvatarEditorTest, SpinnersOfferEachPartsChoicesAndShowTheAvatar) {
  CAppAvatarEditForm* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // Checked before any control is touched: the flag does not wait for a change.
  EXPECT_EQ(avatar->edited(), 1);
  struct Row {
    uint16_t id;
    uint32_t items, value;
  };
  // Gadget 2099 is the gender and 2101 to 2106 are the six parts in order, so 2105 must show
  // kParts[4], which is 11, the last of 12 items.
  const Row rows[] = {{2099, 2, 1}, {2101, 3, 2}, {2102, 10, 9}, {2103, 5, 4}, {2104, 5, 3}, {2105, 12, 11}, {2106, 5, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    auto* spinner = dynamic_cast<CKRFGadgetSpinner*>(editor->getGadget(r.id));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->itemCount(), r.items);
    EXPECT_EQ(spinner->getValue(), r.value);
    for (uint32_t i = 0; i < spinner->itemCount(); ++i)
      EXPECT_TRUE(spinner->itemText(i) && spinner->itemText(i)[0]) << "item " << i << " has no text";
  }
  auto* figure = dynamic_cast<CAppGadgetAvatar*>(editor->getGadget(appavatar::kAvatarGadget));
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->avatar(), avatar.get());
  EXPECT_EQ(figure->state(), 65537u);
}

TEST_F(AvatarEditorTest, FigureDrawsInsideItsRectangleAndSavesItsState) {
  CAppAvatarEditForm* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  auto* figure = dynamic_cast<CAppGadgetAvatar*>(editor->getGadget(appavatar::kAvatarGadget));
  ASSERT_NE(figure, nullptr);
  const KRRect r = figure->absoluteRect();
  EXPECT_EQ(r.width, 24);  // the figure's size at 240 x 320
  EXPECT_EQ(r.height, 32);
  // The stage behind the figure, drawn alone, then with the figure on it.
  auto frame = [&](bool shown) {
    figure->setShown(shown);
    // Forces a full redraw, so that pixels of a figure just hidden cannot linger in the next
    // capture.
    rig->app->graphics()->invalidateAll();
    rig->app->drawFrame();
    const KRPlane* s = KRGetScreenPlane();
    std::vector<uint16_t> px;
    // Takes a margin of 4 pixels on each side, 32 by 40 in all, to catch drawing outside the
    // figure. The rectangle must lie at least that far from the screen's edges.
    for (int y = r.y - 4; y < r.y + r.height + 4; ++y)
      for (int x = r.x - 4; x < r.x + r.width + 4; ++x) px.push_back(s->pixels16()[size_t(y) * s->pitch + x]);
    return px;
  };
  // This first frame is thrown away to let the screen settle. The later comparison of two hidden
  // frames shows that the differences come from the figure alone.
  frame(false);
  const std::vector<uint16_t> bare = frame(false), dressed = frame(true);
  ASSERT_EQ(bare, frame(false)) << "the screen does not settle";
  int changedInside = 0, changedOutside = 0;
  const int w = r.width + 8;
  for (size_t i = 0; i < bare.size(); ++i) {
    // Turns the index back into figure coordinates: 132 gives column 4 and row 4, hence 0, 0. The
    // cast comes before the subtraction because i is unsigned and margin positions are negative.
    const int x = int(i % w) - 4, y = int(i / w) - 4;
    const bool in = x >= 0 && y >= 0 && x < r.width && y < r.height;
    if (bare[i] != dressed[i]) ++(in ? changedInside : changedOutside);
  }
  EXPECT_GT(changedInside, 200) << "the figure hardly shows";
  EXPECT_EQ(changedOutside, 0) << "the figure spills out of its rectangle";

  uint8_t state[4] = {};
  KRStream w4 = KRStream::writeMemory(state, 4, 4);
  EXPECT_EQ(figure->serialise(&w4), 0);
  // The state 65537 is 0x00010001, stored with its high byte first. Three of these four bytes must
  // then be refused.
  EXPECT_EQ(std::vector<uint8_t>(state, state + 4), (std::vector<uint8_t>{0, 1, 0, 1}));
  KRStream shortRead = KRStream::readMemory(state, 3, 4);
  EXPECT_LT(figure->serialise(&shortRead), 0);
}

TEST_F(AvatarEditorTest, CancelPutsThePartsBackAndKeepsTheGender) {
  CAppAvatarEditForm* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(send(editor, 2099, kKRFGadgetEventSpinner, 0), 1);
  EXPECT_EQ(send(editor, 2102, kKRFGadgetEventSpinner, 1), 1);
  EXPECT_EQ(send(editor, 2105, kKRFGadgetEventSpinner, 5), 1);
  EXPECT_EQ(avatar->part(1), 1);
  EXPECT_EQ(avatar->part(4), 5);
  closeEditor(editor, appavatar::kCancel);
  EXPECT_EQ(avatar->gender(), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(avatar->part(i), kParts[i]) << "part " << i + 1;
}

TEST_F(AvatarEditorTest, RandomButtonKeepsTheGenderTheRandomSpinnerDrawsOne) {
  CAppAvatarEditForm* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  gRandoms = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(send(editor, appavatar::kRandom, kKRFGadgetEventButton), 1);
  EXPECT_EQ(avatar->gender(), 1);
  // The sixth draw, 5, lies beyond the last part's five choices, and 0 is expected there.
  const uint8_t drawn[6] = {0, 1, 2, 3, 4, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(avatar->part(i), drawn[i]) << "part " << i + 1;
  EXPECT_EQ(editor->getGadget(2105)->getValue(), 4u) << "the spinners follow";
  gRandoms = {0, 2, 9, 4, 4, 11, 4};
  // The button used draws from the first list; without the rewind the spinner would start partway
  // through this one. Its first value goes to the gender, the next six to the parts.
  gNext = 0;
  EXPECT_EQ(send(editor, appavatar::kRandom, kKRFGadgetEventSpinner), 1);
  EXPECT_EQ(avatar->gender(), 0);
  EXPECT_EQ(avatar->part(4), 11);
  EXPECT_EQ(editor->getGadget(2099)->getValue(), 0u);
}

TEST_F(AvatarEditorTest, OkSendsAPlayerWithoutAnAvatarOnToTheJourney) {
  CAppAvatarEditForm* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  closeEditor(editor, appavatar::kOk);
  EXPECT_EQ(forms->findForm(appavatar::kJourneyModeMenuId), nullptr) << "nobody asked for an avatar";

  user->needsAvatar = 1;
  editor = openEditor();
  ASSERT_NE(editor, nullptr);
  closeEditor(editor, appavatar::kOk);
  // Ok uses up the request as it opens the menu.
  EXPECT_EQ(user->needsAvatar, 0);
  EXPECT_NE(forms->findForm(appavatar::kJourneyModeMenuId), nullptr) << "the journey-mode menu did not open";
}

TEST_F(AvatarEditorTest, EditorGivesBackEveryReferenceItTook) {
  // The game screen holds one gender's shared set already.
  ASSERT_EQ(rig->app->graphics()->loadBlobSet(23), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CAppAvatarEditForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 3; ++i) {  // menus open over it and close again
      // If each activation took references that were not given back, the sets would still be
      // loaded after the editor closes.
      editor->deactivate();
      editor->activate();
    }
    EXPECT_TRUE(loaded(AppAvatarSets::kEditorSet));
    send(editor, 2099, kKRFGadgetEventSpinner, 0);  // the other gender's sets too
    send(editor, 2099, kKRFGadgetEventSpinner, 1);
    // 41, 46 and 64 belong to gender 0 and stay loaded after the switch back to gender 1, until
    // the editor closes.
    for (int set : {20, 24, 40, 41, 46, 64}) EXPECT_TRUE(loaded(set)) << set;
    EXPECT_EQ(editor->heldSet(23), 1);
    closeEditor(editor, appavatar::kOk);
    for (int set : {20, 24, 40, 41, 46, 64, int(AppAvatarSets::kEditorSet)}) EXPECT_FALSE(loaded(set)) << set;
    EXPECT_TRUE(loaded(23)) << "the game screen's reference was taken";
  }
  // loaded tells only whether a set is present, not how often it is held. Dropping the test's own
  // reference must therefore unload 23; a leaked one would keep it.
  ASSERT_EQ(rig->app->graphics()->releaseBlobSet(23), 0);
  EXPECT_FALSE(loaded(23)) << "a reference was left behind";
}

}  // namespace
