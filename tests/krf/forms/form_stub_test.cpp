/*
 * Checks a new form's type and its starting inactive count.
 */
#include <gtest/gtest.h>

#include "krf/forms/krf_form.h"

TEST(FormBase, StartsInactive) {
  CKRFForm form;
  EXPECT_EQ(form.typeId(), kKRFTypeForm);
  EXPECT_EQ(form.inactiveCount(), 1);
}
