// Sprite sets: parsing every storage form, the blob map and slots, cloning,
// colour shifts, the hit test and bad input.
#include <gtest/gtest.h>
#include <zlib.h>

#include "kr_image_test_util.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_image.h"
#include "platform/graphics/kr_plane.h"
#include "platform/shell/kr_startup.h"

using krtest::BlobDesc;
using krtest::bst;
using krtest::Bytes;

namespace {

// A fresh map of `mapLength` entries and `slots` set slots for each test.
class BlobSets : public ::testing::Test {
 protected:
  // Both record fields must be set before KRStartGraphicsBlob, which sizes the map and the slots
  // from them. The ASSERT returns from this helper only, so a test that calls start itself keeps
  // running after a failure here.
  void start(int mapLength, int slots) {
    KRGetStartupRecord().spriteMapLength = uint16_t(mapLength);
    KRGetStartupRecord().spriteSetSlots = uint16_t(slots);
    ASSERT_EQ(KRStartGraphicsBlob(), 0);
  }
  void SetUp() override { start(5000, 4); }
  // The startup record and the screen depth are shared by all tests in the process, so both go
  // back to their resting values here. Some tests have already stopped the blob system when this
  // runs, so a second stop has to be harmless.
  void TearDown() override {
    KRStopGraphicsBlob();
    KRGetStartupRecord().spriteMapLength = 0;
    KRGetStartupRecord().spriteSetSlots = 0;
    KRSetScreenBitsPerPixel(16);
  }
};

// The 3 x 2 blob of runs 1, 2, 0, 3: transparent (0, 0), then five opaque
// pixels stored as palette indices 1..5.
BlobDesc masked(uint16_t id) {
  // Runs alternate transparent, opaque, starting with a transparent one in each row, and a row
  // ends when its runs add up to the width: 1 + 2 = 3, then 0 + 3 = 3. Only the 2 + 3 = 5 opaque
  // pixels are stored, which is why pixelField is 5.
  BlobDesc b;
  b.id = id;
  b.width = 3;
  b.height = 2;
  b.runs = {1, 2, 0, 3};
  b.pixels = {1, 2, 3, 4, 5};
  b.pixelField = 5;
  return b;
}

// With no runs the blob has no mask, so every one of the w * h pixels is stored, all with the same
// palette index. pixelField is 16 bits wide, so w * h has to stay below 65536.
BlobDesc plain(uint16_t id, uint16_t w, uint16_t h, uint8_t index) {
  BlobDesc b;
  b.id = id;
  b.width = w;
  b.height = h;
  b.pixels.assign(size_t(w) * h, index);
  b.pixelField = uint16_t(w * h);
  return b;
}

// Entry i is i * 0x0801 cut to 16 bits, for example 0x1803 for entry 3. The factor is odd, so no
// two entries are equal and a wrong index always shows up as a wrong colour.
std::vector<uint16_t> palette(int n) {
  std::vector<uint16_t> p;
  for (int i = 0; i < n; ++i) p.push_back(uint16_t(0x0800 * i + i));
  return p;
}

// The index counts stored pixels, not positions in the picture: in the masked blob, pixel 0 is the
// one at (1, 0), because the transparent pixel before it takes no room.
uint16_t px(const KRBlob* b, int i) { return b->pixels16()[i]; }

}  // namespace

TEST_F(BlobSets, IndexedSetWithRunListAnd256EntryPalette) {
  // Palette count 0 without zlib means 256 entries (512 bytes before the
  // entries).
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(256), 0, {masked(7), plain(8, 2, 2, 255)});
  // Parsing alone enters the blobs in the map, so KRGetBlob can find them although this set never
  // passes through a slot.
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  ASSERT_EQ(set.blobCount(), 2);
  const KRBlob* b = KRGetBlob(7);
  ASSERT_EQ(b, set.blob(0));
  EXPECT_TRUE(b->loaded);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->format, kKRBlobFormat565);
  EXPECT_TRUE(b->hasMask);
  // Five opaque pixels become 16-bit colours, 5 * 2 = 10 bytes, and the run list starts straight
  // after them.
  EXPECT_EQ(b->pixelBytes, 10u);
  EXPECT_EQ(b->runListOffset, 10u);
  ASSERT_NE(b->runList, nullptr);
  EXPECT_EQ(b->runList, b->pixels + 10);
  // The blob stores indices 1 to 5, hence the i + 1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(px(b, i), palette(256)[i + 1]);
  EXPECT_EQ(px(KRGetBlob(8), 3), palette(256)[255]);
  // One block: 10 + 4 bytes, then 8.
  EXPECT_EQ(set.blockSize(), 22u);
}

