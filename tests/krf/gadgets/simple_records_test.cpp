// The six kinds made from form-resource records through the class registry:
// each record's fields reach its gadget.
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_divider.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_sliderbar.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;
using krftest::put16;
using krftest::put8;
namespace rec = krf_record;

// A record of the kind: the header at layout indexes x and y (pixels 2x,
// 2y), alignment 0, no neighbours; the kind's fields set by the caller.
Bytes record(uint16_t id, uint8_t kind, uint16_t x, uint16_t y) { return gadgetRecord(id, kind, x, y); }

// Each field is compared with EXPECT, which does not stop the test, so one wrong rectangle shows
// all its differing fields in a single run.
void expectRect(const KRRect& got, const KRRect& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
}

using SimpleRecordsTest = SimpleGadgetTest;

// Six records are laid end to end in one buffer and read by a single call, then each gadget is
// looked up by its id. The alphas 200, 128 and 90 differ, so a byte taken from another record
// would show.
TEST_F(SimpleRecordsTest, EachKindIsMadeWithItsFields) {
  // The records carry these ids in their caption fields, not the characters, so the strings are
  // put in place before the list is read.
  putString(800, "OK");
  putString(801, "Box");
  putString(802, "Text");
  Bytes all;

  Bytes b = record(1, kKRFGadgetKindButton, 5, 10);  // (10, 20)
  put16(b, rec::button::kCaption, 800);
  const uint16_t normal[3] = {kButtonLeft, kButtonMiddle, kButtonRight};
  // The offsets count bytes and an image id takes two, so the left, middle and right ids sit at
  // kNormal, kNormal + 2 and kNormal + 4.
  for (int i = 0; i < 3; ++i) put16(b, rec::button::kNormal + 2 * i, normal[i]);
  put8(b, rec::button::kNormalAlpha, 200);
  // 0xFFFF as an image id means there is no image.
  for (int i = 0; i < 3; ++i) put16(b, rec::button::kPressed + 2 * i, 0xFFFF);
  for (int i = 0; i < 3; ++i) put16(b, rec::button::kFocused + 2 * i, 0xFFFF);
  put16(b, rec::button::kFont, kFont);
  put16(b, rec::button::kMinWidth, 30);  // 60 pixels
  krftest::append(all, b);

  Bytes s = record(2, kKRFGadgetKindSliderbar, 5, 30);
  put16(s, rec::slider::kTrack, kTrack);
  put8(s, rec::slider::kTrackAlpha, 255);
  put16(s, rec::slider::kFocusedTrack, 0xFFFF);
  put16(s, rec::slider::kThumb, kThumb);
  // A fresh sliderbar already has a key step of 25, so only a step taken from the record can give
  // the 10 checked below.
  put8(s, rec::slider::kKeyStep, 10);
  krftest::append(all, s);

  Bytes l = record(3, kKRFGadgetKindLabel, 5, 50);
  put16(l, rec::label::kCaption, 802);
  // With 0xFFFF for both sizes the label is measured from its text.
  put16(l, rec::label::kWidth, 0xFFFF);
  put16(l, rec::label::kHeight, 0xFFFF);
  put16(l, rec::label::kFont, kFont);
  krftest::append(all, l);

  Bytes c = record(4, kKRFGadgetKindCheckbox, 5, 60);
  put16(c, rec::checkbox::kCaption, 801);
  put16(c, rec::checkbox::kGroup, 3);
  put16(c, rec::checkbox::kImages, kBoxOff);
  put16(c, rec::checkbox::kImages + 2, kBoxOn);
  put8(c, rec::checkbox::kAlpha, 255);
  put16(c, rec::checkbox::kFocusedImages, 0xFFFF);
  put16(c, rec::checkbox::kFocusedImages + 2, 0xFFFF);
  put16(c, rec::checkbox::kSpacing, 2);  // 4 pixels
  put16(c, rec::checkbox::kTextWidth, 0xFFFF);
  put16(c, rec::checkbox::kHeight, 0xFFFF);
  put16(c, rec::checkbox::kFont, kFont);
  put8(c, rec::checkbox::kFlags, 1);
  krftest::append(all, c);

  Bytes g = record(5, kKRFGadgetKindGraphic, 5, 80);
  put16(g, rec::graphic::kImage, kPicture);
  put8(g, rec::graphic::kAlpha, 128);
  // The width is left to the picture while the height is given, so the two come from different
  // sources in the rectangle checked below.
  put16(g, rec::graphic::kWidth, 0xFFFF);
  put16(g, rec::graphic::kHeight, 10);  // 20 pixels
  krftest::append(all, g);

  Bytes d = record(6, kKRFGadgetKindDivider, 5, 100);
  put16(d, rec::divider::kLeft, kDividerLeft);
  put16(d, rec::divider::kMiddle, kDividerMiddle);
  put16(d, rec::divider::kRight, kDividerRight);
  put8(d, rec::divider::kAlpha, 90);
  krftest::append(all, d);

  // Starts as 1 so that the 0 expected after the call must have been written by it.
  KRStatus status = 1;
  // The answer is the number of bytes consumed, so it equals the buffer's size only when no record
  // was left over. The 1 after the size is the padding that the button reports below.
  EXPECT_EQ(root->readGadgetList(6, all.data(), uint32_t(all.size()), 1, 0x001F, 100, &status), all.size());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(root->count(), 6);

  // The cast gives null for a missing gadget and for one of another kind, so the check after it
  // covers both.
  auto* button = dynamic_cast<CKRFGadgetButton*>(root->getGadget(1));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(KRStrCompare(button->getText(), u"OK"), 0);
  EXPECT_EQ(button->minWidth(), 60);
  EXPECT_EQ(button->frameAlpha(CKRFGadgetButton::kNormal), 200);
  EXPECT_EQ(button->padding(), 1);
  // The minimum width of 60 is more than the caption needs; padding of 1 on each side makes it 62,
  // and the 10 pixel high pieces become 12.
  expectRect(button->rect(), {10, 20, 62, 12});

  auto* slider = dynamic_cast<CKRFGadgetSliderbar*>(root->getGadget(2));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->keyStep(), 10);
  EXPECT_EQ(slider->thumb(), kThumb);
  // Track 100 and thumb 6 make 106, and the padding adds 2; the height is 12 + 2.
  expectRect(slider->rect(), {10, 60, 108, 14});

  auto* label = dynamic_cast<CKRFGadgetLabel*>(root->getGadget(3));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(KRStrCompare(label->getText(), u"Text"), 0);
  EXPECT_EQ(label->padding(), 0);
  // A label does not take the list's padding: four characters of 5 pixels give exactly 20.
  expectRect(label->rect(), {10, 100, 20, kLineHeight});

  auto* box = dynamic_cast<CKRFGadgetCheckbox*>(root->getGadget(4));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->groupId(), 3);
  EXPECT_TRUE(box->isSlide());
  EXPECT_EQ(box->spacing(), 4);
  EXPECT_EQ(KRStrCompare(box->getText(), u"Box"), 0);

  auto* graphic = dynamic_cast<CKRFGadgetGraphic*>(root->getGadget(5));
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->image(), kPicture);
  EXPECT_EQ(graphic->alpha(), 128);
  expectRect(graphic->rect(), {10, 160, 14 + 2, 20 + 2});

  auto* divider = dynamic_cast<CKRFGadgetDivider*>(root->getGadget(6));
  ASSERT_NE(divider, nullptr);
  EXPECT_EQ(divider->alpha(), 90);
  EXPECT_EQ(divider->image(2), kDividerRight);
  // The divider ignores the record's x of 5 and spans the screen; only y, 2 * 100, comes from the
  // header.
  expectRect(divider->rect(), {0, 200, krftest::kScreenWidth, 4});
}

}  // namespace
