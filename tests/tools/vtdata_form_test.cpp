// `vtdata build` with [[form]] entries: the "qFRM" bytes at the program's
// record offsets, every refusal with the form and gadget it names, and the
// form listing of `vtdata list` with its bounded reader.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "platform/storage/kr_database.h"
#include "support/temp_dir.h"
#include "support/vtdata_build_dir.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_forms.h"
#include "tools/vtdata/vtdata_image.h"

namespace {

namespace rec = krf_record;
namespace frm = krf_form_resource;

// The entries of the layout source (after its one-mode head).
const char* kLayout = R"([[entry]]
name = "gap"
index = 10
base = 4
[[entry]]
name = "margin"
index = 11
base = 8
[[entry]]
name = "form_width"
index = 12
base = 200
[[entry]]
name = "wide"
index = 867
base = 100
)";

// Each id here serves a different check. t_untexted has an id but no text in the set, so a caption
// that names it must be refused. The text of t_marks has a ';', which the repertoire of font 4600
// lacks, while "Demo" and "Press" can be drawn with it.
const char* kStrings = R"(
name = "Texts"
creator = "KRZP"
[ids]
t_title = 9000
t_press = 9001
t_marks = 9002
t_untexted = 9050
[strings]
first_block = 1000
[[strings.set]]
language = 1033
[strings.set.texts]
t_title = "Demo"
t_press = "Press"
t_marks = "Demo; Press"
)";

// Gadgets and titles name a font by its base_id, 4600 or 4700, and not by the id of its [[font]]
// entry. Repertoire 4600 covers just the letters of "Demo" and "Press"; 4700 has capitals alone,
// so the same texts fail there at their first small letter. The three images share one PNG, so the
// tests can tell them apart by id only.
const char* kFormsHead = R"(
name = "Forms"
creator = "KRZP"
[ids]
img_a = 4500
img_b = 4501
img_c = 4502
[[sprites]]
id = 900
format = 19
sprites = { img_a = "p.png", img_b = "p.png", img_c = "p.png" }
[[font]]
id = 901
size = 8
repertoire = "ABCDPemors"
base_id = 4600
[[font]]
id = 902
size = 8
repertoire = "DEMOPRS"
base_id = 4700
)";

// A form with one gadget of most kinds, a group and its child.
const char* kFullForm = R"(
[[form]]
id = 9000
frame = ["img_a", "img_a", "img_a", "img_a", "img_a", "img_a", "img_a", "img_a"]
frame_alpha = 200
title = "t_title"
title_font = 4600
colour = "#1E2A78"
focus_colour = [245, 197, 66]
focus_alpha = 96
width = "form_width"
padding = "gap"
focus = "press"
fixed = true
data = [1, 2, 3]

[[form.gadget]]
kind = "label"
id = 1
name = "status"
x = "half"
y = "margin"
align = "centre"
caption = "t_press"
font = 4600

[[form.gadget]]
kind = "button"
id = 2
name = "press"
x = { anchor = "status", edge = "centre", offset = "gap" }
y = { anchor = 1, edge = "bottom", offset = 10 }
normal = ["img_a", "img_b", "img_c"]
caption = 9001
min_width = "wide"
neighbours = { down = "inner", up = 1 }

[[form.gadget]]
kind = "group"
id = 3
x = "start"
y = "full"
background = "#102030"
background_alpha = 128

[[form.gadget.gadget]]
kind = "checkbox"
id = 4
name = "inner"
group = 7
images = ["img_a", "img_b"]
slide = true
spacing = "gap"

[[form.gadget]]
kind = "keyboard"
id = 5
columns = 2
rows = 1
cell_width = "gap"
cell_height = "margin"
keys = [{ column = 0, row = 0, lower = "a", upper = "A", images = ["img_a", "img_b", "img_c"], alphas = [1, 2, 3] },
        { column = 1, row = 0, lower = 98 }]

[[form.gadget]]
kind = "table"
id = 6
width = "form_width"
columns = [{ width = 60, align = "right", image = true }, { width = 40 }]
scroll_bar = true
)";

using vttest::be16;

