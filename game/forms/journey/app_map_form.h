// The journey map (form 1360): the ten stops on a scrolling map made of four
// quadrant pictures, the route travelled so far painted into them in red, a
// blinking marker on the current stop, and labels telling the shown stop's
// name, its games played, the miles travelled and the next stop. Browsing
// steps from stop to stop with two buttons or the left and right keys;
// travelling glides from the previous stop to the new one while the leg
// between them is drawn, then its soft keys go on to the stop's game or back
// to the title. The journey's place lives in the user form; the map saves
// nothing of its own.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CAppApplication;
class CAppUserForm;
class CKRFFormHandler;

class CAppFormMap : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1360;
  static constexpr int kStops = 10;
  static constexpr int kLastStop = kStops - 1;
  static constexpr int kLegs = kStops - 1;
  static constexpr int kSegmentsPerLeg = 29;
  static constexpr int kRoutePoints = 270;
  // Gadgets of the form's resource.
  static constexpr uint16_t kStopName = 20, kStopGames = 21, kGamesPlayed = 22, kMiles = 23, kNextStop = 24;
  static constexpr uint16_t kPrevious = 1352, kNext = 1353;
  // Commands of its menus and the travelling soft keys (menu 8).
  static constexpr uint16_t kBack = 1002, kContinue = 1007;
  static constexpr uint16_t kTravelMenu = 8;
  // Pictures: the backdrop, the four quadrants (top left, top right, bottom
  // left, bottom right), the sprite set of the marks, the stop labels, the
  // marker frames and the pin.
  static constexpr int kBackdropImage = 15, kFirstQuadrant = 16, kMarkSet = 132;
  static constexpr uint16_t kFirstStopLabel = 3380, kFirstMarkerFrame = 3390, kPin = 3398;
  static constexpr int kMarkerFrames = 6;
  // Texts.
  static constexpr uint16_t kFirstStopNameString = 2393, kArrivingString = 2416, kGamesString = 2420,
                            kMilesString = 2421, kNextStopString = 2422, kFirstStopTextString = 2423;
  // The travel music.
  static constexpr uint16_t kTravelSample = 4006;
  // Glide length and segment pace, in ticks.
  static constexpr uint32_t kScrollTicks = 120, kTicksPerSegment = 4, kMarkerTicks = 8;

  struct Point {
    int16_t x = 0;
    int16_t y = 0;
  };

  CAppFormMap();
  ~CAppFormMap() override;

  int16_t serialise(KRStream* stream) override;
  KRStatus open(uint16_t id, uint32_t parameter) override;
  void setActive(int flag) override;
  int handleKey(uint16_t key, uint16_t modifiers, uint8_t navigation) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleKeyEvent(KRFKeyEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;
  int tick() override;
  int drawBackground() override;
  int drawForeground() override;

  // Sets out for the stop after the current one (travel) or shows the
  // current one; either way the map's soft keys then lead on.
  void startTravel(int travel);
  // Paints legs 0 to n - 1 whole (n is held to the nine legs).
  void drawCompletedLegs(int n);

  // The journey's current stop: `stopIndex`, one further once both games of
  // the stop are done and no game is saved; never past the last stop.
  int currentStop() const;

  // Starting play from the title or the statistics: every form above the
  // user form closes, the map opens and travels on (or shows the current
  // stop) with the completed legs drawn. Null when the map did not open.
  static CAppFormMap* startPlay(CKRFFormHandler* forms, CAppUserForm* user);

  // What the tests and the title read.
  bool travelling() const { return travelling_ != 0; }
  int shownStop() const { return shownStop_; }
  Point viewOffset() const { return view_; }
  bool scrolling() const { return scrolling_ != 0; }
  bool routeAnimating() const { return routeAnimating_ != 0; }
  int segmentsDrawn() const { return segmentsDrawn_; }
  int markerFrame() const { return markerFrame_; }
  Point mapPoint(int stop) const;
  Point viewPoint(int stop) const;
  Point routePoint(int i) const;
  // The view offset that shows stop k at its view point.
  Point stopOffset(int stop) const;
  // Stop k's name label on the map (left of its pin), and where the view
  // shown puts it on the screen; the view's rectangle on the screen.
  KRRect stopLabelRect(int stop) const;
  KRRect stopLabelOnScreen(int stop) const;
  KRRect viewRect() const;

 protected:
  void loadRoute();
  void loadStopPoints();
  void showStop(int travelling);
  void drawLegs(int leg, int from, int to);
  void drawThickLine(int x0, int y0, int x1, int y1, int thickness, bool edgesOnly, uint16_t colour);
  void drawStopMarks();
  // Copies the quadrants' visible parts to the view.
  void drawView();
  void drawMarker();
  // The quadrant q's rectangle on the map.
  KRRect quadrantRect(int q) const;
  KRRect markerRect() const;
  void moveViewTowardTarget();
  void setLabelStopName(uint16_t gadget, uint16_t formatId, int stop);
  void openGameForm();

  CAppApplication* app_ = nullptr;
  CAppUserForm* user_ = nullptr;
  uint8_t travelling_ = 0;
  uint8_t shownStop_ = 0;
  Point stopMap_[kStops];
  Point stopView_[kStops];
  Point view_;
  uint8_t scrolling_ = 0;
  uint32_t scrollTimer_ = 0;
  Point scrollStart_;
  Point scrollTarget_;
  Point route_[kRoutePoints];
  uint8_t routeAnimating_ = 0;
  uint8_t segmentsDrawn_ = 0;
  uint8_t markerFrame_ = 0;
  uint8_t markerTimer_ = 0;
  uint8_t viewDirty_ = 1;
  uint8_t resourcesLoaded_ = 0;
};
