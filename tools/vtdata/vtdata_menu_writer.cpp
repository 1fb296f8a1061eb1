// [[menu]] entries into "qMNU" resources.
//
//   [[menu]]
//   id = "main_menu"                 a name of [ids], or a number
//   kind = "popup"                   quick | bar | popup | button_bar | full_screen
//   place = { x = "left", y = "top" }  popups: x left|right|centre, y top|bottom|middle
//   place = "bottom"                 bars and button bars: top | bottom
//   place = ["top", "submenus_up"]   quick menu: either or both
//
// Menu bars, popups and full-screen popups:
//   font = "menu_font", font_alpha, disabled_font, disabled_font_alpha
//   fill = { alpha = 255, colour = "#000080" }, selection = {...}, disabled = {...}
//                                    (absent: alpha 0, nothing drawn)
//   frame = [8 images], frame_alpha  (top-left, top, top-right, right,
//                                     bottom-right, bottom, bottom-left, left)
//   arrows = { left = "img", right = "img" }   popups and full-screen popups
//   [[menu.item]]
//   text = "str_open", command = "cmd_open" | submenu = "file_menu"
//   disabled = true, hidden = true
//   popups: image = "img" (a picture in place of the text), check = { on, off }, ticked
//   full-screen: separator = true, check = { on, off }, switch = { knob, strip },
//                ticked, centred
//
// Button bars:
//   background = "img", background_alpha, highlight = "img", highlight_alpha,
//   gap = "layout entry", disabled_alpha
//   [[menu.item]] an image item: image = "img", image_alpha, or a button:
//   button = [left, middle, right], pressed = [3 images], alpha, pressed_alpha;
//   both: text, font, text_alpha, command (or submenu, image items only),
//   disabled, hidden, no_highlight
//
// Quick menus:
//   font = "menu_font"
//   left = { text, command | submenu, image, alpha, pressed_image, pressed_alpha }
//   right = { ... }
//
// Images, glyph sets, strings and commands are names of the data set's [ids]
// or numbers. Before anything is written every menu is checked: the items
// its kind holds, a command or a submenu for every item that can be chosen,
// every soft key with both its text and its command, only the flags and
// places its kind allows, and submenus that are menus of the data set.
#include "tools/vtdata/vtdata_menu_writer.h"

#include <cstdio>
#include <set>

namespace vtdata {

namespace {
namespace res = krf_menu_resource;
using Sources = std::vector<std::pair<std::string, const toml::table*>>;

struct KindName {
  const char* name;
  uint8_t kind;
};
// The single table for both directions: write() looks up the name from the source, and kindName()
// turns the stored byte back into the name.
constexpr KindName kKindNames[] = {{"quick", res::kKindQuick},
                                   {"bar", res::kKindBar},
                                   {"popup", res::kKindPopup},
                                   {"button_bar", res::kKindButtonBar},
                                   {"full_screen", res::kKindFullScreen}};

// Returns null for a byte that is no known kind, which describeMenu() uses to reject the resource.
const char* kindName(uint8_t kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k.name;
  return nullptr;
}

// A name of the data set's [ids] or a number below 0xFFFF.
bool resolve(const DataSetIndex& index, const toml::node& n, uint16_t& out) {
  // A string is only ever looked up as a name, so "300" in quotes is not taken as the number 300.
  if (auto s = n.value<std::string>()) {
    auto it = index.names.find(*s);
    if (it == index.names.end()) return false;
    out = it->second;
    return true;
  }
  // value_exact refuses floats and booleans instead of converting them. 0xFFFF is refused because
  // it marks an absent reference throughout the records.
  auto v = n.value_exact<int64_t>();
  if (!v || *v < 0 || *v >= 0xFFFF) return false;
  out = uint16_t(*v);
  return true;
}

// The record being written: sized from the kind and count up front.
struct Record {
  // Must be given its full size before the first write. The setters use at(), so an offset past
  // the end throws instead of writing outside the record.
  std::vector<uint8_t> b;
  // Keeps only the low byte of v, which colour() relies on when it passes shifted values without
  // masking them.
  void u8(uint32_t at, uint32_t v) { b.at(at) = uint8_t(v); }
  void u16(uint32_t at, uint32_t v) {
    // High byte first, the order in which describeMenu() reads the fields back.
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
  }
};

// Checks one menu and encodes it. The methods return false after putting a message in the shared
// error string, and the callers pass that false straight up, so the first problem found is the one
// reported. The string must be empty at the start, because some methods test it to see whether a
// more exact message is already there.
struct MenuWriter {
  const DataSetIndex& index;
  const vtlayout::Source* layout;
  const std::set<uint16_t>& menus;
  std::string& error;
  std::string menu;  // "menu 300 ('main')"
  std::string item;  // "item 2", empty outside the items

