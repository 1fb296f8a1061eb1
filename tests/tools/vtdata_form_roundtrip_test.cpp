// A form written by `vtdata build` opens through the program's own form
// reader: every gadget made with its kind, placement, neighbours and group.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/storage/kr_database.h"
#include "support/krf_form_fixture.h"
#include "support/temp_dir.h"
#include "support/vtdata_build_dir.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_forms.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

using krftest::layoutValueOf;

// Indexes of the test's layout source (after its one-mode head); the
// fixture's table holds 2 × index.
const char* kLayout = R"([[entry]]
name = "gap"
index = 5
base = 10
[[entry]]
name = "margin"
index = 4
base = 8
[[entry]]
name = "padding"
index = 1
base = 2
[[entry]]
name = "form_width"
index = 100
base = 200
[[entry]]
name = "min_width"
index = 30
base = 60
)";

// Each gadget below the first hangs from the bottom edge of the one above, so a wrong height moves
// everything after it. Anchors use a name, or the number 10 for the group, which has no name. The
// button names its neighbour "a" before that gadget is declared and from outside its group, so
// names must be resolved over the whole form.
const char* kSource = R"(
name = "Forms"
creator = "KRZP"
[ids]
caption = 500
option = 501
[strings]
first_block = 1000
[[strings.set]]
language = 1033
[strings.set.texts]
caption = "Caption"
option = "Second"
# The fixture's plain images, declared so the form may name them.
[[sprites]]
id = 1
sprites = { 10 = "p.png", 11 = "p.png", 12 = "p.png", 13 = "p.png", 14 = "p.png", 15 = "p.png", 16 = "p.png" }

[[form]]
id = 9000
colour = [10, 20, 30]
width = "form_width"
padding = "padding"
focus = "press"

[[form.gadget]]
kind = "label"
id = 1
name = "status"
x = "margin"
y = "margin"
caption = "caption"
width = "form_width"

[[form.gadget]]
kind = "divider"
id = 2
name = "rule"
y = { anchor = "status", edge = "bottom", offset = "gap" }
images = [10, 11, 10]

[[form.gadget]]
kind = "button"
id = 3
name = "press"
x = "half"
y = { anchor = "rule", edge = "bottom", offset = "gap" }
align = "centre"
caption = "caption"
normal = [12, 13, 12]
min_width = "min_width"
neighbours = { down = "a" }

[[form.gadget]]
kind = "group"
id = 10
x = "start"
y = { anchor = "press", edge = "bottom", offset = "gap" }
width = "form_width"

[[form.gadget.gadget]]
kind = "checkbox"
id = 4
name = "a"
x = "margin"
y = "margin"
caption = "option"
group = 1
images = [10, 11]
neighbours = { up = "press", right = "b" }

[[form.gadget.gadget]]
kind = "checkbox"
id = 5
name = "b"
x = "half"
y = "margin"
group = 1
images = [10, 11]
neighbours = { up = "press", left = "a" }

[[form.gadget]]
kind = "slider"
id = 6
x = "half"
y = { anchor = 10, edge = "bottom", offset = "gap" }
align = "centre"
track = 16
thumb = 14
key_step = 10
)";

// Adds the tool's side to the form fixture: buildForm() writes the inputs and builds them, and the
// test hands the resulting bytes to the program's form reader.
class FormRoundTrip : public krftest::KRFFormFixture {
 protected:
  // The checks here are EXPECT, since a fatal assertion cannot be used in a function that returns
  // a value. After a failure the function still goes on, so the caller has to check for an empty
  // result.
  std::vector<uint8_t> buildForm() {
    std::string e;
    // One 2 x 2 picture serves all seven sprites that the source declares.
    EXPECT_TRUE(vttest::writePlainPng(dir.file("p.png"), 2, 2, 0, e)) << e;
    vttest::writeLayout(dir.file("layout.toml"), kLayout);
    std::ofstream(dir.file("forms.toml")) << kSource;
    vtdata::BuildOptions o;
    // Names such as "gap" and "margin" in the form are looked up in this layout file.
    o.layoutPath = dir.file("layout.toml");
    EXPECT_EQ(vtdata::buildDataFile(dir.file("forms.toml"), dir.file("Forms.pdb"), o, e), kKROk) << e;
    return vttest::readResource(dir.file("Forms.pdb"), vtdata::kTypeForm, 9000);
  }

