// The playing wheel's gadget.
#include "game/wheel/app_gadget_wheel.h"

#include <new>

#include "game/wheel/app_wheel.h"
#include "game/wheel/app_wheel_big.h"
#include "game/wheel/app_wheel_models.h"
#include "game/wheel/app_wheel_small.h"
#include "game/wheel/app_wheel_table.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/services/krf_audio.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = "app_gadget_wheel";
constexpr uint16_t kClickSample = 4013;
constexpr int kBackdropPlane = 4;

// Gives 0 while no layout is loaded, so positions fall back to the origin. The index itself is not
// checked and has to be a valid layout index.
int16_t L(int index) { return gKRFLayoutTable ? gKRFLayoutTable->values[index] : int16_t(0); }

// An image at the layout pair (x index, y index).
void drawAt(CKRFGraphics* g, int image, int xIndex, int yIndex) { g->drawImage(image, L(xIndex), L(yIndex)); }

// The first image of each pointer, in pointer order.
constexpr int kPointerImage[kAppWheelPointers] = {587, 591, 595, 599, 603};

}  // namespace

CAppGadgetWheel::CAppGadgetWheel() : CAppGadgetWheel(nullptr) {}

CAppGadgetWheel::CAppGadgetWheel(CKRFObject* parent) : CKRFGadget(parent) { setName("gdtWhl"); }

CKRFObject* CAppGadgetWheel::make() { return new (std::nothrow) CAppGadgetWheel(); }

KRStatus CAppGadgetWheel::create(const KRFGadgetTemplate* tmpl) { return createWith(tmpl, false, kSource); }

// Sets the wheel up for either model; source is the name under which errors are reported. The base
// gadget is created first, and without an application or a model creation fails, though the other
// methods still test model_ themselves.
KRStatus CAppGadgetWheel::createWith(const KRFGadgetTemplate* tmpl, bool smallWheel, const char* source) {
  KRStatus st = CKRFGadget::create(tmpl);
  if (st < 0) return KRFReported(this, source, __LINE__, st);
  AppWheelModels* models = AppCurrentWheelModels();
  model_ = models ? (smallWheel ? static_cast<CAppWheel*>(models->small) : models->big) : nullptr;
  if (!application_ || !model_) return KRFReported(this, source, __LINE__, kKRErrMissingService);
  if (tmpl) {
    copyTemplatePlacement(*tmpl);
    // 0xFFFF in the template stands for no size given and becomes 0, so layout() does not take it
    // for a real width.
    width_ = tmpl->graphic.width == 0xFFFF ? 0 : tmpl->graphic.width;
    height_ = tmpl->graphic.height == 0xFFFF ? 0 : tmpl->graphic.height;
  }
  layout();
  // Angles run from 0 to 255 for a full turn. Start and current angle are set together so that the
  // wheel begins at rest in a random position.
  spin_.startAngle = spin_.currentAngle = uint16_t(KRFRandom(256));
  // Flags are numbered 1 to 5 but stored from 0. The gadget's copy and the model's are cleared
  // together, as they are meant to agree.
  for (int k = 1; k <= 5; ++k) {
    flags_[k - 1] = 0;
    model_->setSpecialFlag(k, 0);
  }
  paused_ = 0;
  return 0;
}

// The anchor is the left edge, the middle for alignment 1 or the right edge for alignment 2: with
// an anchor of 320 and a width of 200 the wheel starts at 320, 220 or 120.
void CAppGadgetWheel::layout() {
  CKRFGadget::layout();
  rect_.width = int16_t(width_);
  rect_.height = int16_t(height_);
  rect_.y = yAnchor_.position;
  if (alignment_ == 1)
    rect_.x = int16_t(xAnchor_.position - width_ / 2);
  else if (alignment_ == 2)
    rect_.x = int16_t(xAnchor_.position - width_);
  else
    rect_.x = xAnchor_.position;
}

// The area is marked even when the state stays the same; the second call brings the remembered
// picture up to date, so the next update() does not mark it again for this change.
void CAppGadgetWheel::setActive(int on) {
  invalidate();
  active_ = on ? 1 : 0;
  invalidateOnChange();
}

void CAppGadgetWheel::setCurrentPlayer(uint8_t player) {
  currentPlayer_ = player;
  invalidateOnChange();
}

void CAppGadgetWheel::setMode(uint8_t mode) {
  mode_ = mode;
  invalidateOnChange();
}

