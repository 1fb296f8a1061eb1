/*
 * Shows the journey map, either for browsing the stops or as the trip to the next game. The map
 * lies on four quadrant planes: route legs and stop marks are painted onto these planes, and
 * drawView copies the part under view_ to the screen. showStop sets up the texts and a scroll,
 * tick moves view_ along it and paints the new leg piece by piece, and the marker is drawn on top.
 * startPlay opens the map in travelling mode, where the continue command updates the user's stop
 * and opens the game. Painting needs the images that handleFormEvent loads.
 */
#include "game/forms/journey/app_map_form.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "game/core/app_application.h"
#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_map_form_support.h"
#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_metrics.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_audio.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = ".\\app_form_map";

constexpr uint16_t kUserFormId = 1190, kGameFormId = 1010, kRestoreFailedAlert = 1240;
constexpr int kQuadrants = 4;

int16_t layout(uint16_t index) { return KRFLayoutValue(index, 0); }

// Rectangles that only touch do not count: one ending at x 10 misses one starting there. An empty
// rectangle strictly inside another does count, which is why the drawing code tests widths as
// well.
bool intersects(const KRRect& a, const KRRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Start + (target - start) * t / total, the product's magnitude divided
// toward zero.
int16_t glide(int16_t start, int16_t target, uint32_t t, uint32_t total) {
  // Signed, so the glide works in both directions: from 10 to 0 at t 1 of 3 the product is -10,
  // the step -3 and the result 7.
  const int32_t product = (int32_t(target) - start) * int32_t(t);
  const int32_t step = product < 0 ? -(-product / int32_t(total)) : product / int32_t(total);
  return int16_t(start + step);
}

}  // namespace

// No class name: the map is never part of a saved form stack.
CAppFormMap::CAppFormMap() { loadStopPoints(); }

CAppFormMap::~CAppFormMap() = default;

int16_t CAppFormMap::serialise(KRStream* stream) {
  (void)stream;
  return 0;
}

// The layout indexes run downward, two per stop because x and y alternate, so stop 3 has its x at
// kMapStop0X - 6.
void CAppFormMap::loadStopPoints() {
  for (int k = 0; k < kStops; ++k) {
    stopMap_[k] = {layout(uint16_t(applayout::kMapStop0X - 2 * k)), layout(uint16_t(applayout::kMapStop0Y - 2 * k))};
    stopView_[k] = {layout(uint16_t(applayout::kMapStop0ViewX - 2 * k)),
                    layout(uint16_t(applayout::kMapStop0ViewY - 2 * k))};
  }
}

void CAppFormMap::loadRoute() {
  for (int i = 0; i < kRoutePoints; ++i)
    route_[i] = {layout(uint16_t(applayout::kMapRoute0X - 2 * i)), layout(uint16_t(applayout::kMapRoute0Y - 2 * i))};
}

CAppFormMap::Point CAppFormMap::mapPoint(int stop) const { return stopMap_[appjourney::boundedStop(stop)]; }
CAppFormMap::Point CAppFormMap::viewPoint(int stop) const { return stopView_[appjourney::boundedStop(stop)]; }
CAppFormMap::Point CAppFormMap::routePoint(int i) const { return route_[std::clamp(i, 0, kRoutePoints - 1)]; }

// Gives the view position that puts the stop at its chosen place on the screen. A stop at 900, 500
// on the map with view point 300, 200 needs the view at 600, 300.
CAppFormMap::Point CAppFormMap::stopOffset(int stop) const {
  const Point a = mapPoint(stop), b = viewPoint(stop);
  return {int16_t(a.x - b.x), int16_t(a.y - b.y)};
}

// The stop to play next. It is one past stopIndex once that stop is done, unless a saved game is
// waiting, which keeps the user where the game was left.
int CAppFormMap::currentStop() const {
  if (!user_) return 0;
  int stop = user_->stopIndex;
  if (user_->stopRound == appjourney::kStopDone && user_->savedGameSize == 0) ++stop;
  return appjourney::boundedStop(stop);
}

