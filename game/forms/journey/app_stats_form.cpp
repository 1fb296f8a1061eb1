/*
 * Fills a table with either the last game's figures or the journey's summary, and ends the journey
 * when the box is left after the last stop. The caller opens the form, then calls fillTable with a
 * mode, then markJourneyEnd if this was the last stop. The figures come from the user form, and
 * showing the last game's figures zeroes them there. Close button and closing commands meet in
 * leave, which picks between plain closing and endJourney. Collected letters are drawn over the
 * box by drawForeground.
 */
#include "game/forms/journey/app_stats_form.h"

#include <algorithm>

#include "game/forms/journey/app_map_form.h"
#include "game/forms/journey/app_map_form_support.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/menus/krf_menu.h"
#include "layout/app_layout_index.h"

namespace {
constexpr const char* kSource = ".\\app_form_stats";
constexpr uint16_t kCloseCommands[] = {1002, 1003, 1010};
constexpr uint16_t kContinueJourney = 1008, kOk = 1007, kCloseButton = 1;
constexpr uint16_t kLetterImageBase = 85, kLetterHeightImage = 151;

}  // namespace

CAppFormStats::CAppFormStats() { setName("frmstats"); }

// The journey-end flag is kept, so a box read back after the last stop still ends the journey when
// it is left.
int16_t CAppFormStats::serialise(KRStream* stream) { return KRStreamSerialiseByte(stream, journeyEnd_, 1); }

CAppUserForm* CAppFormStats::userForm() const { return appjourney::userForm(this); }

// Opening places the box but adds no rows; these come with fillTable, which places the box again
// at its new height.
KRStatus CAppFormStats::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  placeAboveSoftKeys();
  return kKROk;
}

void CAppFormStats::placeAboveSoftKeys() { appjourney::placeAboveSoftKeys(this); }

