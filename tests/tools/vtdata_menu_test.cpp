// `vtdata build` with [[menu]] entries: every kind's "qMNU" bytes at the
// program's offsets and read back by the program's list reader, the checks
// that refuse a menu before anything is written, and the menu listing of
// `vtdata list` with its bounded reader.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "krf/menus/krf_menu.h"
#include "krf/menus/krf_menu_format.h"
#include "platform/storage/kr_database.h"
#include "support/temp_dir.h"
#include "support/vtdata_build_dir.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_image.h"
#include "tools/vtdata/vtdata_menu_writer.h"

namespace {

namespace res = krf_menu_resource;

// The entries of the layout source (after its one-mode head).
const char* kLayout = R"([[entry]]
name = "gap"
index = 10
base = 4
)";

// build() puts this in front of every source, so the numbers the tests expect come from here:
// img_b is 4501, cmd_open is 1, file_menu is 300. The font's first glyph is 4600, which is what a
// menu's font must name. t_blank has an id but no text in the string set, which one of the refused
// menus relies on.
const char* kHead = R"(
name = "Menus"
creator = "KRZP"
[ids]
img_a = 4500
img_b = 4501
img_c = 4502
t_open = 9000
t_quit = 9001
t_blank = 9050
cmd_open = 1
cmd_quit = 2
file_menu = 300
main_bar = 301
soft = 302
tools = 303
settings = 304
[[sprites]]
id = 900
format = 19
sprites = { img_a = "p.png", img_b = "p.png", img_c = "p.png" }
[[font]]
id = 901
size = 8
repertoire = "ABC"
base_id = 4600
[strings]
first_block = 1000
[[strings.set]]
language = 1033
[strings.set.texts]
t_open = "Open"
t_quit = "Quit"
)";

// One menu of each kind.
const char* kMenus = R"(
[[menu]]
id = "file_menu"
kind = "popup"
place = { x = "right", y = "bottom" }
font = 4600
disabled_font = 4600
disabled_font_alpha = 90
fill = { alpha = 200, colour = "#102030" }
frame = ["img_a", "img_a", "img_a", "img_a", "img_b", "img_b", "img_b", "img_b"]
arrows = { left = "img_b", right = "img_c" }
[[menu.item]]
text = "t_open"
command = "cmd_open"
[[menu.item]]
image = "img_c"
[[menu.item]]
text = "t_quit"
command = 77
check = { on = "img_a", off = "img_b" }
ticked = true
disabled = true

[[menu]]
id = "main_bar"
kind = "bar"
place = "bottom"
font = 4600
[[menu.item]]
text = "t_open"
submenu = "file_menu"
[[menu.item]]
text = "t_quit"
command = "cmd_quit"
hidden = true

[[menu]]
id = "soft"
kind = "quick"
place = ["top", "submenus_up"]
font = 4600
left = { text = "t_open", command = "cmd_open", image = "img_a", pressed_image = "img_b", pressed_alpha = 100 }
right = { text = "t_quit", submenu = "file_menu", image = "img_c" }

[[menu]]
id = "tools"
kind = "button_bar"
background = "img_a"
highlight = "img_b"
gap = "gap"
disabled_alpha = 64
[[menu.item]]
image = "img_c"
text = "t_open"
submenu = "file_menu"
no_highlight = true
[[menu.item]]
button = ["img_a", "img_b", "img_c"]
font = 4600
command = "cmd_quit"
disabled = true

[[menu]]
id = "settings"
kind = "full_screen"
font = 4600
[[menu.item]]
text = "t_open"
switch = { knob = "img_a", strip = "img_b" }
command = 5
[[menu.item]]
separator = true
[[menu.item]]
text = "t_quit"
command = 6
centred = true
)";

using vttest::be16;

