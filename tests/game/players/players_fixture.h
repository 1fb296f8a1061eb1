// The contestants' and the letter keyboard's tests: the game art rig with
// plain stand-ins for the panel, token, bubble and key pictures (each of its
// own colour), the key glyphs, small layout values for the entries they
// read, and a scripted random source.
#pragma once

#include <vector>

#include "game/players/app_game_keyboard.h"
#include "game/players/app_game_player.h"
#include "platform/shell/kr_device.h"
#include "support/game_art_fixture.h"

namespace playertest {

using namespace gametest;

// The scripted random numbers: each draw takes the next (KRRandom(n) is the
// source modulo n); 0 once the script has run out. draws() counts them.
struct Script {
  std::vector<int> numbers;
  size_t next = 0;
};
inline Script& script() {
  static Script s;
  return s;
}
inline int scripted() {
  Script& s = script();
  ++s.next;
  return s.next <= s.numbers.size() ? s.numbers[s.next - 1] : 0;
}
inline void setScript(std::vector<int> numbers) {
  script().numbers = std::move(numbers);
  script().next = 0;
}
inline size_t draws() { return script().next; }

// Pictures and their sizes.
enum : uint16_t {
  kKey = 475, kKeyPressed = 476, kKeyFocused = 477,
  kDelete = 481, kDeletePressed = 482, kDeleteFocused = 483,
  kFirstGlyph = 3176,  // "A"; to 3201 "Z"
  kBlink0 = 559, kBlink1 = 561, kBlink2 = 563, kHighlight = 564,
  kBubble = 579, kBubbleFrame1 = 580, kBubbleFrame2 = 581,
  kBubbleRight = 583, kBubbleRightFrame1 = 584, kBubbleRightFrame2 = 585,
  kCentredPanel = 611, kPrizeToken = 614, kKeepTurnToken = 615, kLoseTurn = 619, kBankrupt = 620,
};
inline constexpr int kKeyW = 20, kKeyH = 16, kDeleteW = 24, kGlyphW = 6, kGlyphH = 8;
inline constexpr int kPanelW = 60, kPanelH = 20, kBubbleW = 20, kBubbleH = 16;

inline std::vector<Art> playerArt() {
  std::vector<Art> art = {
      {kKey, kKeyW, kKeyH},          {kKeyPressed, kKeyW, kKeyH},       {kKeyFocused, kKeyW, kKeyH},
      {kDelete, kDeleteW, kKeyH},    {kDeletePressed, kDeleteW, kKeyH}, {kDeleteFocused, kDeleteW, kKeyH},
      {kBlink0, kPanelW, 4},         {kBlink1, kPanelW, 4},             {kBlink2, kPanelW, 4},
      {kHighlight, kPanelW, kPanelH}, {kBubble, kBubbleW, kBubbleH},     {kBubbleFrame1, kBubbleW, kBubbleH},
      {kBubbleFrame2, kBubbleW, kBubbleH}, {kBubbleRight, kBubbleW, kBubbleH},
      {kBubbleRightFrame1, kBubbleW, kBubbleH}, {kBubbleRightFrame2, kBubbleW, kBubbleH},
      {kCentredPanel, 100, 30},      {kPrizeToken, 8, 8},               {kKeepTurnToken, 8, 8},
      {kLoseTurn, kPanelW, kPanelH}, {kBankrupt, kPanelW, kPanelH},
  };
  for (uint16_t g = 0; g < 26; ++g) art.push_back({uint16_t(kFirstGlyph + g), kGlyphW, kGlyphH});
  return art;
}
inline uint16_t playerColourOf(uint16_t id) {
  const std::vector<Art> art = playerArt();
  for (size_t i = 0; i < art.size(); ++i)
    if (art[i].id == id) return colourAt(i + 40);
  return 0;
}
inline constexpr uint16_t kPlayerSet = 22;

// The layout: keys from (2, 2) of the keyboard, 24 apart across and 20
// down, on a band 84 high; panels 80 apart from x 0 at y 200, 20 high; the
// large panel at y 190; tokens, turns text and bubbles where the tests
// look for them.
inline constexpr LayoutValue kPlayerLayout[] = {
    {771, 20}, {772, 24}, {773, 2}, {774, 2}, {775, 84},
    {767, 0}, {768, 200}, {769, 20}, {770, 80}, {720, 190},
    {764, 60}, {765, 10}, {766, 6},
    {760, 1}, {761, 60}, {762, 300}, {763, 4},
    {622, 200}, {623, 120}, {624, 40}, {625, 230}, {626, 240},
    {627, 4}, {628, 4}, {629, 150}, {630, 200}, {631, 150}, {632, 100}, {633, 150}, {634, 20},
};

class PlayersTest : public GameArtTest {
 protected:
  void SetUp() override {
    GameArtTest::SetUp();
    if (HasFatalFailure()) return;
    for (const LayoutValue& v : kPlayerLayout) app->table.values[v.index] = v.value;
    const std::vector<Art> art = playerArt();
    std::vector<uint16_t> colours;
    for (size_t i = 0; i < art.size(); ++i) colours.push_back(colourAt(i + 40));
    source->put(kKRTypeBst, kPlayerSet, plainSet(art.data(), art.size(), colours));
    ASSERT_EQ(app->graphics()->loadBlobSet(kPlayerSet), 0);
    KRSetRandomSource(&scripted);
    setScript({});
  }
  void TearDown() override {
    KRSetRandomSource(nullptr);
    if (app) app->graphics()->releaseBlobSet(kPlayerSet);
    GameArtTest::TearDown();
  }
  // One frame's metrics step of the given ticks.
  void advance(uint32_t ticks) {
    headless->advanceMs(uint64_t(ticks) * 10);
    app->metrics()->step();
  }
  // The object's state through a measured memory stream.
  template <class T>
  Bytes saveObject(T& object) {
    KRStream measure = KRStream::measure(4);
    EXPECT_EQ(object.serialise(&measure), 0);
    Bytes out(measure.position, 0xAA);
    KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), 4);
    EXPECT_EQ(object.serialise(&w), 0);
    EXPECT_EQ(w.position, measure.position);
    return out;
  }
  // Reads from a buffer of exactly the data's size (ASan sees any read past
  // it).
  template <class T>
  int16_t loadObject(T& object, const Bytes& data) {
    std::vector<uint8_t> exact(data.begin(), data.end());
    KRStream r = KRStream::readMemory(exact.empty() ? nullptr : exact.data(), uint16_t(exact.size()), 4);
    return object.serialise(&r);
  }
};

}  // namespace playertest
