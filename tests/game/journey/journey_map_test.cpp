// The journey map over the built data set: the route of every leg, the
// glide and the leg drawn while travelling, the labels while browsing, and
// the journey held to its ten stops.
#include <gtest/gtest.h>

#include "game/forms/title/app_alert_form.h"
#include "game/forms/journey/app_map_form.h"
#include "game/journey/journey_rig.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace journeytest {
namespace {

constexpr uint16_t kRed = 0xF800;

class JourneyMap : public JourneyRig {
 protected:
  // The map opened by starting play, as the title starts it.
  CAppFormMap* play() {
    CAppFormMap* map = CAppFormMap::startPlay(forms, user);
    EXPECT_NE(map, nullptr);
    return map;
  }
  // Frames of 40 ms until the glide has ended (at most five seconds).
  void glide(CAppFormMap* map) {
    for (int i = 0; i < 125 && map->scrolling(); ++i) {
      frame(40);
      map->tick();
    }
  }
  // The map-picture pixel at a point of the map, from the quadrant that
  // holds it.
  uint16_t mapPixel(CAppFormMap::Point p) {
    const int qw = KRFLayoutValue(592), qh = KRFLayoutValue(591);
    const int q = (p.x >= qw ? 1 : 0) + (p.y >= qh ? 2 : 0);
    KRPlane* plane = KRGetPlane(CAppFormMap::kFirstQuadrant + q);
    if (!plane) return 0;
    const int x = p.x - (q & 1 ? qw : 0), y = p.y - (q & 2 ? qh : 0);
    return plane->pixels16()[y * plane->pitch + x];
  }
  void arriveAfter(int stop) {
    user->stopIndex = uint8_t(stop);
    user->stopRound = 13;
  }
};

TEST_F(JourneyMap, EachLegRunsFromItsStopToTheNextWithinTheMap) {
  CAppFormMap* map = open<CAppFormMap>(CAppFormMap::kFormId);
  ASSERT_NE(map, nullptr);
  const int width = 2 * KRFLayoutValue(592), height = 2 * KRFLayoutValue(591);
  for (int leg = 0; leg < CAppFormMap::kLegs; ++leg) {
    SCOPED_TRACE("leg " + std::to_string(leg));
    const CAppFormMap::Point from = map->routePoint(30 * leg), to = map->routePoint(30 * leg + 29);
    EXPECT_EQ(from.x, map->mapPoint(leg).x);
    EXPECT_EQ(from.y, map->mapPoint(leg).y);
    EXPECT_EQ(to.x, map->mapPoint(leg + 1).x);
    EXPECT_EQ(to.y, map->mapPoint(leg + 1).y);
    for (int i = 0; i < 30; ++i) {
      const CAppFormMap::Point p = map->routePoint(30 * leg + i);
      EXPECT_TRUE(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) << "point " << i;
    }
  }
  // Every stop is shown inside the view with the view inside the map.
  for (int k = 0; k < CAppFormMap::kStops; ++k) {
    const CAppFormMap::Point o = map->stopOffset(k);
    EXPECT_TRUE(o.x >= 0 && o.x + KRFLayoutValue(864) <= width) << "stop " << k;
    EXPECT_TRUE(o.y >= 0 && o.y + KRFLayoutValue(584) <= height) << "stop " << k;
  }
}

TEST_F(JourneyMap, AMarkCrossingAQuadrantsEdgeIsPaintedIntoBothQuadrants) {
  CAppFormMap* map = open<CAppFormMap>(CAppFormMap::kFormId);
  ASSERT_NE(map, nullptr);
  // Every stop label left of its pin that reaches over the quadrants'
  // vertical edge: its pixels just left and right of the edge are the
  // label's navy, not the map's picture.
  const int edge = KRFLayoutValue(592);
  int crossing = 0;
  for (int k = 0; k < CAppFormMap::kStops; ++k) {
    const CAppFormMap::Point a = map->mapPoint(k);
    const int width = map->graphics()->getImageWidth(CAppFormMap::kFirstStopLabel + k);
    const int offset = KRFLayoutValue(k == 0 ? 581 : 582);
    const int left = a.x - width - offset, right = a.x - offset;
    if (!(left + 2 < edge && right - 2 > edge)) continue;
    ++crossing;
    for (int x : {edge - 2, edge + 1}) {
      const uint16_t p = mapPixel({int16_t(x), int16_t(a.y - 5)});  // above the text
      EXPECT_GT(p & 0x1F, p >> 11) << "stop " << k << " at x " << x;  // more blue than red
    }
  }
  EXPECT_GT(crossing, 0);  // the data set has such a stop
}

TEST_F(JourneyMap, TravellingToEachStopGlidesFromThePreviousAndPaintsTheLeg) {
  for (int stop = 1; stop < CAppFormMap::kStops; ++stop) {
    SCOPED_TRACE("to stop " + std::to_string(stop));
    arriveAfter(stop - 1);
    CAppFormMap* map = play();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->shownStop(), stop);
    EXPECT_TRUE(map->travelling());
    EXPECT_TRUE(map->routeAnimating());
    // The first frame shows the view just left the previous stop.
    frame(40);
    map->tick();
    const CAppFormMap::Point from = map->stopOffset(stop - 1), to = map->stopOffset(stop);
    EXPECT_EQ(map->viewOffset().x, from.x + (to.x - from.x) * 4 / 120);
    EXPECT_EQ(map->viewOffset().y, from.y + (to.y - from.y) * 4 / 120);
    EXPECT_EQ(map->segmentsDrawn(), 1);
    // Half way: some segments, not all.
    for (int i = 0; i < 14; ++i) {
      frame(40);
      map->tick();
    }
    EXPECT_GT(map->segmentsDrawn(), 0);
    EXPECT_LT(map->segmentsDrawn(), CAppFormMap::kSegmentsPerLeg);
    glide(map);
    EXPECT_FALSE(map->scrolling());
    EXPECT_FALSE(map->routeAnimating());
    EXPECT_EQ(map->segmentsDrawn(), CAppFormMap::kSegmentsPerLeg);
    EXPECT_EQ(map->viewOffset().x, map->stopOffset(stop).x);
    EXPECT_EQ(map->viewOffset().y, map->stopOffset(stop).y);
    // The band's red middle lies on the leg, in the quadrant that holds it.
    EXPECT_EQ(mapPixel(map->routePoint(30 * (stop - 1) + 15)), kRed);
    forms->closeFormsAbove(appuser::kFormId, 0);
    settle();
  }
}

