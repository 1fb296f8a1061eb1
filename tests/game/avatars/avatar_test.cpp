// The avatar: its animations step by step over time, the pictures its
// layers name, and its 43-byte record (golden bytes, every short and every
// out-of-range record refused), in memory and in a save database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/avatars/app_avatar.h"
#include "krf/core/krf_stream.h"
#include "krf/services/krf_database.h"
#include "platform/shell/kr_device.h"
#include "platform/storage/kr_database.h"
#include "support/krf_form_fixture.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The random numbers KRRandom hands out, in order (0 once they run out).
std::vector<int> gRandoms;
size_t gNextRandom = 0;
// Once the list runs out, each further draw is 0, which tests with an empty script rely on.
int scriptedRandom() { return gNextRandom < gRandoms.size() ? gRandoms[gNextRandom++] : 0; }

// Time in these tests is the headless device's clock, moved on by wait. An avatar advances only
// when tick is called afterwards, so each test controls exactly which steps fall due.
class AvatarTest : public krftest::KRFFormFixture {
 protected:
  void SetUp() override {
    krftest::KRFFormFixture::SetUp();
    // The list is global and would otherwise carry over unused values from the test before.
    script({});
    KRSetRandomSource(&scriptedRandom);
  }
  void TearDown() override {
    KRSetRandomSource(nullptr);
    krftest::KRFFormFixture::TearDown();
  }
  // Replaces the whole list and starts again at its front; values not yet drawn are dropped.
  static void script(std::vector<int> values) {
    gRandoms = std::move(values);
    gNextRandom = 0;
  }
  void wait(uint32_t ticks) { headless->sleepTicks(ticks); }
  // The state after each of `steps` waits of `ticks` and a tick.
  struct Seen {
    uint32_t animation, value, face;
    bool operator==(const Seen&) const = default;
  };
  static Seen seen(const CAppAvatar& a) { return {a.animation(), a.getFrameValue(), a.getFaceFrame()}; }
  // Returns steps + 1 entries, the first taken before any waiting. The default of 11 ticks is just
  // enough to pass a step of 10, so each round moves the animation on by one frame.
  std::vector<Seen> run(CAppAvatar& a, int steps, uint32_t ticks = 11) {
    std::vector<Seen> out{seen(a)};
    for (int i = 0; i < steps; ++i) {
      wait(ticks);
      a.tick();
      out.push_back(seen(a));
    }
    return out;
  }
};

// An avatar with known parts and no animation, its idle delay 1500.
CAppAvatar* freshAvatar(CAppAvatar& a) {
  a.stopAnimation();
  a.setGender(1);
  const uint8_t parts[] = {2, 9, 4, 3, 11, 0};
  // The same gender and parts as in kGolden, which lets the record test compare its output byte
  // for byte.
  for (int i = 0; i < 6; ++i) a.setPart(i, parts[i]);
  return &a;
}

TEST_F(AvatarTest, ReactionRunsItsTablesInTurnAndEndsThroughTheEndingTable) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  // Scripted after the constructor, which draws the idle delay from the same source and would take
  // the value meant for the reaction.
  script({0});  // the first half: animation 3
  a.playPose2();
  EXPECT_EQ(a.mood(), 2u);
  // 3 (1, 2, 3), then 4 (4, 5, 6) round and round.
  std::vector<Seen> expected = {{3, 1, 0}, {3, 2, 1}, {3, 3, 2}, {4, 4, 3}, {4, 5, 4}, {4, 6, 5}, {4, 4, 3}};
  script({0, 0});  // the repeat's step: 10 + 0 - 0
  EXPECT_EQ(run(a, 6), expected);
  // Called in the middle of the loop. Animation 8 begins at once, as the first entry of the next
  // run is taken before any wait, but the mood falls to 0 only when that table has ended.
  a.endReaction();
  EXPECT_EQ(a.mood(), 2u);
  expected = {{8, 4, 3}, {8, 5, 4}, {8, 2, 1}, {8, 1, 0}, {0, 0, 0}};
  EXPECT_EQ(run(a, 4), expected);
  EXPECT_EQ(a.mood(), 0u);
}