// Builds a menu source into a data file in a temporary folder and keeps the menu resources it
// finds there, so that a test can look at their bytes without opening the database itself.
class MenuBuild : public ::testing::Test {
 protected:
  // The three sprites of the head share this one picture. It must exist before any build, as must
  // the layout source that gives the name "gap" its index.
  void SetUp() override {
    std::string e;
    ASSERT_TRUE(vttest::writePlainPng(dir.file("p.png"), 4, 4, 0xFF, e)) << e;
    vttest::writeLayout(dir.file("layout.toml"), kLayout);
  }
  // Builds the source; `menus` then holds every "qMNU" of the file by id.
  KRStatus build(const std::string& source, std::string& error, bool withLayout = true) {
    // Each call overwrites the source, so one test can build many in turn. The stream is a
    // temporary and closes here, before buildDataFile reads the file.
    std::ofstream(dir.file("menus.toml")) << kHead << source;
    vtdata::BuildOptions o;
    if (withLayout) o.layoutPath = dir.file("layout.toml");
    error.clear();
    // Emptied before the build, so a refused source leaves no menus of an earlier one behind.
    menus.clear();
    const KRStatus st = vtdata::buildDataFile(dir.file("menus.toml"), dir.file("Menus.pdb"), o, error);
    CKRResourceDatabaseWin32 db;
    // The output file is opened only after a successful build; otherwise a Menus.pdb from an
    // earlier call could be read as if it were the new one.
    if (st != kKROk || db.openPath(dir.file("Menus.pdb"), false) != kKROk) return st;
    for (uint32_t i = 0; i < db.resourceCount(); ++i) {
      uint32_t type = 0, size = 0;
      uint16_t id = 0;
      db.resourceAt(i, type, id, size);
      if (type != vtdata::kTypeMenu) continue;
      std::vector<uint8_t>& bytes = menus[id];
      // The buffer takes the size reported by resourceAt before readResource fills it.
      bytes.resize(size);
      db.readResource(type, id, size, bytes.data());
    }
    db.close();
    return st;
  }
  // An id that is not in the file gives an empty vector, so a missing menu fails a size check. The
  // reference lasts until the next build clears the map; looking up other ids does not disturb it.
  const std::vector<uint8_t>& menu(uint16_t id) { return menus[id]; }

  std::map<uint16_t, std::vector<uint8_t>> menus;
  TempDir dir;
};