TEST_F(BlobSets, LzAndZlibStoredSets) {
  std::vector<BlobDesc> blobs = {masked(1), plain(2, 4, 1, 3)};
  // The literal length is passed as one byte, so this form works only while the blob data stays
  // under 256 bytes.
  Bytes data = krtest::blobData(blobs);
  // Three-stream: the whole blob data as literals.
  Bytes lz = krtest::lzStream(uint32_t(data.size()), {1, uint8_t(data.size())}, {}, data);
  // The packed bytes replace the plain blob data in the resource, and the last argument is the
  // unpacked size that the set declares. It has to agree with the size in the LZ header.
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreLz, palette(8), 8, blobs, &lz, uint32_t(data.size()));
  KRBlobSet a;
  ASSERT_EQ(a.parse(res.data(), uint32_t(res.size()), 0), 0);
  EXPECT_EQ(px(KRGetBlob(2), 0), palette(8)[3]);

  // zlib with format 19: pixels stored as little-endian values, no palette.
  BlobDesc d;
  d.id = 3;
  d.width = 2;
  d.height = 1;
  krtest::push16le(d.pixels, 0xF00F);
  krtest::push16le(d.pixels, 0x0F0F);
  // pixelField counts stored bytes. Two direct 16-bit pixels take 4, whereas a paletted blob
  // stores one byte per pixel, so there the count equals the number of pixels.
  d.pixelField = 4;
  Bytes raw = krtest::blobData({d});
  Bytes z(64);
  // compress reads the buffer's capacity from zl and writes the packed length back to it, so the
  // vector is trimmed afterwards to leave no trailing bytes in the resource.
  uLongf zl = z.size();
  ASSERT_EQ(compress(z.data(), &zl, raw.data(), raw.size()), Z_OK);
  z.resize(zl);
  res = bst(kKRBlobFormat4444, kKRBlobStoreZlib, {}, 0, {d}, &z, uint32_t(raw.size()));
  KRBlobSet b;
  ASSERT_EQ(b.parse(res.data(), uint32_t(res.size()), 0), 0);
  EXPECT_EQ(KRGetBlob(3)->format, kKRBlobFormat4444);
  EXPECT_EQ(px(KRGetBlob(3), 0), 0xF00F);
  EXPECT_EQ(px(KRGetBlob(3), 1), 0x0F0F);
}

TEST_F(BlobSets, ThirtyTwoBitLayoutHoldsOneLengthAndNoRunList) {
  // The depth is switched before parsing, because this layout belongs to a 32-bit screen. TearDown
  // puts it back to 16.
  KRSetScreenBitsPerPixel(32);
  BlobDesc b;
  b.id = 4;
  b.width = 1;
  b.height = 2;
  // Four bytes per pixel, lowest byte first: 0x11, 0x22, 0x33, 0x80 reads back as 0x80332211, so
  // the fourth byte ends up in the top eight bits.
  b.pixels = {0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF};
  Bytes res = bst(kKRBlobFormat8888, kKRBlobStoreNone, {0}, 1, {b}, nullptr, 0, true);
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  const KRBlob* blob = KRGetBlob(4);
  ASSERT_NE(blob, nullptr);
  EXPECT_FALSE(blob->hasMask);
  EXPECT_EQ(blob->pixelBytes, 8u);
  EXPECT_EQ(blob->pixels32()[0], 0x80332211u);
  EXPECT_EQ(blob->pixels32()[1], 0xFF665544u);
}