TEST_F(AvatarTest, AnimationsShowTheirFramesOverTime) {
  struct Case {
    const char* name;
    std::vector<int> randoms;
    void (CAppAvatar::*start)();
    // One less than the number of expected entries, because run also records the starting state.
    int steps;
    std::vector<Seen> expected;
  };
  // The last number of each entry is the face frame: one below the frame value in the reactions
  // and the long pose, equal to it in dismay. Animations that finish close with {0, 0, 0}; the
  // reaction does not, since it goes on looping in animation 4.
  const Case cases[] = {
      {"the other reaction: 6, then 7, then 4", {1}, &CAppAvatar::playPose2, 6,
       {{6, 1, 0}, {6, 2, 1}, {6, 3, 2}, {7, 7, 6}, {7, 8, 7}, {7, 9, 8}, {4, 4, 3}}},
      {"dismay, first half", {0}, &CAppAvatar::playDismay, 8,
       {{14, 1, 1}, {14, 2, 2}, {14, 3, 3}, {14, 3, 3}, {14, 3, 3}, {14, 3, 3}, {14, 2, 2}, {14, 1, 1}, {0, 0, 0}}},
      {"dismay, second half", {1}, &CAppAvatar::playDismay, 5,
       {{15, 4, 4}, {15, 5, 5}, {15, 6, 6}, {15, 7, 7}, {15, 8, 8}, {0, 0, 0}}},
      {"the long pose", {}, &CAppAvatar::playPose3, 16,
       {{2, 1, 0}, {2, 10, 9}, {2, 11, 10}, {2, 12, 11}, {2, 13, 12}, {2, 11, 10}, {2, 12, 11}, {2, 13, 12},
        {2, 12, 11}, {2, 11, 10}, {2, 10, 9}, {2, 14, 13}, {2, 15, 14}, {2, 10, 9}, {2, 15, 14}, {2, 1, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new avatar for each case, so no mood or timing is left from the one before.
    CAppAvatar a(app.get());
    freshAvatar(a);
    script(c.randoms);
    (a.*c.start)();
    EXPECT_EQ(run(a, c.steps), c.expected);
  }
}

TEST_F(AvatarTest, AStepWaitsForMoreThanItsDuration) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  // The script is empty, so the draw is 0 and the first half plays, with a step of 10 ticks.
  a.playDismay();
  const uint8_t frame = a.frame();
  wait(10);  // exactly the duration: not yet
  a.tick();
  EXPECT_EQ(a.frame(), frame);
  // Brings the wait to 11 ticks without a step in between: a tick that comes too early does not
  // restart the count.
  wait(1);
  a.tick();
  EXPECT_EQ(a.frame(), frame + 1);
}

TEST_F(AvatarTest, SpinStepsFiveTimesMoreThanTwentyTicksApartThenRests) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  a.playSpin();
  EXPECT_TRUE(a.isSpinning());
  std::vector<uint8_t> frames{a.frame()};
  for (int i = 0; i < 5; ++i) {
    wait(20);
    a.tick();
    EXPECT_EQ(a.frame(), frames.back()) << "a step after only 20 ticks";
    wait(1);
    a.tick();
    // 255 marks the end of the spin, since its table has just five frames, 0 to 4. The fifth step
    // ends it instead of showing another frame.
    frames.push_back(a.isSpinning() ? a.frame() : 255);
  }
  EXPECT_EQ(frames, (std::vector<uint8_t>{0, 1, 2, 3, 4, 255}));
  EXPECT_EQ(a.animation(), 0u);
  EXPECT_EQ(a.mood(), 0u);
}

TEST_F(AvatarTest, IdleAvatarFidgetsOnlyAfterItsDelay) {
  // Must be scripted before the avatar is built, because the constructor makes this draw.
  script({0});  // the idle delay: 1500 + 0
  CAppAvatar a(app.get());
  ASSERT_EQ(a.idleDelay(), 1500);
  freshAvatar(a);
  script({99, 3});  // would start a fidget, but the delay has not passed
  // Mirrors the avatar's own rule: the delay has passed only when the elapsed time is greater than
  // it. At 100 ticks a round, the loop still ticks at 1500 and leaves at 1600. The unsigned
  // subtraction stays right if the tick counter wraps.
  while (uint32_t(KRGetTicks() - a.idleSince()) <= a.idleDelay()) {
    a.tick();
    EXPECT_EQ(a.animation(), 0u);
    wait(100);
  }
  script({91});  // not above 91: nothing
  a.tick();
  EXPECT_EQ(a.animation(), 0u);
  // There is no wait since the failed draw: it leaves the delay expired, so the very next tick
  // draws again.
  script({92, 3});  // above 91; choice 3: arms up
  a.tick();
  EXPECT_EQ(a.animation(), 11u);
  // Choice 2 waves only where the game screen is open.
  CAppAvatar b(app.get());
  freshAvatar(b);
  script({92, 2});
  b.tick();
  EXPECT_EQ(b.animation(), 0u);
}

TEST_F(AvatarTest, EndReactionOnAnIdleAvatarOnlyChangesItsMood) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  // There is no running reaction to wind down, so animation 8 is not entered, though the mood is
  // still set to 2.
  a.endReaction();
  EXPECT_EQ(a.animation(), 0u);
  EXPECT_EQ(a.mood(), 2u);
  EXPECT_EQ(a.frame(), 0);
}

