// The resource cache: use counts of plane images and sprite sets, strings,
// the resource lock, and the graphics facade counting through it.
#include <gtest/gtest.h>

#include <memory>

#include "host/headless/headless_backend.h"
#include "krf/core/krf_application.h"
#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_graphics.h"
#include "platform/graphics/kr_plane.h"
#include "platform/storage/kr_resource_format.h"
#include "platform/shell/kr_startup.h"
#include "tests/platform/kr_image_test_util.h"

using krtest::BlobDesc;
using krtest::Bytes;

namespace {

BlobDesc plainBlob(uint16_t id) {
  BlobDesc b;
  b.id = id;
  b.width = 2;
  b.height = 1;
  b.pixels = {1, 1};
  b.pixelField = 2;
  return b;
}

class ResourceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::setBackend(std::make_unique<host::HeadlessBackend>());
    KRResetShell();
    ASSERT_EQ(KRStartGraphics(), 0);
    src = std::make_unique<krtest::ScopedSource>();
    Bytes raw = {0x34, 0x12, 0x78, 0x56};
    src->put(kKRTypePln, 5, krtest::pln(2, 1, kKRPlnKindRaw, raw));
    std::vector<uint16_t> palette = {0, 0xFFFF};
    src->put(kKRTypeBst, 100, krtest::bst(kKRBlobFormat565, kKRBlobStoreNone, palette, 2, {plainBlob(10)}));
    Bytes text = {'K', 'e', 'y', 0};
    src->put(krres::kTypeText, 7, text);
  }
  void TearDown() override {
    src.reset();
    KRStopGraphics();
    host::setBackend(nullptr);
    KRResetShell();
  }
  std::unique_ptr<krtest::ScopedSource> src;
};

TEST_F(ResourceCacheTest, ImagesStayLoadedUntilTheirLastUserReleasesThem) {
  CKRFResourceManager cache(nullptr);
  ASSERT_EQ(cache.loadImage(5), 0);
  ASSERT_EQ(cache.loadImage(5), 0);
  EXPECT_EQ(cache.useCount(kKRTypePln, 5), 2);
  cache.releaseImage(5);
  EXPECT_NE(KRGetPlane(5, 0), nullptr);  // the other user still holds it
  cache.releaseImage(5);
  EXPECT_EQ(KRGetPlane(5, 0), nullptr);
  // More releases than loads never go below none, and a later load counts
  // from there.
  cache.releaseImage(5);
  EXPECT_EQ(cache.useCount(kKRTypePln, 5), 0);
  ASSERT_EQ(cache.loadImage(5), 0);
  EXPECT_EQ(cache.useCount(kKRTypePln, 5), 1);
  cache.releaseImage(5);
  EXPECT_EQ(KRGetPlane(5, 0), nullptr);
  // Releasing an image never loaded changes nothing.
  cache.releaseImage(6);
  EXPECT_EQ(cache.findEntry(kKRTypePln, 6), nullptr);
}

TEST_F(ResourceCacheTest, AnImageDeletedBehindTheCacheIsLoadedAgain) {
  CKRFResourceManager cache(nullptr);
  ASSERT_EQ(cache.loadImage(5), 0);
  KRDeletePlane(5);
  ASSERT_EQ(cache.loadImage(5), 0);
  EXPECT_NE(KRGetPlane(5, 0), nullptr);
}

TEST_F(ResourceCacheTest, AFailingImageLoadAnswersItsStatus) {
  CKRFResourceManager cache(nullptr);
  EXPECT_LT(cache.loadImage(9), 0);  // no such image
  EXPECT_EQ(KRGetPlane(9, 0), nullptr);
  cache.releaseImage(9);
  EXPECT_EQ(cache.useCount(kKRTypePln, 9), 0);
}