std::u16string CAppFormStats::groupThousands(uint32_t value) {
  const std::u16string digits = appjourney::decimal(value);
  std::u16string out = u"$";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits still to come is a multiple of three. For 1234567
    // that is before index 1 (six left) and index 4 (three left), giving "$1,234,567". The test i
    // > 0 keeps a comma from following the "$" when the digit count itself is a multiple of three,
    // as in "$100".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

// Column 0 takes the label from a string resource, column 1 the ready-made value. A negative row
// means the table added none, and the figure is then left out.
void CAppFormStats::addRow(CKRFGadgetTable* table, uint16_t label, const std::u16string& value) {
  const int32_t row = table->addRow();
  if (row < 0) return;
  table->setCellFromResource(0, uint16_t(row), label, 0);
  table->setCellText(1, uint16_t(row), value.c_str(), 0);
}

void CAppFormStats::fillTable(int mode) {
  CAppUserForm* user = userForm();
  auto* table = dynamic_cast<CKRFGadgetTable*>(getGadget(kTable));
  // Rows are appended below, so a second call would otherwise add to the first call's rows.
  if (table) table->removeAllRows();
  // Each figure of the last game is shown once: read, then zeroed.
  auto money = [&](auto& field) {
    // The value is copied before the field is cleared. Filling the table again in this mode would
    // therefore show $0 for these figures, so call it once per game.
    const uint32_t v = uint32_t(field);
    field = 0;
    return groupThousands(v);
  };
  if (user && table) {
    if (mode == kModeLastGame) {
      addRow(table, kRowWinnings, money(user->gameWinnings));
      // In journey mode 3 the bank and toss-up rows are left out, and because money is not called
      // for them, their fields keep their values.
      if (user->journeyMode != 3) {
        addRow(table, kRowFirstBank, money(user->computerBanks[0]));
        addRow(table, kRowSecondBank, money(user->computerBanks[1]));
        addRow(table, kRowFirstTossUp, money(user->tossUpScores[0]));
        addRow(table, kRowSecondTossUp, money(user->tossUpScores[1]));
      }
      addRow(table, kRowNormal, money(user->normalRoundScore));
      addRow(table, kRowJackpot, money(user->jackpotRoundScore));
      addRow(table, kRowMystery, money(user->mysteryRoundScore));
      addRow(table, kRowBonus, money(user->bonusRoundScore));
      // The roadside row appears just when that round brought something; the other round rows are
      // shown even at zero.
      if (user->roadsideRoundScore != 0) addRow(table, kRowRoadside, money(user->roadsideRoundScore));
    } else {
      // The summary reads the user form without changing it, so it can be shown repeatedly. The
      // stop index is bounded first because it is also used to look up a name.
      addRow(table, kRowStop, appjourney::stopName(this, appjourney::boundedStop(user->stopIndex)));
      addRow(table, kRowMiles, appjourney::decimal(user->milesAt()));
      addRow(table, kRowTotal, groupThousands(user->totalWinnings));
      addRow(table, kRowBestGame, groupThousands(user->bestGameWinnings));
      addRow(table, kRowBestStop, groupThousands(user->bestStopWinnings));
    }
    // Rows are measured once all of them are in, then laid out; fitToGadgets further down sizes
    // the box around the result.
    table->measureRows();
    table->layout();
  }
  if (mode == kModeLastGame) {
    setGadgetText(kText, u"");
    setGadgetText(kLettersText, u"");
    setTitleFromResource(kLastGameTitle);
    appjourney::setMenu(this, kLastGameMenu);
  } else {
    // The letters strip is switched on here and drawn later by drawForeground. With no letters
    // collected the flag stays as it was.
    if (user && user->collectedCount() > 0) {
      lettersShown_ = 1;
      setGadgetText(kLettersText, u" ");
    }
    setTitleFromResource(kJourneyTitle);
  }
  appjourney::upperCaseTitle(this);
  fitToGadgets();
  // The table's rows made the box taller: it stands above the soft keys again.
  placeAboveSoftKeys();
  invalidate();
}

// Call this after fillTable, which sets a different menu for the last game. The flag makes leave,
// the continue command and OK all end the journey.
void CAppFormStats::markJourneyEnd() {
  journeyEnd_ = 1;
  appjourney::setMenu(this, kJourneyEndMenu);
}

void CAppFormStats::endJourney() {
  invalidate();
  markClosing();
  appjourney::endJourney(appjourney::formHandler(this), userForm());
}

// Shared by the close button and the closing commands. Either the box's own flag or the state of
// the user form is enough to end the journey.
void CAppFormStats::leave() {
  // After the last stop there is no way on but the journey's end.
  if (journeyEnd_ || appjourney::atJourneyEnd(userForm())) {
    endJourney();
    return;
  }
  invalidate();
  markClosing();
}

int CAppFormStats::handleControlEvent(KRFGadgetEvent* event) {
  if (event->type != 1 || event->gadgetId != kCloseButton) return 2;
  leave();
  return 1;
}

int CAppFormStats::handleFormEvent(KRFFormEvent* event) {
  if (event->kind == kKRFFormAfterRestore) {
    appjourney::upperCaseTitle(this);
    fitToGadgets();
    return 1;
  }
  return 2;
}

int CAppFormStats::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  for (uint16_t c : kCloseCommands)
    if (event->commandId == c) {
      leave();
      return 1;
    }
  if (event->commandId == kContinueJourney) {
    CAppUserForm* user = userForm();
    // Continuing is not possible once the journey is over, so the command then does the same as
    // closing.
    if (journeyEnd_ || appjourney::atJourneyEnd(user)) {
      endJourney();
      return 1;
    }
    if (user) {
      // Cleared before startPlay receives the user form, so play does not start with a request to
      // resume the saved game still set.
      user->resumeSavedGame = 0;
      CAppFormMap::startPlay(appjourney::formHandler(this), user);
    }
    return 1;
  }
  if (event->commandId == kOk) {
    // OK belongs to the journey's end. Before that it is left unhandled (2).
    if (!journeyEnd_) return 2;
    endJourney();
    return 1;
  }
  return 2;
}

int CAppFormStats::drawForeground() {
  CAppUserForm* user = userForm();
  CKRFGraphics* g = graphics();
  if (!lettersShown_ || !user || !g) return 2;
  // The count is capped at the number of letter slots, so the loop cannot read past the collected
  // letters even if the count is larger.
  const int n = std::min<int>(int(user->collectedCount()), int(appuser::kLetterSlots));
  if (n == 0) return 2;
  const int w = KRFLayoutValue(applayout::kBoardTileWidth), h = KRFLayoutValue(applayout::kBoardTileHeight);
  KRRect text{};
  getGadgetRect(kText, &text);
  // The strip is n tiles with gaps of 2 between them, (w + 2) * n - 2 wide, and is centred in the
  // content. With w = 10 and n = 3 it is 34 wide; in a content width of 100 it starts 33 from the
  // left edge.
  const int x0 = contentRect.x + (contentRect.width - (w + 2) * n + 2) / 2;
  const int y = contentRect.y + KRFLayoutValue(applayout::kStatsLettersGap) + text.y + text.height;
  const int letterHeight = g->getImageHeight(kLetterHeightImage);
  const uint16_t white = CKRFGraphics::makeColour(255, 255, 255), black = CKRFGraphics::makeColour(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    const int x = x0 + i * (w + 2);
    g->fillRect(x, y, w, h, white);
    g->frameRect(x, y, w, h, 1, 255, black);
    const int image = int(user->collectedLetters[i]) + kLetterImageBase;
    // Each letter is centred across its tile by its own width, but down the tile by the one height
    // taken from kLetterHeightImage, so all letters start at the same y.
    g->drawImage(image, x + (w - g->getImageWidth(image)) / 2, y + (h - letterHeight) / 2);
  }
  return 2;
}