TEST_F(AvatarTest, ReactionLoopDrawsItsStepAnewAtEachRepeat) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  script({0});
  a.playPose2();
  // Animation 3 has three frames, so the third step enters the loop at its first frame.
  run(a, 3);  // into animation 4
  ASSERT_EQ(a.animation(), 4u);
  struct Draw {
    int first, second;
    uint32_t step;
  };
  // The new step is 10 plus the first draw minus the second: 10 + 9 - 0 is 19, 10 + 0 - 9 is 1,
  // and 10 + 4 - 4 is 10.
  for (const Draw d : {Draw{9, 0, 19}, Draw{0, 9, 1}, Draw{4, 4, 10}}) {
    // Two steps reach the last of the loop's three frames. Waiting 30 ticks exceeds even the
    // longest step of 19, so every tick advances. The values are scripted only now, for the tick
    // that wraps back to frame 0.
    run(a, 2, 30);
    script({d.first, d.second});
    run(a, 1, 30);
    EXPECT_EQ(a.animation(), 4u);
    EXPECT_EQ(a.frame(), 0);
    EXPECT_EQ(a.stepDuration(), d.step);
  }
}

// ---------------------------------------------------------------------------
// Pictures

// The strips of one gender: where each layer's pictures start and how many
// there are.
struct Strip {
  // The tests search this text for "arms" and "face" to recognise a layer, so the wording matters.
  const char* name;
  uint16_t first;
  uint16_t count;
};
// Indexed by gender. The ranges of the two genders do not overlap, so a picture of the wrong
// gender is found in no strip. The order counts too: the test of every frame takes entry 5 as the
// arms.
const std::vector<Strip> kStrips[2] = {
    {{"clothes", 1220, 60}, {"body", 1280, 15}, {"hair", 1295, 50}, {"extra", 1345, 4}, {"arms at rest", 1349, 24},
     {"arms", 1373, 132}, {"face", 1505, 51}, {"arms up", 1556, 48}, {"face up", 1604, 12},
     {"spin clothes", 1616, 300}, {"spin body", 1916, 15}, {"spin extra", 1931, 20}, {"spin arms", 1951, 60},
     {"spin face", 2011, 15}, {"spin hair", 2026, 250}, {"dismay arms", 3056, 96}, {"dismay face", 3152, 24}},
    {{"clothes", 824, 60}, {"body", 884, 15}, {"hair", 899, 50}, {"extra", 949, 4}, {"arms at rest", 953, 24},
     {"arms", 977, 132}, {"face", 1109, 51}, {"arms up", 1160, 48}, {"face up", 1208, 12},
     {"spin clothes", 2276, 300}, {"spin body", 2576, 15}, {"spin extra", 2591, 20}, {"spin arms", 2611, 60},
     {"spin face", 2671, 15}, {"spin hair", 2686, 250}, {"dismay arms", 2936, 96}, {"dismay face", 3032, 24}},
};

// The end of a strip is exclusive: for gender 0, 1279 is clothes and 1280 is body. Null means that
// the picture belongs to no strip of this gender.
const Strip* stripOf(int gender, uint16_t id) {
  for (const Strip& s : kStrips[gender])
    if (id >= s.first && id < s.first + s.count) return &s;
  return nullptr;
}

// The record of an avatar in a given state (every field in range).
Bytes recordOf(uint8_t gender, const uint8_t parts[6], uint32_t mood, uint32_t animation, uint8_t frame) {
  Bytes b(CAppAvatar::kRecordSize, 0);
  b[22] = gender;
  std::memcpy(&b[23], parts, 6);
  // The mood and animation are four-byte numbers with the high byte first, so only their last
  // bytes, 33 and 41, are set. The step duration stays 0.
  b[33] = uint8_t(mood);
  b[41] = uint8_t(animation);
  b[42] = frame;
  return b;
}