TEST_F(JourneyMap, ASlowFrameFinishesTheLegWhenTheGlideEnds) {
  arriveAfter(2);
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  frame(2000);  // clamped to 20 ticks: five segments
  map->tick();
  EXPECT_EQ(map->segmentsDrawn(), 5);
  for (int i = 0; i < 5; ++i) {
    frame(2000);
    map->tick();
  }
  EXPECT_FALSE(map->scrolling());
  EXPECT_EQ(map->segmentsDrawn(), CAppFormMap::kSegmentsPerLeg);
}

TEST_F(JourneyMap, OpeningAfterAStopIsDoneShowsTheNextAsCurrent) {
  arriveAfter(3);
  CAppFormMap* map = open<CAppFormMap>(CAppFormMap::kFormId);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->currentStop(), 4);
  EXPECT_EQ(map->shownStop(), 4);
  EXPECT_FALSE(map->scrolling());
  // Stop 3's own labels say both games were played.
  KRFKeyEvent typed;
  typed.key = u'%';  // the Left arrow's code, but typed
  EXPECT_EQ(map->handleKeyEvent(&typed), 2);
  EXPECT_EQ(map->shownStop(), 4);
  KRFKeyEvent left;
  left.key = 37;
  left.navigation = 1;  // the Left arrow
  EXPECT_EQ(map->handleKeyEvent(&left), 1);
  EXPECT_EQ(map->shownStop(), 3);
  std::u16string played = string(CAppFormMap::kGamesString);
  played.replace(played.find(u'#'), 1, u"2");
  EXPECT_EQ(text(map, CAppFormMap::kGamesPlayed), played);
}