TEST_F(ResourceCacheTest, SpriteSetsAreCountedAndUnloadedAtNone) {
  CKRFResourceManager cache(nullptr);
  // Releasing a set never loaded changes nothing.
  EXPECT_EQ(cache.releaseBlobSet(100), 0);
  EXPECT_EQ(cache.useCount(kKRTypeBst, 100), 0);

  ASSERT_EQ(cache.loadBlobSet(100), 0);
  ASSERT_EQ(cache.loadBlobSet(100), 0);
  EXPECT_EQ(cache.useCount(kKRTypeBst, 100), 2);
  cache.releaseBlobSet(100);
  EXPECT_NE(KRFindBlobSet(100), nullptr);
  cache.releaseBlobSet(100);
  EXPECT_EQ(KRFindBlobSet(100), nullptr);
  cache.releaseBlobSet(100);
  EXPECT_EQ(cache.useCount(kKRTypeBst, 100), 0);

  // A set that fails to load is not counted, so it cannot hold a later
  // load's set in memory.
  EXPECT_LT(cache.loadBlobSet(101), 0);
  EXPECT_EQ(cache.useCount(kKRTypeBst, 101), 0);

  // A clone is counted under its new id.
  ASSERT_EQ(cache.loadBlobSet(100), 0);
  ASSERT_EQ(cache.cloneBlobSet(100, 200, 500), 0);
  ASSERT_EQ(cache.cloneBlobSet(100, 200, 500), 0);
  EXPECT_EQ(cache.useCount(kKRTypeBst, 200), 2);
  EXPECT_EQ(cache.loadedBlobSets(), (std::vector<int>{100, 200}));
  cache.releaseBlobSet(200);
  cache.releaseBlobSet(200);
  EXPECT_EQ(KRFindBlobSet(200), nullptr);
  EXPECT_NE(KRFindBlobSet(100), nullptr);
  cache.releaseBlobSet(100);
}

TEST_F(ResourceCacheTest, StringsAndTheLock) {
  CKRFResourceManager cache(nullptr);
  EXPECT_EQ(cache.getStringLength(7), 3);
  EXPECT_EQ(cache.getStringLength(8), 0);
  char16_t buffer[8] = u"untouch";
  EXPECT_FALSE(cache.getString(8, buffer, 8));
  EXPECT_EQ(std::u16string(buffer), u"untouch");
  ASSERT_TRUE(cache.getString(7, buffer, 8));
  EXPECT_EQ(std::u16string(buffer), u"Key");
  ASSERT_TRUE(cache.getString(7, buffer, 3));  // cut to the buffer
  EXPECT_EQ(std::u16string(buffer), u"Ke");

  {
    KRResourceLock lock;
    const uint8_t* data = lock.lock(kKRTypePln, 5);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(src->source->outstanding, 1);
    EXPECT_EQ(lock.lock(kKRTypePln, 77), nullptr);  // the first is released
    EXPECT_EQ(src->source->outstanding, 0);
    lock.lock(kKRTypePln, 5);
    EXPECT_EQ(lock.getStringLength(7), 3);
    char16_t text[4];
    EXPECT_TRUE(lock.getString(7, text, 4));
    EXPECT_EQ(std::u16string(text), u"Key");
    lock.lock(kKRTypePln, 5);
  }
  EXPECT_EQ(src->source->outstanding, 0);  // the destructor released it
}

// The facade forwards to the application's cache.
class CacheApp : public CKRFApplication {
 public:
  CacheApp() { resources_ = new CKRFResourceManager(this); }
};

TEST_F(ResourceCacheTest, TheGraphicsFacadeCountsThroughTheCache) {
  static const KRScreenModeEntry modes[] = {{68, 16, 240, 320, 0}};
  KRSetModeAvailableFunction([](int16_t) { return 1; });
  CacheApp app;
  CKRFGraphics g(&app);
  ASSERT_EQ(g.init(modes, 1), 0);
  ASSERT_EQ(g.loadImage(5), 0);
  ASSERT_EQ(g.loadImage(5), 0);
  EXPECT_EQ(app.resourceManager()->useCount(kKRTypePln, 5), 2);
  g.releaseImage(5);
  EXPECT_TRUE(g.isPlaneLoaded(5));
  ASSERT_EQ(g.loadBlobSet(100), 0);
  ASSERT_EQ(g.loadBlobSet(100), 0);
  // The stop deletes every plane and releases each set once.
  g.shutdown();
  EXPECT_EQ(app.resourceManager()->useCount(kKRTypePln, 5), 0);
  EXPECT_EQ(app.resourceManager()->useCount(kKRTypeBst, 100), 1);
  EXPECT_NE(KRFindBlobSet(100), nullptr);
  EXPECT_EQ(g.releaseBlobSet(100), 0);
  EXPECT_EQ(KRFindBlobSet(100), nullptr);
  KRSetModeAvailableFunction(nullptr);
}

}  // namespace