TEST_F(AvatarTest, EveryFrameOfEveryAnimationNamesPicturesOfItsOwnStrips) {
  // Frames in each animation's table (the spin's five; idle and 1 one).
  const uint8_t frames[16] = {1, 1, 16, 3, 3, 4, 3, 3, 4, 18, 13, 10, 10, 5, 8, 5};
  const uint8_t lowest[6] = {0, 0, 0, 0, 0, 0};
  const uint8_t middle[6] = {1, 5, 2, 2, 6, 3};
  // The last choice of every part, where a wrong row or column would run over into the next strip.
  const uint8_t highest[6] = {2, 9, 4, 4, 11, 4};
  for (int gender = 0; gender < 2; ++gender) {
    for (const uint8_t* parts : {lowest, middle, highest}) {
      for (uint32_t animation = 0; animation < 16; ++animation) {
        for (uint8_t frame = 0; frame < frames[animation]; ++frame) {
          SCOPED_TRACE("gender " + std::to_string(gender) + " animation " + std::to_string(animation) + " frame " +
                       std::to_string(frame) + (parts == highest ? " last parts" : parts == middle ? " middle parts" : " first parts"));
          CAppAvatar a;
          const Bytes r = recordOf(uint8_t(gender), parts, animation == 14 || animation == 15 ? 4 : 2, animation, frame);
          ASSERT_EQ(a.readRecord(r.data(), uint32_t(r.size())), 0);
          uint16_t ids[6];
          const int n = CAppGadgetAvatar::layerImages(a, ids);
          // Body, clothes, hair and arms are the least that can be drawn. The extra layer is
          // absent for the last choice of part 6, and some poses have no face.
          ASSERT_GE(n, 4);
          // The layer in each place: the arms one after the body, clothes,
          // hair and extra layers; a face, when there is one, last.
          const int armsAt = parts[5] == 4 ? 3 : 4;
          for (int i = 0; i < n; ++i) {
            const Strip* s = stripOf(gender, ids[i]);
            ASSERT_NE(s, nullptr) << "picture " << ids[i] << " lies in no strip";
            // The spin draws its extra layer last, after the face, so the places checked below do
            // not apply; its pictures need only lie in a strip.
            if (animation == 13) continue;
            const std::string kind = s->name;
            if (i == armsAt) {
              EXPECT_NE(kind.find("arms"), std::string::npos) << kind;
            } else if (i > armsAt) {
              EXPECT_NE(kind.find("face"), std::string::npos) << kind;
            }
          }
          // The parts' own rows: the arms of the last part-5 choice stay in
          // its row (the long pose's frames run past the row's eleven).
          if (animation >= 2 && animation <= 8 && parts == highest) {
            // Each part-5 choice has a row of 11 arms pictures. For gender 0 the last row starts
            // at 1373 + 121 = 1494 and ends at 1504, right before the faces.
            const uint16_t row = uint16_t(kStrips[gender][5].first + 11 * 11);
            EXPECT_GE(ids[armsAt], row);
            EXPECT_LT(ids[armsAt], row + 11);
          }
        }
      }
    }
  }
}

TEST_F(AvatarTest, LayersInDrawingOrderForAStandingAndASpinningAvatar) {
  CAppAvatar a;
  const uint8_t parts[6] = {1, 3, 2, 4, 5, 2};
  Bytes r = recordOf(0, parts, 1, 0, 0);
  ASSERT_EQ(a.readRecord(r.data(), uint32_t(r.size())), 0);
  uint16_t ids[6];
  ASSERT_EQ(CAppGadgetAvatar::layerImages(a, ids), 5);
  // Clothes take five pictures per part-5 choice, 5 * 5 + 4 = 29; hair takes ten per part-3
  // choice, 2 * 10 + 3 = 23; arms at rest take two per part-5 choice, 5 * 2 = 10. No face is drawn
  // at rest.
  EXPECT_EQ(std::vector<uint16_t>(ids, ids + 5), (std::vector<uint16_t>{1285 + 1, 1220 + 4 + 25, 1295 + 3 + 20,
                                                                        1345 + 2, 1349 + 10}));
  r = recordOf(0, parts, 0, 13, 3);
  ASSERT_EQ(a.readRecord(r.data(), uint32_t(r.size())), 0);
  ASSERT_EQ(CAppGadgetAvatar::layerImages(a, ids), 6);
  // Every spin picture is a run of five frames, so the standing offsets are multiplied by 5 and
  // the frame, 3, is added: clothes 29 becomes 5 * 29 + 3, and extra 2 becomes 10 + 3.
  EXPECT_EQ(std::vector<uint16_t>(ids, ids + 6),
            (std::vector<uint16_t>{1921 + 3, 1616 + 5 * 29 + 3, 2026 + 5 * 23 + 3, 1951 + 25 + 3, 2016 + 3, 1931 + 10 + 3}));
}