// Checks the popup twice, first as raw bytes at the format's offsets and then through
// KRFReadMenuList, so that a mistake shared by writer and reader would still show. The bar and the
// full-screen menu go mainly through the reader.
TEST_F(MenuBuild, ListMenusAtTheProgramsOffsetsAndReadBackByItsReader) {
  namespace l = res::list;
  std::string error;
  ASSERT_EQ(build(kMenus, error), kKROk) << error;

  const std::vector<uint8_t>& popup = menu(300);
  // The expected size follows from the kind and the number of items, here three.
  ASSERT_EQ(popup.size(), res::resourceSize(res::kKindPopup, 3));
  EXPECT_EQ(popup[res::kPlacement], res::kPlaceRight | res::kPlaceBottom);
  EXPECT_EQ(popup[l::kFillAlpha], 200);
  // The colour "#102030" is stored as 0x10, 0x20, 0x30, so the third byte is 0x30.
  EXPECT_EQ(popup[l::kFill + 2], 0x30);
  EXPECT_EQ(popup[l::kSelectionAlpha], 0);  // absent: not drawn
  // Frame images are two bytes each, so byte 8 is the fifth of the eight, the first one that names
  // img_b.
  EXPECT_EQ(be16(popup, l::kFrame + 8), 4501);
  EXPECT_EQ(be16(popup, l::kArrowRight), 4502);
  // h and items are reused for all three menus; each read replaces what the one before it left.
  KRFMenuListHeader h;
  std::unique_ptr<KRFMenuItemType[]> items;
  ASSERT_EQ(KRFReadMenuList(popup.data(), uint32_t(popup.size()), h, items), kKROk);
  EXPECT_EQ(h.count, 3);
  EXPECT_EQ(h.font, 4600);
  EXPECT_EQ(h.disabledFontAlpha, 90);
  EXPECT_EQ(h.frame.images[KRFMenuFrame::kBottomRight], 4501);
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[0].textId, 9000);
  EXPECT_EQ(items[0].flags, 0);
  EXPECT_EQ(items[1].textId, 4502);  // an image item's picture
  // This flag is what tells a picture id from a string id, since both are kept in textId.
  EXPECT_EQ(items[1].flags, l::kFlagImage);
  // A command may be a plain number such as 77 as well as a name from [ids].
  EXPECT_EQ(items[2].id, 77);
  EXPECT_EQ(items[2].flags, l::kFlagCheck | l::kFlagTicked | l::kFlagDisabled);
  // The check's "on" picture goes to imageA and its "off" picture to imageB.
  EXPECT_EQ(items[2].imageA, 4500);
  EXPECT_EQ(items[2].imageB, 4501);

  const std::vector<uint8_t> bar = menu(301);
  ASSERT_EQ(KRFReadMenuList(bar.data(), uint32_t(bar.size()), h, items), kKROk);
  EXPECT_EQ(bar[res::kKind], res::kKindBar);
  // The header's flags carry the place, here the bottom.
  EXPECT_EQ(h.flags, res::kPlaceBottom);
  // 0xFFFF stands for no image: this bar gives no frame.
  EXPECT_EQ(h.frame.images[0], 0xFFFF);
  // An item that opens a submenu keeps the menu's id where others keep their command, so 300 means
  // file_menu only together with the submenu flag checked next.
  EXPECT_EQ(items[0].id, 300);
  EXPECT_EQ(items[0].flags, l::kFlagSubmenu);
  EXPECT_EQ(items[1].flags, l::kFlagHidden);

  const std::vector<uint8_t> full = menu(304);
  ASSERT_EQ(KRFReadMenuList(full.data(), uint32_t(full.size()), h, items), kKROk);
  // The separator counts as an item, which makes three.
  EXPECT_EQ(h.count, 3);
  EXPECT_EQ(items[0].flags, l::kFlagSwitch);
  // A switch uses the same two image fields as a check row; its strip is in imageB.
  EXPECT_EQ(items[0].imageB, 4501);
  EXPECT_EQ(items[1].flags, l::kFlagImage);  // the separator
  // A separator is an image item without a picture, so textId holds 0xFFFF and readers must not
  // look it up.
  EXPECT_EQ(items[1].textId, 0xFFFF);
  EXPECT_EQ(items[2].flags, l::kFlagCentred);
}

