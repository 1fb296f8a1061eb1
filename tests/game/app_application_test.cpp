// The game's application object: the failures the framework reports reach
// standard error, one line each, with their source and line.
#include <gtest/gtest.h>

#include "game/core/app_application.h"
#include "krf/core/krf_application.h"

namespace {

TEST(AppApplication, ReportedErrorsGoToStandardErrorOneLineEach) {
  CAppApplication app;
  testing::internal::CaptureStderr();
  KRFReportError(&app, ".\\krf_application", 123, -9);
  app.reportError(".\\krf_resource", 74, -1);
  app.reportError(nullptr, 5, -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vantelo: .\\krf_application:123: failed with status -9\n"
            "vantelo: .\\krf_resource:74: failed with status -1\n"
            "vantelo: ?:5: failed with status -2\n");
}

}  // namespace