  // Always returns false, so a check can report and leave in one statement. With an item set, the
  // text reads like "menu 300 ('main'), item 2: needs a command or a submenu".
  bool fail(const std::string& message) {
    error = menu + (item.empty() ? "" : ", " + item) + ": " + message;
    return false;
  }

  // Refuses a table with a key outside the list, so a misspelt optional key is an error and does
  // not silently fall back to its default.
  bool only(const toml::table& t, const std::vector<const char*>& keys) {
    for (const auto& [key, value] : t) {
      (void)value;
      bool known = false;
      for (const char* k : keys) known = known || key.str() == k;
      if (!known) return fail("'" + std::string(key.str()) + "' does not belong here");
    }
    return true;
  }

  bool number(const toml::table& t, const char* key, int64_t hi, uint32_t& out) {
    const toml::node* n = t.get(key);
    // An absent key leaves out untouched, so the caller's initial value is the default.
    if (!n) return true;
    auto v = n->value_exact<int64_t>();
    if (!v || *v < 0 || *v > hi) return fail(std::string(key) + " must be a whole number from 0 to " + std::to_string(hi));
    out = uint32_t(*v);
    return true;
  }
  bool alpha(const toml::table& t, const char* key, uint32_t& out) {
    // Overwrites whatever the caller had set, so the default here is always 255. A key with
    // another default, such as disabled_alpha with 128, has to go through number() directly.
    out = 255;
    return number(t, key, 255, out);
  }

  bool yes(const toml::table& t, const char* key, bool& out) {
    out = false;
    const toml::node* n = t.get(key);
    if (!n) return true;
    // Only a TOML boolean is accepted; 1 or "true" is an error.
    auto v = n->value_exact<bool>();
    if (!v) return fail(std::string(key) + " must be true or false");
    out = *v;
    return true;
  }

  // A name or number that must lie in one of the data set's sets.
  bool named(const toml::node* n, const std::string& key, const std::set<uint16_t>* set, const char* what,
             uint16_t& out) {
    // An absent node is a success and leaves 0xFFFF, the mark for none. Callers that need the
    // value must therefore test for the key themselves, as list() does for its font.
    out = 0xFFFF;
    if (!n) return true;
    if (!resolve(index, *n, out)) return fail(key + " must be a name of the data set's [ids] or a number below 65535");
    // With a null set, any name or number that resolves is accepted. Commands are handled this
    // way, and target() checks submenus itself afterwards.
    if (set && !set->count(out)) return fail(key + ": " + std::to_string(out) + " is not " + what);
    return true;
  }
  bool image(const toml::node* n, const std::string& key, uint16_t& out) {
    return named(n, key, &index.images, "an image of the data set's sprite sets", out);
  }
  bool font(const toml::node* n, const std::string& key, uint16_t& out) {
    return named(n, key, &index.fonts, "the first glyph of a glyph set of the data set", out);
  }
  bool text(const toml::node* n, const std::string& key, uint16_t& out) {
    return named(n, key, &index.strings, "a string with a text in the data set's string sets", out);
  }
  // Images listed in an array of `count`.
  bool images(const toml::node* n, const std::string& key, uint32_t count, uint16_t* out) {
    // Filled before any check, so an absent list, such as a button without pressed images, gives a
    // full set of 0xFFFF entries and callers may pass uninitialised arrays.
    for (uint32_t i = 0; i < count; ++i) out[i] = 0xFFFF;
    if (!n) return true;
    const toml::array* a = n->as_array();
    // The count must match exactly, because each position in the list has its own place in the
    // record. A shorter list is not padded.
    if (!a || a->size() != count) return fail(key + " must list " + std::to_string(count) + " images");
    for (uint32_t i = 0; i < count; ++i)
      if (!image(a->get(i), key + "[" + std::to_string(i) + "]", out[i])) return false;
    return true;
  }