// An inactive wheel gives the default picture whatever its angle, so changes made while it is
// hidden do not count as visible ones. The strip version makes a rebuilt or altered disc count as
// changed at the same angle.
CAppGadgetWheel::Picture CAppGadgetWheel::discPicture() const {
  Picture p;
  if (!active_ || !model_) return p;
  p.active = 1;
  p.angle = spin_.currentAngle;
  p.stripVersion = model_->stripVersion();
  return p;
}

CAppGadgetWheel::Picture CAppGadgetWheel::picture() const {
  Picture p = discPicture();
  if (!p.active) return p;
  for (int i = 0; i < kAppWheelPointers; ++i) p.pointers[i] = pointers_[i];
  p.mode = mode_;
  p.player = currentPlayer_;
  // Holds whether the highlight is lit and not the counter itself, so a standing wheel is redrawn
  // twice in 80 ticks and not on every frame. Anything new that draw() depends on has to be added
  // to Picture, or its changes will not show.
  p.highlight = blink_ < 40 && mode_ < 4;
  return p;
}

void CAppGadgetWheel::invalidateOnChange() {
  const Picture now = picture();
  if (now == marked_) return;
  marked_ = now;
  invalidate();
}

// The mapping is completed before the wheel moves. The duration is drawn apart from the turn, from
// 400 ticks up to about 600, so equal turns can take different times.
void CAppGadgetWheel::startSpin(uint32_t turn) {
  if (model_) model_->prepareMapping(1);
  spin_.start(turn, uint32_t(400 + KRFRandom(200)));
}

void CAppGadgetWheel::spin(int strength) { startSpin(AppWheelSpin::turnForStrength(strength)); }

// The turn is worked out from startAngle, the angle the spin sets off from, so the same wedge
// needs a different turn each time.
void CAppGadgetWheel::spinToWedge(int k) { startSpin(AppWheelSpin::turnToWedge(spin_.startAngle, k)); }

// Only moves the clock to the end; the angle and pointers are left as they are until an update()
// runs, which needs the wheel active and not paused.
void CAppGadgetWheel::finishSpin() { spin_.elapsed = spin_.duration; }

// Reads startAngle, not the moving currentAngle, and passes on whether the centre pointer is away
// from its rest state 0, as that can decide between neighbouring wedges.
uint32_t CAppGadgetWheel::wedgeAtPointer() {
  return model_ ? model_->wedgeValueAt(spin_.startAngle, pointers_[kAppWheelCentrePointer] != 0) : 0;
}

// Clears the flag in the gadget and in the model, then replaces the wedge on the disc. Numbers
// outside 1 to 5 are ignored, and one without a listed place loses only its flag.
void CAppGadgetWheel::removeWedgePrize(int k) {
  if (k < 1 || k > 5) return;
  flags_[k - 1] = 0;
  if (!model_) return;
  model_->setSpecialFlag(k, 0);
  int places[2] = {-1, -1};
  switch (k) {
    case kAppWedgePrize: places[0] = 4; break;
    case kAppWedgeJackpot: places[0] = 11; break;
    case kAppWedgeMystery: places[0] = 11, places[1] = 17; break;
    case kAppWedgeKeepTurn: places[0] = 18; break;
    default: break;
  }
  // The wedge has to hold this prize in the current layout before it is replaced. Jackpot and
  // mystery both list place 11, so without the test removing one could wipe out the other.
  for (int place : places)
    if (place >= 0 && AppWedgeAt(model_->layout(), place).value == uint32_t(k)) model_->replaceWedge(place);
  invalidateOnChange();
}

void CAppGadgetWheel::setRound(int layout) {
  layout_ = uint16_t(layout);
  if (model_) {
    // The strip is built before the flags are read, since they are then taken from the model for
    // the new layout. Afterwards a prize or keep-turn wedge whose flag is off is taken off the
    // disc.
    model_->buildStrip(0, layout);
    for (int k = 1; k <= 5; ++k) flags_[k - 1] = model_->specialFlag(k);
  }
  if (!flags_[kAppWedgePrize - 1]) removeWedgePrize(kAppWedgePrize);
  if (!flags_[kAppWedgeKeepTurn - 1]) removeWedgePrize(kAppWedgeKeepTurn);
  invalidate();
  invalidateOnChange();
}