KRStatus CAppFormMap::open(uint16_t id, uint32_t parameter) {
  app_ = dynamic_cast<CAppApplication*>(findAncestor(kKRFTypeApplication));
  user_ = appjourney::userForm(this);
  if (!app_ || !user_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  loadStopPoints();
  loadRoute();
  shownStop_ = uint8_t(currentStop());
  // showStop starts a scroll, so the lines after it put the view on the target and cancel the
  // motion. A freshly opened map therefore stands still until startTravel or a button moves it.
  showStop(1);
  view_ = scrollTarget_;
  scrolling_ = 0;
  drawStopMarks();
  return kKROk;
}

void CAppFormMap::setActive(int flag) { (void)flag; }

int CAppFormMap::handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) {
  return CKRFForm::handleKey(key, modifiers, navigation);
}

void CAppFormMap::setLabelStopName(uint16_t gadget, uint16_t formatId, int stop) {
  std::u16string s = appjourney::text(this, formatId);
  appjourney::replaceToken(s, u"#", appjourney::stopName(this, stop));
  setGadgetText(gadget, s.c_str());
}

// A nonzero travelling makes the scroll come in from the stop before, zero from the stop after.
// The name, games, miles and next stop texts are all rebuilt here, and both buttons are shown
// again before the one at an end of the journey is hidden.
void CAppFormMap::showStop(int travelling) {
  const int n = appjourney::boundedStop(shownStop_);
  shownStop_ = uint8_t(n);
  setGadgetText(kStopName, appjourney::stopName(this, n).c_str());

  // Stops behind the user's count as two games played and stops ahead as none; at the user's own
  // stop the round decides.
  int played = 0;
  if (user_) {
    if (n < user_->stopIndex) played = 2;
    else if (n == user_->stopIndex)
      played = user_->stopRound == appjourney::kStopDone                ? 2
               : user_->stopRound >= appjourney::kSecondGameRound ? 1
                                                                       : 0;
  }
  std::u16string games = appjourney::text(this, kGamesString);
  appjourney::replaceToken(games, u"#", appjourney::decimal(uint32_t(played)));
  setGadgetText(kGamesPlayed, games.c_str());
  // Each stop has two texts, before and after its first game: stop 3 uses offset 6 when unplayed
  // and 7 once a game has been played.
  setGadgetValue(kStopGames, uint32_t(kFirstStopTextString + 2 * n + (played ? 1 : 0)));

  std::u16string miles = appjourney::text(this, kMilesString);
  appjourney::replaceToken(miles, u"#", appjourney::decimal(user_ ? user_->milesAt() : 0));
  setGadgetText(kMiles, miles.c_str());

  // The stop after the one shown; none after the last.
  std::u16string next = appjourney::text(this, kNextStopString);
  appjourney::replaceToken(next, u"#", n < kLastStop ? appjourney::stopName(this, n + 1) : std::u16string());
  setGadgetText(kNextStop, next.c_str());

  scrollTarget_ = stopOffset(n);
  view_ = scrollTarget_;
  showGadget(kPrevious, 1);
  showGadget(kNext, 1);
  if (n == 0) showGadget(kPrevious, 0);
  if (n == kLastStop) showGadget(kNext, 0);

  scrollTimer_ = 0;
  scrolling_ = 1;
  // Stop 0 has nothing before it, so it scrolls in from stop 1 even when travelling is set.
  if (travelling && n > 0) scrollStart_ = stopOffset(n - 1);
  else scrollStart_ = stopOffset(std::min(n + 1, int(kLastStop)));
  viewDirty_ = 1;
  invalidate();
}

