// The shared form fixture itself: the application, the layout table, the
// sprite set and the recording form.
#include "support/krf_form_fixture.h"

namespace {

using FormFixtureTest = krftest::KRFFormFixture;

TEST_F(FormFixtureTest, StartsWithTheLayoutTableAndTheSpriteSet) {
  EXPECT_EQ(gKRFLayoutTable, &app->table);
  EXPECT_EQ(KRFLayoutValue(7), 14);
  EXPECT_EQ(app->graphics()->getScreenWidth(), 240);
  for (const auto& img : krftest::kImages) {
    EXPECT_EQ(app->graphics()->getImageWidth(img.id), img.width) << img.id;
    EXPECT_EQ(app->graphics()->getImageHeight(img.id), img.height) << img.id;
  }
  EXPECT_EQ(form->findAncestor(kKRFTypeApplication), app.get());
  EXPECT_EQ(form->typeId(), kKRFTypeForm);
}

}  // namespace
