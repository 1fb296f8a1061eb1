// A damaged data file counts as absent: the files found after it still load.
#include <gtest/gtest.h>

#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_format.h"
#include "platform/kr_resource_test_source.h"
#include "tools/vtdata/vtdata_pdb_writer.h"

namespace {

constexpr uint32_t kQRES = KRFourCC("QRES");
constexpr uint32_t kKRZP = KRFourCC("KRZP");
constexpr uint32_t kPLN = KRFourCC("qPLN");

TEST(DamagedDataFile, DoesNotKeepLaterFilesFromLoading) {
  kr_test::TestFolders folders;
  std::string save = folders.use("SaveDir");
  std::string install = folders.use("InstallDir");
  KRGetResourceManager().clear();

  // Found first (SaveDir): a remap list whose count runs past it.
  vtdata::ResourceDatabaseWriter damaged(u"Damaged", kQRES, kKRZP);
  std::vector<uint8_t> ril = kr_test::remapList({{0, kPLN, 0, 5, 6}});
  be::put16(&ril[2], 50);
  ASSERT_EQ(damaged.add(krres::kTypeRemapList, 1, ril), 0);
  ASSERT_EQ(damaged.add(krres::kTypeGraphicsModeList, 0, std::vector<uint8_t>(10, 0x44)), 0);
  ASSERT_EQ(damaged.add(kPLN, 5, {1, 2, 3}), 0);
  ASSERT_EQ(damaged.write(save + "/Damaged.pdb"), 0);

  // Found next (InstallDir): a good file.
  vtdata::ResourceDatabaseWriter good(u"Good", kQRES, kKRZP);
  ASSERT_EQ(good.add(kPLN, 7, {9, 9}), 0);
  ASSERT_EQ(good.write(install + "/Good.pdb"), 0);

  EXPECT_EQ(KRGetResourceManager().addSourceDatabases(kKRZP, kQRES), 0);
  KRResource* r = KRGetResourceManager().getResource(kPLN, 7);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->size, 2u);
  KRFreeResource(r);
  // Nothing of the damaged file is used: not its resources, not its modes.
  EXPECT_EQ(KRGetResourceManager().getResource(kPLN, 5), nullptr);
  EXPECT_EQ(KRGetResourceManager().hasGraphicsMode(0x4444), 0);
  KRGetResourceManager().clear();
}

}  // namespace