TEST_F(BlobSets, IdsIndexTheMapByTheirFullValue) {
  // The map has 5000 entries, so 4999 is the last id that fits and 5000 the first that does not.
  // An id outside the map does not make the parse fail; the blob is merely not reachable by id.
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4,
                  {plain(0, 1, 1, 1), plain(2048, 1, 1, 2), plain(4999, 1, 1, 3), plain(5000, 1, 1, 0)});
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  EXPECT_EQ(px(KRGetBlob(0), 0), palette(4)[1]);
  EXPECT_EQ(px(KRGetBlob(2048), 0), palette(4)[2]);  // its own sprite, not id 0's
  EXPECT_EQ(px(KRGetBlob(4999), 0), palette(4)[3]);
  EXPECT_EQ(KRGetBlob(5000), nullptr);  // beyond the map: not entered
  EXPECT_EQ(KRGetBlob(-1), nullptr);
  // The hit test answers 0 for an id that finds no blob, so callers need not look the blob up
  // first.
  EXPECT_EQ(KRCheckForPointInBlob(5000, 0, 0, 0, 0), 0);
}

TEST_F(BlobSets, LoadingFindingAndUnloadingThroughTheSlots) {
  krtest::ScopedSource src;
  src.put(kKRTypeBst, 100, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(10, 1, 1, 1), plain(11, 1, 1, 1)}));
  src.put(kKRTypeBst, 101, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(11, 1, 1, 2), plain(12, 1, 1, 2)}));
  src.put(kKRTypeBst, 102, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(20, 1, 1, 3)}));
  src.put(kKRTypeBst, 103, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(30, 1, 1, 3)}));
  src.put(kKRTypeBst, 104, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(40, 1, 1, 3)}));
  // Blob 50 is valid, but blob 51 uses index 9 with a palette of 4. The good blob in front checks
  // that a failure part way through the set leaves none of it in the map.
  Bytes corrupt = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(4), 4, {plain(50, 1, 1, 3), plain(51, 2, 1, 9)});
  src.put(kKRTypeBst, 105, corrupt);

  ASSERT_EQ(KRLoadBlobSet(100, 0, 0), 0);
  KRBlobSet* first = KRFindBlobSet(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KRLoadBlobSet(100, 0, 0), 0);  // already loaded: nothing more
  EXPECT_EQ(KRFindBlobSet(100), first);

  // 101 overlaps 100 at id 11 and takes that entry over.
  ASSERT_EQ(KRLoadBlobSet(101, 0, 0), 0);
  // When two loaded sets hold the same id, the one loaded last answers for it.
  EXPECT_EQ(KRGetBlob(11), KRFindBlobSet(101)->blob(0));
  // Unloading 100 keeps 101's entry for 11; unloading 101 gives 11 back to
  // nobody (100 is gone) and clears 12.
  ASSERT_EQ(KRUnloadBlobSet(100), 0);
  // Only set 100 held id 10, so its entry becomes empty, while id 11 stays with set 101, which had
  // taken it over.
  EXPECT_EQ(KRGetBlob(10), nullptr);
  EXPECT_EQ(KRGetBlob(11), KRFindBlobSet(101)->blob(0));
  ASSERT_EQ(KRLoadBlobSet(100, 0, 0), 0);  // 100 again, now the newer holder of 11
  EXPECT_EQ(KRGetBlob(11), KRFindBlobSet(100)->blob(1));
  ASSERT_EQ(KRUnloadBlobSet(100), 0);
  EXPECT_EQ(KRGetBlob(11), KRFindBlobSet(101)->blob(0));  // the other holder shows again
  ASSERT_EQ(KRUnloadBlobSet(101), 0);
  EXPECT_EQ(KRGetBlob(11), nullptr);
  EXPECT_EQ(KRGetBlob(12), nullptr);
  // Unloading a set that is not loaded returns -1 and is not treated as a success.
  EXPECT_EQ(KRUnloadBlobSet(101), -1);

  // A corrupt set loads nothing.
  EXPECT_EQ(KRLoadBlobSet(105, 0, 0), kKRErrGeneral);
  // The failed set is not left behind in a slot. The four loads further down depend on that, since
  // they need every slot to be free.
  EXPECT_EQ(KRFindBlobSet(105), nullptr);
  EXPECT_EQ(KRGetBlob(50), nullptr);
  EXPECT_EQ(KRLoadBlobSet(999, 0, 0), kKRErrNotFound);

  // Four slots: 100, 102, 103, 104 fill them; a fifth gives -2 and leaves
  // the map as it was.
  for (int id : {100, 102, 103, 104}) ASSERT_EQ(KRLoadBlobSet(id, 0, 0), 0) << id;
  // Resource 101 exists and is valid, so the missing slot is the only reason for the refusal. Id
  // 12 stays empty and id 11 stays with set 100, so the map is not changed before a slot is found.
  EXPECT_EQ(KRLoadBlobSet(101, 0, 0), kKRErrFull);
  EXPECT_EQ(KRGetBlob(12), nullptr);
  EXPECT_EQ(KRGetBlob(11), KRFindBlobSet(100)->blob(1));
  // Checked while four sets are still loaded and after several loads have failed, so neither
  // outcome may keep a source resource in use.
  EXPECT_EQ(src.source->outstanding, 0);
  // Every set goes at the stop.
  KRStopGraphicsBlob();
  EXPECT_EQ(KRFindBlobSet(100), nullptr);
  EXPECT_EQ(KRGetBlob(10), nullptr);
}