// Every test gets a fresh fixture and so its own directory. The layout, strings and picture stay
// as SetUp wrote them, while build() replaces the form source on each call, which lets one test
// build many forms in turn.
class FormBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string e;
    // The picture has to exist before any build, because the sprite set in kFormsHead reads p.png
    // three times.
    ASSERT_TRUE(vttest::writePlainPng(dir.file("p.png"), 4, 4, 0xFF, e)) << e;
    vttest::writeLayout(dir.file("layout.toml"), kLayout);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // builder later reads a complete file. build() relies on the same for forms.toml.
    std::ofstream(dir.file("strings.toml")) << kStrings;
  }

  // Joins head and forms into forms.toml and builds Forms.pdb from it. With withLayout false the
  // layout path keeps its default. A test that reads the database afterwards must check the status
  // first, since the output path is the same for every call.
  KRStatus build(const std::string& forms, std::string& error, bool withLayout = true,
                 const std::string& head = kFormsHead) {
    std::ofstream(dir.file("forms.toml")) << head << forms;
    vtdata::BuildOptions o;
    if (withLayout) o.layoutPath = dir.file("layout.toml");
    // Both sources are listed because the forms use string ids, such as t_title, that only
    // strings.toml declares.
    o.dataSet = {dir.file("strings.toml"), dir.file("forms.toml")};
    // Clearing first means that a message left by an earlier build in the same test cannot satisfy
    // a later check.
    error.clear();
    return vtdata::buildDataFile(dir.file("forms.toml"), dir.file("Forms.pdb"), o, error);
  }

  // Reads whatever the last build wrote to Forms.pdb, so the order of build() and form() calls
  // matters within a test.
  std::vector<uint8_t> form(uint16_t id) { return vttest::readResource(dir.file("Forms.pdb"), vtdata::kTypeForm, id); }

  TempDir dir;
};