void CAppGadgetWheel::update() {
  if (!active_ || paused_ || !application_) return;
  CKRFMetrics* metrics = application_->metrics();
  if (spin_.spinning) {
    // A turning wheel advances by at least 1 tick per frame, so a spin comes to its end even on
    // frames too short to measure; the blink below may count 0.
    uint32_t dt = metrics ? metrics->getFrameTicks(1, 50) : 1;
    spin_.advance(dt);
    uint8_t before = pointers_[kAppWheelCentrePointer];
    AppWheelPegThresholds t{L(applayout::kWheelPegHoldBelow), L(applayout::kWheelPegRestUpTo),
                            L(applayout::kWheelPegBendAbove), L(applayout::kWheelPegHoldAbove)};
    spin_.pointerStates(model_ ? model_->stripWidth() : 0, t, pointers_);
    uint8_t now = pointers_[kAppWheelCentrePointer];
    // The click sounds only when the centre pointer enters state 2 or 3: from 0 to 2 it plays,
    // staying at 2 or falling back to 1 is silent.
    if (now != before && (now == 2 || now == 3) && application_->audioManager())
      application_->audioManager()->playSample(kClickSample, 8, 0, 32, 30, false);
  }
  blink_ += metrics ? metrics->getFrameTicks(0, 10) : 0;
  // Lit for counts 0 to 39 and dark for 40 to 79. A step is at most 10, so neither half is
  // skipped.
  if (blink_ >= 80) blink_ = 0;
  // Drawn again only when its picture changed: whatever the game screen
  // draws over the wheel's area marks its own rectangle when it changes.
  invalidateOnChange();
  // A shown wheel keeps the frame timer at its quick rhythm, turning or
  // standing with its highlight blinking.
  application_->resetIdleFrames();
}

void CAppGadgetWheel::draw(const KRRect& rect, int alpha) {
  (void)alpha;
  // Painted from back to front: backdrop, domes, disc, then pointers. Moving the disc earlier
  // would put the domes over it, and moving it later would hide the pointers.
  if (!active_ || !graphics_ || !model_ || !graphics_->isRectRecordDirty(rect)) return;
  CKRFGraphics* g = graphics_;
  g->queuePlane(kBackdropPlane, 0, 0, rect.width, rect.height, rect.x, rect.y);
  if (mode_ == 1) {
    drawAt(g, 570, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY);
  } else if (mode_ == 4) {
    // The solo picture has two layers: 613 goes behind the disc here and 612 over the disc and
    // pointer at the end.
    drawAt(g, 613, applayout::kWheelSoloX, applayout::kWheelSoloY);
  } else if (currentPlayer_ == 0) {
    drawAt(g, 570, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY),
        drawAt(g, 576, applayout::kWheelDomeRightX, applayout::kWheelDomeRightY),
        drawAt(g, 578, applayout::kWheelDomeFarRightX, applayout::kWheelDomeFarRightY);
  } else if (currentPlayer_ == 1) {
    drawAt(g, 568, applayout::kWheelDomeLeftX, applayout::kWheelDomeLeftY),
        drawAt(g, 572, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY),
        drawAt(g, 577, applayout::kWheelDomeRightX, applayout::kWheelDomeRightY);
  } else {
    drawAt(g, 567, applayout::kWheelDomeFarLeftX, applayout::kWheelDomeFarLeftY),
        drawAt(g, 569, applayout::kWheelDomeLeftX, applayout::kWheelDomeLeftY),
        drawAt(g, 574, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY);
  }
  // The lit dome covers the current contestant's own at the centre: 571 over 570, 573 over 572 and
  // 575 over 574.
  if (blink_ < 40 && mode_ < 4)
    drawAt(g, 571 + 2 * currentPlayer_, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY);
  // A wheel shown before the background mapping got through is completed
  // first, so that it never shows in part.
  model_->prepareMapping(1);
  model_->render(0, rect, spin_.currentAngle);
  // Each pointer has four pictures, one for each state from 0 to 3: the centre pointer, 2, in
  // state 3 is 595 + 3 = 598. Pointers are numbered from far left to far right, and which ones
  // show depends on the side the other contestants stand on.
  auto pointer = [&](int i, int xIndex, int yIndex) { drawAt(g, kPointerImage[i] + pointers_[i], xIndex, yIndex); };
  if (mode_ == 1 || mode_ == 4) {
    pointer(2, applayout::kWheelPointerCentreX, applayout::kWheelPointerCentreY);
    if (mode_ == 4) drawAt(g, 612, applayout::kWheelSoloX, applayout::kWheelSoloY);
  } else if (currentPlayer_ == 0) {
    pointer(2, applayout::kWheelPointerCentreX, applayout::kWheelPointerCentreY),
        pointer(3, applayout::kWheelPointerRightX, applayout::kWheelPointerRightY),
        pointer(4, applayout::kWheelPointerFarRightX, applayout::kWheelPointerFarRightY);
  } else if (currentPlayer_ == 1) {
    pointer(1, applayout::kWheelPointerLeftX, applayout::kWheelPointerLeftY),
        pointer(2, applayout::kWheelPointerCentreX, applayout::kWheelPointerCentreY),
        pointer(3, applayout::kWheelPointerRightX, applayout::kWheelPointerRightY);
  } else {
    pointer(0, applayout::kWheelPointerFarLeftX, applayout::kWheelPointerFarLeftY),
        pointer(1, applayout::kWheelPointerLeftX, applayout::kWheelPointerLeftY),
        pointer(2, applayout::kWheelPointerCentreX, applayout::kWheelPointerCentreY);
  }
}