// ---------------------------------------------------------------------------
// The record

// Name "Ana", gender 1, parts 2 9 4 3 11 0, edited, mood 3, step 10,
// animation 2, frame 5.
const Bytes kGolden = {
    0, 'A', 0, 'n', 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name
    1,                                                                        // gender
    2, 9, 4, 3, 11, 0,                                                        // parts
    1,                                                                        // edited
    0, 0, 0, 3,                                                               // mood
    0, 0, 0, 10,                                                              // step duration
    0, 0, 0, 2,                                                               // animation
    5,                                                                        // frame
};

TEST_F(AvatarTest, RecordIsFortyThreeBigEndianBytes) {
  CAppAvatar a(app.get());
  freshAvatar(a);
  a.setName(u"Ana");
  a.setEdited(1);
  a.playPose3();
  // Five steps into the long pose give the frame, mood and step duration that kGolden holds.
  run(a, 5);
  ASSERT_EQ(a.frame(), 5);
  // The four spare bytes act as a guard: the buffer is offered at its full size, yet the write
  // must stop after 43.
  Bytes out(CAppAvatar::kRecordSize + 4, 0xEE);
  ASSERT_EQ(a.writeRecord(out.data(), uint32_t(out.size())), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + CAppAvatar::kRecordSize), kGolden);
  EXPECT_EQ(out[CAppAvatar::kRecordSize], 0xEE) << "wrote past the record";

  // A measuring stream has no buffer; serialise only moves its position, which must come to the
  // record's size.
  KRStream measure = KRStream::measure(CAppAvatar::kStreamVersion);
  EXPECT_EQ(a.serialise(&measure), 0);
  EXPECT_EQ(measure.position, CAppAvatar::kRecordSize);
}

TEST_F(AvatarTest, RecordReadsBackEveryField) {
  CAppAvatar a;
  ASSERT_EQ(a.readRecord(kGolden.data(), uint32_t(kGolden.size())), 0);
  EXPECT_EQ(std::u16string(a.name()), u"Ana");
  EXPECT_EQ(a.gender(), 1);
  const uint8_t parts[6] = {2, 9, 4, 3, 11, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.part(i), parts[i]) << "part " << i + 1;
  EXPECT_EQ(a.edited(), 1);
  EXPECT_EQ(a.mood(), 3u);
  EXPECT_EQ(a.stepDuration(), 10u);
  EXPECT_EQ(a.animation(), 2u);
  EXPECT_EQ(a.frame(), 5);
}

TEST_F(AvatarTest, ShortRecordIsRefusedAndChangesNothing) {
  for (uint32_t n = 0; n < CAppAvatar::kRecordSize; ++n) {
    SCOPED_TRACE(n);
    CAppAvatar a;
    // From 22 bytes on, the record's name is complete, so the old name survives only if nothing is
    // applied before the whole record has been read.
    a.setName(u"Kept");
    EXPECT_EQ(a.readRecord(kGolden.data(), n), kKRErrOverrun);
    EXPECT_EQ(std::u16string(a.name()), u"Kept");
    EXPECT_EQ(a.gender(), 0);
    EXPECT_EQ(a.animation(), 0u);
  }
}