// The check walks the resource with one running offset, `at`, which moves on by the size of each
// record. A wrong size early on therefore makes later expectations fail too; the first failure is
// the one to look at.
TEST_F(FormBuild, WritesTheRecordsAtTheProgramsOffsets) {
  std::string error;
  ASSERT_EQ(build(kFullForm, error), kKROk) << error;
  const std::vector<uint8_t> b = form(9000);
  // Sizes in bytes, with variable parts spelled out: the group is its own 54 plus its 45-byte
  // checkbox, the keyboard 31 plus two keys of 13, the table 60 plus two columns of 3. That gives
  // 30 + 49 + 99 + 57 + 66 = 301 bytes of gadgets. The 2 + 3 + 6 in the next line are the length
  // of the data block, its three bytes, and the padding, focus and gadget count.
  const size_t kLabel = 30, kButton = 49, kGroup = 54 + 45, kKeyboard = 31 + 2 * 13, kTable = 60 + 2 * 3;
  ASSERT_EQ(b.size(), frm::kHeaderSize + 2 + 3 + 6 + kLabel + kButton + kGroup + kKeyboard + kTable);

  // The fixed part.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(be16(b, frm::kFrameImages + 2 * i), 4500);
  EXPECT_EQ(b[frm::kFrameAlpha], 200);
  // kFullForm gives no title images, and an absent id is stored as 0xFFFF, while an alpha that is
  // left out becomes 255.
  EXPECT_EQ(be16(b, frm::kTitleImages), 0xFFFF);
  EXPECT_EQ(b[frm::kTitleAlpha], 255);
  EXPECT_EQ(be16(b, frm::kTitleFont), 4600);
  EXPECT_EQ(be16(b, frm::kTitleString), 9000);
  EXPECT_EQ(b[frm::kBackgroundAlpha], 255);
  EXPECT_EQ(b[frm::kColour], 0x1E);
  EXPECT_EQ(b[frm::kColour + 2], 0x78);
  EXPECT_EQ(b[frm::kFocusAlpha], 96);
  EXPECT_EQ(b[frm::kFocusColour + 1], 197);
  // A width is stored as the index of its layout entry: form_width has index 12, and its base of
  // 200 does not appear in the resource.
  EXPECT_EQ(be16(b, frm::kContentWidth), 12);
  EXPECT_EQ(be16(b, frm::kContentHeight), 0xFFFF);  // auto height
  EXPECT_EQ(be16(b, frm::kMenu), 0xFFFF);
  // The three data bytes of the source set kFlagBlock and `fixed = true` sets kFlagFixed.
  // Comparing the whole word also shows that no other flag is set.
  EXPECT_EQ(be16(b, frm::kFlags), frm::kFlagBlock | frm::kFlagFixed);
  size_t at = frm::kHeaderSize;
  EXPECT_EQ(be16(b, at), 3);
  EXPECT_EQ(b[at + 2], 1);
  EXPECT_EQ(b[at + 4], 3);
  at += 5;
  EXPECT_EQ(be16(b, at), 10);     // padding: entry "gap"
  EXPECT_EQ(be16(b, at + 2), 2);  // focus: "press"
  // The count covers the top level only. The source has six gadgets, but the checkbox belongs to
  // the group and is counted there.
  EXPECT_EQ(be16(b, at + 4), 5);  // the top list
  at += 6;

  // Label: the special half-width X, a plain layout Y, no neighbours.
  EXPECT_EQ(be16(b, at + rec::kId), 1);
  EXPECT_EQ(b[at + rec::kKind], kKRFGadgetKindLabel);
  EXPECT_EQ(b[at + rec::kXMode], 0);
  // The words "start", "half" and "full" become the reserved values 0xFFF0, 0xFFF1 and 0xFFF4 in
  // the field that otherwise holds a layout index. The mode byte stays 0 for both uses, so the
  // value alone tells them apart.
  EXPECT_EQ(be16(b, at + rec::kXValue), 0xFFF1);
  EXPECT_EQ(be16(b, at + rec::kYValue), 11);
  EXPECT_EQ(b[at + rec::kAlignment], 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(be16(b, at + rec::kNeighbours + 2 * i), 0xFFFF);
  EXPECT_EQ(be16(b, at + rec::label::kCaption), 9001);
  EXPECT_EQ(be16(b, at + rec::label::kWidth), 0xFFFF);
  EXPECT_EQ(be16(b, at + rec::label::kFont), 4600);
  at += kLabel;

  // Button: both axes anchored to the label, neighbours by name and by id.
  EXPECT_EQ(b[at + rec::kKind], kKRFGadgetKindButton);
  EXPECT_EQ(b[at + rec::kXMode], rec::kModeAnchored | rec::kAnchorCentre);
  EXPECT_EQ(be16(b, at + rec::kXAnchorId), 1);
  // With an anchor, the value field holds the offset, again as a layout index: "gap" is entry 10.
  // The anchor itself is written as a gadget id, whether the source gave the name "status" or the
  // number 1.
  EXPECT_EQ(be16(b, at + rec::kXValue), 10);
  EXPECT_EQ(b[at + rec::kYMode], rec::kModeAnchored | rec::kAnchorBottom);
  EXPECT_EQ(be16(b, at + rec::kYAnchorId), 1);
  EXPECT_EQ(be16(b, at + rec::kNeighbours), 1);      // up
  // The four neighbours are 16-bit ids in a row, with up in the first slot and down in the third,
  // hence the 4 bytes. "inner" is declared after the button and inside a group, so a neighbour may
  // point forward and into a group, which an anchor may not do with a later gadget.
  EXPECT_EQ(be16(b, at + rec::kNeighbours + 4), 4);  // down: "inner"
  EXPECT_EQ(be16(b, at + rec::button::kNormal + 4), 4502);
  EXPECT_EQ(b[at + rec::button::kNormalAlpha], 255);
  EXPECT_EQ(be16(b, at + rec::button::kPressed), 0xFFFF);
  EXPECT_EQ(be16(b, at + rec::button::kFont), 0xFFFF);
  // 867 does not fit in one byte, so this also checks that both bytes of the index are written.
  EXPECT_EQ(be16(b, at + rec::button::kMinWidth), 867);
  at += kButton;

  // Group and its child, counted in its length.
  EXPECT_EQ(b[at + rec::kKind], kKRFGadgetKindGroup);
  EXPECT_EQ(be16(b, at + rec::kXValue), 0xFFF0);
  EXPECT_EQ(be16(b, at + rec::kYValue), 0xFFF4);
  EXPECT_EQ(be16(b, at + rec::group::kFrame), 0xFFFF);
  EXPECT_EQ(b[at + rec::group::kBackgroundAlpha], 128);
  EXPECT_EQ(b[at + rec::group::kBackground + 1], 0x20);
  EXPECT_EQ(be16(b, at + rec::group::kHeight), 0xFFFF);
  EXPECT_EQ(be16(b, at + rec::group::kChildCount), 1);
  // The child starts with the same common fields as a top gadget, so the rec:: offsets apply to it
  // unchanged once they are counted from here.
  const size_t child = at + rec::group::kChildren;
  EXPECT_EQ(be16(b, child + rec::kId), 4);
  EXPECT_EQ(be16(b, child + rec::checkbox::kGroup), 7);
  EXPECT_EQ(be16(b, child + rec::checkbox::kImages + 2), 4501);
  EXPECT_EQ(be16(b, child + rec::checkbox::kSpacing), 10);
  EXPECT_EQ(be16(b, child + rec::checkbox::kTextWidth), 0xFFFF);
  // `slide = true` is bit 0 of the checkbox flags.
  EXPECT_EQ(b[child + rec::checkbox::kFlags], 1);
  // kGroup includes the checkbox, so this one step passes both records and lands on the keyboard.
  at += kGroup;

  // Keyboard with its key entries.
  EXPECT_EQ(b[at + rec::keyboard::kKeyCount], 2);
  EXPECT_EQ(be16(b, at + rec::keyboard::kCellHeight), 11);
  // Key entries lie back to back. In each, three image and alpha pairs follow one another, with
  // the alpha 2 bytes in, after the 16-bit image id; the third pair of the first key thus ends in
  // alpha 3.
  const size_t key = at + rec::keyboard::kKeys;
  EXPECT_EQ(b[key + rec::keyboard::kKeyLower], 'a');
  EXPECT_EQ(b[key + rec::keyboard::kKeyUpper], 'A');
  EXPECT_EQ(be16(b, key + rec::keyboard::kKeyImages + rec::keyboard::kKeyPairSize), 4501);
  EXPECT_EQ(b[key + rec::keyboard::kKeyImages + 2 * rec::keyboard::kKeyPairSize + 2], 3);
  EXPECT_EQ(b[key + rec::kKeyboardKeySize + rec::keyboard::kKeyColumn], 1);
  // The second key gives neither an upper character nor images. The missing character is stored as
  // 0, the missing image ids as 0xFFFF.
  EXPECT_EQ(b[key + rec::kKeyboardKeySize + rec::keyboard::kKeyUpper], 0);
  EXPECT_EQ(be16(b, key + rec::kKeyboardKeySize + rec::keyboard::kKeyImages), 0xFFFF);
  at += kKeyboard;

  // Table with its columns.
  EXPECT_EQ(b[at + rec::table::kFlags], 0x02);
  EXPECT_EQ(b[at + rec::table::kColumnCount], 2);
  EXPECT_EQ(b[at + rec::table::kColumns + rec::table::kColumnWidth], 60);
  EXPECT_EQ(b[at + rec::table::kColumns + rec::table::kColumnAlignment], 2);
  EXPECT_EQ(b[at + rec::table::kColumns + rec::table::kColumnFlags], 1);
  EXPECT_EQ(b[at + rec::table::kColumns + rec::kTableColumnSize], 40);
}

TEST_F(FormBuild, WritesTheFullScreenBlockBeforeTheFormsData) {
  std::string error;
  ASSERT_EQ(build(R"(
[[form]]
id = 9001
width = "form_width"
data = [9]
[form.full_screen]
title_tile = "img_a"
[form.full_screen.right_button]
command = 1002
text = "t_press"
font = 4600
normal = ["img_a", "img_b", "img_c"]
)",
                  error),
            kKROk)
      << error;
  const std::vector<uint8_t> b = form(9001);
  // The 2 is the length field, the 1 is the single data byte, and the 6 are padding, focus and
  // gadget count, which are present even though the form has no gadgets.
  ASSERT_EQ(b.size(), frm::kHeaderSize + 2 + frm::kFullScreenBlockSize + 1 + 6);
  EXPECT_EQ(be16(b, frm::kFlags), frm::kFlagFullScreen);
  // The stored length covers the full-screen block and the form's own data together, so a reader
  // can skip both in one step.
  EXPECT_EQ(be16(b, frm::kHeaderSize), frm::kFullScreenBlockSize + 1);
  const size_t block = frm::kHeaderSize + 2;
  // Both button slots have a fixed place. The source describes only the right button, yet the left
  // one keeps its room, with kPresent at 0 and its ids at 0xFFFF, and the right one is found one
  // kButtonSize further on.
  const size_t left = block + frm::iform::kButtons, right = left + frm::iform::kButtonSize;
  EXPECT_EQ(be16(b, block + frm::iform::kTitleTile), 4500);
  EXPECT_EQ(b[block + frm::iform::kTitleAlpha], 255);
  EXPECT_EQ(be16(b, block + frm::iform::kBackgroundTile), 0xFFFF);
  EXPECT_EQ(b[left + frm::iform::kPresent], 0);
  EXPECT_EQ(be16(b, left + frm::iform::kText), 0xFFFF);
  EXPECT_EQ(b[right + frm::iform::kPresent], 1);
  EXPECT_EQ(be16(b, right + frm::iform::kCommand), 1002);
  EXPECT_EQ(be16(b, right + frm::iform::kText), 9001);
  EXPECT_EQ(be16(b, right + frm::iform::kNormal + 4), 4502);
  EXPECT_EQ(be16(b, right + frm::iform::kPressed), 0xFFFF);
  // The form's data follows straight after the block. From its one byte at +0, padding is at +1,
  // focus at +3 and the gadget count at +5.
  EXPECT_EQ(b[block + frm::kFullScreenBlockSize], 9);
  EXPECT_EQ(be16(b, block + frm::kFullScreenBlockSize + 1), 0xFFFF);  // padding kept
  EXPECT_EQ(be16(b, block + frm::kFullScreenBlockSize + 5), 0);       // no gadgets
}

