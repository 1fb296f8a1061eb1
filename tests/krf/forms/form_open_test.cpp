// Building a form from its "qFRM" resource: the header variants, the
// form-specific block, auto height, and resources that are damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_builder.h"
#include "krf/forms/krf_form_core.h"
#include "support/krf_form_fixture.h"

namespace {

using namespace formtest;
using krftest::KRFFormFixture;

class FormOpenTest : public KRFFormFixture {};

// One header variant and what opening it must give. Bit 0 of the flags announces a block, and the
// full screen frame is expected only with 7. Bit 2 alone still gives the standard frame.
struct VariantCase {
  const char* name;
  uint16_t flags;
  Bytes block;
  bool fullScreen;
  Bytes formData;  // what event 0 carries
};

TEST_F(FormOpenTest, EachHeaderVariantOpensWithItsFrameAndData) {
  const Bytes own = {9, 8, 7};
  // The form's own bytes follow the fixed 45 of the full screen block, so event 0 must carry just
  // 9, 8, 7 and not the whole block.
  const Bytes iform = fullScreenBlock(kNone, 255, kNone, {}, {}, own);
  const std::vector<VariantCase> cases = {
      {"no block", 0, {}, false, {}},
      {"block", 1, own, false, own},
      {"fixed, no block", 2, {}, false, {}},
      {"fixed with block", 3, own, false, own},
      {"bit 2 alone", 4, {}, false, {}},
      {"full screen", 7, iform, true, own},
      {"full screen, block exactly 45", 7, fullScreenBlock(kNone, 255, kNone, {}, {}), true, {}},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormDesc s;
    s.flags = c.flags;
    s.block = c.block;
    s.padding = 5;  // layout entry 5 = 10 pixels; read right after the flags or the block
    putForm(100, s.bytes());
    // One form object is opened for every case, so the log is emptied to make forms[0] the first
    // event of this open.
    form->clearLog();
    ASSERT_EQ(form->open(100, 42), 0);
    EXPECT_EQ(form->id(), 100);
    EXPECT_EQ(form->parameter(), 42u);
    EXPECT_EQ(form->flags(), c.flags);
    EXPECT_EQ(form->isFullScreen(), c.fullScreen);
    EXPECT_EQ(form->padding(), 10);
    if (c.fullScreen) {
      EXPECT_NE(dynamic_cast<CKRFFormCoreIForm*>(form->frameCore()), nullptr);
      EXPECT_EQ(form->contentRect.width, krftest::kScreenWidth);
      EXPECT_EQ(form->contentRect.height, krftest::kScreenHeight);
    } else {
      // No case sets a width or height, so 100 by 60 comes from the defaults of FormDesc.
      EXPECT_NE(dynamic_cast<CKRFFormCoreStandard*>(form->frameCore()), nullptr);
      EXPECT_EQ(form->contentRect.width, 100);
      EXPECT_EQ(form->contentRect.height, 60);
    }
    // An assertion, because the next lines index the first event.
    ASSERT_FALSE(form->forms.empty());
    EXPECT_EQ(form->forms[0].kind, kKRFFormOpened);
    EXPECT_EQ(form->forms[0].data, c.formData);
  }
}

TEST_F(FormOpenTest, HeaderFieldsReachTheForm) {
  FormDesc s;
  // Alternates 10 and 11, so image 0 is 10 and image 7 is 10 + 7 % 2 = 11.
  for (int i = 0; i < 8; ++i) s.frame[i] = uint16_t(10 + i % 2);
  // The alphas run from 200 to 204, each different, so a value read from a neighbouring field
  // shows up.
  s.frameAlpha = 200;
  s.titleImages[0] = 16;
  s.titleImages[1] = 11;
  s.titleImages[2] = 16;
  s.titleAlpha = 201;
  s.titleFont = 10;
  s.titleTextAlpha = 202;
  s.backgroundAlpha = 203;
  s.colour[0] = 0xFF;  // red
  s.focusAlpha = 204;
  s.focusColour[2] = 0xFF;  // blue
  s.menu = 777;
  putForm(101, s.bytes());
  ASSERT_EQ(form->open(101, 0), 0);
  EXPECT_EQ(form->frameImage(0), 10);
  EXPECT_EQ(form->frameImage(7), 11);
  EXPECT_EQ(form->frameAlpha(), 200);
  EXPECT_EQ(form->titleImage(0), 16);
  EXPECT_EQ(form->titleAlpha(), 201);
  EXPECT_EQ(form->titleFont(), 10);
  EXPECT_EQ(form->titleTextAlpha(), 202);
  EXPECT_EQ(form->backgroundAlpha(), 203);
  EXPECT_EQ(form->colour(), CKRFGraphics::makeColour(0xFF, 0, 0));
  EXPECT_EQ(form->focusAlpha(), 204);
  EXPECT_EQ(form->focusColour(), CKRFGraphics::makeColour(0, 0, 0xFF));
  // A menu id makes the form a menu handler for it.
  EXPECT_EQ(form->menuId(), 777);
  EXPECT_NE(form->menuHandler(), nullptr);
  EXPECT_FALSE(form->hasAutoHeight());
  EXPECT_EQ(form->getTitle(), nullptr);
}

TEST_F(FormOpenTest, TitleComesFromItsStringAndAnEmptyOneGivesNone) {
  putString(500, "Options");
  putString(501, "");
  FormDesc s;
  s.titleString = 500;
  putForm(102, s.bytes());
  ASSERT_EQ(form->open(102, 0), 0);
  ASSERT_NE(form->getTitle(), nullptr);
  EXPECT_EQ(std::u16string(form->getTitle()), u"Options");
  s.titleString = 501;
  putForm(102, s.bytes());
  // The form still holds "Options" from the first open, so this also proves that reopening drops
  // the old title.
  ASSERT_EQ(form->open(102, 0), 0);
  EXPECT_EQ(form->getTitle(), nullptr);
}

// A damaged resource fails with -4 and nothing is read past its end (the
// memory source hands out exact-size copies, so the sanitizer build sees any
// overrun).
TEST_F(FormOpenTest, DamagedResourcesAreRefused) {
  FormDesc plain;
  const Bytes good = plain.bytes();
  FormDesc withBlock;
  withBlock.flags = 1;
  withBlock.block = {1, 2, 3, 4};
  const Bytes blocked = withBlock.bytes();
  FormDesc full = fullScreenForm();
  FormDesc shortFull = full;
  // One byte less than the 45 that the variant test accepts.
  shortFull.block.resize(44);
  FormDesc badWidth;
  badWidth.width = 868;
  FormDesc badHeight;
  // Not kNone, which would ask for auto height instead of failing.
  badHeight.height = 900;
  FormDesc badPadding;
  badPadding.padding = 868;
  FormDesc oneRecordCut;
  oneRecordCut.count = 1;
  oneRecordCut.records = graphicRecord(1, 0, 0, 14);
  // The count still promises a whole record, but its last byte is gone.
  oneRecordCut.records.resize(oneRecordCut.records.size() - 1);
  FormDesc countPastRecords;
  // Two records are promised and one is there, with no record of kind 0 to end the list early.
  countPastRecords.count = 2;
  countPastRecords.records = graphicRecord(1, 0, 0, 14);

  struct Case {
    const char* name;
    Bytes data;
  };
  // The cuts at 44, 46, 48 and 50 bytes move through the plain form one word at a time. With flag
  // bit 0 the block's length comes where the padding word was, so the same 46 bytes cut that
  // length instead.
  std::vector<Case> cases = {
      {"header cut", Bytes(good.begin(), good.begin() + 44)},
      {"padding word cut", Bytes(good.begin(), good.begin() + 46)},
      {"focus word cut", Bytes(good.begin(), good.begin() + 48)},
      {"count word cut", Bytes(good.begin(), good.begin() + 50)},
      {"block length cut", Bytes(blocked.begin(), blocked.begin() + 46)},
      {"block cut", Bytes(blocked.begin(), blocked.begin() + 49)},
      {"words after the block cut", Bytes(blocked.begin(), blocked.end() - 1)},
      {"full screen block of 44", shortFull.bytes()},
      {"width index outside the table", badWidth.bytes()},
      {"height index outside the table", badHeight.bytes()},
      {"padding index outside the table", badPadding.bytes()},
      {"record cut", oneRecordCut.bytes()},
      {"count past the records", countPastRecords.bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putForm(103, c.data);
    form->clearLog();
    EXPECT_EQ(form->open(103, 0), kKRErrSizeMismatch);
    // Never opened: no event 0.
    for (const auto& e : form->forms) EXPECT_NE(e.kind, kKRFFormOpened);
  }
  // The same form, whole, opens.
  putForm(103, good);
  // Uses the same form object and id, so the refusals before it must not have left the form unable
  // to open.
  EXPECT_EQ(form->open(103, 0), 0);
}

TEST_F(FormOpenTest, MissingResourceOrApplicationFails) {
  EXPECT_EQ(form->open(104, 0), kKRErrNotFound);
  ASSERT_FALSE(app->reports.empty());
  // A search from the back limited to position 0 can match only at the start, so this is a prefix
  // test.
  EXPECT_EQ(app->reports.back().rfind(".\\krf_form:", 0), 0u);
  EXPECT_NE(app->reports.back().find(":-5"), std::string::npos);

  FormDesc s;
  // The resource exists now, so the next failure can only come from the missing application.
  putForm(104, s.bytes());
  CKRFForm orphan;  // no application above it, and none made by the hooks
  ASSERT_EQ(KRFGetApplication(), nullptr);
  EXPECT_EQ(orphan.open(104, 0), kKRErrMissingService);
}

TEST_F(FormOpenTest, RecordKindZeroEndsTheListAndTheFormOpens) {
  FormDesc s;
  // The list holds one graphic and the end record. The third record is never supplied, so reading
  // on after kind 0 would fail as in the count past the records case.
  s.count = 3;
  s.records = graphicRecord(1, 0, 0, 14);
  Bytes end(22, 0);  // kind 0
  krftest::append(s.records, end);
  putForm(105, s.bytes());
  ASSERT_EQ(form->open(105, 0), 0);
  EXPECT_NE(form->getGadget(1), nullptr);
}

TEST_F(FormOpenTest, AutoHeightFollowsTheLowestGadget) {
  FormDesc s;
  s.height = kNone;
  s.count = 2;
  s.records = graphicRecord(1, 0, 10, 14);                       // y 20, 12 high
  krftest::append(s.records, graphicRecord(2, 0, 20, 11));       // y 40, 8 high
  putForm(106, s.bytes());
  ASSERT_EQ(form->open(106, 0), 0);
  EXPECT_TRUE(form->hasAutoHeight());
  // The lower edges are 20 + 12 = 32 and 40 + 8 = 48, and the larger one counts.
  EXPECT_EQ(form->contentRect.height, 48);
  EXPECT_EQ(form->removeGadget(2), 0);
  // Removing the lowest gadget measures the height again, leaving the 32 of gadget 1.
  EXPECT_EQ(form->contentRect.height, 32);
  // No frame: the frame is the content, kept on the screen.
  EXPECT_EQ(form->frameRect.height, 32);
}

TEST_F(FormOpenTest, OpeningAgainReplacesTheGadgets) {
  FormDesc s;
  // The two resources use different gadget ids, so a gadget left over from the first open can be
  // told from a new one.
  s.count = 1;
  s.records = graphicRecord(1, 0, 0, 14);
  putForm(107, s.bytes());
  FormDesc t;
  t.count = 1;
  t.records = graphicRecord(2, 0, 0, 14);
  putForm(108, t.bytes());
  ASSERT_EQ(form->open(107, 0), 0);
  ASSERT_EQ(form->open(108, 0), 0);
  EXPECT_EQ(form->getGadget(1), nullptr);
  EXPECT_NE(form->getGadget(2), nullptr);
  // A resource that is missing leaves the form without gadgets.
  EXPECT_EQ(form->open(109, 0), kKRErrNotFound);
  // Gadget 2 is gone though nothing replaced it, so a caller cannot count on the old contents
  // after a failed open.
  EXPECT_EQ(form->getGadget(2), nullptr);
}

}  // namespace