// Both kinds are checked directly at their offsets, with be16 for the two-byte fields and plain
// indexing for the single bytes.
TEST_F(MenuBuild, SoftKeysAndButtonBarAtTheProgramsOffsets) {
  namespace q = res::quick;
  namespace bb = res::buttons;
  std::string error;
  ASSERT_EQ(build(kMenus, error), kKROk) << error;

  const std::vector<uint8_t> quick = menu(302);
  // A quick menu has one fixed size, whatever its keys hold, because it has no list of items.
  ASSERT_EQ(quick.size(), q::kSize);
  EXPECT_EQ(quick[res::kPlacement], res::kQuickAtTop | res::kQuickSubmenusUp);
  EXPECT_EQ(be16(quick, q::kFont), 4600);
  // Both soft keys share one inner layout: a field's place is the key's start plus the field's own
  // offset.
  EXPECT_EQ(be16(quick, q::kLeftKey + q::kText), 9000);
  EXPECT_EQ(be16(quick, q::kLeftKey + q::kCommand), 1);
  EXPECT_EQ(quick[q::kLeftKey + q::kFlags], 0);
  EXPECT_EQ(be16(quick, q::kLeftKey + q::kPressedImage), 4501);
  EXPECT_EQ(quick[q::kLeftKey + q::kPressedAlpha], 100);
  // As with list items, a submenu's id takes the place of the command, and the flags byte says
  // which of the two it is.
  EXPECT_EQ(be16(quick, q::kRightKey + q::kCommand), 300);
  EXPECT_EQ(quick[q::kRightKey + q::kFlags], q::kFlagSubmenu);
  // The right key names no pressed image, so the field holds 0xFFFF and not the normal image's id.
  EXPECT_EQ(be16(quick, q::kRightKey + q::kPressedImage), 0xFFFF);
  EXPECT_EQ(be16(quick, q::kRightKey + q::kImage), 4502);

  const std::vector<uint8_t> tools = menu(303);
  ASSERT_EQ(tools.size(), res::resourceSize(res::kKindButtonBar, 2));
  EXPECT_EQ(be16(tools, bb::kBackground), 4500);
  EXPECT_EQ(be16(tools, bb::kHighlight), 4501);
  // The name "gap" is looked up in the layout source, and the entry's index, 10, is what gets
  // stored.
  EXPECT_EQ(be16(tools, bb::kGap), 10);
  EXPECT_EQ(tools[bb::kDisabledAlpha], 64);
  EXPECT_EQ(be16(tools, bb::kCount), 2);
  // Items follow one another at a fixed step, so the second starts kItemSize bytes after the
  // first.
  const size_t first = bb::kItems, second = bb::kItems + bb::kItemSize;
  EXPECT_EQ(be16(tools, first + bb::kId), 300);
  // The flags of a button bar item are two bytes wide, unlike the single byte of a soft key.
  EXPECT_EQ(be16(tools, first + bb::kFlags), bb::kFlagSubmenu | bb::kFlagNoHighlight);
  EXPECT_EQ(be16(tools, first + bb::kImage), 4502);
  // An item that gives no alpha of its own gets 255.
  EXPECT_EQ(tools[first + bb::kImageAlpha], 255);
  EXPECT_EQ(be16(tools, second + bb::kId), 2);
  EXPECT_EQ(be16(tools, second + bb::kFlags), bb::kFlagDisabled);
  EXPECT_EQ(be16(tools, second + bb::kFont), 4600);
  // The button's three pictures are two bytes each, so byte 4 is the third, img_c.
  EXPECT_EQ(be16(tools, second + bb::kButtonImages + 4), 4502);
  // This button lists no pressed pictures, which again is 0xFFFF.
  EXPECT_EQ(be16(tools, second + bb::kPressedImages), 0xFFFF);
}