TEST_F(BlobSets, MapAndSlotsDefaultWhenTheStartupRecordSaysZero) {
  // SetUp has already started the system with 5000 entries and 4 slots, so it is stopped before
  // being started again with zeros.
  KRStopGraphicsBlob();
  start(0, 0);
  EXPECT_EQ(KRGetBlobMapLength(), 64);
  EXPECT_EQ(KRGetBlobSetSlotCount(), 32);
  // No set is loaded, so the search for an unused id already ends at the first entry.
  EXPECT_EQ(_FindInactiveBlob(), 0);
}

TEST_F(BlobSets, CloneRenumbersIntoItsOwnBlock) {
  krtest::ScopedSource src;
  src.put(kKRTypeBst, 200, bst(kKRBlobFormat565, kKRBlobStoreNone, palette(8), 8, {masked(1), plain(2, 1, 1, 7)}));
  ASSERT_EQ(KRLoadBlobSet(200, 0, 0), 0);
  // The arguments are the source set, the new set's id and the first blob id. Blobs are numbered
  // on from that id in set order, so source ids 1 and 2 become 300 and 301.
  EXPECT_EQ(KRCloneBlobSet(999, 201, 300), kKRErrNotFound);
  ASSERT_EQ(KRCloneBlobSet(200, 201, 300), 0);
  // Cloning to a set id that is already loaded succeeds without doing anything: the start id 400
  // is ignored and never enters the map.
  EXPECT_EQ(KRCloneBlobSet(200, 201, 400), 0);  // exists already
  KRBlobSet* c = KRFindBlobSet(201);
  ASSERT_NE(c, nullptr);
  const KRBlob* b = KRGetBlob(300);
  ASSERT_EQ(b, c->blob(0));
  EXPECT_EQ(b->id, 300);
  // The clone needs its own pixels and a run list pointer that leads into its own block. A pointer
  // kept from the source would dangle once the source is unloaded.
  EXPECT_NE(b->pixels, KRGetBlob(1)->pixels);
  EXPECT_EQ(b->runList, b->pixels + b->runListOffset);
  EXPECT_EQ(px(KRGetBlob(301), 0), palette(8)[7]);
  EXPECT_EQ(KRGetBlob(400), nullptr);
  // Unloading the source leaves the clone whole.
  ASSERT_EQ(KRUnloadBlobSet(200), 0);
  EXPECT_EQ(KRGetBlob(300), c->blob(0));
  // This lookup reads the clone's run list after the source has gone. In row 0, x = 2 lies in the
  // opaque run, so the answer is 1.
  EXPECT_EQ(KRCheckForPointInBlob(300, 0, 0, 2, 0), 1);
}

