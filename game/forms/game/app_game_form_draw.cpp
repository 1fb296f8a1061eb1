// The game form's drawing: the stop's backdrop built once, the panels, the
// round title, the side sparkle, the jackpot plaque, the power bar, the
// countdown, the banners, the bonus prize overlay and the best-round
// display with its fireworks.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "game/board/app_game_board.h"
#include "game/forms/game/app_game_form.h"
#include "game/forms/user/app_user_form.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "game/wheel/app_gadget_wheel.h"
#include "game/wheel/app_gadget_wheel2.h"
#include "game/wheel/app_wheel.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/graphics/krf_font_manager.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_audio.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = "app_form_game";

// Entry n of the current layout table (0 outside it).
int16_t L(int index) { return CAppGameForm::layoutAt(uint16_t(index)); }

// The numbers below are picture, set, sample and font ids. Some pictures are reached by adding to
// an id: panels step by 2 from kPanelPictures, bulbs by 3 from kFirstBulb, and the prize overlay
// runs from kOverlayBase to kPrizeBanner + 3. Changing a base id moves the whole run that hangs on
// it.
constexpr int kBackdropPlane = 1;
constexpr int kFirstStopPicture = 5;
constexpr uint16_t kBackdropSet = 129;
constexpr uint16_t kBackdropPieces = 3357, kFarScenery = 3355;
constexpr uint16_t kPanelPictures = 558, kSideLeft = 565, kSideRight = 566;
constexpr uint16_t kJackpotPlaque = 607, kBarEmpty = 608, kBarFull = 609;
constexpr uint16_t kBannerKeepTurn = 616, kBannerPrize = 617, kBannerMystery = 618;
constexpr uint16_t kFirstSparkle = 668, kLastSparkle = 682;
constexpr uint16_t kFirstBulb = 683;
constexpr uint16_t kOverlayBase = 796, kPrizeCard = 816, kPrizeBanner = 820;
constexpr uint16_t kTitleSample = 4007;
constexpr uint16_t kFontText = 0, kFontTitle = 755;
constexpr uint16_t kMirror = 0x1000;
constexpr const char16_t* kPowerLabel = u"Power:";

// The ten skies, top colour then bottom colour.
constexpr uint8_t kSkies[10][2][3] = {
    {{102, 79, 96}, {149, 128, 178}}, {{74, 1, 14}, {255, 106, 20}},  {{68, 80, 93}, {174, 161, 140}},
    {{0, 18, 35}, {25, 56, 205}},     {{187, 8, 9}, {252, 45, 42}},   {{46, 67, 59}, {110, 111, 57}},
    {{14, 34, 91}, {67, 102, 133}},   {{55, 19, 24}, {28, 94, 122}},  {{67, 52, 100}, {127, 71, 87}},
    {{72, 14, 68}, {122, 30, 115}},
};

// The two lines of each round's title (round numbers 1 to 8; 7 has none).
struct TitleLines {
  const char16_t* first;
  const char16_t* second;
};
// Indexed by round number minus one, so round 4 reads entry 3, "JACKPOT" over "ROUND". The null
// entry for round 7 has to be tested before use, as startRoundTitle does.
constexpr TitleLines kTitles[8] = {
    {u"TOSS-UP", u"$1000"}, {u"TOSS-UP", u"$2000"}, {u"ROUND", u"1"},     {u"JACKPOT", u"ROUND"},
    {u"MYSTERY", u"ROUND"}, {u"BONUS", u"ROUND"},   {nullptr, nullptr},   {u"ROADSIDE", u"ROUND"},
};

// A null input gives an empty line. Longer text is cut at kTitleLineLength - 1 characters to leave
// room for the terminator, so out must hold kTitleLineLength characters.
void copyLine(char16_t* out, const char16_t* in) {
  int i = 0;
  for (; in && in[i] && i < CAppGameForm::kTitleLineLength - 1; ++i) out[i] = in[i];
  out[i] = 0;
}

// "$" and an unsigned number.
void money(char16_t* out, int n, uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "$%u", value);
  int i = 0;
  for (; digits[i] && i < n - 1; ++i) out[i] = char16_t(digits[i]);
  out[i] = 0;
}