TEST_F(JourneyMap, BrowsingTellsEachShownStopsNextStopAndHidesTheArrowsAtTheEnds) {
  user->stopIndex = 4;
  user->stopRound = 8;  // the second game of stop 4
  CAppFormMap* map = open<CAppFormMap>(CAppFormMap::kFormId);
  ASSERT_NE(map, nullptr);
  const std::u16string format = string(CAppFormMap::kNextStopString);
  const std::u16string gamesFormat = string(CAppFormMap::kGamesString);
  ASSERT_NE(format.find(u'#'), std::u16string::npos);
  KRFKeyEvent left, right;
  left.key = 37;
  right.key = 39;
  left.navigation = right.navigation = 1;  // the arrows
  for (int i = 0; i < 5; ++i) map->handleKeyEvent(&left);
  ASSERT_EQ(map->shownStop(), 0);
  for (int stop = 0; stop < CAppFormMap::kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop));
    EXPECT_EQ(map->shownStop(), stop);
    std::u16string next = format;
    next.replace(next.find(u'#'), 1, stop < 9 ? stopName(stop + 1) : u"");
    EXPECT_EQ(text(map, CAppFormMap::kNextStop), next);
    EXPECT_EQ(text(map, CAppFormMap::kStopName), stopName(stop));
    std::u16string games = gamesFormat;
    games.replace(games.find(u'#'), 1, stop < 4 ? u"2" : stop == 4 ? u"1" : u"0");
    EXPECT_EQ(text(map, CAppFormMap::kGamesPlayed), games);
    EXPECT_EQ(map->isGadgetVisible(CAppFormMap::kPrevious) != 0, stop > 0);
    EXPECT_EQ(map->isGadgetVisible(CAppFormMap::kNext) != 0, stop < 9);
    // The glide comes from the stop the user left.
    map->handleKeyEvent(&right);
  }
  EXPECT_EQ(map->shownStop(), 9);  // no step past the last stop
}

TEST_F(JourneyMap, BrowsingKeysAndButtonsDoNothingWhileTravelling) {
  arriveAfter(5);
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  KRFKeyEvent left;
  left.key = 37;
  left.navigation = 1;  // the Left arrow
  KRFGadgetEvent next;
  next.type = 1;
  next.gadgetId = CAppFormMap::kNext;
  EXPECT_EQ(map->handleKeyEvent(&left), 2);
  EXPECT_EQ(map->handleControlEvent(&next), 2);
  EXPECT_EQ(map->shownStop(), 6);
  EXPECT_FALSE(map->isGadgetVisible(CAppFormMap::kPrevious));
  EXPECT_FALSE(map->isGadgetVisible(CAppFormMap::kNext));
}

TEST_F(JourneyMap, ContinueAfterAStopsGamesMovesOnToTheNextStopsFirstGame) {
  arriveAfter(6);
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(send(map, CAppFormMap::kContinue), 1);
  EXPECT_EQ(user->stopIndex, 7);
  EXPECT_EQ(user->stopRound, 1);
  EXPECT_EQ(user->arrivedAtStop, 1);
  EXPECT_EQ(top(), CAppGameForm::kFormId);
  EXPECT_EQ(forms->findForm(CAppFormMap::kFormId), nullptr);
}

TEST_F(JourneyMap, ContinueWithASavedGameRestoresItAndDiscardsIt) {
  user->stopIndex = 2;
  user->stopRound = 9;
  BareGameForm saved;
  saved.marker = 77;
  ASSERT_EQ(user->storeForm(0, &saved), 0);
  user->resumeSavedGame = 1;
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->shownStop(), 2);
  EXPECT_EQ(send(map, CAppFormMap::kContinue), 1);
  settle();
  auto* game = dynamic_cast<BareGameForm*>(forms->getTopForm());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->marker, 77);
  EXPECT_FALSE(user->hasSavedGame());
  EXPECT_EQ(user->stopIndex, 2);
  EXPECT_EQ(forms->findForm(CAppFormMap::kFormId), nullptr);
}

TEST_F(JourneyMap, NothingMovesTheJourneyPastTheLastStop) {
  arriveAfter(9);
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->currentStop(), 9);
  EXPECT_EQ(map->shownStop(), 9);
  EXPECT_FALSE(map->routeAnimating());
  map->drawCompletedLegs(10);  // the title's count for a finished last stop
  EXPECT_EQ(send(map, CAppFormMap::kContinue), 1);
  // The journey ends instead: back to its start, with the end alert.
  EXPECT_EQ(user->stopIndex, 0);
  EXPECT_EQ(user->stopRound, 0);
  EXPECT_EQ(top(), 1370);
}

TEST_F(JourneyMap, BackWhileTravellingLeadsToTheTitle) {
  arriveAfter(1);
  CAppFormMap* map = play();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(send(map, CAppFormMap::kBack), 1);
  EXPECT_EQ(top(), 1000);
  EXPECT_EQ(user->stopIndex, 1);
}

}  // namespace
}  // namespace journeytest