// Groups one inside the other, `depth` deep, the innermost holding a label.
std::string nestedGroups(int depth) {
  // For depth 2 the result has [[form.gadget]] with group 100, [[form.gadget.gadget]] with group
  // 101, and the label one level further in. TOML attaches each longer path to the latest group
  // above it, so the tables must be written from the outside in.
  std::string s = "[[form]]\nid = 9000\nwidth = \"form_width\"\n";
  std::string path = "form";
  for (int i = 0; i < depth; ++i) {
    // The path grows before it is used, so the group at level n has id 99 + n. Tests depend on
    // this: level 8 is group 107 and level 9 is group 108.
    path += ".gadget";
    s += "[[" + path + "]]\nkind = \"group\"\nid = " + std::to_string(100 + i) + "\n";
  }
  s += "[[" + path + ".gadget]]\nkind = \"label\"\nid = 1\n";
  return s;
}

TEST_F(FormBuild, ListShowsEachFormsGadgetsWithNestedGroupsIndented) {
  std::string error;
  ASSERT_EQ(build(kFullForm, error), kKROk) << error;
  std::vector<std::string> args = {"vtdata", "list", dir.file("Forms.pdb")};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not grow or change while run() uses the
  // pointers.
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  ASSERT_EQ(vtdata::run(int(argv.size()), argv.data()), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The number after the form id is the size of the resource in bytes. Each level of nesting adds
  // two spaces, which puts checkbox 4 four spaces in and keyboard 5 back at two.
  EXPECT_NE(out.find("qFRM 9000 " + std::to_string(form(9000).size()) +
                     "\n  label 1\n  button 2\n  group 3\n    checkbox 4\n  keyboard 5\n  table 6\n"),
            std::string::npos)
      << out;

  ASSERT_EQ(build(nestedGroups(8), error), kKROk) << error;  // eight deep is the most
  std::vector<std::string> lines;
  // Read only after the second build, so this is the nested form and no longer kFullForm, although
  // both have id 9000.
  const std::vector<uint8_t> b = form(9000);
  ASSERT_TRUE(vtdata::describeForm(b.data(), b.size(), lines, error)) << error;
  // Eight groups and the label make nine lines. Line i is indented by 2 * (i + 1) spaces: 16 for
  // group 107 and 18 for the label.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "  group 100");
  EXPECT_EQ(lines[7], std::string(16, ' ') + "group 107");
  EXPECT_EQ(lines[8], std::string(18, ' ') + "label 1");
}

TEST_F(FormBuild, RefusesFaultyFormsNamingTheFormAndTheGadget) {
  // In this test the string hides the fixture's form() method. It ends inside the [[form]] table,
  // so text added to it is read as further keys of that form or as its gadgets.
  const std::string form = "[[form]]\nid = 9000\nwidth = \"form_width\"\n";
  // The text stops inside the gadget's table, so a case adds one faulty key simply by appending a
  // line.
  const std::string label = form + "[[form.gadget]]\nkind = \"label\"\nid = 1\nname = \"a\"\n";
  const std::string labelA = "form 9000, gadget 'a' (1): ";
  // Gadget 'p' comes before 'a', which makes it a valid anchor. The cases built on this can then
  // fail only for the offset or the edge they add.
  const std::string two = form + "[[form.gadget]]\nkind = \"label\"\nid = 9\nname = \"p\"\n" +
                          "[[form.gadget]]\nkind = \"label\"\nid = 1\nname = \"a\"\n";
  struct Case {
    std::string source;
    // A part of the expected message, searched for anywhere in the error. It starts with how the
    // gadget is named: by name and id, by id alone, by name alone, or by its position counted from
    // 1 when it has neither. Positions inside a list, such as images[1] or title_bar[2], count
    // from 0.
    std::string message;
  } cases[] = {
      // Layout indexes.
      {label + "y = \"nowhere\"\n", labelA + "y: 'nowhere' is no entry of the layout source"},
      {label + "y = 900\n", labelA + "y: layout index 900 lies outside the 868-entry table"},
      {label + "width = 5\n", labelA + "width: layout index 5 is not named in the layout source"},
      {form + "[[form.gadget]]\nkind = \"text_entry\"\nid = 2\n",
       "form 9000, gadget 2: width needs a layout entry (this field is always looked up)"},
      {form + "[[form.gadget]]\nkind = \"list\"\nid = 2\nwidth = \"gap\"\nheight = \"auto\"\n",
       "form 9000, gadget 2: height needs a layout entry"},
      {two + "x = { anchor = \"p\", offset = \"auto\" }\n", labelA + "x.offset: 'auto' is no entry"},
      {"[[form]]\nid = 9000\n", "form 9000: width needs a layout entry"},
      // Images, glyph sets, strings.
      {form + "[[form.gadget]]\nkind = \"graphic\"\nimage = 4999\n",
       "form 9000, gadget number 1: image: 4999 is not an image of the data set's sprite sets"},
      {form + "[[form.gadget]]\nkind = \"divider\"\nimages = [\"img_a\", \"t_title\", \"img_c\"]\n",
       "form 9000, gadget number 1: images[1]: 9000 ('t_title') is not an image"},
      {label + "font = \"img_b\"\n", labelA + "font: 4501 ('img_b') is not the first glyph of a glyph set"},
      {label + "caption = \"t_untexted\"\n", labelA + "caption: 9050 ('t_untexted') is not a string with a text"},
      {label + "caption = \"nosuch\"\n", labelA + "caption: 'nosuch' is no id of the data set's [ids]"},
      // A text its font cannot draw: capitals only, or a mark the font lacks.
      {label + "caption = \"t_title\"\nfont = 4700\n",
       labelA + "caption 9000 ('t_title') has 'e', which font 4700 cannot draw"},
      {form + "[[form.gadget]]\nkind = \"button\"\nid = 3\ncaption = \"t_marks\"\nfont = 4600\n",
       "form 9000, gadget 3: caption 9002 ('t_marks') has ';', which font 4600 cannot draw"},
      {"[[form]]\nid = 9000\nwidth = \"form_width\"\n[form.full_screen]\nleft_button = { text = \"t_press\", "
       "font = 4700 }\n",
       "form 9000: text 9001 ('t_press') has 'r', which font 4700 cannot draw"},
      {"[[form]]\nid = 9000\nwidth = \"form_width\"\ntitle = 9001\ntitle_bar = [4500, 4501, 1]\n",
       "form 9000: title_bar[2]: 1 is not an image"},
      // Gadget names.
      {label + "x = { anchor = \"ghost\", offset = \"gap\" }\n",
       labelA + "x.anchor: no gadget of this form is named 'ghost'"},
      {label + "y = { anchor = \"b\", offset = \"gap\" }\n[[form.gadget]]\nkind = \"label\"\nid = 2\nname = \"b\"\n",
       labelA + "y.anchor: anchors to 'b', which is not read before it"},
      {label + "y = { anchor = \"a\", offset = \"gap\" }\n", labelA + "y.anchor: anchors to 'a', which is not read"},
      {label + "x = { offset = \"gap\" }\n", labelA + "x needs the anchor gadget"},
      {label + "neighbours = { up = \"ghost\" }\n", labelA + "neighbours.up: no gadget of this form is named 'ghost'"},
      {label + "neighbours = { down = 77 }\n", labelA + "neighbours.down: no gadget of this form has id 77"},
      {label + "neighbours = { below = \"a\" }\n", labelA + "unknown key 'below'"},
      {"[[form]]\nid = 9000\nwidth = \"form_width\"\nfocus = \"ghost\"\n",
       "form 9000: focus: no gadget of this form is named 'ghost'"},
      {label + "[[form.gadget]]\nkind = \"label\"\nid = 1\n", "form 9000, gadget 1: id 1 is given to two gadgets"},
      {label + "[[form.gadget]]\nkind = \"label\"\nid = 2\nname = \"a\"\n",
       "form 9000, gadget 'a' (2): the name 'a' is given to two gadgets"},
      {form + "[[form.gadget]]\nkind = \"label\"\nname = \"c\"\n", "form 9000, gadget 'c': a named gadget needs an id"},
      // Shapes and values.
      {form + "[[form.gadget]]\nkind = \"slidr\"\nid = 3\n", "form 9000, gadget 3: kind must be one of button,"},
      {label + "colour = 3\n", labelA + "unknown key 'colour'"},
      {form + "[[form.gadget]]\nkind = \"button\"\nid = 3\nnormal = [\"img_a\"]\n",
       "form 9000, gadget 3: normal must list 3 values"},
      {label + "[[form.gadget.gadget]]\nkind = \"label\"\nid = 5\n", labelA + "only a group holds gadgets"},
      {nestedGroups(9), "form 9000, gadget 108: groups nest more than 8 deep"},
      {form + "[[form.gadget]]\nkind = \"table\"\nid = 3\nwidth = \"gap\"\ncolumns = [{ width = 120 }]\n",
       "form 9000, gadget 3: columns[0].width must be a whole number from 0 to 100"},
      {form + "[[form.gadget]]\nkind = \"keyboard\"\nid = 3\ncell_width = \"gap\"\ncell_height = \"gap\"\n"
              "keys = [{ column = 0, row = 0, lower = \"ab\" }]\n",
       "form 9000, gadget 3: keys[0].lower must be one character of Latin-1"},
      {form + "[[form.gadget]]\nkind = \"table\"\nid = 3\nwidth = \"gap\"\nvisible_rows = 0\n",
       "form 9000, gadget 3: visible_rows must be 1 or more"},
      {form + "[[form.gadget]]\nkind = \"keyboard\"\nid = 3\ncolumns = 2\nrows = 1\ncell_width = \"gap\"\n"
              "cell_height = \"gap\"\n"
              "keys = [{ column = 0, row = 0, lower = \"a\" }, { column = 2, row = 0, lower = \"b\" }]\n",
       "form 9000, gadget 3: keys[1] lies outside the keyboard's columns and rows"},
      {two + "x = { anchor = \"p\", edge = \"bottom\", offset = \"gap\" }\n",
       labelA + "x.edge must be left, centre or right"},
      {form + "[[form.gadget]]\nkind = \"graphic\"\nid = 3\nalpha = 300\n",
       "form 9000, gadget 3: alpha must be a whole number from 0 to 255"},
      {"[[form]]\nid = 9000\nwidth = \"form_width\"\ncolour = \"#12345\"\n", "form 9000: colour must be \"#RRGGBB\""},
      {"[[form]]\nid = 9000\nwidth = \"form_width\"\ncolour = [1, 2, 256]\n", "form 9000: colour must be"},
      {form + form, "form 9000: a second form has this id"},
      {"[[form]]\nwidth = \"form_width\"\n", "form number 1: a form needs its id"},
  };
  // Non-fatal checks let the remaining cases run after one fails, and the source is printed with
  // the failure because the table rows have no names. Several cases sit just past a limit: nine
  // nested groups where eight are allowed, or column 2 in a keyboard whose two columns are 0 and
  // 1.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_NE(build(c.source, error), kKROk) << c.source;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.source << "\ngave: " << error;
  }
}

