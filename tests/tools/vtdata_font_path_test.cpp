// The data tool's font: DejaVu Sans as fontconfig finds it, and no
// substitute for a family fontconfig does not have.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/host.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

TEST(FontPath, DejaVuSansThroughFontconfig) {
  const std::string found = host::findFontFile("DejaVu Sans");
  if (found.empty()) GTEST_SKIP() << "fontconfig has no DejaVu Sans here (fonts-dejavu-core)";
  EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
  EXPECT_NE(std::filesystem::path(found).filename().string().find("DejaVuSans"), std::string::npos) << found;
  EXPECT_EQ(vtdata::defaultFontPath(), found);
  const std::string bold = host::findFontFile("DejaVu Sans", true);
  EXPECT_NE(bold, found);
}

TEST(FontPath, AFamilyFontconfigLacksGivesNothing) {
  EXPECT_EQ(host::findFontFile("No Such Family Vantelo"), "");
}

}  // namespace