  // { alpha, colour = "#RRGGBB" } at `at`: the alpha byte, then red, green, blue.
  bool colour(const toml::table& t, const char* key, Record& r, uint32_t at) {
    const toml::node* n = t.get(key);
    // Nothing is written for an absent colour. The zeros the record was created with then stand,
    // which means alpha 0.
    if (!n) return true;
    const toml::table* c = n->as_table();
    const std::string shape = std::string(key) + " must be { alpha = 0..255, colour = \"#RRGGBB\" }";
    // When only() has refused a key it has already named it in error, and that message is kept.
    // The general one is used just when the value is no table at all.
    if (!c || !only(*c, {"alpha", "colour"})) return error.empty() ? fail(shape) : false;
    uint32_t a = 255;
    if (!number(*c, "alpha", 255, a)) return false;
    auto hex = (*c)["colour"].value<std::string>();
    // The colour is required once the table is given. The length and digit tests come before
    // stoul, which would otherwise throw on bad text or accept a partly valid one.
    if (!hex || hex->size() != 7 || (*hex)[0] != '#' ||
        hex->find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      return fail(shape);
    // For "#FF8000" this is 0xFF8000, stored below as the bytes FF, 80 and 00.
    const unsigned long rgb = std::stoul(hex->substr(1), nullptr, 16);
    r.u8(at, a);
    r.u8(at + 1, uint32_t(rgb >> 16));
    r.u8(at + 2, uint32_t(rgb >> 8));
    r.u8(at + 3, uint32_t(rgb));
    return true;
  }

  // The id of an entry that can be chosen: its command, or its submenu
  // (a menu of the data set); exactly one of them.
  bool target(const toml::table& t, bool allowSubmenu, bool required, uint16_t& id, bool& submenu) {
    const toml::node* c = t.get("command");
    const toml::node* s = t.get("submenu");
    // Set from the presence of the key alone, before any check, so it means something to the
    // caller only when the method returns true.
    submenu = s != nullptr;
    id = 0;
    if (c && s) return fail("give a command or a submenu, not both");
    if (s && !allowSubmenu) return fail("this item cannot open a submenu");
    // When nothing is required, the entry keeps id 0 and no submenu. listItem() uses this for
    // pictures and separators.
    if (!c && !s) return required ? fail("needs a command or a submenu") : true;
    if (c) return named(c, "command", nullptr, "", id);
    if (!named(s, "submenu", nullptr, "", id)) return false;
    // The set was gathered from all sources before any menu was written, so a submenu may be
    // defined later in the same source or in another one.
    if (!menus.count(id)) return fail("submenu " + std::to_string(id) + " is not a [[menu]] of the data set");
    return true;
  }

  // Turns place into the flag byte. The accepted shape depends on the kind: an array for quick
  // menus, a single word for bars and button bars, and a table for popups and full-screen popups.
  bool placement(const toml::table& t, uint8_t kind, uint8_t& flags) {
    flags = 0;
    const toml::node* n = t.get("place");
    // Leaving place out is allowed for every kind and gives 0. For a popup that is the top left
    // corner, while a table that works out as centre and middle is refused further down.
    if (!n) return true;
    if (kind == res::kKindQuick) {
      const toml::array* a = n->as_array();
      if (!a) return fail("place must list \"top\" and/or \"submenus_up\"");
      for (const toml::node& e : *a) {
        auto w = e.value<std::string>();
        if (w && *w == "top") flags |= res::kQuickAtTop;
        else if (w && *w == "submenus_up") flags |= res::kQuickSubmenusUp;
        else return fail("place must list \"top\" and/or \"submenus_up\"");
      }
      return true;
    }
    if (kind == res::kKindBar || kind == res::kKindButtonBar) {
      auto w = n->value<std::string>();
      if (w && *w == "top") flags = res::kPlaceTop;
      else if (w && *w == "bottom") flags = res::kPlaceBottom;
      else return fail("place must be \"top\" or \"bottom\"");
      return true;
    }
    const toml::table* p = n->as_table();
    // As in colour(), a message already set by only() is not replaced.
    if (!p || !only(*p, {"x", "y"})) return error.empty() ? fail("place must be { x = ..., y = ... }") : false;
    // One axis may be left out: { y = "bottom" } means centred at the bottom and sets the bottom
    // flag alone. Centre and middle have no flags of their own.
    auto x = (*p)["x"].value_or(std::string("centre")), y = (*p)["y"].value_or(std::string("middle"));
    if (x == "left") flags |= res::kPlaceLeft;
    else if (x == "right") flags |= res::kPlaceRight;
    else if (x != "centre") return fail("place.x must be left, right or centre");
    if (y == "top") flags |= res::kPlaceTop;
    else if (y == "bottom") flags |= res::kPlaceBottom;
    else if (y != "middle") return fail("place.y must be top, bottom or middle");
    // The program reads no placement at all as the top left corner.
    if (flags == 0) return fail("a popup cannot be centred both ways (it would open at the top left)");
    return true;
  }

  // Returns the array only when it holds 1 to 65535 items, the most the 16-bit count field can
  // take. On null the error is already set, so callers just return false.
  const toml::array* itemList(const toml::table& t, size_t& count) {
    const toml::node* n = t.get("item");
    const toml::array* a = n ? n->as_array() : nullptr;
    count = a ? a->size() : 0;
    if (n && !a) fail("items must be written [[menu.item]]");
    else if (count == 0) fail("a menu of this kind needs at least one [[menu.item]]");
    else if (count > 0xFFFF) fail("a menu holds at most 65535 items");
    else return a;
    return nullptr;
  }

  // Writes the fixed-size record with its two soft keys. Either key may be missing, but not both.
  bool quick(const toml::table& t, Record& r) {
    namespace q = res::quick;
    if (!only(t, {"id", "kind", "place", "font", "left", "right"})) return false;
    uint8_t flags = 0;
    uint16_t f = 0xFFFF;
    if (!placement(t, res::kKindQuick, flags) || !font(t.get("font"), "font", f)) return false;
    if (!t.get("left") && !t.get("right")) return fail("a quick menu needs a left or a right soft key");
    r.b.assign(q::kSize, 0);
    r.u8(res::kKind, res::kKindQuick);
    r.u8(res::kPlacement, flags);
    r.u16(q::kFont, f);
    // Both sides are written even when one is missing. The missing side gets 0xFFFF as text and
    // command, which describeMenu() reports as absent.
    for (int n = 0; n < 2; ++n) {
      const char* side = n == 0 ? "left" : "right";
      const uint32_t at = n == 0 ? q::kLeftKey : q::kRightKey;
      const toml::node* k = t.get(side);
      // Soft keys use the item part of the error text, so a message names the side it is about.
      item = std::string(side) + " soft key";
      uint16_t textId = 0xFFFF, command = 0xFFFF, img = 0xFFFF, pressed = 0xFFFF;
      uint32_t a = 255, pa = 255;
      bool submenu = false;
      if (k) {
        const toml::table* kt = k->as_table();
        if (!kt) return fail("must be a table");
        if (!only(*kt, {"text", "command", "submenu", "image", "alpha", "pressed_image", "pressed_alpha"}))
          return false;
        // The program shows a soft key only with both.
        if (!kt->get("text")) return fail("needs a text as well as its command");
        if (!text(kt->get("text"), "text", textId) || !target(*kt, true, true, command, submenu)) return false;
        // Unlike the pressed image, the normal image may not be left out, because the key takes
        // its size from it.
        if (!kt->get("image")) return fail("needs an image (its size is the key's)");
        if (!image(kt->get("image"), "image", img) || !image(kt->get("pressed_image"), "pressed_image", pressed) ||
            !alpha(*kt, "alpha", a) || !alpha(*kt, "pressed_alpha", pa))
          return false;
      }
      r.u16(at + q::kText, textId);
      r.u16(at + q::kCommand, command);
      r.u8(at + q::kFlags, submenu ? q::kFlagSubmenu : 0);
      r.u16(at + q::kPressedImage, pressed);
      r.u8(at + q::kPressedAlpha, pa);
      r.u16(at + q::kImage, img);
      r.u8(at + q::kAlpha, a);
    }
    // Cleared so that a later message about the menu as a whole does not name the last key.
    item.clear();
    return true;
  }

  // Writes a button bar. Everything on menu level is checked before the record is sized, then each
  // item is checked and written into its slot in one pass. A failing item leaves the record half
  // filled, which does no harm because write() hands it on only on success.
  bool buttons(const toml::table& t, Record& r) {
    namespace bb = res::buttons;
    if (!only(t, {"id", "kind", "place", "background", "background_alpha", "highlight", "highlight_alpha", "gap",
                  "disabled_alpha", "item"}))
      return false;
    size_t count = 0;
    const toml::array* list = itemList(t, count);
    if (!list) return false;
    uint8_t flags = 0;
    uint16_t background = 0xFFFF, highlight = 0xFFFF, gap = 0xFFFF;
    uint32_t backgroundAlpha = 255, highlightAlpha = 255, disabledAlpha = 128;
    // disabled_alpha goes through number() so that its default of 128 survives.
    if (!placement(t, res::kKindButtonBar, flags) || !image(t.get("background"), "background", background) ||
        !image(t.get("highlight"), "highlight", highlight) || !alpha(t, "background_alpha", backgroundAlpha) ||
        !alpha(t, "highlight_alpha", highlightAlpha) || !number(t, "disabled_alpha", 255, disabledAlpha))
      return false;
    if (const toml::node* g = t.get("gap")) {
      auto name = g->value<std::string>();
      // The layout source is optional for the data set as a whole and becomes necessary only when
      // a menu uses gap.
      if (!layout) return fail("gap names a layout entry: give the layout source (--layout FILE)");
      const vtlayout::Entry* e = name ? layout->find(*name) : nullptr;
      if (!e) return fail("gap must name an entry of the layout source");
      // The record holds the index of the entry and not the distance itself.
      gap = e->index;
    }
    // The size covers the header and all items, and the zero fill settles each byte that is not
    // written below.
    r.b.assign(res::resourceSize(res::kKindButtonBar, uint32_t(count)), 0);
    r.u8(res::kKind, res::kKindButtonBar);
    r.u8(res::kPlacement, flags);
    r.u8(bb::kBackgroundAlpha, backgroundAlpha);
    r.u16(bb::kBackground, background);
    r.u8(bb::kHighlightAlpha, highlightAlpha);
    r.u16(bb::kHighlight, highlight);
    r.u16(bb::kGap, gap);
    r.u8(bb::kDisabledAlpha, disabledAlpha);
    r.u16(bb::kCount, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
      item = "item " + std::to_string(i + 1);
      const toml::table* it = list->get(i)->as_table();
      if (!it) return fail("must be a table");
      if (!only(*it, {"text", "font", "text_alpha", "command", "submenu", "disabled", "hidden", "no_highlight",
                      "image", "image_alpha", "button", "pressed", "alpha", "pressed_alpha"}))
        return false;
      const bool picture = it->get("image") != nullptr;
      // Equal means both keys are given or neither is, and each case is an error. From here on, an
      // item that is no picture is known to have a button.
      if (picture == (it->get("button") != nullptr)) return fail("give an image or a button, one of them");
      // Keys of the other form are refused explicitly, since the key list above has to allow both
      // forms.
      for (const char* k : {"button", "pressed", "alpha", "pressed_alpha"})
        if (picture && it->get(k)) return fail(std::string("an image item has no '") + k + "'");
      if (!picture && it->get("image_alpha")) return fail("a button has no 'image_alpha'");
      uint16_t id = 0, textId = 0xFFFF, f = 0xFFFF;
      bool submenu = false, disabled = false, hidden = false, plain = false;
      uint32_t textAlpha = 255;
      // Passing picture as the submenu permission lets only image items open one.
      if (!target(*it, picture, true, id, submenu) || !text(it->get("text"), "text", textId) ||
          !font(it->get("font"), "font", f) || !alpha(*it, "text_alpha", textAlpha) ||
          !yes(*it, "disabled", disabled) || !yes(*it, "hidden", hidden) || !yes(*it, "no_highlight", plain))
        return false;
      const uint32_t at = uint32_t(bb::kItems + bb::kItemSize * i);
      // An image item that opens a submenu gets the submenu flag in place of the image flag, not
      // both. A button gets neither.
      uint16_t itemFlags = uint16_t(submenu ? bb::kFlagSubmenu : picture ? bb::kFlagImage : 0);
      if (disabled) itemFlags |= bb::kFlagDisabled;
      if (hidden) itemFlags |= 0x200;
      if (plain) itemFlags |= bb::kFlagNoHighlight;
      r.u16(at + bb::kId, id);
      r.u16(at + bb::kText, textId);
      r.u16(at + bb::kFlags, itemFlags);
      r.u16(at + bb::kFont, f);
      r.u8(at + bb::kTextAlpha, textAlpha);
      if (picture) {
        uint16_t img = 0xFFFF;
        uint32_t a = 255;
        if (!image(it->get("image"), "image", img) || !alpha(*it, "image_alpha", a)) return false;
        r.u16(at + bb::kImage, img);
        r.u8(at + bb::kImageAlpha, a);
        // The rest of the loop fills the button fields, which an image item does not have.
        continue;
      }
      uint16_t normal[3], pressed[3];
      uint32_t a = 255, pa = 255;
      if (!images(it->get("button"), "button", 3, normal) || !images(it->get("pressed"), "pressed", 3, pressed) ||
          !alpha(*it, "alpha", a) || !alpha(*it, "pressed_alpha", pa))
        return false;
      for (uint32_t k = 0; k < 3; ++k) {
        // The images are 16-bit fields in a row, so left, middle and right lie at offsets 0, 2 and
        // 4 from the start of each group.
        r.u16(at + bb::kButtonImages + 2 * k, normal[k]);
        r.u16(at + bb::kPressedImages + 2 * k, pressed[k]);
      }
      r.u8(at + bb::kButtonAlpha, a);
      r.u8(at + bb::kPressedAlpha, pa);
    }
    item.clear();
    return true;
  }

  // A check pair: { on, off } or { knob, strip }.
  bool pairOf(const toml::table& t, const char* key, const char* first, const char* second, uint16_t& a,
              uint16_t& b) {
    // Callers test for the key first, so a null table here means the value has the wrong type.
    const toml::table* p = t.get(key) ? t.get(key)->as_table() : nullptr;
    if (!p) return fail(std::string(key) + " must be { " + first + " = image, " + second + " = image }");
    if (!only(*p, {first, second})) return false;
    // Either image may be left out of the pair and is then stored as 0xFFFF.
    return image(p->get(first), std::string(key) + "." + first, a) &&
           image(p->get(second), std::string(key) + "." + second, b);
  }

  // Checks one item of a bar, popup or full-screen popup and writes it at offset at. All checks
  // come before the first write, so the item's slot is filled either completely or not at all.
  bool listItem(uint8_t kind, const toml::table& it, Record& r, uint32_t at) {
    namespace l = res::list;
    const bool popup = kind == res::kKindPopup, full = kind == res::kKindFullScreen;
    // A bar item has just these five keys; the other kinds add theirs. A key refused here reads as
    // absent or false below, so the later tests need not ask for the kind again.
    std::vector<const char*> keys = {"text", "command", "submenu", "disabled", "hidden"};
    if (popup) keys.insert(keys.end(), {"image", "check", "ticked"});
    if (full) keys.insert(keys.end(), {"separator", "check", "switch", "ticked", "centred"});
    if (!only(it, keys)) return false;
    bool disabled = false, hidden = false, separator = false, ticked = false, centred = false;
    if (!yes(it, "disabled", disabled) || !yes(it, "hidden", hidden) || !yes(it, "separator", separator) ||
        !yes(it, "ticked", ticked) || !yes(it, "centred", centred))
      return false;
    const bool picture = it.get("image") != nullptr, check = it.get("check") != nullptr,
               toggle = it.get("switch") != nullptr;
    // The special forms exclude each other, while an ordinary text item has none of them and gives
    // 0. A separator set to false does not count.
    if (int(picture) + int(separator) + int(check) + int(toggle) > 1)
      return fail("an item is one of: an image, a separator, a check row, a switch");
    if (ticked && !check && !toggle) return fail("only a check row or a switch is ticked");
    if (centred && (check || toggle)) return fail("a check row or a switch is not centred");
    uint16_t id = 0, textId = 0xFFFF, a = 0xFFFF, b = 0xFFFF;
    bool submenu = false;
    // Pictures and separators cannot be chosen; they need no command.
    const bool choosable = !picture && !separator;
    if (!choosable && (it.get("command") || it.get("submenu")))
      return fail("an image item or a separator cannot be chosen: it takes no command");
    // Check rows and switches need a command and may not open a submenu. Ordinary items may have
    // either one, and pictures and separators pass with id 0.
    if (!target(it, choosable && !check && !toggle, choosable, id, submenu)) return false;
    if (picture) {
      if (it.get("text")) return fail("an image item shows its image in place of a text");
      // The image id takes the place of the text id in the record, and the image flag set below
      // tells which of the two it is.
      if (!image(it.get("image"), "image", textId)) return false;
    } else if (!text(it.get("text"), "text", textId)) {
      return false;
    }
    if (check && !pairOf(it, "check", "on", "off", a, b)) return false;
    if (toggle && !pairOf(it, "switch", "knob", "strip", a, b)) return false;
    uint16_t flags = 0;
    // A separator shares the flag of a picture. Without a text it has 0xFFFF in the field where a
    // picture has its image.
    if (picture || separator) flags |= l::kFlagImage;
    if (submenu) flags |= l::kFlagSubmenu;
    if (check) flags |= l::kFlagCheck;
    if (toggle) flags |= l::kFlagSwitch;
    if (disabled) flags |= l::kFlagDisabled;
    if (hidden) flags |= l::kFlagHidden;
    if (ticked) flags |= l::kFlagTicked;
    if (centred) flags |= l::kFlagCentred;
    r.u16(at + l::kId, id);
    r.u16(at + l::kText, textId);
    r.u16(at + l::kFlags, flags);
    // These two fields hold on and off for a check row, knob and strip for a switch, and 0xFFFF
    // twice for the rest.
    r.u16(at + l::kImageA, a);
    r.u16(at + l::kImageB, b);
    return true;
  }

  // Writes the record shared by bars, popups and full-screen popups. The kinds differ in the
  // arrows and in the item keys that listItem() allows.
  bool list(uint8_t kind, const toml::table& t, Record& r) {
    namespace l = res::list;
    const bool arrows = kind != res::kKindBar;
    // For a bar the last entry repeats "id", a harmless duplicate, so that "arrows" is refused
    // there without a second key list.
    if (!only(t, {"id", "kind", "place", "font", "font_alpha", "disabled_font", "disabled_font_alpha", "fill",
                  "selection", "disabled", "frame", "frame_alpha", "item", arrows ? "arrows" : "id"}))
      return false;
    size_t count = 0;
    const toml::array* items = itemList(t, count);
    if (!items) return false;
    uint8_t flags = 0;
    uint16_t f = 0xFFFF, df = 0xFFFF, frame[8], left = 0xFFFF, right = 0xFFFF;
    uint32_t fontAlpha = 255, disabledFontAlpha = 255, frameAlpha = 255;
    if (!t.get("font")) return fail("a list menu needs its font");
    if (!placement(t, kind, flags) || !font(t.get("font"), "font", f) ||
        !font(t.get("disabled_font"), "disabled_font", df) || !alpha(t, "font_alpha", fontAlpha) ||
        !alpha(t, "disabled_font_alpha", disabledFontAlpha) || !images(t.get("frame"), "frame", 8, frame) ||
        !alpha(t, "frame_alpha", frameAlpha))
      return false;
    if (const toml::node* a = t.get("arrows")) {
      const toml::table* at = a->as_table();
      if (!at || !only(*at, {"left", "right"})) return error.empty() ? fail("arrows must be { left, right }") : false;
      if (!image(at->get("left"), "arrows.left", left) || !image(at->get("right"), "arrows.right", right))
        return false;
    }
    // Has to come before the colours, because colour() writes straight into the record and leaves
    // zeros for the ones not given.
    r.b.assign(res::resourceSize(kind, uint32_t(count)), 0);
    r.u8(res::kKind, kind);
    r.u8(res::kPlacement, flags);
    if (!colour(t, "fill", r, l::kFillAlpha) || !colour(t, "selection", r, l::kSelectionAlpha) ||
        !colour(t, "disabled", r, l::kDisabledAlpha))
      return false;
    r.u16(l::kFont, f);
    r.u8(l::kFontAlpha, fontAlpha);
    r.u16(l::kDisabledFont, df);
    r.u8(l::kDisabledFontAlpha, disabledFontAlpha);
    for (uint32_t i = 0; i < 8; ++i) r.u16(l::kFrame + 2 * i, frame[i]);
    r.u8(l::kFrameAlpha, frameAlpha);
    r.u16(l::kArrowLeft, left);
    r.u16(l::kArrowRight, right);
    r.u16(l::kCount, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
      item = "item " + std::to_string(i + 1);
      const toml::table* it = items->get(i)->as_table();
      if (!it) return fail("must be a table");
      // Items follow the header without gaps, each kItemSize bytes long, so the offset of item i
      // is a plain multiple.
      if (!listItem(kind, *it, r, uint32_t(l::kItems + l::kItemSize * i))) return false;
    }
    item.clear();
    return true;
  }

  // Picks the encoder by kind. out is replaced only after the whole menu has passed, so a failure
  // leaves it as it was.
  bool write(const toml::table& t, std::vector<uint8_t>& out) {
    auto k = t["kind"].value<std::string>();
    const KindName* kind = nullptr;
    for (const KindName& n : kKindNames)
      if (k && *k == n.name) kind = &n;
    if (!kind) return fail("kind must be quick, bar, popup, button_bar or full_screen");
    Record r;
    // The three kinds not named here, bar, popup and full_screen, share list().
    const bool ok = kind->kind == res::kKindQuick       ? quick(t, r)
                    : kind->kind == res::kKindButtonBar ? buttons(t, r)
                                                        : list(kind->kind, t, r);
    if (!ok) return false;
    out = std::move(r.b);
    return true;
  }
};

// The ids of every [[menu]] of the sources that can be read.
std::set<uint16_t> menuIds(const Sources& sources, const DataSetIndex& index) {
  // Collected ahead of the writing so that submenus can refer to menus in any order and across
  // sources.
  std::set<uint16_t> ids;
  for (const auto& [name, root] : sources) {
    (void)name;
    const toml::array* a = (*root)["menu"].as_array();
    if (!a) continue;
    for (const toml::node& n : *a) {
      uint16_t id = 0;
      const toml::node* idNode = n.is_table() ? n.as_table()->get("id") : nullptr;
      // An entry without a usable id is passed over without a message here. buildMenus() reports
      // it when it gets to that menu.
      if (idNode && resolve(index, *idNode, id)) ids.insert(id);
    }
  }
  return ids;
}
}  // namespace

// Appends one resource to items for each [[menu]] of root and stops at the first error. Menus
// finished before the error stay in items. A root without menus is a success. error must be empty
// on entry, since the writer takes any text in it for a message already given.
bool buildMenus(const toml::table& root, const Sources& sources, const DataSetIndex& index,
                const vtlayout::Source* layout, std::vector<ResourceItem>& items, std::string& error) {
  const toml::node* n = root.get("menu");
  if (!n) return true;
  const toml::array* menus = n->as_array();
  if (!menus) {
    error = "menus must be written [[menu]]";
    return false;
  }
  const std::set<uint16_t> known = menuIds(sources, index);
  for (size_t i = 0; i < menus->size(); ++i) {
    // Until the id is known, messages count menus from 1 in source order. The label changes to the
    // id below.
    MenuWriter w{index, layout, known, error, "menu number " + std::to_string(i + 1), {}};
    const toml::table* t = menus->get(i)->as_table();
    if (!t) return w.fail("must be a table");
    const toml::node* idNode = t->get("id");
    ResourceItem it;
    it.type = kTypeMenu;
    if (!idNode || !resolve(index, *idNode, it.id))
      return w.fail("needs its id: a name of the data set's [ids] or a number below 65535");
    w.menu = "menu " + std::to_string(it.id);
    // The name is added only when the source gave the id as one; a numeric id stands alone.
    if (auto name = idNode->value<std::string>()) w.menu += " ('" + *name + "')";
    if (!w.write(*t, it.data)) return false;
    // items may already hold resources from elsewhere, and those are compared too. Only menus
    // count, so another type of resource may have the same id.
    for (const ResourceItem& other : items)
      if (other.type == kTypeMenu && other.id == it.id) return w.fail("a second menu has this id");
    items.push_back(std::move(it));
  }
  return true;
}

// Reads a resource back into text lines, one for the menu and one for each item or soft key. Lines
// are added as the reading goes on, so when an item is cut off, the lines before it are already in
// the vector although the result is false.
bool describeMenu(const uint8_t* data, size_t size, std::vector<std::string>& lines, std::string& error) {
  KRCursor in(data, size);
  const uint8_t kind = in.u8();
  const uint8_t place = in.u8();
  // A null name stands for two failures, a resource too short for its first two bytes and an
  // unknown kind. ok() tells them apart for the message.
  const char* name = in.ok() ? kindName(kind) : nullptr;
  if (!name) {
    error = in.ok() ? "kind " + std::to_string(kind) + " is no menu kind" : "shorter than its header";
    return false;
  }
  auto hex = [](uint32_t v) {
    // Enough for the 8-bit and 16-bit values passed here: "0xFFFF" with its terminator takes 7
    // characters.
    char b[8];
    std::snprintf(b, sizeof b, "0x%X", v);
    return std::string(b);
  };
  if (kind == res::kKindQuick) {
    if (size < res::quick::kSize) {
      error = "a quick menu holds " + std::to_string(res::quick::kSize) + " bytes";
      return false;
    }
    lines.push_back("  quick, place " + hex(place));
    for (int n = 0; n < 2; ++n) {
      const uint8_t* k = data + (n == 0 ? res::quick::kLeftKey : res::quick::kRightKey);
      const uint16_t textId = be::u16(k + res::quick::kText), command = be::u16(k + res::quick::kCommand);
      // quick() stores 0xFFFF in both fields for a key that is not there. One of them is enough to
      // call the key absent here.
      const bool present = textId != 0xFFFF && command != 0xFFFF;
      lines.push_back(std::string("    ") + (n == 0 ? "left" : "right") + ": " +
                      (present ? ((k[res::quick::kFlags] & res::quick::kFlagSubmenu) ? "submenu " : "command ") +
                                     std::to_string(command) + " text " + std::to_string(textId)
                               : std::string("absent")));
    }
    return true;
  }
  // Button bars differ from the list kinds in where the count and the items lie and in the item
  // size. With these three values chosen, one loop serves both.
  const bool buttons = kind == res::kKindButtonBar;
  const uint32_t countAt = buttons ? res::buttons::kCount : res::list::kCount;
  const uint32_t first = buttons ? res::buttons::kItems : res::list::kItems;
  const uint32_t stride = buttons ? res::buttons::kItemSize : res::list::kItemSize;
  // Checked before the count is read, since the count lies inside the header.
  if (size < first) {
    error = "shorter than its header";
    return false;
  }
  const uint16_t count = be::u16(data + countAt);
  lines.push_back("  " + std::string(name) + ", place " + hex(place) + ", " + std::to_string(count) + " items");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = first + size_t(stride) * i;
    // The count comes from the resource and may promise more than it holds, so each item must fit
    // completely before it is read. Bytes after the last item are not reported.
    if (at + stride > size) {
      error = "item " + std::to_string(i + 1) + " of " + std::to_string(count) + " runs past the resource";
      return false;
    }
    // This relies on both item layouts starting with id, text and flags as three 16-bit fields. If
    // one of them changes, this line has to follow. For an image item of a list, the number
    // printed as text is its image id.
    lines.push_back("    " + std::to_string(be::u16(data + at)) + " text " + std::to_string(be::u16(data + at + 2)) +
                    " flags " + hex(be::u16(data + at + 4)));
  }
  return true;
}

}  // namespace vtdata