TEST_F(FormBuild, RefusesFormsWithoutTheirLayoutOrWithClashingIds) {
  std::string error;
  EXPECT_NE(build(kFullForm, error, false), kKROk);
  EXPECT_NE(error.find("give the layout source (--layout FILE)"), std::string::npos) << error;
  // The form source names t_title another id than the strings source.
  std::string head = kFormsHead;
  // The line goes into the [ids] table just before img_a, so the two sources now disagree: 9001 in
  // the form source, 9000 in the strings source. The expected message speaks from the side of the
  // strings source.
  head.insert(head.find("img_a = 4500"), "t_title = 9001\n");
  EXPECT_NE(build(kFullForm, error, true, head), kKROk);
  EXPECT_NE(error.find("id 't_title' is 9000 here but 9001 in another source"), std::string::npos) << error;
  // Without the strings source the string names are unknown.
  std::ofstream(dir.file("forms.toml")) << kFormsHead << kFullForm;
  // The options are set up by hand because build() always lists both sources. Here dataSet stays
  // at its default and the form source must resolve every name alone.
  vtdata::BuildOptions o;
  o.layoutPath = dir.file("layout.toml");
  EXPECT_NE(vtdata::buildDataFile(dir.file("forms.toml"), dir.file("Forms.pdb"), o, error), kKROk);
  EXPECT_NE(error.find("'t_title' is no id"), std::string::npos) << error;
}