TEST_F(BlobSets, ColourShiftByFormatAndKey) {
  krtest::ScopedSource src;
  // RGB565 0x8410 (128, 128, 128) + (10, -20, 100) -> (138, 108, 228).
  src.put(kKRTypeBst, 300, bst(kKRBlobFormat565, kKRBlobStoreNone, {0x8410, 0x0000}, 2, {plain(1, 2, 1, 0)}));
  src.put(kKRTypeBst, 301, bst(kKRBlobFormat4444, kKRBlobStoreNone, {0x8887, 0x1117}, 2, {plain(2, 2, 1, 0)}));
  // The key: pixel 0 equals the key value, pixel 1 does not.
  BlobDesc key = plain(3, 2, 1, 0);
  // Index 0 gives 0x1234 and index 1 gives 0x4321. The key is 2 x 1 like the set it controls, so
  // its pixels line up one to one with the target's.
  key.pixels = {0, 1};
  src.put(kKRTypeBst, 302, bst(kKRBlobFormat565, kKRBlobStoreNone, {0x1234, 0x4321}, 2, {key}));
  for (int id : {300, 301, 302}) ASSERT_EQ(KRLoadBlobSet(id, 0, 0), 0);

  // A key set of -1 means no key, so every pixel is shifted and the last argument plays no part.
  ASSERT_EQ(KRShiftBlobSetColour(300, 10, -20, 100, -1, 0), 0);
  EXPECT_EQ(px(KRGetBlob(1), 0), uint16_t(((138 >> 3) << 11) | ((108 >> 2) << 5) | (228 >> 3)));
  // RGBA4444 0x8887: each nibble channel + 16 -> 0x9997, alpha kept.
  ASSERT_EQ(KRShiftBlobSetColour(301, 16, 16, 16, -1, 0), 0);
  EXPECT_EQ(px(KRGetBlob(2), 0), 0x9997);
  // Keyed: only where the key's pixel is 0x1234; (136, 108, 224) - 128 each
  // -> (8, 0, 96). Offsets are signed 8-bit values.
  const uint16_t before = px(KRGetBlob(1), 1);
  ASSERT_EQ(KRShiftBlobSetColour(300, -128, -128, -128, 302, 0x1234), 0);
  // The shift starts from the pixel the first call left, already cut to 5, 6 and 5 bits: 138
  // became 136 and 228 became 224. Green falls to -20 and is clamped to 0; red 8 packs to 0x0800
  // and blue 96 to 0x0C.
  EXPECT_EQ(px(KRGetBlob(1), 0), 0x080C);
  EXPECT_EQ(px(KRGetBlob(1), 1), before);
  EXPECT_EQ(KRShiftBlobSetColour(399, 1, 1, 1, -1, 0), kKRErrNotFound);
  EXPECT_EQ(KRPrepareBlobSet(300), 0);
  EXPECT_EQ(KRPrepareBlobSet(399), -1);
}

TEST_F(BlobSets, ColourShiftOfTheGreenField) {
  // Each RGB565 channel is taken from its own field only, shifted, clamped
  // to 0..255 and put back without touching its neighbours.
  struct Case {
    const char* what;
    uint16_t pixel;
    int red, green, blue;
    uint16_t want;
  } cases[] = {
      {"red bits stay out of green", 0xF800, 0, 0, 0, 0xF800},
      {"blue bits stay out of green", 0x001F, 0, 2, 0, 0x001F},
      {"green keeps its lowest bit", 0x0020, 0, 0, 0, 0x0020},
      {"green from its own six bits", 0x0400, 0, -4, 0, 0x03E0},
      {"green clamps at 255 without carrying into red", 0x07E0, 0, 10, 0, 0x07E0},
      {"green clamps at 0 without borrowing", 0x0820, 0, -8, 0, 0x0800},
      {"green step of 4 per level", 0x0000, 0, 9, 0, 0x0040},
  };
  // Two rows traced: 0x0400 holds green 32, which widens to 128; 128 - 4 = 124 packs to 31, giving
  // 0x03E0. In 0x07E0 green 63 widens to 252, 262 is clamped to 255, and that packs to 63 again.
  for (const Case& c : cases) {
    Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, {c.pixel}, 1, {plain(1, 1, 1, 0)});
    KRBlobSet set;
    ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0) << c.what;
    ASSERT_EQ(set.shiftColour(c.red, c.green, c.blue, nullptr, 0), 0) << c.what;
    EXPECT_EQ(px(set.blob(0), 0), c.want) << c.what;
  }
}