int16_t CAppGadgetWheel::serialise(KRStream* stream) {
  // The fields go through copies: a record read is taken only when it is
  // whole and names a layout and a contestant that exist.
  uint8_t active = active_, spinning = spin_.spinning, player = currentPlayer_, mode = mode_;
  uint32_t duration = spin_.duration, turn = spin_.totalTurn, elapsed = spin_.elapsed;
  uint16_t start = spin_.startAngle, current = spin_.currentAngle, layout = layout_;
  uint8_t flags[5];
  for (int k = 0; k < 5; ++k) flags[k] = flags_[k];
  KRStatus st = 0;
  // Keeps the first failure and reports it once. Its result feeds the chain below, which stops at
  // the first false, so nothing more is read or written after an error.
  auto field = [&](KRStatus s) {
    if (st >= 0 && s < 0) st = KRFReported(this, kSource, __LINE__, s);
    return st >= 0;
  };
  field(KRStreamSerialiseByte(stream, active, 1)) && field(KRStreamSerialiseByte(stream, spinning, 1)) &&
      field(KRStreamSerialiseLong(stream, duration, 1)) && field(KRStreamSerialiseLong(stream, turn, 1)) &&
      field(KRStreamSerialiseLong(stream, elapsed, 1)) && field(KRStreamSerialiseWord(stream, start, 1)) &&
      field(KRStreamSerialiseWord(stream, current, 1)) && field(KRStreamSerialiseWord(stream, layout, 1)) &&
      field(KRStreamSerialiseByte(stream, player, 1)) && field(KRStreamSerialiseByte(stream, mode, 1)) &&
      field(KRStreamSerialiseBytes(stream, flags, 5, 1));
  if (st < 0) return int16_t(st);
  // Writing ends here; everything below applies a record that was read.
  if (KRStreamDirection(stream) != 1) return 0;
  if (layout >= kAppWheelLayouts || player > 2)
    return int16_t(KRFReported(this, kSource, __LINE__, kKRErrSizeMismatch));
  active_ = active;
  spin_.spinning = spinning ? 1 : 0;
  spin_.duration = duration;
  spin_.totalTurn = turn;
  // A spin cannot be further on than its own length, and angles are cut to one turn: 300 becomes
  // 44.
  spin_.elapsed = elapsed > duration ? duration : elapsed;
  spin_.startAngle = uint16_t(start & 255);
  spin_.currentAngle = uint16_t(current & 255);
  layout_ = layout;
  currentPlayer_ = player;
  mode_ = mode;
  for (int k = 0; k < 5; ++k) flags_[k] = flags[k] ? 1 : 0;
  if (model_) {
    if (active_) model_->prepareMapping(1);
    // The strip comes first, then the saved flags, then the removals: building it again after a
    // removal would bring the wedge back.
    model_->buildStrip(0, layout_);
    // The saved flags are the truth; the layout's own may not match.
    for (int k = 1; k <= 5; ++k) model_->setSpecialFlag(k, flags_[k - 1]);
  }
  for (int k = 1; k <= 5; ++k)
    if (!flags_[k - 1]) removeWedgePrize(k);
  // The pointers are not saved: they follow from the spin as the last
  // update left them, and the centre one decides the wedge under it. A
  // wheel that never turned keeps them at rest.
  for (uint8_t& p : pointers_) p = 0;
  // A duration of 0 means that no spin was ever started, so the pointers keep the rest state just
  // set and are not derived from the angle.
  if (spin_.duration > 0) {
    AppWheelPegThresholds t{L(applayout::kWheelPegHoldBelow), L(applayout::kWheelPegRestUpTo),
                            L(applayout::kWheelPegBendAbove), L(applayout::kWheelPegHoldAbove)};
    spin_.pointerStates(model_ ? model_->stripWidth() : 0, t, pointers_);
  }
  invalidate();
  invalidateOnChange();
  return 0;
}
