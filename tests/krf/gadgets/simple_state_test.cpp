// The simple gadgets' saved state: what each kind writes, reading it back
// into a fresh gadget, a stored text of length 0, damaged and old streams.
#include <cstring>

#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_divider.h"
#include "krf/gadgets/krf_gadget_graphic.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_sliderbar.h"
#include "tests/krf/gadgets/simple_fixture.h"

namespace {

using namespace simpletest;

// Writes the gadget's state; the bytes written.
Bytes save(CKRFGadget* g, uint16_t version = 4) {
  // The first pass only counts. Its position gives the buffer size, and the second pass must end
  // at the same position, so a gadget that measures and writes differently is caught here.
  KRStream measure = KRStream::measure(version);
  EXPECT_EQ(g->serialise(&measure), 0);
  // The 8 spare bytes give a write pass that runs longer than measured some room, so the position
  // check can report it. The 0xAA fill makes a byte that was skipped stand out when the result is
  // compared.
  Bytes out(measure.position + 8, 0xAA);
  KRStream w = KRStream::writeMemory(out.data(), uint16_t(out.size()), version);
  EXPECT_EQ(g->serialise(&w), 0);
  EXPECT_EQ(w.position, measure.position);
  out.resize(w.position);
  return out;
}

// Reads the bytes into the gadget and hands back its status, so callers can test failures as well
// as successes.
int16_t load(CKRFGadget* g, const Bytes& data, uint16_t version = 4) {
  KRStream r = KRStream::readMemory(data.data(), uint16_t(data.size()), version);
  int16_t st = g->serialise(&r);
  // A failed read may stop anywhere, so only a successful one has to use up the data exactly.
  if (st == 0) {
    EXPECT_EQ(r.position, data.size());
  }
  return st;
}

// Fills the parts of several kinds in one template, so the same template can make any of them. A
// null caption makes a gadget without text.
KRFGadgetTemplate withCaption(uint16_t id, const char16_t* caption) {
  KRFGadgetTemplate t = placed(id, 10, 10);
  t.button.caption = caption;
  t.button.font = kFont;
  t.checkbox.caption = caption;
  t.checkbox.font = kFont;
  t.label.caption = caption;
  t.label.font = kFont;
  t.graphic.image = kPicture;
  t.slider.track = kTrack;
  return t;
}

// One gadget of each kind from the same template, ids from `firstId`.
struct Kinds {
  // The tests unpack this struct with structured bindings, which go by position: a change in the
  // order of these members must be repeated in each binding list.
  CKRFGadgetButton* button = nullptr;
  CKRFGadgetCheckbox* box = nullptr;
  CKRFGadgetGraphic* graphic = nullptr;
  CKRFGadgetLabel* label = nullptr;
  CKRFGadgetSliderbar* slider = nullptr;
  CKRFGadgetDivider* divider = nullptr;
  // add gives null when a gadget could not be made, so this is checked before the pointers are
  // used.
  bool made() const { return button && box && graphic && label && slider && divider; }
};

class SimpleStateTest : public SimpleGadgetTest {
 protected:
  // The template is taken by value, so counting up its id leaves the caller's copy alone. A
  // firstId of 11 gives ids 11 to 16, and whatever id the template came with is overwritten.
  Kinds addKinds(KRFGadgetTemplate t, uint16_t firstId) {
    Kinds k;
    t.id = firstId;
    k.button = add<CKRFGadgetButton>(t);
    t.id++;
    k.box = add<CKRFGadgetCheckbox>(t);
    t.id++;
    k.graphic = add<CKRFGadgetGraphic>(t);
    t.id++;
    k.label = add<CKRFGadgetLabel>(t);
    t.id++;
    k.slider = add<CKRFGadgetSliderbar>(t);
    t.id++;
    k.divider = add<CKRFGadgetDivider>(t);
    return k;
  }
};

TEST_F(SimpleStateTest, EachKindWritesItsFieldsThenTheVisibleFlag) {
  KRFGadgetTemplate t = withCaption(1, u"AB");
  t.button.minWidth = 60;
  Kinds k = addKinds(t, 1);
  ASSERT_TRUE(k.made());
  auto [button, box, graphic, label, slider, divider] = k;
  box->setValue(1);
  slider->setValue(42);
  // One hidden gadget among visible ones shows that the last byte follows the flag and is not a
  // constant 1.
  label->setVisible(0);

  // Numbers are stored high byte first. The length 3 counts the terminator, so "AB" takes 2 + 3 *
  // 2 = 8 bytes.
  const Bytes text = {0, 3, 0, 'A', 0, 'B', 0, 0};
  Bytes want = {0, 60};
  krftest::append(want, text);
  want.push_back(1);
  EXPECT_EQ(save(button), want);
  // The checkbox puts its value in four bytes ahead of the text, where the button has its minimum
  // width in two.
  want = {0, 0, 0, 1};
  krftest::append(want, text);
  want.push_back(1);
  EXPECT_EQ(save(box), want);
  EXPECT_EQ(save(graphic), (Bytes{0, 0, 0x01, 0x54, 1}));  // image 340
  want = text;
  want.push_back(0);
  EXPECT_EQ(save(label), want);
  EXPECT_EQ(save(slider), (Bytes{0, 0, 0, 42, 1}));
  // A divider has no fields of its own, so its whole state is the flag.
  EXPECT_EQ(save(divider), (Bytes{1}));
  // Before version 3 the visible flag is not stored.
  EXPECT_EQ(save(divider, 2), (Bytes{}));
}

TEST_F(SimpleStateTest, RoundTripIntoFreshGadgets) {
  KRFGadgetTemplate t = withCaption(1, u"AB");
  t.button.minWidth = 60;
  Kinds k = addKinds(t, 1);
  // The second set starts with another text, other values and no hidden gadgets, so each match
  // below must come from the stream.
  Kinds fresh = addKinds(withCaption(0, u"OTHER TEXT"), 11);
  ASSERT_TRUE(k.made() && fresh.made());
  auto [button, box, graphic, label, slider, divider] = k;
  auto [button2, box2, graphic2, label2, slider2, divider2] = fresh;
  box->setValue(1);
  graphic->setValue(kWidePicture);
  slider->setValue(42);
  button->setVisible(0);
  divider->setVisible(0);

  // The saved bytes are a temporary that lives until the whole expression ends, so the reader's
  // memory stays valid during the load.
  EXPECT_EQ(load(divider2, save(divider)), 0);
  EXPECT_FALSE(divider2->isVisible());
  EXPECT_EQ(load(button2, save(button)), 0);
  EXPECT_EQ(button2->minWidth(), 60);
  EXPECT_EQ(KRStrCompare(button2->getText(), u"AB"), 0);
  EXPECT_FALSE(button2->isVisible());
  EXPECT_EQ(button2->rect().width, 60);  // re-measured: the minimum width read
  EXPECT_EQ(load(box2, save(box)), 0);
  EXPECT_EQ(box2->getValue(), 1u);
  EXPECT_EQ(KRStrCompare(box2->getText(), u"AB"), 0);
  EXPECT_EQ(load(graphic2, save(graphic)), 0);
  EXPECT_EQ(graphic2->getValue(), kWidePicture);
  EXPECT_EQ(load(label2, save(label)), 0);
  EXPECT_EQ(KRStrCompare(label2->getText(), u"AB"), 0);
  // The label is measured again after the load: "OTHER TEXT" was 50 pixels wide at 5 a character,
  // and "AB" is 10.
  EXPECT_EQ(label2->rect().width, 10);
  EXPECT_EQ(load(slider2, save(slider)), 0);
  EXPECT_EQ(slider2->getValue(), 42u);
}

TEST_F(SimpleStateTest, StoredTextOfLengthZeroKeepsTheText) {
  auto* empty = add<CKRFGadgetLabel>(withCaption(1, nullptr));
  auto* keeps = add<CKRFGadgetLabel>(withCaption(2, u"KEEP"));
  ASSERT_TRUE(empty && keeps);
  // A label without text writes length 0 and no characters, then the flag. On reading, that length
  // leaves the present text alone, so loading cannot empty a caption.
  Bytes data = save(empty);
  EXPECT_EQ(data, (Bytes{0, 0, 1}));
  EXPECT_EQ(load(keeps, data), 0);
  EXPECT_EQ(KRStrCompare(keeps->getText(), u"KEEP"), 0);
}

TEST_F(SimpleStateTest, StoredTextWithoutTerminatorIsCutAtItsLength) {
  auto* label = add<CKRFGadgetLabel>(withCaption(1, u"A"));
  ASSERT_NE(label, nullptr);
  // The length 3 includes the place of the terminator, which holds Z here. That last character is
  // dropped, yet its two bytes are still consumed, as load checks.
  EXPECT_EQ(load(label, Bytes{0, 3, 0, 'X', 0, 'Y', 0, 'Z', 1}), 0);
  EXPECT_EQ(KRStrCompare(label->getText(), u"XY"), 0);
}

TEST_F(SimpleStateTest, StoredSliderValueIsHeldToItsRange) {
  auto* slider = add<CKRFGadgetSliderbar>(withCaption(1, nullptr));
  ASSERT_NE(slider, nullptr);
  // All bits set counts as a negative number and becomes 0, not the upper limit.
  EXPECT_EQ(load(slider, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1}), 0);
  EXPECT_EQ(slider->getValue(), 0u);
  // These four bytes are 256, above the range, so the value is held at 100.
  EXPECT_EQ(load(slider, Bytes{0, 0, 1, 0, 1}), 0);
  EXPECT_EQ(slider->getValue(), 100u);
}