TEST_F(BlobSets, SixteenColourSetWithTransparentPixelsLoads) {
  // Transparent pixels live in the run list, so a set needs no palette
  // entry for them: 16 colours, a 4 x 2 blob with its middle transparent.
  BlobDesc b;
  b.id = 9;
  b.width = 4;
  b.height = 2;
  // Each row is 0 transparent, 1 opaque, 2 transparent, 1 opaque. The leading 0 is required
  // because a row always begins with a transparent run. That leaves four stored pixels, and index
  // 15 is the palette's last entry.
  b.runs = {0, 1, 2, 1, 0, 1, 2, 1};
  b.pixels = {15, 0, 7, 3};
  b.pixelField = 4;
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(16), 16, {b});
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  const KRBlob* blob = KRGetBlob(9);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->pixelBytes, 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(px(blob, i), palette(16)[b.pixels[i]]) << i;
}

TEST_F(BlobSets, HitTestFollowsTheRunsAndIncludesTheEdges) {
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(8), 8, {masked(1), plain(2, 3, 2, 1)});
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  struct Row {
    // x and y are screen positions. The blob's corner is fixed at (10, 20) in the call below, so x
    // = 12 means offset 2 inside the blob.
    int id, x, y, hit;
  } rows[] = {
      // Runs 1, 2, 0, 3 drawn at (10, 20).
      {1, 10, 20, 0}, {1, 11, 20, 0}, {1, 12, 20, 1}, {1, 13, 20, 1}, {1, 10, 21, 1},
      {1, 12, 21, 1}, {1, 13, 21, 1}, {1, 10, 22, 0},  // row y = height finds no run
      {1, 9, 20, 0},  {1, 14, 20, 0}, {1, 10, 19, 0}, {1, 10, 23, 0},
      // Without a mask the box decides, right and bottom edges included.
      {2, 10, 20, 1}, {2, 13, 20, 1}, {2, 10, 22, 1}, {2, 13, 22, 1}, {2, 14, 20, 0}, {2, 10, 23, 0},
  };
  // The end position of a run still belongs to that run: offset 1 in row 0 answers 0 because the
  // transparent run ends there, and offset 3 answers 1. A run of length 0 claims no position, so
  // offset 0 in row 1 is a hit.
  for (const Row& r : rows)
    EXPECT_EQ(KRCheckForPointInBlob(r.id, 10, 20, r.x, r.y), r.hit) << r.id << " (" << r.x << ", " << r.y << ")";
  EXPECT_EQ(KRCheckForPointInBlobPtr(nullptr, 0, 0, 0, 0), 0);
  // The set was parsed at 16 bits and only the depth changes here. The masked blob now misses at a
  // point that was a hit above, while the blob without a mask is still decided by its box.
  KRSetScreenBitsPerPixel(32);
  EXPECT_EQ(KRCheckForPointInBlob(1, 10, 20, 12, 20), 0);  // run lists decide only at 8 and 16 bits
  EXPECT_EQ(KRCheckForPointInBlob(2, 10, 20, 12, 20), 1);
}