// Each case adds a fault to pieces that are otherwise valid and expects a message that starts with
// the menu and, where it applies, the item, counted from 1. A menu without an id can only be named
// by its position.
TEST_F(MenuBuild, RefusesFaultyMenusNamingTheMenuAndTheItem) {
  // In TOML a key belongs to the table opened last. Text put between popup and item therefore sets
  // a key of the menu, and text after item sets a key of that item.
  const std::string popup = "[[menu]]\nid = 310\nkind = \"popup\"\nfont = 4600\n";
  const std::string item = "[[menu.item]]\ntext = \"t_open\"\n";
  const std::string quick = "[[menu]]\nid = 311\nkind = \"quick\"\n";
  // This piece ends with an open item, so whatever follows describes the item. The case with a
  // faulty gap has to spell out its own menu for that reason.
  const std::string tools = "[[menu]]\nid = 312\nkind = \"button_bar\"\n[[menu.item]]\n";
  // Several cases name submenu 300, which has an id in the head but no [[menu]] in these sources.
  // They expect the message about the item's own form, so that check has to come before the
  // submenu is looked up.
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      // Items and what each needs.
      {popup, "menu 310: a menu of this kind needs at least one [[menu.item]]"},
      {popup + item, "menu 310, item 1: needs a command or a submenu"},
      {popup + item + "command = 1\nsubmenu = 300\n", "menu 310, item 1: give a command or a submenu, not both"},
      {popup + item + "submenu = 999\n", "menu 310, item 1: submenu 999 is not a [[menu]] of the data set"},
      {popup + "[[menu.item]]\nimage = \"img_a\"\ncommand = 1\n", "menu 310, item 1: an image item or a separator"},
      {popup + item + "command = 1\nticked = true\n", "menu 310, item 1: only a check row or a switch is ticked"},
      {popup + item + "command = 1\ncheck = { on = \"img_a\" }\nsubmenu = 300\n", "menu 310, item 1: give a command"},
      {popup + item + "submenu = 300\ncheck = { on = \"img_a\", off = \"img_b\" }\n",
       "menu 310, item 1: this item cannot open a submenu"},
      // Flags and places a kind does not have.
      {popup + item + "command = 1\nseparator = true\n", "menu 310, item 1: 'separator' does not belong here"},
      {"[[menu]]\nid = 310\nkind = \"bar\"\nfont = 4600\n" + item + "command = 1\ncheck = { on = 1, off = 2 }\n",
       "menu 310, item 1: 'check' does not belong here"},
      {"[[menu]]\nid = 310\nkind = \"bar\"\nfont = 4600\narrows = { left = \"img_a\" }\n" + item + "command = 1\n",
       "menu 310: 'arrows' does not belong here"},
      {popup + "place = { x = \"centre\", y = \"middle\" }\n" + item + "command = 1\n",
       "menu 310: a popup cannot be centred both ways"},
      {popup + "place = \"top\"\n" + item + "command = 1\n", "menu 310: place must be { x = ..., y = ... }"},
      {"[[menu]]\nid = 310\nkind = \"bar\"\nfont = 4600\nplace = \"left\"\n" + item + "command = 1\n",
       "menu 310: place must be \"top\" or \"bottom\""},
      {"[[menu]]\nid = 310\nkind = \"full_screen\"\nfont = 4600\n" + item + "command = 1\ncentred = true\n" +
           "switch = { knob = \"img_a\", strip = \"img_b\" }\n",
       "menu 310, item 1: a check row or a switch is not centred"},
      // Soft keys.
      {quick, "menu 311: a quick menu needs a left or a right soft key"},
      {quick + "left = { command = 1, image = \"img_a\" }\n", "menu 311, left soft key: needs a text as well"},
      {quick + "right = { text = \"t_open\", image = \"img_a\" }\n", "menu 311, right soft key: needs a command"},
      {quick + "left = { text = \"t_open\", command = 1 }\n", "menu 311, left soft key: needs an image"},
      {quick + "place = [\"bottom\"]\nleft = { text = \"t_open\", command = 1, image = \"img_a\" }\n",
       "menu 311: place must list \"top\" and/or \"submenus_up\""},
      // Button bars.
      {tools + "command = 1\n", "menu 312, item 1: give an image or a button, one of them"},
      {tools + "button = [\"img_a\", \"img_b\", \"img_c\"]\nsubmenu = 300\n",
       "menu 312, item 1: this item cannot open a submenu"},
      {tools + "image = \"img_a\"\nalpha = 3\ncommand = 1\n", "menu 312, item 1: an image item has no 'alpha'"},
      {"[[menu]]\nid = 312\nkind = \"button_bar\"\ngap = \"wide\"\n[[menu.item]]\nimage = 4500\ncommand = 1\n",
       "menu 312: gap must name an entry of the layout source"},
      // Names of the data set.
      {popup + item + "command = \"cmd_none\"\n", "menu 310, item 1: command must be a name of the data set's [ids]"},
      {popup + "[[menu.item]]\ntext = \"t_blank\"\ncommand = 1\n",
       "menu 310, item 1: text: 9050 is not a string with a text"},
      {popup + "frame = [1, 2]\n" + item + "command = 1\n", "menu 310: frame must list 8 images"},
      {"[[menu]]\nid = 310\nkind = \"popup\"\nfont = \"img_a\"\n" + item + "command = 1\n",
       "menu 310: font: 4500 is not the first glyph"},
      {popup + "fill = { alpha = 300 }\n" + item + "command = 1\n", "menu 310: alpha must be a whole number"},
      {popup + "fill = { colour = \"red\" }\n" + item + "command = 1\n", "menu 310: fill must be { alpha"},
      // The menu itself.
      {"[[menu]]\nid = 310\nkind = \"dropdown\"\n", "menu 310: kind must be quick, bar, popup, button_bar"},
      {"[[menu]]\nkind = \"popup\"\n", "menu number 1: needs its id"},
      {popup + item + "command = 1\n" + popup + item + "command = 1\n", "menu 310: a second menu has this id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string error;
    EXPECT_NE(build(c.source, error), kKROk);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix:
    // message may leave off the end of the error but not its beginning.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  // A gap without the layout source.
  std::string error;
  EXPECT_NE(build("[[menu]]\nid = 312\nkind = \"button_bar\"\ngap = \"gap\"\n[[menu.item]]\nimage = 4500\n"
                  "command = 1\n",
                  error, false),
            kKROk);
  // Compared in full, because the message must also tell the user which option supplies the layout
  // source.
  EXPECT_EQ(error, "menu 312: gap names a layout entry: give the layout source (--layout FILE)");
  // Menus alone need no layout source.
  EXPECT_EQ(build(popup + item + "command = 1\n", error, false), kKROk) << error;
}

// Lists a whole built file through the command first, then calls describeMenu directly on
// shortened copies of the menus.
TEST_F(MenuBuild, ListShowsEachMenusItemsAndReadsWithinTheResource) {
  std::string error;
  ASSERT_EQ(build(kMenus, error), kKROk) << error;
  std::vector<std::string> args = {"vtdata", "list", dir.file("Menus.pdb")};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  ASSERT_EQ(vtdata::run(int(argv.size()), argv.data()), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The place 0xA is right and bottom combined. The flags 0x508 of the last item combine check,
  // ticked and disabled, and 0x2 alone marks the image item, which prints 0 for its missing
  // command.
  EXPECT_NE(out.find("qMNU 300 73\n  popup, place 0xA, 3 items\n    1 text 9000 flags 0x0\n"
                     "    0 text 4502 flags 0x2\n    77 text 9001 flags 0x508\n"),
            std::string::npos)
      << out;
  // Place 0x3 is top together with submenus_up. The word before a key's number depends on its
  // submenu flag, so 300 is shown as a submenu and 1 as a command.
  EXPECT_NE(out.find("  quick, place 0x3\n    left: command 1 text 9000\n    right: submenu 300 text 9001\n"),
            std::string::npos)
      << out;

  // Cut resources: the listing stops where the data does.
  const std::vector<uint8_t>& popup = menu(300);
  // In the last case the header and one item are whole and three bytes of the second item remain.
  // That gives two lines, one for the menu and one for its first item, before the error names item
  // 2.
  struct Case {
    size_t size;
    size_t lines;
    const char* message;
  } cases[] = {
      {0, 0, "shorter than its header"},
      {res::list::kItems - 1, 0, "shorter than its header"},
      {res::list::kItems + res::list::kItemSize + 3, 2, "item 2 of 3 runs past the resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::string> lines;
    // With size 0 the copy is empty and its data pointer may be null, so describeMenu has to judge
    // the length before it reads a byte.
    std::vector<uint8_t> cut(popup.begin(), popup.begin() + long(c.size));
    // A false result does not empty lines: what was decoded before the cut stays there for the
    // caller to print.
    EXPECT_FALSE(vtdata::describeMenu(cut.data(), cut.size(), lines, error));
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(error, c.message);
  }
  std::vector<std::string> lines;
  const std::vector<uint8_t> quick = menu(302);
  // A quick menu is all or nothing: one byte short of its fixed size is refused.
  EXPECT_FALSE(vtdata::describeMenu(quick.data(), quick.size() - 1, lines, error));
  EXPECT_EQ(error, "a quick menu holds 26 bytes");
}

}  // namespace