// A nonzero travel moves on to the next stop and animates the route; zero shows the user's present
// stop without motion. Both set travelling_, which blocks browsing and lets the continue command
// work.
void CAppFormMap::startTravel(int travel) {
  int stop = user_ ? user_->stopIndex : 0;
  if (travel) ++stop;
  // Nothing lies past the last stop: there the map only shows it.
  if (stop > kLastStop) {
    stop = kLastStop;
    travel = 0;
  }
  shownStop_ = uint8_t(stop);
  showStop(1);
  if (travel) {
    // Set after showStop, which has just started the scroll that paces the route. With stopIndex 3
    // the shown stop is 4 and tick paints leg 3, the one from stop 3 to stop 4.
    routeAnimating_ = 1;
    segmentsDrawn_ = 0;
  } else {
    view_ = scrollTarget_;
    scrolling_ = 0;
  }
  // This and the hiding of the buttons must follow showStop, which writes the plain stop name and
  // shows the buttons again.
  setLabelStopName(kStopName, kArrivingString, stop);
  showGadget(kPrevious, 0);
  showGadget(kNext, 0);
  travelling_ = 1;
  appjourney::setMenu(this, kTravelMenu);
  if (CKRFAudioManager* audio = app_ ? app_->audioManager() : nullptr) {
    audio->stopAllSounds();
    audio->playSample(kTravelSample, 8, 0, 256, 30, true);
  }
}

// Paints legs 0 to n - 1 in full. The marks are painted again afterwards because the route lines
// run over the pins.
void CAppFormMap::drawCompletedLegs(int n) {
  n = std::min(n, int(kLegs));
  for (int k = 0; k < n; ++k) drawLegs(k, 0, kSegmentsPerLeg);
  if (n > 0) drawStopMarks();
}

int CAppFormMap::handleControlEvent(KRFGadgetEvent* event) {
  if (travelling_ || event->type != 1) return 2;
  if (event->gadgetId == kPrevious) {
    if (shownStop_ > 0) {
      --shownStop_;
      showStop(0);
    }
    return 1;
  }
  if (event->gadgetId == kNext) {
    if (shownStop_ < kLastStop) {
      ++shownStop_;
      showStop(1);
    }
    return 1;
  }
  return 2;
}

// Keys 37 and 39 are turned into presses of the previous and next buttons, so they obey the same
// limits at the first and last stop.
int CAppFormMap::handleKeyEvent(KRFKeyEvent* event) {
  if (travelling_ || !event->navigation) return 2;
  KRFGadgetEvent e;
  e.type = 1;
  if (event->key == 37) e.gadgetId = kPrevious;
  else if (event->key == 39) e.gadgetId = kNext;
  else return 2;
  return handleControlEvent(&e);
}