TEST_F(BlobSets, BadSetsAreRefusedAndLeaveNothing) {
  BlobDesc overflowRow = masked(1);
  // 1 + 3 = 4 passes the width of 3. The opaque runs still add up to 3 + 2 = 5, matching
  // pixelField, so only the row check can refuse this blob.
  overflowRow.runs = {1, 3, 0, 2};  // a run passes the row's end
  BlobDesc extraRuns = masked(1);
  // The extra run stands in a transparent place, so the opaque total stays 5 and only the check
  // for leftover runs can catch it.
  extraRuns.runs = {1, 2, 0, 3, 1};  // runs past the last row
  BlobDesc wrongCount = masked(1);
  // The runs hold 5 opaque pixels against a declared 6. This is the one case in the table with a
  // status of its own, kKRErrSizeMismatch.
  wrongCount.pixelField = 6;
  BlobDesc badIndex = masked(1);
  badIndex.pixels = {1, 2, 3, 4, 9};
  Bytes good = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(8), 8, {masked(1)});
  Bytes cut = good;
  cut.resize(cut.size() - 1);
  Bytes negative = good;
  // With both bytes at 0xFF, the signed 16-bit blob count reads as -1 in either byte order.
  negative[10] = 0xFF;
  negative[11] = 0xFF;
  Bytes lzBad = krtest::lzStream(9, {3}, {9}, {});
  Bytes zBad = {0x78, 0x9C, 0x00};
  std::vector<BlobDesc> one = {masked(1)};
  // A well-formed stream that unpacks to 4 bytes. It is used twice: once with the set declaring 4
  // bytes, too few for the blob, and once declaring 9, which contradicts the stream's own header.
  Bytes shortUnpacked = krtest::lzStream(4, {1, 4}, {}, {1, 2, 0, 3});

  struct Case {
    const char* what;
    Bytes res;
    KRStatus status;
  } cases[] = {
      {"run past a row's end", bst(kKRBlobFormat565, 0, palette(8), 8, {overflowRow}), kKRErrGeneral},
      {"runs past the last row", bst(kKRBlobFormat565, 0, palette(8), 8, {extraRuns}), kKRErrGeneral},
      {"pixel count other than the opaque runs", bst(kKRBlobFormat565, 0, palette(8), 8, {wrongCount}),
       kKRErrSizeMismatch},
      {"index beyond the palette", bst(kKRBlobFormat565, 0, palette(8), 8, {badIndex}), kKRErrGeneral},
      {"palette count past the resource", bst(kKRBlobFormat565, 0, palette(8), 200, {}), kKRErrGeneral},
      {"blob data cut short", cut, kKRErrGeneral},
      {"negative blob count", negative, kKRErrGeneral},
      {"header cut short", Bytes{0, 15, 0}, kKRErrGeneral},
      {"LZ copy before the output", bst(kKRBlobFormat565, kKRBlobStoreLz, palette(8), 8, one, &lzBad, 9),
       kKRErrGeneral},
      {"LZ unpacks shorter than the blobs need",
       bst(kKRBlobFormat565, kKRBlobStoreLz, palette(8), 8, one, &shortUnpacked, 4), kKRErrGeneral},
      {"zlib stream broken", bst(kKRBlobFormat565, kKRBlobStoreZlib, {}, 0, one, &zBad, 9), kKRErrGeneral},
      {"zlib size beyond what the stream can hold",
       bst(kKRBlobFormat565, kKRBlobStoreZlib, {}, 0, one, &zBad, 0xF0000000u), kKRErrGeneral},
      {"LZ header and set disagree on the size",
       bst(kKRBlobFormat565, kKRBlobStoreLz, palette(8), 8, one, &shortUnpacked, 9), kKRErrGeneral},
  };
  for (const Case& c : cases) {
    KRBlobSet set;
    EXPECT_EQ(set.parse(c.res.data(), uint32_t(c.res.size()), 0), c.status) << c.what;
    // A refused parse must leave no blobs, no block and no map entry. Id 1 is the one to look up
    // because every blob in the table uses it.
    EXPECT_EQ(set.blobCount(), 0) << c.what;
    EXPECT_EQ(set.block(), nullptr) << c.what;
    EXPECT_EQ(KRGetBlob(1), nullptr) << c.what;
  }
  // The unchanged resource parses, so the cut and negative copies were refused for their one
  // alteration and not for a fault in the base data.
  KRBlobSet set;
  EXPECT_EQ(set.parse(good.data(), uint32_t(good.size()), 0), 0);
}

TEST_F(BlobSets, IdsAbove32767IndexALargeMap) {
  KRStopGraphicsBlob();
  // 60000 entries and id 40000 both need the full unsigned 16-bit range; read as a signed value,
  // 40000 would be -25536 and miss the map.
  start(60000, 2);
  Bytes res = bst(kKRBlobFormat565, kKRBlobStoreNone, palette(2), 2, {plain(40000, 1, 1, 1)});
  KRBlobSet set;
  ASSERT_EQ(set.parse(res.data(), uint32_t(res.size()), 0), 0);
  ASSERT_EQ(KRGetBlob(40000), set.blob(0));
  EXPECT_EQ(KRGetBlob(40000)->id, 40000);
  // Unloading a set directly clears its map entries too, so no pointer to its freed blobs remains.
  set.unload();
  EXPECT_EQ(KRGetBlob(40000), nullptr);
}