TEST_F(SimpleStateTest, TruncatedAndTooOldStreamsAreReported) {
  Kinds k = addKinds(withCaption(1, u"AB"), 1);
  ASSERT_TRUE(k.made());
  auto [button, box, graphic, label, slider, divider] = k;
  // The divider is left out because it has no field of its own that could be cut.
  struct Case {
    CKRFGadget* gadget;
    const char* source;
  } cases[] = {{button, ".\\krf_gadget_button:"},
               {box, ".\\krf_gadget_checkbox:"},
               {graphic, ".\\krf_gadget_graphic:"},
               {label, ".\\krf_gadget_label:"},
               {slider, ".\\krf_gadget_sliderbar:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Saved once before the cuts, so a failed load cannot alter the bytes that the next one reads.
    // The button's state is 11 bytes, which gives cuts of 0 to 9.
    Bytes whole = save(c.gadget);
    // Every cut short of the end (the visible flag's own failure is the
    // base's to report) and a stream older than the fields.
    for (size_t cut = 0; cut + 1 < whole.size(); ++cut) {
      // Cleared for each cut, so the single report expected below belongs to this load alone.
      app->reports.clear();
      Bytes part(whole.begin(), whole.begin() + long(cut));
      EXPECT_EQ(load(c.gadget, part), kKRErrOverrun) << cut;
      ASSERT_EQ(app->reports.size(), 1u) << cut;
      // Searching backwards from position 0 can only match at the start, so this tests that the
      // report begins with the gadget's source name.
      EXPECT_EQ(app->reports[0].rfind(c.source, 0), 0u) << app->reports[0];
      EXPECT_TRUE(app->reports[0].ends_with(":-10")) << app->reports[0];
    }
    app->reports.clear();
    // The bytes are complete here; only the version makes the load fail.
    EXPECT_EQ(load(c.gadget, whole, 0), kKRErrVersion);
    ASSERT_EQ(app->reports.size(), 1u);
    EXPECT_TRUE(app->reports[0].ends_with(":-14")) << app->reports[0];
  }
  // After all the failed loads the label still has its text, so no partly read one took its place.
  EXPECT_EQ(KRStrCompare(label->getText(), u"AB"), 0);
}

}  // namespace