  TempDir dir;
};

TEST_F(FormRoundTrip, TheProgramsReaderMakesEveryGadget) {
  const std::vector<uint8_t> bytes = buildForm();
  ASSERT_FALSE(bytes.empty());
  putForm(9000, bytes);
  // The form's bytes and its texts are put into the fixture separately, so the ids 500 and 501
  // must match the [ids] of the source.
  putString(500, "Caption");
  putString(501, "Second");
  ASSERT_EQ(form->open(9000, 0), kKROk);
  EXPECT_EQ(form->padding(), layoutValueOf(1));

  // Both checkboxes share one tag, so the table is by id. The group is checked apart, for its
  // presence only.
  struct Expect {
    uint16_t id;
    const char* tag;
  } expects[] = {{1, "gdtLbl"}, {2, "gdtDvdr"}, {3, "gdtButton"}, {4, "gdtChkBox"},
                 {5, "gdtChkBox"}, {6, "gdtSdrbr"}};
  for (const Expect& x : expects) {
    CKRFGadget* g = form->getGadget(x.id);
    ASSERT_NE(g, nullptr) << x.id;
    EXPECT_STREQ(g->name(), x.tag) << x.id;
  }
  ASSERT_NE(form->getGadget(10), nullptr);  // the group

  // Placement through the table: absolute values, the special half width,
  // and anchors to the edge of the gadget above plus the gap.
  KRRect label{}, rule{}, button{}, group{}, b{}, slider{};
  ASSERT_TRUE(form->getGadgetRect(1, &label));
  ASSERT_TRUE(form->getGadgetRect(2, &rule));
  ASSERT_TRUE(form->getGadgetRect(3, &button));
  ASSERT_TRUE(form->getGadgetRect(10, &group));
  ASSERT_TRUE(form->getGadgetRect(5, &b));
  ASSERT_TRUE(form->getGadgetRect(6, &slider));
  // The margin has index 4, so the table gives 8.
  EXPECT_EQ(label.x, layoutValueOf(4));
  EXPECT_EQ(label.y, layoutValueOf(4));
  // The gap has index 5, so the rule starts 10 below the label's bottom edge. The button, the
  // group and the slider repeat this sum, each from the gadget before it.
  EXPECT_EQ(rule.y, label.y + label.height + layoutValueOf(5));
  EXPECT_EQ(button.y, rule.y + rule.height + layoutValueOf(5));
  // The form's width has index 100 and is 200, so the middle of the button must be at 100.
  EXPECT_EQ(button.x + button.width / 2, layoutValueOf(100) / 2);  // centred on half the content
  EXPECT_GE(button.width, layoutValueOf(30));                      // the minimum width
  EXPECT_EQ(group.y, button.y + button.height + layoutValueOf(5));
  EXPECT_EQ(b.x, layoutValueOf(100) / 2);  // half the group's width
  EXPECT_EQ(slider.y, group.y + group.height + layoutValueOf(5));

  // Neighbours by name, the radio group, the focus named by the form.
  EXPECT_EQ(form->getGadgetNeighbour(3, kKRFDown), 4);
  EXPECT_EQ(form->getGadgetNeighbour(4, kKRFRight), 5);
  EXPECT_EQ(form->getGadgetNeighbour(5, kKRFLeft), 4);
  // This is the number from the source's "group" key, which ties the checkboxes together, not the
  // id 10 of the gadget that contains them.
  EXPECT_EQ(form->getGadget(4)->groupId(), 1);
  EXPECT_TRUE(form->getGadget(3)->isFocused());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(app->reports.empty()) << app->reports.front();
}

}  // namespace