TEST_F(AvatarTest, RecordWithValuesOutOfRangeIsRefused) {
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  // Each case spoils one byte of kGolden. With byte 30 set, the mood is 0x01000003, which a check
  // of the low byte alone would accept as 3. Frame 16 is refused because kGolden's animation 2 has
  // 16 frames, 0 to 15.
  const Case cases[] = {
      {"gender 2", 22, 2},        {"part 1 of 3 choices", 23, 3}, {"part 5 of 12 choices", 27, 12},
      {"part 6 of 5 choices", 28, 5}, {"edited 2", 29, 2},         {"mood 5", 33, 5},
      {"mood in the high byte", 30, 1}, {"animation 16", 41, 16},  {"frame past the long pose", 42, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes r = kGolden;
    r[c.at] = c.value;
    CAppAvatar a;
    EXPECT_EQ(a.readRecord(r.data(), uint32_t(r.size())), kKRErrGeneral);
    EXPECT_EQ(a.animation(), 0u);
    EXPECT_EQ(a.name()[0], 0);
  }
  // A name without its terminator is cut at ten characters.
  Bytes r = kGolden;
  // Fills the low byte of all eleven characters, the last at byte 21, which overwrites the
  // terminator.
  for (int i = 0; i < 11; ++i) r[2 * i + 1] = 'x';
  CAppAvatar a;
  ASSERT_EQ(a.readRecord(r.data(), uint32_t(r.size())), 0);
  EXPECT_EQ(std::u16string(a.name()), u"xxxxxxxxxx");
}

TEST_F(AvatarTest, NamesKeepTenCharactersAndChoicesOutOfRangeAreIgnored) {
  CAppAvatar a;
  a.setName(u"Abcdefghijklm");
  EXPECT_EQ(std::u16string(a.name()), u"Abcdefghij");
  // A null name is accepted and empties the name.
  a.setName(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(a.name()[0], 0);
  a.setUserName(u"Bob");
  EXPECT_EQ(std::u16string(a.userName()), u"Bob");
  a.setGender(1);
  a.setGender(2);
  EXPECT_EQ(a.gender(), 1);
  a.setPart(4, 11);
  a.setPart(4, 12);
  // Part indexes run from 0 to 5, so this call has no part to change.
  a.setPart(6, 0);
  EXPECT_EQ(a.part(4), 11);
}

class AvatarDatabaseTest : public AvatarTest {
 protected:
  void SetUp() override {
    AvatarTest::SetUp();
    ASSERT_FALSE(dir.path().empty());
    path = dir.file("Ana.pdb");
    // The file has to exist before the database can open it. A failed assertion here keeps the
    // test body from running on a closed database.
    ASSERT_EQ(CKRResourceDatabaseWin32::createPath(path, u"AnaDorn-Save", KRFourCC("KRZP"), KRFourCC("USER")), 0);
    ASSERT_TRUE(db.valid());
    ASSERT_EQ(db.platform()->openPath(path, false), 0);
  }
  // Declared before db so that it is destroyed after it: the database goes away before its folder
  // does.
  TempDir dir;
  std::string path;
  CKRFRsrcDatabase db;
};

TEST_F(AvatarDatabaseTest, SavedAvatarLoadsBack) {
  CAppAvatar a;
  ASSERT_EQ(a.readRecord(kGolden.data(), uint32_t(kGolden.size())), 0);
  ASSERT_EQ(a.save(&db), 0);
  EXPECT_EQ(db.getResourceSize(CAppAvatar::kRecordType, 0), CAppAvatar::kRecordSize);
  ASSERT_EQ(a.save(&db), 0) << "a second save replaces the first";
  CAppAvatar b;
  ASSERT_EQ(b.load(&db), 0);
  Bytes out(CAppAvatar::kRecordSize);
  // Writing the loaded avatar out again compares every stored field at once, without going through
  // the getters.
  ASSERT_EQ(b.writeRecord(out.data(), uint32_t(out.size())), 0);
  EXPECT_EQ(out, kGolden);
}

TEST_F(AvatarDatabaseTest, MissingOrShortResourceIsAFailure) {
  CAppAvatar a;
  EXPECT_EQ(a.load(&db), kKRErrMissingService);
  // 30 bytes hold the name, gender, parts and edited flag in full and stop right before the mood.
  // The gender, 1 in kGolden, must still read 0 afterwards, so even complete fields are not taken
  // over.
  ASSERT_EQ(db.addResource(CAppAvatar::kRecordType, 0, 30, kGolden.data()), 0);
  EXPECT_EQ(a.load(&db), kKRErrOverrun);
  EXPECT_EQ(a.gender(), 0);
  EXPECT_EQ(a.name()[0], 0);
}

}  // namespace