// The listing's reader stays inside the resource whatever its bytes say.
TEST_F(FormBuild, ListReaderRefusesTruncatedAndDamagedForms) {
  std::string error;
  ASSERT_EQ(build(kFullForm, error), kKROk) << error;
  const std::vector<uint8_t> full = form(9000);
  // Every proper prefix must be refused, from no bytes at all up to one byte short. No cut may
  // pass as a shorter form, even one that falls exactly between two gadgets, since the stored
  // count still promises more.
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));  // its own buffer: ASan sees overreads
    std::vector<std::string> lines;
    EXPECT_FALSE(vtdata::describeForm(cut.data(), cut.size(), lines, error)) << n;
  }
  // Offset of the first gadget in kFullForm: after the header come the 2-byte length, 3 data bytes
  // and 6 bytes of padding, focus and count. The table below adds the sizes 30, 49 and 99 of
  // label, button and group to reach the later records.
  const size_t first = frm::kHeaderSize + 2 + 3 + 6;
  struct Damage {
    size_t at;
    uint8_t value;
    // An unknown kind is no failure: the listing ends there with a line that says so and the call
    // succeeds. A count or length that leads past the end of the resource makes the call fail.
    bool ok;
    const char* last;
  } damages[] = {
      {first + 30 + rec::kKind, 0, true, "  (kind 0 ends the list)"},              // the button's kind
      {first + 30 + rec::kKind, 16, true, "  (kind 16 ends the list)"},
      {first + 30 + 49 + rec::group::kChildCount, 0xFF, false, nullptr},         // children past the end
      {first + 30 + 49 + 99 + rec::keyboard::kKeyCount, 0xFF, false, nullptr},   // keys past the end
      {frm::kHeaderSize, 0xFF, false, nullptr},                                  // block past the end
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> b = full;
    // One byte is changed in a fresh copy, so damages do not add up. A key count of 255, for
    // example, would need 255 * 13 = 3315 bytes, far more than the form has left.
    b[d.at] = d.value;
    std::vector<std::string> lines;
    EXPECT_EQ(vtdata::describeForm(b.data(), b.size(), lines, error), d.ok) << d.at;
    // For refused forms nothing is expected of the lines, which may then be empty, and back() on
    // an empty vector is undefined.
    if (d.last) {
      EXPECT_EQ(lines.back(), d.last);
    }
  }
}

}  // namespace