int CAppFormMap::handleFormEvent(KRFFormEvent* event) {
  CKRFGraphics* g = graphics();
  if (!g) return 1;
  if (event->kind == kKRFFormOpened) {
    KRStatus st = g->loadImage(kBackdropImage);
    if (st >= 0) st = g->loadBlobSet(kMarkSet);
    // The st test ends the loop at the first failed load. resourcesLoaded_ is set only when
    // everything has loaded, and the painting and drawing code does nothing until then.
    for (int q = 0; q < kQuadrants && st >= 0; ++q) st = g->loadImage(kFirstQuadrant + q);
    if (st < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    resourcesLoaded_ = 1;
    return 1;
  }
  if (event->kind == kKRFFormClosing) {
    if (!resourcesLoaded_) return 1;
    // Cleared before the images are released, so nothing draws with them afterwards and a second
    // closing event has no effect.
    resourcesLoaded_ = 0;
    g->releaseImage(kBackdropImage);
    KRStatus st = g->releaseBlobSet(kMarkSet);
    for (int q = 0; q < kQuadrants; ++q) g->releaseImage(kFirstQuadrant + q);
    if (st < 0) {
      KRFReportError(this, kSource, __LINE__, st);
      return st;
    }
    return 1;
  }
  return 1;
}

// Closes the forms above the user form, opens a new game form and, if the user chose to resume and
// a saved game exists, restores that game into it. A failed restore leads back to the title with
// an alert.
void CAppFormMap::openGameForm() {
  CKRFFormHandler* forms = appjourney::formHandler(this);
  if (!forms || !user_) return;
  forms->closeFormsAbove(kUserFormId, 0);
  // Without saved data there is nothing to resume, so a leftover request is dropped before it is
  // tested below.
  if (user_->savedGameSize == 0) user_->resumeSavedGame = 0;
  CKRFForm* game = app_ ? dynamic_cast<CKRFForm*>(app_->createByName("frmgame")) : nullptr;
  if (!game || forms->openForm(kGameFormId, game, parameter()) < 0) return;
  if (!user_->resumeSavedGame || user_->savedGameSize == 0) return;
  if (user_->restoreForm(0, game, true) < 0) {
    appjourney::backToTitle(forms);
    CAppAlertForm* alert = new (std::nothrow) CAppAlertForm;
    if (alert) forms->openForm(kRestoreFailedAlert, alert, 0);
    return;
  }
  invalidate();
  markClosing();
}

int CAppFormMap::handleCommandEvent(KRFMenuCommandEvent* event) {
  if (event->kind != kKRFMenuCommand) return 2;
  if (event->commandId == kBack) {
    invalidate();
    markClosing();
    if (travelling_) appjourney::backToTitle(appjourney::formHandler(this));
    return 1;
  }
  if (event->commandId == kContinue) {
    if (!travelling_) return 2;
    // The same condition decides in startPlay whether the map travels, so the stop reached on
    // screen is the one stored here. The two must stay alike. With a saved game waiting, the stop
    // and round are left untouched.
    if (user_ && user_->stopRound == appjourney::kStopDone && user_->savedGameSize == 0) {
      // The last stop's games done: the journey is over, not moved on.
      if (user_->stopIndex >= kLastStop) {
        CKRFFormHandler* forms = appjourney::formHandler(this);
        appjourney::backToTitle(forms);
        appjourney::endJourney(forms, user_);
        return 1;
      }
      user_->stopIndex = uint8_t(user_->stopIndex + 1);
      user_->arrivedAtStop = 1;
      user_->stopRound = 1;
      // If this stayed set, the game-over box at the new stop would skip to the souvenir on its
      // first OK.
      user_->roadsideDone = 0;
    }
    openGameForm();
    return 1;
  }
  return 2;
}

// Bit 0 of q selects the right column and bit 1 the lower row, so quadrant 3 starts at w, h. The
// result is in map coordinates.
KRRect CAppFormMap::quadrantRect(int q) const {
  const int16_t w = layout(applayout::kMapQuadrantWidth), h = layout(applayout::kMapQuadrantHeight);
  return KRRect{int16_t((q & 1) ? w : 0), int16_t((q & 2) ? h : 0), w, h};
}

void CAppFormMap::moveViewTowardTarget() {
  view_.x = glide(scrollStart_.x, scrollTarget_.x, scrollTimer_, kScrollTicks);
  view_.y = glide(scrollStart_.y, scrollTarget_.y, scrollTimer_, kScrollTicks);
}

// Centres the current marker frame on the stop to play next, in screen coordinates. The rectangle
// is empty when there is no graphics object.
KRRect CAppFormMap::markerRect() const {
  CKRFGraphics* g = graphics();
  const uint16_t image = uint16_t(kFirstMarkerFrame + markerFrame_);
  const int w = g ? g->getImageWidth(image) : 0, h = g ? g->getImageHeight(image) : 0;
  const Point a = mapPoint(currentStop());
  return KRRect{int16_t(a.x - view_.x - w / 2), int16_t(a.y - view_.y - h / 2), int16_t(w), int16_t(h)};
}

int CAppFormMap::tick() {
  const uint32_t dt = app_ && app_->metrics() ? app_->metrics()->getFrameTicks(0, 20) : 0;
  CKRFGraphics* g = graphics();
  const KRRect view = viewRect();
  if (scrolling_) {
    scrollTimer_ += dt;
    const int leg = shownStop_ - 1;
    if (scrollTimer_ < kScrollTicks) {
      moveViewTowardTarget();
      // Counts the segments that should be visible by now. A slow frame may owe several: with 4
      // drawn and 6 due, segments 4 and 5 are painted together.
      const uint32_t due = std::min<uint32_t>(scrollTimer_ / kTicksPerSegment, kSegmentsPerLeg);
      if (routeAnimating_ && due > segmentsDrawn_) {
        drawLegs(leg, segmentsDrawn_, int(due));
        segmentsDrawn_ = uint8_t(due);
        drawStopMarks();
      }
    } else {
      view_ = scrollTarget_;
      scrolling_ = 0;
      if (routeAnimating_) {
        // The scroll may end before all segments came due, so the rest of the leg is painted here
        // and the route is complete on arrival.
        drawLegs(leg, segmentsDrawn_, kSegmentsPerLeg);
        segmentsDrawn_ = kSegmentsPerLeg;
        routeAnimating_ = 0;
        drawStopMarks();
      }
    }
    viewDirty_ = 1;
    if (g) g->invalidateRectRecord(view);
    if (app_) app_->resetIdleFrames();
  }
  // Held at 255 before narrowing, because a long frame could otherwise wrap the 8-bit timer and
  // delay the next marker frame.
  markerTimer_ = uint8_t(std::min<uint32_t>(markerTimer_ + dt, 255));
  if (markerTimer_ >= kMarkerTicks) {
    markerTimer_ = 0;
    markerFrame_ = uint8_t((markerFrame_ + 1) % kMarkerFrames);
    const KRRect m = markerRect();
    if (intersects(m, view)) {
      if (g) g->invalidateRectRecord(m);
      if (app_) app_->resetIdleFrames();
    }
  }
  return 2;
}

// Builds a thick line from parallel lines at offsets -h to h - 1, so thickness 6 gives offsets -3
// to 2 and an odd 7 gives the same six. edgesOnly keeps just the two outermost. At thickness 1 or
// less a single red line is drawn, whatever the colour passed.
void CAppFormMap::drawThickLine(int x0, int y0, int x1, int y1, int thickness, bool edgesOnly, uint16_t colour) {
  CKRFGraphics* g = graphics();
  if (!g) return;
  if (thickness <= 1) {
    g->drawLine(x0, y0, x1, y1, CKRFGraphics::makeColour(255, 0, 0));
    return;
  }
  const int h = thickness / 2;
  // Steep lines are shifted sideways and flat ones up and down; shifting along the line's own
  // direction would add hardly any width.
  const bool steep = std::abs(x1 - x0) <= std::abs(y1 - y0);
  for (int o = -h; o <= h - 1; ++o) {
    if (edgesOnly && o != -h && o != h - 1) continue;
    if (steep) g->drawLine(x0 + o, y0, x1 + o, y1, colour);
    else g->drawLine(x0, y0 + o, x1, y1 + o, colour);
  }
}

// Paints segments from up to, but not including, to. A leg's points start at 30 * leg, so segment
// 5 of leg 2 joins points 65 and 66. Bounds outside the leg are clamped, and an unknown leg, such
// as -1 at stop 0, is ignored.
void CAppFormMap::drawLegs(int leg, int from, int to) {
  CKRFGraphics* g = graphics();
  if (!g || leg < 0 || leg >= kLegs || !resourcesLoaded_) return;
  from = std::clamp(from, 0, int(kSegmentsPerLeg));
  to = std::clamp(to, 0, int(kSegmentsPerLeg));
  if (from >= to) return;
  const int t = layout(applayout::kMapRouteThickness);
  const uint16_t white = CKRFGraphics::makeColour(255, 255, 255), red = CKRFGraphics::makeColour(255, 0, 0);
  // The part of the route drawn, grown by the band's half width.
  int minX = 0x7FFF, minY = 0x7FFF, maxX = -0x8000, maxY = -0x8000;
  for (int s = from; s <= to; ++s) {
    const Point p = route_[30 * leg + s];
    minX = std::min<int>(minX, p.x), maxX = std::max<int>(maxX, p.x);
    minY = std::min<int>(minY, p.y), maxY = std::max<int>(maxY, p.y);
  }
  // With t 6 and points from x 100 to 140, the band starts at 94 and is 53 wide, ending at 146. It
  // only serves to skip quadrants the route does not reach.
  const KRRect band{int16_t(minX - t), int16_t(minY - t), int16_t(maxX - minX + 2 * t + 1),
                    int16_t(maxY - minY + 2 * t + 1)};
  for (int q = 0; q < kQuadrants; ++q) {
    const KRRect r = quadrantRect(q);
    if (!intersects(band, r) || g->drawToPlane(kFirstQuadrant + q) < 0) continue;
    for (int s = from; s < to; ++s) {
      const Point a = route_[30 * leg + s], b = route_[30 * leg + s + 1];
      // White edges go first and the red core fills the space between: for t 8 the edges lie at
      // offsets -4 and 3, the core at -3 to 2. Subtracting r turns map positions into positions on
      // this quadrant's plane.
      drawThickLine(a.x - r.x, a.y - r.y, b.x - r.x, b.y - r.y, t, true, white);
      drawThickLine(a.x - r.x, a.y - r.y, b.x - r.x, b.y - r.y, t - 2, false, red);
    }
  }
  g->drawToScreen();
}

// Places the label to the left of the stop, centred on its height, in map coordinates: with the
// stop at x 500, a label 80 wide and offset 12 it starts at 408. The current stop here is
// stopIndex itself, not the stop to play next.
KRRect CAppFormMap::stopLabelRect(int stop) const {
  CKRFGraphics* g = graphics();
  const uint16_t label = uint16_t(kFirstStopLabel + appjourney::boundedStop(stop));
  const int lw = g ? g->getImageWidth(label) : 0, lh = g ? g->getImageHeight(label) : 0;
  const int current = user_ ? appjourney::boundedStop(user_->stopIndex) : 0;
  const int offset =
      layout(appjourney::boundedStop(stop) == current ? applayout::kMapCurrentLabelOffset : applayout::kMapLabelOffset);
  const Point a = mapPoint(stop);
  return KRRect{int16_t(a.x - lw - offset), int16_t(a.y - lh / 2), int16_t(lw), int16_t(lh)};
}

KRRect CAppFormMap::stopLabelOnScreen(int stop) const {
  KRRect r = stopLabelRect(stop);
  r.x = int16_t(r.x - view_.x);
  r.y = int16_t(r.y - view_.y);
  return r;
}

KRRect CAppFormMap::viewRect() const {
  return KRRect{0, 0, layout(applayout::kLogicalWidth), layout(applayout::kMapViewHeight)};
}

// Paints each stop's label and pin onto every quadrant they touch, so a mark lying across a border
// is complete once the planes are shown side by side.
void CAppFormMap::drawStopMarks() {
  CKRFGraphics* g = graphics();
  if (!g || !resourcesLoaded_) return;
  const int pinW = g->getImageWidth(kPin), pinH = g->getImageHeight(kPin);
  for (int q = 0; q < kQuadrants; ++q) {
    const KRRect r = quadrantRect(q);
    bool target = false;
    for (int k = 0; k < kStops; ++k) {
      const uint16_t label = uint16_t(kFirstStopLabel + k);
      const Point a = stopMap_[k];
      const KRRect labelRect = stopLabelRect(k);
      const KRRect pinRect{int16_t(a.x - pinW / 2), int16_t(a.y - pinH / 2), int16_t(pinW), int16_t(pinH)};
      const bool showLabel = labelRect.width > 0 && intersects(labelRect, r),
                 showPin = pinW > 0 && intersects(pinRect, r);
      if (!showLabel && !showPin) continue;
      // The plane is selected only when the first mark for this quadrant turns up, so quadrants
      // without marks are never switched to.
      if (!target) {
        if (g->drawToPlane(kFirstQuadrant + q) < 0) break;
        target = true;
      }
      if (showLabel) g->drawImage(label, labelRect.x - r.x, labelRect.y - r.y);
      if (showPin) g->drawImage(kPin, pinRect.x - r.x, pinRect.y - r.y);
    }
  }
  g->drawToScreen();
}

// Copies from each plane the part that the view overlaps. With quadrants 800 wide and a view 800
// wide at x 600, the left plane gives its last 200 columns at screen x 0 and the right plane its
// first 600 at x 200.
void CAppFormMap::drawView() {
  CKRFGraphics* g = graphics();
  const KRRect view{view_.x, view_.y, layout(applayout::kLogicalWidth), layout(applayout::kMapViewHeight)};
  for (int q = 0; q < kQuadrants; ++q) {
    const KRRect r = quadrantRect(q);
    const int x0 = std::max<int>(view.x, r.x), y0 = std::max<int>(view.y, r.y);
    const int x1 = std::min<int>(view.x + view.width, r.x + r.width);
    const int y1 = std::min<int>(view.y + view.height, r.y + r.height);
    if (x1 <= x0 || y1 <= y0) continue;
    g->drawPlane(kFirstQuadrant + q, x0 - r.x, y0 - r.y, x1 - x0, y1 - y0, x0 - view.x, y0 - view.y);
  }
}

void CAppFormMap::drawMarker() {
  CKRFGraphics* g = graphics();
  const KRRect view = viewRect();
  const KRRect m = markerRect();
  if (m.width <= 0 || !intersects(m, view) || !g->isRectRecordDirty(m)) return;
  // Keeps a marker near the edge from drawing outside the map view.
  g->setClipRectRecord(view);
  g->drawImage(uint16_t(kFirstMarkerFrame + markerFrame_), m.x, m.y);
  g->resetClipRect();
}

int CAppFormMap::drawForeground() {
  CKRFGraphics* g = graphics();
  if (!g || !resourcesLoaded_) return 1;
  const KRRect view = viewRect();
  if (viewDirty_ || g->isRectRecordDirty(view)) {
    drawView();
    viewDirty_ = 0;
  }
  // Drawn after the view, whose copy would otherwise cover it.
  drawMarker();
  return 1;
}

int CAppFormMap::drawBackground() {
  CKRFGraphics* g = graphics();
  if (g && resourcesLoaded_) g->drawImageInUpdateRects(kBackdropImage);
  return 1;
}

// Opens the map and starts the trip to the next game, or returns null if a form handler, the user
// or the opening fails. startTravel must come after openForm, because open is what sets app_ and
// user_.
CAppFormMap* CAppFormMap::startPlay(CKRFFormHandler* forms, CAppUserForm* user) {
  if (!forms || !user) return nullptr;
  forms->closeFormsAbove(kUserFormId, 0);
  CAppFormMap* map = new (std::nothrow) CAppFormMap;
  if (!map || forms->openForm(kFormId, map, 0) < 0) return nullptr;
  map->startTravel(user->stopRound == appjourney::kStopDone && user->savedGameSize == 0 ? 1 : 0);
  // Only legs already travelled are painted whole: with stopIndex 3 these are legs 0 to 2, while
  // leg 3 is left for tick to animate.
  map->drawCompletedLegs(user->stopIndex);
  return map;
}
