// The avatar pictures of the built data set: every picture an avatar of any
// gender and parts can show lies in the sprite sets that are loaded where it
// is shown (the editor loads its gender's ten or eleven sets; the game
// screen the shared sets and, per contestant, the sets its parts name).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/avatars/app_avatar.h"
#include "tests/game/dataset/data_set.h"

namespace {

using namespace datasettest;

int band(int p5) { return p5 < 4 ? 0 : p5 < 8 ? 1 : 2; }

// The sets the game screen loads for an avatar.
std::vector<uint16_t> gameSets(int g, const uint8_t p[6]) {
  const int p1 = p[0], p2 = p[1], p3 = p[2], p5 = p[4];
  if (g == 1) {
    const int hair = p3 < 3 ? 106 + p3 : p3 == 3 ? (p2 < 5 ? 109 : 110) : (p2 < 5 ? 111 : 112);
    return {23, 24, 25, 126, 38, 39, 40, uint16_t(26 + p5), uint16_t(87 + p5), uint16_t(hair), 99,
            uint16_t(103 + p1), 100, uint16_t(p5 < 6 ? 101 : 102), uint16_t(113 + band(p5)), 116,
            uint16_t(20 + band(p5))};
  }
  return {44, 45, 46, 127, 59, 60, 61, 64, uint16_t(47 + p5), uint16_t(65 + p5), uint16_t(82 + p3), 77, 81, 78,
          uint16_t(p5 < 6 ? 79 : 80), uint16_t(117 + band(p5)), 120, uint16_t(41 + band(p5))};
}

TEST(AvatarSets, EveryPictureAnAvatarShowsIsInTheSetsLoadedThere) {
  const Catalogue c = readCatalogue();
  constexpr uint16_t kNoSet = 0xFFFF;
  std::vector<uint16_t> setOf(0x10000, kNoSet);  // blob -> the avatar set holding it
  bool any = false;
  for (const SpriteSet& s : c.sets)
    if (s.file == "Vantelo-Avatars.pdb" && s.id < 1000)
      for (uint16_t b : s.blobs) setOf[b] = s.id, any = true;
  ASSERT_TRUE(any) << "no avatar sets in " << kDataFolder;
  // Frames of each animation's table; the editor shows only the idle ones.
  const uint8_t frames[16] = {1, 1, 16, 3, 3, 4, 3, 3, 4, 18, 13, 10, 10, 5, 8, 5};
  const bool inEditor[16] = {true, true, false, false, false, false, false, false,
                             false, true, false, true, true, false, false, false};
  // Every choice of the parts that pick sets (1, 3 and 5), and the edges of
  // the others (part 2 also splits the hair sets at 5).
  const std::vector<uint8_t> choices[6] = {{0, 1, 2}, {0, 4, 5, 9}, {0, 1, 2, 3, 4}, {0, 4},
                                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 3, 4}};
  int faults = 0;
  uint8_t p[6];
  CAppAvatar a;
  for (int g = 0; g < 2 && faults < 10; ++g) {
    int count = 0;
    const uint16_t* editor = AppAvatarSets::forGender(uint32_t(g), &count);
    const std::vector<uint16_t> editorSets(editor, editor + count);
    for (uint8_t p1 : choices[0])
      for (uint8_t p2 : choices[1])
        for (uint8_t p3 : choices[2])
          for (uint8_t p4 : choices[3])
            for (uint8_t p5 : choices[4])
              for (uint8_t p6 : choices[5]) {
                p[0] = p1, p[1] = p2, p[2] = p3, p[3] = p4, p[4] = p5, p[5] = p6;
                const std::vector<uint16_t> game = gameSets(g, p);
                for (uint32_t animation = 0; animation < 16; ++animation)
                  for (uint8_t frame = 0; frame < frames[animation]; ++frame) {
                    uint8_t r[CAppAvatar::kRecordSize] = {};
                    r[22] = uint8_t(g);
                    for (int i = 0; i < 6; ++i) r[23 + i] = p[i];
                    r[41] = uint8_t(animation);
                    r[42] = frame;
                    if (a.readRecord(r, sizeof r) != 0) {
                      ADD_FAILURE() << "record refused";
                      return;
                    }
                    uint16_t ids[6];
                    const int n = CAppGadgetAvatar::layerImages(a, ids);
                    for (int i = 0; i < n && faults < 10; ++i) {
                      const uint16_t set = setOf[ids[i]];
                      auto has = [&](const std::vector<uint16_t>& sets) {
                        return std::find(sets.begin(), sets.end(), set) != sets.end();
                      };
                      const bool inGame = set != kNoSet && has(game);
                      const bool shownInEditor = !inEditor[animation] || (set != kNoSet && has(editorSets));
                      if (inGame && shownInEditor) continue;
                      ADD_FAILURE() << "gender " << g << " animation " << animation << ": picture " << ids[i]
                                    << (set == kNoSet ? " is in no avatar set"
                                        : !inGame     ? " is not in the sets the game screen loads"
                                                      : " is not in the sets the editor loads");
                      ++faults;
                    }
                  }
              }
  }
}

}  // namespace