// The pictures drawn as two halves: the left half given, its right half
// the next picture.
bool isLeftHalf(uint16_t picture) {
  switch (picture) {
    case 802: case 804: case 806: case 808: case 814: case 816: case 818: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Backdrop and the form's two drawing hooks.

KRStatus CAppGameForm::buildBackdrop() {
  CKRFGraphics* g = graphics();
  if (!g || !userForm_) return kKRErrMissingService;
  // The same number picks the picture and the sky: stop 3 loads picture 8 and uses kSkies[3]. It
  // must stay below 10, the number of skies.
  const uint32_t stop = userForm_->boundedStop();
  const int picture = kFirstStopPicture + int(stop);
  KRStatus st = g->loadImage(picture);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  st = g->loadBlobSet(kBackdropSet);
  if (st < 0) {
    // The picture is already loaded here and the common release further down is not reached, so it
    // must be given back before returning.
    g->releaseImage(picture);
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  g->flip();
  st = g->drawToPlane(kBackdropPlane);
  if (st >= 0) {
    const int x = contentRect.x, y = contentRect.y;
    g->drawPlane(picture, 0, 0, L(applayout::kLogicalWidth), L(applayout::kWheelWindowHeight), x,
                 y + L(applayout::kWheelWindowY));
    const uint8_t(&sky)[2][3] = kSkies[stop];
    g->fillGradientRect(0, 0, L(applayout::kLogicalWidth), L(applayout::kScreenSkyHeight),
                        CKRFGraphics::makeColour(sky[0][0], sky[0][1], sky[0][2]),
                        CKRFGraphics::makeColour(sky[1][0], sky[1][1], sky[1][2]), 255);
    // The tall screen's far scenery, in two halves, stands behind the podium.
    if (L(applayout::kScreenFarSceneryY) > 0) {
      g->drawImage(kFarScenery, 0, L(applayout::kScreenFarSceneryY));
      g->drawImage(kFarScenery + 1, g->getImageWidth(kFarScenery), L(applayout::kScreenFarSceneryY));
    }
    for (int k = 0; k < 4; ++k)
      g->drawImage(kBackdropPieces + k, L(applayout::kScreenPodiumX) + k * L(applayout::kScreenPodiumStep),
                   L(applayout::kScreenPodiumY));
    g->flip();
    // Drawing has to be pointed back at the screen once the plane is painted, or later drawing
    // would go on into the backdrop. The built flag is set only on this path.
    g->drawToScreen();
    heldImages_ |= kBackdropBuilt;
  } else {
    KRFReportError(this, kSource, __LINE__, st);
  }
  g->releaseImage(picture);
  // Both releases also run when the plane could not be selected. A failed release becomes the
  // result only if no earlier error exists, so the first cause is the one returned; kBackdropBuilt
  // stays set in that case, since the plane has been painted.
  KRStatus released = g->releaseBlobSet(kBackdropSet);
  if (st >= 0 && released < 0) {
    KRFReportError(this, kSource, __LINE__, released);
    st = released;
  }
  g->invalidateAll();
  return st < 0 ? st : kKROk;
}

int CAppGameForm::drawBackground() {
  CKRFGraphics* g = graphics();
  if (!g) return 1;
  g->drawImageInUpdateRects(kBackdropPlane);
  // In the bonus round the three panels give up their place while the round is running or has
  // ended with kEndAfterBonus. With any other end reason they are drawn as usual.
  const bool bonusPanel = roundType_ == kBonus && (endReason_ == kEndNone || endReason_ == kEndAfterBonus);
  // The panels stay while the wheel turns (the contestants are inactive
  // then and draw nothing over them), so no half-drawn panel shows.
  if (players_[0] && !bonusPanel) {
    // Panels first, then the contestants on top, then the small wheel. The panel pictures are 558,
    // 560 and 562, each one panel width further right.
    for (int i = 0; i < 3; ++i)
      g->drawImage(kPanelPictures + 2 * i, L(applayout::kPlayerPanelX) + i * L(applayout::kPlayerPanelWidth),
                   L(applayout::kPlayerPanelY));
    // The side pieces fill the margins beside the panels and are drawn only when the layout leaves
    // a margin, meaning the first panel does not start at 0.
    if (L(applayout::kPlayerPanelX) > 0) {
      g->drawImage(kSideLeft, contentRect.x + L(applayout::kPlayerPanelX) - g->getImageWidth(kSideLeft),
                   contentRect.y + L(applayout::kPlayerPanelY));
      g->drawImage(kSideRight, contentRect.x + L(applayout::kPlayerPanelX) + 3 * L(applayout::kPlayerPanelWidth),
                   contentRect.y + L(applayout::kPlayerPanelY));
    }
  }
  // While the wheels turn every contestant is inactive but stays in play:
  // a panel redrawn then keeps its highlight and money, as the others'
  // untouched panels keep theirs.
  const bool wheelsTurning = phase_ == kPhaseSpin || phase_ == kPhaseWheels || phase_ == kPhaseBonusWheel;
  const bool soloRound = roundType_ == kBonus || roundType_ == kRoadside;
  for (int i = 0; i < 3; ++i) {
    CAppGamePlayer* p = players_[i];
    if (!p) continue;
    p->draw();
    // Slots at or past playerCount_ are not held, and in a bonus or roadside round only the first
    // contestant is, because the others take no part.
    if (wheelsTurning && i < playerCount_ && (!soloRound || i == 0)) p->drawHeld();
  }
  if (smallWheel_) smallWheel_->redraw(255);
  return 1;
}

// The order of calls is the stacking order: the board lies lowest, and the banners, drawn last,
// lie over everything else here. Moving a call changes what covers what.
int CAppGameForm::drawForeground() {
  CKRFGraphics* g = graphics();
  if (!g) return 1;
  if (board_) board_->draw();
  // drawBackground has drawn this contestant already, but the board has been drawn since, so in
  // the bonus round the contestant is drawn again to end up in front of it.
  if (roundType_ == kBonus && players_[0]) players_[0]->draw();
  drawSparkle();
  drawJackpotPlaque();
  if (titleRunning_) drawRoundTitle();
  if (overlayState_ != kNoOverlay) {
    drawPrizeOverlay();
    // The contestant stands in front of the prize, never behind it, and
    // the category stays readable over the plaque folded away above the
    // board.
    for (uint16_t id : {kAvatarGadgets[0], kCaptionStrip}) {
      KRRect r;
      CKRFGadget* gadget = getGadget(id);
      if (gadget && gadget->isVisible() && getGadgetRect(id, &r) && g->isRectRecordDirty(r)) gadget->draw(r, 255);
    }
  }
  if (bestRoundDisplay_) {
    g->flip();
    fireworks_.draw();
    // On a plate in the banners' row along the wheel window's top, where
    // it leaves the solved puzzle's tiles in view.
    const KRRect r = bestRoundRect();
    g->fillRect(r.x, r.y, r.width, r.height, CKRFGraphics::makeColour(20, 30, 90), 0, 200);
    if (fonts())
      fonts()->drawTextLine(u"BEST ROUND", r.x, r.y + (r.height - L(applayout::kFontLineHeight)) / 2, r.width, 1,
                            kFontTitle, 255);
  }
  if (keyboard_) keyboard_->draw();
  if (phase_ == kPhasePower) drawPowerBar();
  // overlayLine may return a pointer into this buffer, so the buffer must live until the text has
  // been drawn.
  char16_t countdown[8];
  if (const char16_t* line = overlayLine(countdown)) drawCentredText(line, contentRect.y + L(applayout::kWheelWindowY) + 3, kFontText);
  // A zero entry means the banner is not shown. All three share one centred place, so if several
  // flags are set the later entry covers the earlier ones.
  const uint16_t banners[3] = {uint16_t(keepTurnBanner_ ? kBannerKeepTurn : 0),
                               uint16_t(prizeBanner_ ? kBannerPrize : 0),
                               uint16_t(mysteryBanner_ ? kBannerMystery : 0)};
  for (uint16_t b : banners)
    if (b)
      g->drawImage(b, contentRect.x + (L(applayout::kLogicalWidth) - g->getImageWidth(b)) / 2,
                   contentRect.y + L(applayout::kWheelWindowY));
  return 1;
}

// The row is as tall as the tallest banner, or a text line plus 4 if that is taller, so one redraw
// of it covers whichever banner comes or goes. The result is in screen coordinates, with
// contentRect already added. Without graphics only the text height counts.
KRRect CAppGameForm::bannerRowRect() const {
  CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  int h = L(applayout::kFontLineHeight) + 4;
  for (uint16_t b : {kBannerKeepTurn, kBannerPrize, kBannerMystery})
    if (g) h = std::max(h, g->getImageHeight(b));
  return {int16_t(contentRect.x), int16_t(contentRect.y + L(applayout::kWheelWindowY)), L(applayout::kLogicalWidth),
          int16_t(h)};
}

// The banner row narrowed to the wider of the prize banner and half the layout width, and centred.
// With a width of 480 and a 200 wide banner, w is 240 and the plate starts 120 from the row's left
// edge. It stays inside bannerRowRect, so redrawing the row also redraws the plate.
KRRect CAppGameForm::bestRoundRect() const {
  CKRFGraphics* g = application_ ? application_->graphics() : nullptr;
  KRRect r = bannerRowRect();
  const int w = std::max(g ? g->getImageWidth(kBannerPrize) : 0, L(applayout::kLogicalWidth) / 2);
  r.x = int16_t(r.x + (r.width - w) / 2);
  r.width = int16_t(w);
  return r;
}

// In screen coordinates, like the other rect helpers. Without a font manager the width is 0 and
// the rect is empty.
KRRect CAppGameForm::powerLabelRect() const {
  // Left of the bar, half a line's height apart, centred on the bar's height.
  CKRFFontManager* f = application_ ? application_->fontManager() : nullptr;
  const int w = f ? f->getTextWidth(kPowerLabel, kFontText) : 0;
  const int right = contentRect.x + L(applayout::kScreenPowerX) - L(applayout::kFontLineHeight) / 2;
  return {int16_t(right - w),
          int16_t(contentRect.y + L(applayout::kScreenPowerY) +
                  (L(applayout::kScreenPowerHeight) - L(applayout::kFontLineHeight)) / 2),
          int16_t(w), L(applayout::kFontLineHeight)};
}

void CAppGameForm::redrawBannerRowOnChange() {
  // Packs the four flags into one byte to compare with the last drawn state: prize banner and
  // best-round display together give 2 + 8 = 10. This relies on each flag being 0 or 1; a larger
  // value would spill into its neighbour's bit.
  const uint8_t shown = uint8_t(keepTurnBanner_ | prizeBanner_ << 1 | mysteryBanner_ << 2 | bestRoundDisplay_ << 3);
  if (shown == bannerRowShown_) return;
  bannerRowShown_ = shown;
  // The row lies above the message box, which does not cover it: it is
  // drawn again whenever what it shows changes.
  const KRRect r = bannerRowRect();
  // redrawRect takes coordinates relative to contentRect, while the rect helpers and the drawing
  // calls use screen coordinates, hence the subtraction.
  redrawRect(int16_t(r.x - contentRect.x), int16_t(r.y - contentRect.y), r.width, r.height);
}

// Chooses the single text line below the banners. The first contestant's solving countdown comes
// first, then the called letters in the bonus letter phase or the roadside reveal; null means no
// line. drawForeground and redrawOverlaysOnChange both ask here, so what is drawn and what is
// marked for redrawing cannot drift apart.
const char16_t* CAppGameForm::overlayLine(char16_t (&countdown)[8]) const {
  if (phase_ == kPhaseSolving && currentPlayer_ == 0) {
    countdownText(solveCountdown_, countdown);
    return countdown;
  }
  if ((roundType_ == kBonus && phase_ == kPhaseBonusLetters) || (roundType_ == kRoadside && phase_ == kPhaseReveal))
    return lettersCalled_;
  return nullptr;
}

void CAppGameForm::redrawOverlaysOnChange() {
  redrawBannerRowOnChange();
  CKRFGraphics* g = graphics();
  // The power bar: its label and its whole picture, as it comes, goes or
  // fills.
  const int16_t power = phase_ == kPhasePower ? int16_t(power_) : int16_t(-1);
  if (power != powerBarMarked_) {
    powerBarMarked_ = power;
    const KRRect label = powerLabelRect();
    redrawRect(int16_t(label.x - contentRect.x), int16_t(label.y - contentRect.y), label.width, label.height);
    // The empty bar is drawn unclipped, so the redrawn width must reach the end of its picture
    // even where the layout's width is smaller.
    const int width = std::max<int>(L(applayout::kScreenPowerWidth), g ? g->getImageWidth(kBarEmpty) : 0);
    redrawRect(L(applayout::kScreenPowerX), L(applayout::kScreenPowerY), int16_t(width), L(applayout::kScreenPowerHeight));
  }
  // The line under the banners, drawn anew when its text changes.
  char16_t countdown[8];
  const char16_t* line = overlayLine(countdown);
  // A null line and an empty one compare as equal, so neither causes a redraw after the other. The
  // cut to kLettersCalledMax keeps the copy within overlayLineMarked_, which needs one more place
  // for the terminator.
  const std::u16string_view text = std::u16string_view(line ? line : u"").substr(0, kLettersCalledMax);
  // This returns from the whole method, so any further check added to it has to stand before this
  // line.
  if (text == std::u16string_view(overlayLineMarked_)) return;
  std::copy(text.begin(), text.end(), overlayLineMarked_);
  overlayLineMarked_[text.size()] = 0;
  redrawRect(0, int16_t(L(applayout::kWheelWindowY) + 2), L(applayout::kLogicalWidth), L(applayout::kFontLineHeight));
}

void CAppGameForm::drawCentredText(const char16_t* text, int y, uint16_t font) {
  if (fonts() && text) fonts()->drawTextLine(text, contentRect.x, y, L(applayout::kLogicalWidth), 1, font, 255);
}

void CAppGameForm::drawSparkle() {
  CKRFGraphics* g = graphics();
  if (!sparkleRunning_ || !g) return;
  const int w = g->getImageWidth(sparklePicture_), h = g->getImageHeight(sparklePicture_);
  const int y = contentRect.y + L(applayout::kScreenSparkleY);
  const int left = contentRect.x + L(applayout::kScreenSparkleX),
            right = contentRect.x + L(applayout::kLogicalWidth) - w - L(applayout::kScreenSparkleX);
  if (g->isRectDirty(left, y, w, h)) g->drawImage(sparklePicture_, left, y);
  // The right side is the same picture mirrored, set as far from the right edge as the left one is
  // from the left edge.
  if (g->isRectDirty(right, y, w, h)) g->drawImage(sparklePicture_, right, y, kMirror);
}

void CAppGameForm::drawJackpotPlaque() {
  CKRFGraphics* g = graphics();
  // The signed cast hides the plaque for 0 and also for values of 2147483648 and above, which read
  // as negative.
  if (!g || int32_t(jackpot_) <= 0) return;
  const int x = contentRect.x + L(applayout::kScreenJackpotX), y = contentRect.y + L(applayout::kScreenJackpotY),
            w = L(applayout::kScreenJackpotWidth);
  const int h = g->getImageHeight(kJackpotPlaque);
  if (!g->isRectDirty(x, y, w, h)) return;
  g->drawImage(kJackpotPlaque, x, y);
  char16_t text[16];
  money(text, 16, jackpot_);
  if (fonts()) fonts()->drawTextLine(text, x, y + (h - L(applayout::kFontLineHeight)) / 2, w, 1, kFontText, 255);
}

void CAppGameForm::drawPowerBar() {
  CKRFGraphics* g = graphics();
  if (!g) return;
  const int x = contentRect.x + L(applayout::kScreenPowerX), y = contentRect.y + L(applayout::kScreenPowerY);
  // The power is a percentage of the layout's bar width: at power 50 and a width of 120 the filled
  // part is 60. The division comes last, as dividing first would round small powers to 0.
  const int width = int(power_) * L(applayout::kScreenPowerWidth) / 100;
  // The label is drawn with the bar: either one's place drawn anew draws both.
  const KRRect label = powerLabelRect();
  if (!g->isRectDirty(x, y, width, L(applayout::kScreenPowerHeight)) && !g->isRectRecordDirty(label)) return;
  if (fonts()) fonts()->drawTextLine(kPowerLabel, label.x, label.y, label.width, 0, kFontText, 255);
  g->drawImage(kBarEmpty, x, y);
  g->flip();
  // The full bar shows up to the power, never past its own picture.
  int shown = width;
  const int full = g->getImageWidth(kBarFull);
  if (full > 0 && shown > full) shown = full;
  if (shown > 0) {
    // The full bar is drawn whole and cut by the clip, so its picture is revealed from the left
    // and not squeezed. The clip must be reset before leaving, or later drawing would be cut to
    // this area too.
    g->setClipRect(x, y, shown, L(applayout::kScreenPowerHeight));
    g->drawImage(kBarFull, x, y);
    g->flip();
    g->resetClipRect();
  }
}

// ---------------------------------------------------------------------------
// Round title.

void CAppGameForm::startRoundTitle() {
  if (captionStrip_) {
    captionStrip_->setSpriteShown(0);
    captionStrip_->setSpriteAnimating(0);
    captionStrip_->invalidate();
  }
  titleSteps_ = 0;
  titleBulbFrame_ = 0;
  titleFrameTimer_ = 0;
  titleTextShown_ = 0;
  for (int i = 0; i < kTitleBulbs; ++i) {
    TitleBulb& b = titleBulbs_[i];
    // Each bulb owns three consecutive pictures: bulb 0 has 683 to 685, bulb 1 has 686 to 688.
    // titleBulbFrame_ is added when drawing and must stay below 3, or a bulb would show its
    // neighbour's picture.
    b.picture = uint16_t(kFirstBulb + 3 * i);
    b.arrived = 0;
    b.x = b.y = 0;
    b.elapsed = 0;
    // Random delays let the bulbs set off one after another instead of as a group.
    b.startDelay = int16_t(KRFRandom(100));
    // The layout indices run downward by two per bulb from bulb 0, so the order of those entries
    // in the layout table must not change.
    b.targetX = int16_t(L(applayout::kScreenTitleX) + L(applayout::kScreenBulb0X - 2 * i));
    b.targetY = int16_t(L(applayout::kScreenTitleY) + L(applayout::kScreenBulb0Y - 2 * i));
  }
  // A round number outside 1 to 8, or round 7, leaves the two lines as they were.
  if (roundNumber_ >= 1 && roundNumber_ <= 8 && kTitles[roundNumber_ - 1].first) {
    copyLine(titleLine1_, kTitles[roundNumber_ - 1].first);
    copyLine(titleLine2_, kTitles[roundNumber_ - 1].second);
  }
  titleRunning_ = 1;
  playAvatarPose2();
  setMenu(kMenuSkip);
}

// Two clocks run here. A shared step of at least 15 ticks cycles the bulb pictures, brings in the
// text at step 7 and ends the title at step 25, so after at least 375 ticks. Apart from that, each
// bulb flies by its own elapsed time on every call.
void CAppGameForm::animateRoundTitle() {
  CKRFGraphics* g = graphics();
  const uint32_t ticks = frameTicks(0, 10);
  titleFrameTimer_ += ticks;
  resetIdleFrames();
  auto bulbRect = [&](const TitleBulb& b, int16_t x, int16_t y) {
    if (!g) return;
    redrawRect(x, y, int16_t(g->getImageWidth(b.picture)), int16_t(g->getImageHeight(b.picture)));
  };
  if (titleFrameTimer_ > 14) {
    for (const TitleBulb& b : titleBulbs_) bulbRect(b, b.targetX, b.targetY);
    titleFrameTimer_ = 0;
    titleBulbFrame_ = uint8_t((titleBulbFrame_ + 1) % 3);
    ++titleSteps_;
    if (titleSteps_ >= 7 && titleSteps_ <= 24) titleTextShown_ = 1;
    for (const TitleBulb& b : titleBulbs_) bulbRect(b, b.targetX, b.targetY);
    if (titleSteps_ >= 25) {
      // The bulbs' final places have just been marked for redrawing, so they are cleared once the
      // title is off. Returning here keeps the flight code from running after the end.
      finishRoundTitle();
      return;
    }
  }
  for (TitleBulb& b : titleBulbs_) {
    if (b.arrived) continue;
    if (b.startDelay >= 1) {
      b.startDelay = int16_t(b.startDelay - int16_t(ticks));
      continue;
    }
    // Marked at the old place before the move and at the new one after it; leaving out the first
    // would leave a trail.
    bulbRect(b, b.x, b.y);
    b.elapsed += ticks;
    // A straight flight from the content's top left corner lasting 70 ticks. For a target x of
    // 140, 35 ticks give 70. A long frame can carry the bulb past its target, so on arrival the
    // position is set to the target itself.
    b.x = int16_t(int32_t(b.elapsed) * b.targetX / 70);
    b.y = int16_t(int32_t(b.elapsed) * b.targetY / 70);
    if (uint16_t(b.x) >= uint16_t(b.targetX) && uint16_t(b.y) >= uint16_t(b.targetY)) {
      b.arrived = 1;
      b.x = b.targetX;
      b.y = b.targetY;
    }
    bulbRect(b, b.x, b.y);
  }
  redrawRect(L(applayout::kScreenTitleX), int16_t(L(applayout::kScreenTitleY) + L(applayout::kScreenTitleLine1)),
             L(applayout::kScreenTitleWidth), L(applayout::kScreenTitleTextHeight));
}

void CAppGameForm::finishRoundTitle() {
  titleRunning_ = 0;
  endAvatarReactions();
  if (captionStrip_) {
    captionStrip_->setSpriteShown(1);
    captionStrip_->setSpriteAnimating(1);
    captionStrip_->invalidate();
  }
  if (application_ && application_->audioManager())
    application_->audioManager()->playSample(kTitleSample, 8, 0, 64, 30, false);
  // Replaces the skip menu set at the start. A toss-up has its own menu; otherwise the choice
  // depends on whether the first contestant is to play.
  if (roundType_ == kTossUp) setMenu(kMenuTossUp);
  else setMenu(currentPlayer_ == 0 ? kMenuTurn : kMenuWait);
}

void CAppGameForm::drawRoundTitle() {
  CKRFGraphics* g = graphics();
  if (!g) return;
  const int ox = contentRect.x, oy = contentRect.y;
  if (titleTextShown_) {
    // A plate behind the two lines keeps them readable over the board.
    g->fillRect(ox + L(applayout::kScreenTitleX),
                oy + L(applayout::kScreenTitleY) + L(applayout::kScreenTitleLine1) - 2, L(applayout::kScreenTitleWidth),
                L(applayout::kScreenTitleTextHeight) + 4, CKRFGraphics::makeColour(20, 30, 90), 0, 200);
  }
  // Bulbs go over the plate and under the text. One still waiting out its delay is not drawn.
  for (const TitleBulb& b : titleBulbs_) {
    if (b.arrived) g->drawImage(b.picture + titleBulbFrame_, ox + b.targetX, oy + b.targetY);
    else if (b.startDelay < 1) g->drawImage(b.picture + titleBulbFrame_, ox + b.x, oy + b.y);
  }
  if (titleTextShown_ && fonts()) {
    fonts()->drawTextLine(titleLine1_, ox + L(applayout::kScreenTitleX),
                          oy + L(applayout::kScreenTitleY) + L(applayout::kScreenTitleLine1),
                          L(applayout::kScreenTitleWidth), 1, kFontTitle, 255);
    fonts()->drawTextLine(titleLine2_, ox + L(applayout::kScreenTitleX),
                          oy + L(applayout::kScreenTitleY) + L(applayout::kScreenTitleLine2),
                          L(applayout::kScreenTitleWidth), 1, kFontTitle, 255);
  }
}

void CAppGameForm::skipRoundTitle() {
  if (!titleRunning_) return;
  // Bulbs may be anywhere along their flight when the title is skipped, so the whole form is
  // redrawn and not just their final places.
  invalidate();
  finishRoundTitle();
}

// ---------------------------------------------------------------------------
// Prize overlay.

void CAppGameForm::invalidateOverlay() {
  CKRFGraphics* g = graphics();
  if (!g) return;
  int w = g->getImageWidth(overlayPicture_), h = g->getImageHeight(overlayPicture_);
  int x = overlayX_;
  if (isLeftHalf(overlayPicture_)) w += g->getImageWidth(overlayPicture_ + 1);
  if (overlayPicture_ == kPrizeBanner)
    w = 4 * (L(applayout::kScreenPrizePiece) > 0 ? L(applayout::kScreenPrizePiece) : w);
  redrawRect(int16_t(x), overlayY_, int16_t(w), int16_t(h));
  if (overlayPicture_ >= kPrizeCard)
    redrawRect(0, L(applayout::kScreenPrizeTextY), L(applayout::kLogicalWidth), L(applayout::kFontLineHeight));
}

void CAppGameForm::placeOverlayPicture(uint16_t picture, bool keepBottom) {
  CKRFGraphics* g = graphics();
  // The old height must be read before overlayPicture_ is replaced, since keepBottom needs both
  // heights.
  const int oldHeight = g ? g->getImageHeight(overlayPicture_) : 0;
  overlayPicture_ = picture;
  const int w = g ? g->getImageWidth(picture) : 0;
  // Half pictures put their seam on the centre line, and the four-piece banner starts two piece
  // widths left of it: with a layout width of 480 and pieces of 100, x is 40. Other pictures are
  // simply centred.
  if (isLeftHalf(picture) || picture == kPrizeBanner) overlayX_ = int16_t(L(applayout::kLogicalWidth) / 2 - w);
  else overlayX_ = int16_t((L(applayout::kLogicalWidth) - w) / 2);
  if (picture == kPrizeBanner) overlayX_ = int16_t(overlayX_ - w);
  // Moves the top so that the bottom edge stays put: from y 100, going from height 60 to 90 gives
  // y 70, and the bottom remains at 160.
  if (keepBottom && g) overlayY_ = int16_t(overlayY_ - g->getImageHeight(picture) + oldHeight);
}

void CAppGameForm::openPrizeOverlay() {
  overlayState_ = 0;
  overlayTimer_ = 0;
  overlayFrame_ = 0;
  overlayY_ = L(applayout::kScreenOverlayY);
  placeOverlayPicture(kOverlayBase, false);
  invalidateOverlay();
  setMenu(kMenuWait);
}

// Resumes the animation from its wait in state 3. The picture and its height on screen are kept,
// so the rise starts from where the descent stopped.
void CAppGameForm::revealPrizeOverlay() {
  overlayState_ = 4;
  overlayTimer_ = 0;
  overlayFrame_ = 0;
  placeOverlayPicture(overlayPicture_, false);
  invalidateOverlay();
  setMenu(kMenuWait);
}

// States 0 to 2 open the overlay, pause 80 ticks and lower it; 3 waits for revealPrizeOverlay; 4
// and 5 raise it and pause again; 6 goes through 814, 816, 818 to the banner 820; 7 holds for 150
// ticks; 8 rests. Time left over at a step is dropped, so one call advances by one step at most.
void CAppGameForm::animatePrizeOverlay() {
  if (overlayState_ == kNoOverlay) return;
  resetIdleFrames();
  // The offsets each moving state shows, one per step.
  static constexpr uint8_t kOpening[] = {1, 2, 3, 4, 5, 6, 8, 10};
  static constexpr uint8_t kDescending[] = {12, 14, 15, 16, 17};
  static constexpr uint8_t kRising[] = {14, 12, 10};
  const uint32_t state = overlayState_;
  if (state == 3) return;
  if (state == 8) {
    invalidateOverlay();
    return;
  }
  const uint32_t period = state == 1 || state == 5 ? 80 : state == 7 ? 150 : 10;
  overlayTimer_ += frameTicks(0, 10);
  if (state == 7) invalidateOverlay();
  if (overlayTimer_ < period) return;
  overlayTimer_ = 0;
  invalidateOverlay();
  // The last offset and the change of state happen in the same step. The frame index returns to 0
  // there, which the next moving state needs in order to start at its first offset.
  auto stepThrough = [&](const uint8_t* offsets, size_t count, int dy, uint32_t next) {
    if (overlayFrame_ < count) {
      placeOverlayPicture(uint16_t(kOverlayBase + offsets[overlayFrame_]), false);
      overlayY_ = int16_t(overlayY_ + dy);
      ++overlayFrame_;
    }
    if (overlayFrame_ >= count) {
      overlayState_ = next;
      overlayFrame_ = 0;
    }
  };
  switch (state) {
    case 0: stepThrough(kOpening, std::size(kOpening), 0, 1); break;
    case 1:
      overlayState_ = 2;
      updateButtons();
      break;
    case 2: stepThrough(kDescending, std::size(kDescending), L(applayout::kScreenOverlayStep), 3); break;
    case 4: stepThrough(kRising, std::size(kRising), -L(applayout::kScreenOverlayStep), 5); break;
    case 5:
      overlayState_ = 6;
      placeOverlayPicture(814, true);
      break;
    case 6:
      placeOverlayPicture(uint16_t(overlayPicture_ + 2), true);
      if (overlayPicture_ >= kPrizeBanner) overlayState_ = 7;
      break;
    case 7: overlayState_ = 8; break;
    default: break;
  }
  invalidateOverlay();
}

void CAppGameForm::drawPrizeOverlay() {
  CKRFGraphics* g = graphics();
  if (!g || overlayState_ == kNoOverlay) return;
  const int ox = contentRect.x, oy = contentRect.y;
  g->drawImage(overlayPicture_, ox + overlayX_, oy + overlayY_);
  if (overlayPicture_ == kPrizeBanner) {
    for (int k = 1; k <= 3; ++k)
      g->drawImage(kPrizeBanner + k, ox + overlayX_ + k * L(applayout::kScreenPrizePiece), oy + overlayY_);
  } else if (isLeftHalf(overlayPicture_)) {
    g->drawImage(overlayPicture_ + 1, ox + L(applayout::kLogicalWidth) / 2, oy + overlayY_);
  }
  if (overlayPicture_ >= kPrizeCard) {
    char16_t text[16];
    // The amount is read from the big wheel at each drawing and not stored, so the wheel must keep
    // its position while the prize is shown. Without a wheel the text is "$0".
    money(text, 16, bigWheel_ ? bigWheel_->wedgeAtPointer() : 0);
    drawCentredText(text, oy + L(applayout::kScreenPrizeTextY), kFontTitle);
  }
}

// ---------------------------------------------------------------------------
// Side sparkle and fireworks.

void CAppGameForm::invalidateSparkle() {
  CKRFGraphics* g = graphics();
  if (!g) return;
  const int w = g->getImageWidth(sparklePicture_), h = g->getImageHeight(sparklePicture_);
  redrawRect(L(applayout::kScreenSparkleX), L(applayout::kScreenSparkleY), int16_t(2 * w), int16_t(h));
  redrawRect(int16_t(L(applayout::kLogicalWidth) - w - L(applayout::kScreenSparkleX)), L(applayout::kScreenSparkleY),
             int16_t(2 * w), int16_t(h));
}

void CAppGameForm::startSparkle() {
  if (sparkleRunning_) return;
  sparklePicture_ = kFirstSparkle;
  sparkleFrameTimer_ = 0;
  sparkleRunning_ = 1;
  invalidateSparkle();
}

// Plays 15 pictures at 12 ticks or more each, then stops. Only the round-over phase starts it
// again from here; elsewhere startSparkle has to be called.
void CAppGameForm::stepSparkle() {
  if (sparkleRunning_) {
    resetIdleFrames();
    sparkleFrameTimer_ += frameTicks(0, 10);
    if (sparkleFrameTimer_ < 12) return;
    sparkleFrameTimer_ = 0;
    invalidateSparkle();
    if (sparklePicture_ >= kLastSparkle) {
      sparkleRunning_ = 0;
      sparklePicture_ = kFirstSparkle;
      // 400 is already past the 100 tick wait below, so in the round-over phase the sparkle
      // restarts at the next call. A pass that ended in another phase leaves 0, and the full wait
      // then applies once the round is over.
      sparkleRestartDelay_ = phase_ == kPhaseRoundOver ? 400 : 0;
    } else {
      ++sparklePicture_;
    }
    invalidateSparkle();
    return;
  }
  if (phase_ != kPhaseRoundOver) return;
  sparkleRestartDelay_ += frameTicks(0, 10);
  if (sparkleRestartDelay_ >= 100) startSparkle();
}

void CAppGameForm::launchFireworks() {
  if (!application_) return;
  // Either scale function may be null, and the layout's pixels are then used unchanged.
  KRFScaleFunction xUnits = application_->xToUnits, yUnits = application_->yToUnits;
  auto toX = [&](int v) { return xUnits ? xUnits(v) : v; };
  const int32_t y = yUnits ? yUnits(L(applayout::kLogicalHeight)) : L(applayout::kLogicalHeight);
  int32_t x = 0;
  // Launches from the bottom edge at the left, the middle or the right; the two sides vary by a
  // small random offset.
  switch (KRFRandom(3)) {
    case 0: x = toX(10 + KRFRandom(20)); break;
    case 1: x = toX(L(applayout::kLogicalWidth) / 2); break;
    default: x = toX(L(applayout::kLogicalWidth) - KRFRandom(20) - 10); break;
  }
  fireworks_.launch(x, y);
  // About one launch in ten sends up three rockets from the same spot instead of one.
  if (KRFRandom(100) < 10) {
    fireworks_.launch(x, y);
    fireworks_.launch(x, y);
  }
  fireworkCountdown_ = 175 + KRFRandom(50);
}
