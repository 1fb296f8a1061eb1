// [[form]] entries into "qFRM" resources.
//
//   [[form]]
//   id = 9000                        or a name of [ids]
//   frame = [8 images]               top-left, top, top-right, right,
//                                    bottom-right, bottom, bottom-left, left
//   frame_alpha = 255                (alphas are 255 when absent)
//   title_bar = [left, middle, right], title_bar_alpha, title_font,
//   title_text_alpha, title = "string name or id"
//   background_alpha, colour = "#1E2A78" or [r, g, b], focus_alpha,
//   focus_colour
//   width = "layout entry"           the content width (required)
//   height = "layout entry"|"auto"   absent: auto height
//   menu = 12, fixed = true, padding = "layout entry", focus = "gadget"
//   data = [bytes]                   form-specific data for the form's code
//   [form.full_screen]               the full-screen frame: title_tile,
//   title_alpha, background_tile, left_button and right_button tables
//   (command, text, font, alpha, normal = [3], pressed = [3])
//   [[form.gadget]]                  the gadget records, in order
//   kind = "button", id = 3, name = "press"
//   x = "layout entry" | "start" | "half" | "full"
//     | { anchor = "gadget", edge = "left"|"centre"|"right", offset = "layout entry" }
//   y = the same, edges "top"|"middle"|"bottom"
//   align = "left"|"centre"|"right"
//   neighbours = { up = "gadget", right = ..., down = ..., left = ... }
//   then the kind's fields (the tables below); a group's children are
//   [[form.gadget.gadget]] entries.
// Images, glyph sets and strings are names of the data set's [ids] or
// numbers; layout values are names of the layout source or its indexes.
#include "tools/vtdata/vtdata_forms.h"

#include <span>

#include "host/host.h"

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_template.h"

namespace vtdata {

namespace {
namespace rec = krf_record;
namespace frm = krf_form_resource;

// The most groups one inside the other that a form may hold.
constexpr int kMaxGroupDepth = 8;

// Field types: a string id, an image (blob) id, a glyph set (its first
// glyph), an alpha, plain numbers, any id (name or number), a layout index
// kept (0xFFFF when absent or "auto") or mapped (required), a colour, an
// alpha-and-colour pair (the alpha byte, then red, green, blue), and one bit
// of a flags byte.
enum class T : uint8_t { String, Image, Font, Alpha, U8, U16, U32, Id, Kept, Mapped, Colour, Pair, Flag };

// Describes how one TOML key maps to bytes of a record. The tables of these rows are the whole
// schema: fields() walks them to write values, and onlyKeys() walks the same rows to refuse
// unknown keys, so adding a row both permits a key and encodes it.
struct Field {
  const char* key;
  // Counted from the start of the record, or from the base that fields() is given when the table
  // describes a block repeated inside a larger one.
  uint32_t offset;
  T type;
  uint8_t count = 1;  // consecutive values of the type
  uint32_t def = 0;   // the value when absent (Alpha, U8, U16, U32, Id); Flag: its bit
};

// Gives the bytes one value of a type takes, which is also the step between the values of a list
// field. The 16-bit types (ids, images, fonts, layout indexes) fall to the default, so a new type
// of another size needs its own case here as well as in FormWriter::one().
uint32_t width(T t) {
  switch (t) {
    case T::Alpha:
    case T::U8:
    case T::Flag: return 1;
    case T::U32:
    case T::Pair: return 4;
    case T::Colour: return 3;
    default: return 2;
  }
}

using Fields = std::span<const Field>;

// Each image list takes three ids of two bytes, so normal[1] lands two bytes after normal[0]. The
// spinner uses this table too, so a change here changes both records.
const Field kButton[] = {
    {"caption", rec::button::kCaption, T::String},      {"normal", rec::button::kNormal, T::Image, 3},
    {"normal_alpha", rec::button::kNormalAlpha, T::Alpha, 1, 255},
    {"pressed", rec::button::kPressed, T::Image, 3},    {"pressed_alpha", rec::button::kPressedAlpha, T::Alpha, 1, 255},
    {"focused", rec::button::kFocused, T::Image, 3},    {"focused_alpha", rec::button::kFocusedAlpha, T::Alpha, 1, 255},
    {"font", rec::button::kFont, T::Font},              {"min_width", rec::button::kMinWidth, T::Kept},
};
// Holds just what a spinner adds to the button's fields; it is reached through Kind::extra.
const Field kSpinner[] = {{"last_item", rec::spinner::kLastItem, T::U8}};
// The alphas here fall back to 255, while the images become 0xFFFF when left out. key_step is a
// plain byte whose default is 25.
const Field kSlider[] = {
    {"track", rec::slider::kTrack, T::Image},
    {"track_alpha", rec::slider::kTrackAlpha, T::Alpha, 1, 255},
    {"focused_track", rec::slider::kFocusedTrack, T::Image},
    {"focused_track_alpha", rec::slider::kFocusedTrackAlpha, T::Alpha, 1, 255},
    {"thumb", rec::slider::kThumb, T::Image},
    {"key_step", rec::slider::kKeyStep, T::U8, 1, 25},
};
const Field kLabel[] = {
    {"caption", rec::label::kCaption, T::String},
    {"width", rec::label::kWidth, T::Kept},
    {"height", rec::label::kHeight, T::Kept},
    {"font", rec::label::kFont, T::Font},
};
// group may be given as 0xFFFF explicitly, since U16 takes the full 16-bit range, and that equals
// leaving it out. slide is not a byte of its own: it sets bit 0x01 of the flags byte and leaves
// the other bits as they are.
const Field kCheckbox[] = {
    {"caption", rec::checkbox::kCaption, T::String},
    {"group", rec::checkbox::kGroup, T::U16, 1, 0xFFFF},
    {"images", rec::checkbox::kImages, T::Image, 2},
    {"alpha", rec::checkbox::kAlpha, T::Alpha, 1, 255},
    {"focused_images", rec::checkbox::kFocusedImages, T::Image, 2},
    {"focused_alpha", rec::checkbox::kFocusedAlpha, T::Alpha, 1, 255},
    {"spacing", rec::checkbox::kSpacing, T::Kept},
    {"text_width", rec::checkbox::kTextWidth, T::Kept},
    {"height", rec::checkbox::kHeight, T::Kept},
    {"font", rec::checkbox::kFont, T::Font},
    {"slide", rec::checkbox::kFlags, T::Flag, 1, 0x01},
};
// width is Mapped, so a text entry without a layout entry for it is refused, whereas most optional
// sizes in the other tables become 0xFFFF. An absent max_length or options is written as 0.
const Field kTextEntry[] = {
    {"text", rec::text_entry::kText, T::String},
    {"max_length", rec::text_entry::kMaxLength, T::U16},
    {"width", rec::text_entry::kWidth, T::Mapped},
    {"frame", rec::text_entry::kFrame, T::Image, 3},
    {"frame_alpha", rec::text_entry::kFrameAlpha, T::Alpha, 1, 255},
    {"focused_frame", rec::text_entry::kFocusedFrame, T::Image, 3},
    {"focused_frame_alpha", rec::text_entry::kFocusedFrameAlpha, T::Alpha, 1, 255},
    {"caret", rec::text_entry::kCaret, T::Image},
    {"options", rec::text_entry::kOptions, T::U8},
    {"font", rec::text_entry::kFont, T::Font},
};
// The keys themselves are not in this table: record() encodes them through entries() and appends
// them. An absent columns or rows is 0, and then a keyboard that has keys fails the range check in
// record(). label_font is not one of the key names that one() remembers for the glyph check.
const Field kKeyboard[] = {
    {"columns", rec::keyboard::kColumns, T::U8},
    {"rows", rec::keyboard::kRows, T::U8},
    {"cell_width", rec::keyboard::kCellWidth, T::Mapped},
    {"cell_height", rec::keyboard::kCellHeight, T::Mapped},
    {"label_font", rec::keyboard::kLabelFont, T::Font},
};
const Field kGraphic[] = {
    {"image", rec::graphic::kImage, T::Image},
    {"alpha", rec::graphic::kAlpha, T::Alpha, 1, 255},
    {"width", rec::graphic::kWidth, T::Kept},
    {"height", rec::graphic::kHeight, T::Kept},
};
// colours is three colours of three bytes each, at offsets 0, 3 and 6 from kColours. Both captions
// are checked against the font's glyphs by drawnFields(); the url string is not, because its key
// is not among those one() collects.
const Field kUrl[] = {
    {"width", rec::url::kWidth, T::Kept},     {"font", rec::url::kFont, T::Font},
    {"colours", rec::url::kColours, T::Colour, 3}, {"caption", rec::url::kCaption, T::String},
    {"url", rec::url::kUrl, T::String},       {"alt_caption", rec::url::kAltCaption, T::String},
};
// The list's pairs: frame, background, selection; after the arrows, the
// scroll bar's track and thumb.
const Field kList[] = {
    {"width", rec::list::kWidth, T::Mapped},
    {"height", rec::list::kHeight, T::Mapped},
    {"frame", rec::list::kPairs, T::Pair},
    {"background", rec::list::kPairs + 4, T::Pair},
    {"selection", rec::list::kPairs + 8, T::Pair},
    {"scroll_bar", rec::list::kByte38, T::Flag, 1, 0x02},
    {"item_height", rec::list::kLayout39, T::Kept},
    {"arrows", rec::list::kImages, T::Image, 4},
    {"arrow_alpha", rec::list::kByte49, T::Alpha, 1, 255},
    {"track", rec::list::kPairs2, T::Pair},
    {"thumb", rec::list::kPairs2 + 4, T::Pair},
};
// start is the one 32-bit number in these tables, so it takes four bytes. token and format must be
// known strings, but their characters are not compared with the font.
const Field kTimer[] = {
    {"width", rec::timer::kWidth, T::Kept},   {"height", rec::timer::kHeight, T::Kept},
    {"font", rec::timer::kFont, T::Font},     {"start", rec::timer::kStart, T::U32},
    {"count_up", rec::timer::kFlags, T::Flag, 1, 0x01}, {"token", rec::timer::kToken, T::String},
    {"format", rec::timer::kFormat, T::String},
};
// The scrolling text's pairs: frame, background; after the arrows, the
// scroll bar's track and thumb.
const Field kScrollText[] = {
    {"text", rec::scroll_text::kText, T::String},
    {"width", rec::scroll_text::kWidth, T::Kept},
    {"height", rec::scroll_text::kHeight, T::Kept},
    {"font", rec::scroll_text::kFont, T::Font},
    {"frame", rec::scroll_text::kPairs, T::Pair},
    {"background", rec::scroll_text::kPairs + 4, T::Pair},
    {"arrows", rec::scroll_text::kImages, T::Image, 4},
    {"arrow_alpha", rec::scroll_text::kAlpha, T::Alpha, 1, 255},
    {"track", rec::scroll_text::kPair3, T::Pair},
    {"thumb", rec::scroll_text::kPair4, T::Pair},
};
// visible_rows defaults to 1 because record() refuses 0. pairs takes three groups of four bytes,
// 12 in all, each an alpha followed by red, green and blue. The columns are encoded apart, by
// entries() and column().
const Field kTable[] = {
    {"width", rec::table::kWidth, T::Mapped},   {"height", rec::table::kHeight, T::Kept},
    {"pairs", rec::table::kPairs, T::Pair, 3},  {"images", rec::table::kImages, T::Image, 4},
    {"alpha", rec::table::kAlpha, T::Alpha, 1, 255}, {"pair3", rec::table::kPair3, T::Pair},
    {"pair4", rec::table::kPair4, T::Pair},     {"scroll_bar", rec::table::kFlags, T::Flag, 1, 0x02},
    {"visible_rows", rec::table::kVisibleRows, T::U8, 1, 1}, {"font", rec::table::kFont, T::Font},
};
// background_alpha is the exception among the alphas of these tables: its default is 0, not 255,
// so a group that says nothing of a background gets alpha 0 and colour 0. The child count is not a
// field here, since record() fills it in once the children are written.
const Field kGroup[] = {
    {"frame", rec::group::kFrame, T::Image, 8},
    {"frame_alpha", rec::group::kFrameAlpha, T::Alpha, 1, 255},
    {"caption_font", rec::group::kCaptionFont, T::Font},
    {"caption_alpha", rec::group::kCaptionAlpha, T::Alpha, 1, 255},
    {"caption", rec::group::kCaption, T::String},
    {"background_alpha", rec::group::kBackgroundAlpha, T::Alpha, 1, 0},
    {"background", rec::group::kBackground, T::Colour},
    {"width", rec::group::kWidth, T::Kept},
    {"height", rec::group::kHeight, T::Kept},
};
// The three images are written from kLeft onward in steps of two bytes, so the record must keep
// its image ids next to each other in that order.
const Field kDivider[] = {
    {"images", rec::divider::kLeft, T::Image, 3},
    {"alpha", rec::divider::kAlpha, T::Alpha, 1, 255},
};

// Ties a kind's TOML name to its record byte and its field tables. extra lets a kind reuse
// another's table and add to it: the spinner is kButton followed by kSpinner. The spans point at
// the static tables above and own nothing.
struct Kind {
  const char* name;
  uint8_t kind;
  Fields fields;
  Fields extra = {};
};
// This table serves both directions: record() finds a kind by name, and gadgetKindName() finds the
// name by number. FormLister::list() turns that name into a string without a null test, so each
// number from 1 to kKRFGadgetKindLast needs a row here.
const Kind kKinds[] = {
    {"button", kKRFGadgetKindButton, kButton},
    {"slider", kKRFGadgetKindSliderbar, kSlider},
    {"label", kKRFGadgetKindLabel, kLabel},
    {"checkbox", kKRFGadgetKindCheckbox, kCheckbox},
    {"text_entry", kKRFGadgetKindTextEntry, kTextEntry},
    {"keyboard", kKRFGadgetKindKeyboard, kKeyboard},
    {"graphic", kKRFGadgetKindGraphic, kGraphic},
    {"url", kKRFGadgetKindURL, kUrl},
    {"list", kKRFGadgetKindList, kList},
    {"timer", kKRFGadgetKindTimer, kTimer},
    {"scroll_text", kKRFGadgetKindScrollText, kScrollText},
    {"table", kKRFGadgetKindTable, kTable},
    {"spinner", kKRFGadgetKindSpinner, kButton, kSpinner},
    {"group", kKRFGadgetKindGroup, kGroup},
    {"divider", kKRFGadgetKindDivider, kDivider},
};

// Of these, just width must be present; height may be left out or "auto" and is then 0xFFFF. The
// keys that need more than a plain value (id, fixed, padding, focus, data and the nested tables)
// are handled by write() and buildForms().
const Field kForm[] = {
    {"frame", frm::kFrameImages, T::Image, 8},
    {"frame_alpha", frm::kFrameAlpha, T::Alpha, 1, 255},
    {"title_bar", frm::kTitleImages, T::Image, 3},
    {"title_bar_alpha", frm::kTitleAlpha, T::Alpha, 1, 255},
    {"title_font", frm::kTitleFont, T::Font},
    {"title_text_alpha", frm::kTitleTextAlpha, T::Alpha, 1, 255},
    {"title", frm::kTitleString, T::String},
    {"background_alpha", frm::kBackgroundAlpha, T::Alpha, 1, 255},
    {"colour", frm::kColour, T::Colour},
    {"focus_alpha", frm::kFocusAlpha, T::Alpha, 1, 255},
    {"focus_colour", frm::kFocusColour, T::Colour},
    {"width", frm::kContentWidth, T::Mapped},
    {"height", frm::kContentHeight, T::Kept},
    {"menu", frm::kMenu, T::Id, 1, 0xFFFF},
};
// Offsets count from the start of the full-screen block, not from the form's header, because
// write() fills a separate buffer for it. The two buttons inside the block use kCaptionButton.
const Field kFullScreen[] = {
    {"title_tile", frm::iform::kTitleTile, T::Image},
    {"title_alpha", frm::iform::kTitleAlpha, T::Alpha, 1, 255},
    {"background_tile", frm::iform::kBackgroundTile, T::Image},
};
// Offsets are relative to one button; write() adds the button's base, so the same rows fill the
// left and the right one. An absent command becomes 0, unlike the form's menu, which becomes
// 0xFFFF.
const Field kCaptionButton[] = {
    {"command", frm::iform::kCommand, T::Id, 1, 0},
    {"text", frm::iform::kText, T::String},
    {"font", frm::iform::kFont, T::Font},
    {"alpha", frm::iform::kAlpha, T::Alpha, 1, 255},
    {"normal", frm::iform::kNormal, T::Image, 3},
    {"pressed", frm::iform::kPressed, T::Image, 3},
};

// A big-endian byte buffer of a fixed size; a write past its end is noted.
struct Bytes {
  // Zero-filled at construction, and code below counts on it: values that are not written, such as
  // the placement mode of an unanchored gadget or a flag that is false, stay 0.
  std::vector<uint8_t> b;
  // Once set it stays set, so a caller can make many writes and test it a single time at the end.
  bool overflow = false;
  explicit Bytes(size_t n) : b(n, 0) {}
  // Writes the low n bytes of v, highest first. With n = 2, 0x1234 becomes 12 34; with n = 3,
  // 0x1E2A78 becomes 1E 2A 78. A write that would pass the end is dropped whole rather than cut
  // short.
  void put(uint32_t off, uint32_t v, uint32_t n) {
    if (size_t(off) + n > b.size()) {
      overflow = true;
      return;
    }
    for (uint32_t i = 0; i < n; ++i) b[off + i] = uint8_t(v >> (8 * (n - 1 - i)));
  }
  void u8(uint32_t off, uint32_t v) { put(off, v, 1); }
  void u16(uint32_t off, uint32_t v) { put(off, v, 2); }
};

}  // namespace

// Resolves a key to an id. A name in the map wins over a number, so an entry that is itself called
// "12" gives its own value and not 12. On failure out is left untouched.
bool lookupId(const std::map<std::string, uint16_t>& names, const std::string& key, uint16_t& out) {
  if (auto it = names.find(key); it != names.end()) {
    out = it->second;
    return true;
  }
  // At most five decimal digits are let through, which keeps std::stoul from throwing on a bad or
  // overlong text: the largest value it can see is 99999. Leading zeros are harmless, as "00012"
  // is read as decimal 12.
  if (!key.empty() && key.size() <= 5 && key.find_first_not_of("0123456789") == std::string::npos) {
    unsigned long v = std::stoul(key);
    // 0xFFFF marks an absent id in the records, so 65534 is the highest number accepted and
    // "65535" is not an id.
    if (v < 0xFFFF) {
      out = uint16_t(v);
      return true;
    }
  }
  return false;
}

namespace {
// Counts the bytes that start a character and skips UTF-8 continuation bytes, which have the form
// 10xxxxxx. For "é", the bytes C3 A9, only C3 counts, giving 1.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if ((uint8_t(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Turns one [[form]] table into resource bytes. write() drives it: collect() first registers the
// gadgets, then list() and record() encode them, with one() writing the single values. Each method
// returns false after fail() has set the error, and callers pass that straight up. The maps and
// counters belong to one form, so a new writer is needed for the next.
struct FormWriter {
  FormWriter(const DataSetIndex& i, const vtlayout::Source& l, std::string& e, std::string f)
      : index(i), layout(l), error(e), form(std::move(f)) {}

  // These references are borrowed from the caller, so the index, the layout source and the error
  // string must outlive the writer.
  const DataSetIndex& index;
  const vtlayout::Source& layout;
  std::string& error;
  std::string form;    // "form 9000"
  std::string gadget;  // "gadget 'press' (3)", empty outside the gadgets

  // What a name refers to: the id goes into the record, and the ordinal tells whether the gadget
  // is read before another one.
  struct Known {
    uint16_t id;
    int ordinal;
  };
  // Filled by collect() before anything is encoded, so that a neighbour or the focus may name a
  // gadget that appears further down.
  std::map<std::string, Known> names;
  std::map<uint16_t, int> ids;  // gadget id -> reading order
  int current = 0;             // reading order of the gadget being written
  int nextOrdinal = 0;          // of the next gadget collect() meets
  int ordinal = 0;              // of the next gadget list() writes
  // The font and the texts of the record being written, for drawn().
  uint16_t drawnFont = 0xFFFF;
  // Several texts can belong to one record, as with a url's caption and alt_caption. The first
  // part is already worded for the error message.
  std::vector<std::pair<std::string, uint16_t>> drawnTexts;  // key, string id

  // Puts the form and, inside a gadget, its label in front of the message, as in "form 9000,
  // gadget 'press' (3): ...". It returns false so that callers can write return fail(...).
  bool fail(const std::string& message) {
    error = form + (gadget.empty() ? "" : ", " + gadget) + ": " + message;
    return false;
  }

  // Words a value for messages: texts in quotes, whole numbers as they are. Other types, such as
  // tables or booleans, get a general phrase.
  static std::string show(const toml::node& n) {
    if (auto s = n.value<std::string>()) return "'" + *s + "'";
    if (auto v = n.value_exact<int64_t>()) return std::to_string(*v);
    return "that value";
  }

  // Reads a whole number between lo and hi, both included. A null node fails like a wrong value,
  // so passing the result of get() directly makes the key required; callers with an optional key
  // test for it first and keep their default. Floats and booleans are refused because value_exact
  // does not convert.
  bool integer(const toml::node* n, const std::string& key, int64_t lo, int64_t hi, int64_t& out) {
    auto v = n ? n->value_exact<int64_t>() : std::nullopt;
    if (!v || *v < lo || *v > hi)
      return fail(key + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = *v;
    return true;
  }

  // A data-set id: a name of the index's [ids] or a number below 0xFFFF.
  bool dataId(const toml::node& n, const std::string& key, uint16_t& out) {
    if (auto s = n.value<std::string>()) {
      if (lookupId(index.names, *s, out)) return true;
      return fail(key + ": '" + *s + "' is no id of the data set's [ids]");
    }
    int64_t v = 0;
    // The limit is 0xFFFE, the same as lookupId() sets for numbers written as text, so 0xFFFF
    // stays free to mean none.
    if (!integer(&n, key, 0, 0xFFFE, v)) return false;
    out = uint16_t(v);
    return true;
  }

  // Takes a layout entry by name or by index and yields its index. A bare number must lie inside
  // the table and also be named in the layout source, so an index that the source does not define
  // cannot slip into a form.
  bool layoutIndex(const toml::node& n, const std::string& key, uint16_t& out) {
    if (auto s = n.value<std::string>()) {
      if (const vtlayout::Entry* e = layout.find(*s)) {
        out = e->index;
        return true;
      }
      return fail(key + ": '" + *s + "' is no entry of the layout source");
    }
    auto v = n.value_exact<int64_t>();
    if (!v) return fail(key + " must name a layout entry");
    if (*v < 0 || *v >= vtlayout::kTableSize)
      return fail(key + ": layout index " + std::to_string(*v) + " lies outside the " +
                  std::to_string(vtlayout::kTableSize) + "-entry table");
    if (!layout.findIndex(uint16_t(*v)))
      return fail(key + ": layout index " + std::to_string(*v) + " is not named in the layout source");
    out = uint16_t(*v);
    return true;
  }

  // Both notations give 0xRRGGBB: "#1E2A78" is parsed as hexadecimal, and [30, 42, 120] is shifted
  // together to the same 0x1E2A78. A text of the wrong shape, or a list without exactly three
  // items, drops to the final error.
  bool colour(const toml::node& n, const std::string& key, uint32_t& rgb) {
    if (auto s = n.value<std::string>()) {
      if (s->size() == 7 && (*s)[0] == '#' && s->find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        rgb = uint32_t(std::stoul(s->substr(1), nullptr, 16));
        return true;
      }
    } else if (const toml::array* a = n.as_array(); a && a->size() == 3) {
      rgb = 0;
      for (size_t i = 0; i < 3; ++i) {
        auto c = a->get(i)->value_exact<int64_t>();
        if (!c || *c < 0 || *c > 255) return fail(key + " must be \"#RRGGBB\" or [red, green, blue] of 0 to 255");
        rgb = (rgb << 8) | uint32_t(*c);
      }
      return true;
    }
    return fail(key + " must be \"#RRGGBB\" or [red, green, blue] of 0 to 255");
  }

  // A gadget named by the form (name or id); `anchor` asks for one read
  // before the gadget being written.
  bool gadgetRef(const toml::node& n, const std::string& key, bool anchor, uint16_t& out) {
    // Becomes the reading order of the gadget found, which is compared with current below.
    int at = -1;
    std::string shown = show(n);
    // A text is looked up as a gadget name and nothing else, so "3" means a gadget called 3, not
    // the one with id 3; an id must be written as a number.
    if (auto s = n.value<std::string>()) {
      auto it = names.find(*s);
      if (it == names.end()) return fail(key + ": no gadget of this form is named '" + *s + "'");
      out = it->second.id;
      at = it->second.ordinal;
    } else {
      int64_t v = 0;
      if (!integer(&n, key, 0, 0xFFFE, v)) return false;
      auto it = ids.find(uint16_t(v));
      if (it == ids.end()) return fail(key + ": no gadget of this form has id " + std::to_string(v));
      out = uint16_t(v);
      at = it->second;
    }
    // An equal ordinal is refused too, so a gadget cannot anchor to itself. The gadget at order 2
    // may anchor to 0 or 1. A child may anchor to its own group, since the group is numbered
    // before its children. Neighbours and focus pass anchor = false and may point anywhere in the
    // form.
    if (anchor && at >= current)
      return fail(key + ": anchors to " + shown + ", which is not read before it (an anchor must come earlier)");
    return true;
  }

  // Encodes one value of a field at off, or its absent form when n is null. fields() calls it for
  // both cases, so the absent value is written out explicitly instead of being left at the
  // buffer's 0. key is the name for messages and, for fonts and texts, also decides what is
  // remembered for drawnFields().
  bool one(const toml::node* n, const Field& f, const std::string& key, Bytes& b, uint32_t off) {
    // The value of an absent string, image, font or layout entry. The Id case replaces it with the
    // field's own default.
    uint16_t v16 = 0xFFFF;
    switch (f.type) {
      case T::String:
      case T::Image:
      case T::Font: {
        if (n) {
          if (!dataId(*n, key, v16)) return false;
          const char* what = f.type == T::String ? "a string with a text in the data set's string sets"
                             : f.type == T::Image ? "an image of the data set's sprite sets ([[sprites]])"
                                                  : "the first glyph of a glyph set of the data set ([[font]])";
          const std::set<uint16_t>& set =
              f.type == T::String ? index.strings : f.type == T::Image ? index.images : index.fonts;
          // Resolving the id is not enough: it must also be of the right sort. An image's id given
          // for a caption is a valid number but is missing from index.strings, and is refused
          // here.
          if (!set.count(v16)) return fail(key + ": " + std::to_string(v16) + (n->is_string() ? " (" + show(*n) + ")" : "") + " is not " + what);
          // Only these two keys name the font that draws a record's text. If a record gave both,
          // the one written last would count.
          if (f.type == T::Font && (key == "font" || key == "caption_font")) drawnFont = v16;
          if (f.type == T::String && (key == "caption" || key == "text" || key == "alt_caption"))
            drawnTexts.push_back({key + " " + std::to_string(v16) + (n->is_string() ? " (" + show(*n) + ")" : ""), v16});
        }
        b.u16(off, v16);
        return true;
      }
      case T::Id:
        v16 = uint16_t(f.def);
        if (n && !dataId(*n, key, v16)) return false;
        b.u16(off, v16);
        return true;
      case T::Alpha:
      case T::U8:
      case T::U16:
      case T::U32: {
        // Held in 64 bits so that the whole U32 range, up to 0xFFFFFFFF, passes the range check
        // unharmed before it is narrowed.
        int64_t v = f.def;
        const int64_t hi = f.type == T::U16 ? 0xFFFF : f.type == T::U32 ? 0xFFFFFFFFll : 255;
        if (n && !integer(n, key, 0, hi, v)) return false;
        b.put(off, uint32_t(v), width(f.type));
        return true;
      }
      case T::Kept:
        // A missing key and the text "auto" both keep 0xFFFF; any other value must resolve through
        // layoutIndex().
        if (n && n->value<std::string>() != std::optional<std::string>("auto") && !layoutIndex(*n, key, v16))
          return false;
        b.u16(off, v16);
        return true;
      case T::Mapped:
        // "auto" is refused along with absence, because it would need 0xFFFF, which this type does
        // not permit.
        if (!n || n->value<std::string>() == std::optional<std::string>("auto"))
          return fail(key + " needs a layout entry (this field is always looked up)");
        if (!layoutIndex(*n, key, v16)) return false;
        b.u16(off, v16);
        return true;
      case T::Colour: {
        uint32_t rgb = 0;
        if (n && !colour(*n, key, rgb)) return false;
        b.put(off, rgb, 3);
        return true;
      }
      case T::Pair: {
        // An absent pair, or one that gives neither part, is four zero bytes. The alpha default
        // here is 0, unlike most Alpha fields, so a pair that sets just a colour is written with
        // alpha 0.
        uint32_t rgb = 0;
        int64_t alpha = 0;
        if (n) {
          const toml::table* t = n->as_table();
          if (!t) return fail(key + " must be { alpha = 0..255, colour = \"#RRGGBB\" }");
          if (t->get("alpha") && !integer(t->get("alpha"), key + ".alpha", 0, 255, alpha)) return false;
          if (t->get("colour") && !colour(*t->get("colour"), key + ".colour", rgb)) return false;
        }
        b.u8(off, uint32_t(alpha));
        b.put(off + 1, rgb, 3);
        return true;
      }
      case T::Flag:
        if (n) {
          auto on = n->value_exact<bool>();
          if (!on) return fail(key + " must be true or false");
          // Reads the byte back and adds the bit, so several flags can share one byte. The size
          // test protects the read; if off is past the end, u8() notes the overflow. A false or
          // absent flag writes nothing, which leaves the bit as it was.
          if (*on) b.u8(off, (off < b.b.size() ? b.b[off] : 0) | f.def);
        }
        return true;
    }
    return true;
  }

  // Writes a table of fields from t into b, absent ones included. It does not look for unknown
  // keys; callers run onlyKeys() for that. base shifts all offsets, for a block that sits inside a
  // larger buffer.
  bool fields(const toml::table& t, Fields list, Bytes& b, uint32_t base = 0) {
    for (const Field& f : list) {
      const toml::node* n = t.get(f.key);
      if (f.count == 1) {
        if (!one(n, f, f.key, b, base + f.offset)) return false;
        continue;
      }
      const toml::array* a = n ? n->as_array() : nullptr;
      // A list is complete or absent: two images for a field of three are refused, since there is
      // no way to tell which was left out.
      if (n && (!a || a->size() != f.count))
        return fail(std::string(f.key) + " must list " + std::to_string(f.count) + " values");
      for (uint32_t i = 0; i < f.count; ++i) {
        const std::string key = std::string(f.key) + "[" + std::to_string(i) + "]";
        // With the list absent, each slot still gets its absent value, so a missing three-image
        // list writes 0xFFFF three times. Slots are packed by width(): 2 bytes apart for images, 3
        // for colours, 4 for pairs.
        if (!one(a ? a->get(i) : nullptr, f, key, b, base + f.offset + i * width(f.type))) return false;
      }
    }
    return true;
  }

  // The fields of a record whose texts its font draws: every character of
  // its caption or text must be a glyph of that font.
  bool drawnFields(const toml::table& t, std::initializer_list<Fields> lists, Bytes& b, uint32_t base = 0) {
    // Both are cleared first, so that the font or texts of the previous record cannot be checked
    // against this one.
    drawnFont = 0xFFFF;
    drawnTexts.clear();
    // The fields of all the lists are written before anything is checked, so a table may name its
    // texts before its font. For a spinner the lists are the button's fields and its own.
    for (Fields l : lists)
      if (!fields(t, l, b, base)) return false;
    const auto glyphs = index.glyphs.find(drawnFont);
    // With no font named, drawnFont is still 0xFFFF, which indexDataSet() never stores as a glyph
    // set, and the check is skipped.
    if (glyphs == index.glyphs.end()) return true;
    for (const auto& [what, id] : drawnTexts) {
      const auto texts = index.texts.find(id);
      if (texts == index.texts.end()) continue;
      // A string id can have several texts, one for each string set that defines it, and each of
      // them must be drawable. Spaces and line breaks need no glyph.
      for (const std::u16string& text : texts->second)
        for (char16_t c : text)
          if (c != u' ' && c != u'\n' && glyphs->second.find(c) == std::u16string::npos)
            return fail(what + " has '" + host::toUtf8(std::u16string(1, c)) + "', which font " +
                        std::to_string(drawnFont) + " cannot draw");
    }
    return true;
  }

  // Refuses a key that no field list and no extra name covers. Without it a misspelt optional key,
  // such as "min_widht", would pass unnoticed and its field would take the absent value.
  bool onlyKeys(const toml::table& t, std::initializer_list<Fields> lists, std::initializer_list<const char*> more) {
    for (const auto& [key, value] : t) {
      (void)value;
      bool known = false;
      for (Fields l : lists)
        for (const Field& f : l) known = known || key.str() == f.key;
      for (const char* m : more) known = known || key.str() == m;
      if (!known) return fail("unknown key '" + std::string(key.str()) + "'");
    }
    return true;
  }

  // Placement of one axis: mode byte, anchor id and value.
  bool axis(const toml::node* n, bool isX, Bytes& b, uint32_t modeOff, uint32_t anchorOff, uint32_t valueOff) {
    const std::string key = isX ? "x" : "y";
    if (!n) {
      // An absent axis means the same as "start". Mode and anchor id are not written and keep the
      // 0 of the fresh buffer, which marks the value as not anchored.
      b.u16(valueOff, rec::kSpecialFirst);
      return true;
    }
    if (const toml::table* t = n->as_table()) {
      if (!onlyKeys(*t, {}, {"anchor", "edge", "offset"})) return false;
      uint16_t anchor = 0, offset = 0;
      if (!t->get("anchor")) return fail(key + " needs the anchor gadget");
      if (!gadgetRef(*t->get("anchor"), key + ".anchor", true, anchor)) return false;
      // Without an edge the mode bits stay 0 and only kModeAnchored is set below.
      uint8_t mode = 0;
      if (auto e = (*t)["edge"].value<std::string>()) {
        if (isX && *e == "left") mode = rec::kAnchorLeft;
        else if (isX && *e == "centre") mode = rec::kAnchorCentre;
        else if (isX && *e == "right") mode = rec::kAnchorRight;
        else if (!isX && *e == "top") mode = rec::kAnchorTop;
        else if (!isX && *e == "middle") mode = rec::kAnchorMiddle;
        else if (!isX && *e == "bottom") mode = rec::kAnchorBottom;
        else return fail(key + ".edge must be " + (isX ? "left, centre or right" : "top, middle or bottom"));
      } else if (t->get("edge")) {
        // The edge is present but is no text; without this branch it would be taken as absent.
        return fail(key + ".edge must be a text");
      }
      if (!t->get("offset")) return fail(key + ".offset needs a layout entry");
      if (!layoutIndex(*t->get("offset"), key + ".offset", offset)) return false;
      // In the anchored form all three parts are written, and the value then holds the layout
      // index of the offset instead of a position.
      b.u8(modeOff, rec::kModeAnchored | mode);
      b.u16(anchorOff, anchor);
      b.u16(valueOff, offset);
      return true;
    }
    uint16_t value = 0;
    if (auto s = n->value<std::string>(); s && (*s == "start" || *s == "half" || *s == "full")) {
      // The low bits choose the special position: 0 for start, 1 for half, and for full 2 on the x
      // axis but 4 on the y axis. Other texts are looked up as layout entries, so an entry called
      // "start", "half" or "full" cannot be reached by name here.
      value = uint16_t(rec::kSpecialFirst | (*s == "start" ? 0 : *s == "half" ? 1 : isX ? 2 : 4));
    } else if (!layoutIndex(*n, key, value)) {
      return false;
    }
    b.u16(valueOff, value);
    return true;
  }

  // Names a gadget for messages by whatever it has: name and id, id alone, or its place in reading
  // order. number counts from 0, so the first gadget reads as "gadget number 1".
  static std::string label(const toml::table& g, int number) {
    auto name = g["name"].value<std::string>();
    auto id = g["id"].value_exact<int64_t>();
    if (name) return "gadget '" + *name + "'" + (id ? " (" + std::to_string(*id) + ")" : "");
    if (id) return "gadget " + std::to_string(*id);
    return "gadget number " + std::to_string(number + 1);
  }

  // First pass: every gadget's id and name, in reading order.
  bool collect(const toml::node* list, int depth) {
    if (!list) return true;
    const toml::array* a = list->as_array();
    if (!a) return fail("gadgets must be written [[...gadget]]");
    for (const toml::node& n : *a) {
      const toml::table* g = n.as_table();
      if (!g) return fail("each gadget must be a table");
      // Taken before the recursion below, which is what places a group ahead of its children.
      // list() must hand out numbers in the same order, or the anchor test would compare the wrong
      // gadgets.
      const int me = nextOrdinal++;
      gadget = label(*g, me);
      // 0xFFFF stands for no id. Any number of gadgets may go without one; they are left out of
      // ids and cannot be referred to.
      int64_t id = 0xFFFF;
      if (g->get("id") && !integer(g->get("id"), "id", 0, 0xFFFE, id)) return false;
      if (id != 0xFFFF && !ids.emplace(uint16_t(id), me).second)
        return fail("id " + std::to_string(id) + " is given to two gadgets");
      if (const toml::node* nn = g->get("name")) {
        auto name = nn->value<std::string>();
        if (!name || name->empty()) return fail("name must be a text");
        // Records refer to gadgets by id, so a name with no id behind it could not be written as a
        // neighbour, anchor or focus.
        if (id == 0xFFFF) return fail("a named gadget needs an id");
        if (!names.emplace(*name, Known{uint16_t(id), me}).second)
          return fail("the name '" + *name + "' is given to two gadgets");
      }
      if (!collect(g->get("gadget"), depth + 1)) return false;
    }
    // Errors found after this belong to the form as a whole and should not carry the last gadget's
    // label.
    gadget.clear();
    return true;
  }

  // The entries of a keyboard's keys or a table's columns: at most 255
  // tables, each `size` bytes filled by `one` and appended to `out`.
  template <typename F>
  bool entries(const toml::table& g, const char* list, std::initializer_list<const char*> allowed,
               const std::string& shape, uint32_t size, std::vector<uint8_t>& out, size_t& count, F fill) {
    const toml::node* n = g.get(list);
    const toml::array* a = n ? n->as_array() : nullptr;
    if (n && !a) return fail(std::string(list) + " must be a list of " + shape);
    count = a ? a->size() : 0;
    // The record keeps this count in a single byte.
    if (count > 255) return fail(std::string("at most 255 ") + list + " fit a record");
    for (size_t i = 0; i < count; ++i) {
      const toml::table* t = a->get(i)->as_table();
      const std::string key = std::string(list) + "[" + std::to_string(i) + "]";
      if (!t) return fail(key + " must be a table");
      if (!onlyKeys(*t, {}, allowed)) return false;
      // A fresh zeroed buffer for each entry, so an optional part left out of one column or key is
      // 0 and cannot take over the value of the entry before it.
      Bytes e(size);
      if (!fill(*t, key, e)) return false;
      out.insert(out.end(), e.b.begin(), e.b.end());
    }
    return true;
  }

  // Encodes one key of a keyboard. Whether its cell lies within the keyboard is not known yet;
  // record() checks that once the keyboard's own fields are written.
  bool key(const toml::table& k, const std::string& key, Bytes& e) {
    int64_t column = 0, row = 0;
    if (!integer(k.get("column"), key + ".column", 0, 255, column) || !integer(k.get("row"), key + ".row", 0, 255, row))
      return false;
    e.u8(rec::keyboard::kKeyColumn, uint32_t(column));
    e.u8(rec::keyboard::kKeyRow, uint32_t(row));
    for (const char* which : {"lower", "upper"}) {
      const toml::node* c = k.get(which);
      int64_t ch = 0;
      if (c && c->is_string()) {
        std::u16string w = host::fromUtf8(**c->as_string());
        // The length is tested after conversion, so "é" counts as one character, 0xE9, although it
        // is two bytes in UTF-8. The character has to fit one byte, hence the limit 0xFF.
        if (w.size() != 1 || w[0] > 0xFF) return fail(key + "." + which + " must be one character of Latin-1");
        ch = w[0];
      } else if (c && !integer(c, key + "." + which, 0, 255, ch)) {
        // lower must be given, while upper may be left out and is then written as 0. The first
        // letter of which tells the two apart.
        return false;
      } else if (!c && which[0] == 'l') {
        return fail(key + ".lower needs its character");
      }
      e.u8(which[0] == 'l' ? rec::keyboard::kKeyLower : rec::keyboard::kKeyUpper, uint32_t(ch));
    }
    const toml::array* im = k["images"].as_array();
    const toml::array* al = k["alphas"].as_array();
    if ((k.get("images") && (!im || im->size() != 3)) || (k.get("alphas") && (!al || al->size() != 3)))
      return fail(key + ": images and alphas must list 3 values");
    // Image and alpha alternate in a key, so they cannot be two ordinary list fields. These
    // one-value fields are passed to one() with an explicit offset instead: for each p, the image
    // id takes two bytes and the alpha the byte after them. Absent lists give 0xFFFF and 255.
    const Field image{"images", 0, T::Image}, alpha{"alphas", 0, T::Alpha, 1, 255};
    for (uint32_t p = 0; p < 3; ++p) {
      const uint32_t at = rec::keyboard::kKeyImages + p * rec::keyboard::kKeyPairSize;
      if (!one(im ? im->get(p) : nullptr, image, key + ".images", e, at) ||
          !one(al ? al->get(p) : nullptr, alpha, key + ".alphas", e, at + 2))
        return false;
    }
    return true;
  }

  // Encodes one column of a table. width is required and runs from 0 to 100; an absent align is
  // left, and an absent image leaves the flags byte 0.
  bool column(const toml::table& c, const std::string& key, Bytes& e) {
    int64_t w = 0;
    if (!integer(c.get("width"), key + ".width", 0, 100, w)) return false;
    uint8_t align = 0;
    if (c.get("align") && !alignment(*c.get("align"), key + ".align", align)) return false;
    e.u8(rec::table::kColumnWidth, uint32_t(w));
    e.u8(rec::table::kColumnAlignment, align);
    if (const toml::node* im = c.get("image")) {
      auto on = im->value_exact<bool>();
      if (!on) return fail(key + ".image must be true or false");
      e.u8(rec::table::kColumnFlags, *on ? 1 : 0);
    }
    return true;
  }

  // Shared by gadgets and table columns. out is changed only on success, so callers set 0, the
  // value of left, beforehand as the default.
  bool alignment(const toml::node& n, const std::string& key, uint8_t& out) {
    auto s = n.value<std::string>();
    if (s && *s == "left") out = 0;
    else if (s && *s == "centre") out = 1;
    else if (s && *s == "right") out = 2;
    else return fail(key + " must be left, centre or right");
    return true;
  }

  // Encodes one gadget and, for a group, its children after it. The record is built in its own
  // buffer and appended to out once its checks have passed. References are resolved before the
  // children are written, which matters because writing them moves current on.
  bool record(const toml::table& g, int depth, std::vector<uint8_t>& out) {
    auto kindName = g["kind"].value<std::string>();
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
      if (kindName && *kindName == k.name) kind = &k;
    if (!kind) {
      std::string all;
      for (const Kind& k : kKinds) all += std::string(all.empty() ? "" : ", ") + k.name;
      return fail("kind must be one of " + all);
    }
    const bool isGroup = kind->kind == kKRFGadgetKindGroup;
    // The one structural key this kind may hold. For the others it repeats "kind", which is
    // allowed anyway and so adds nothing.
    const char* special = kind->kind == kKRFGadgetKindKeyboard ? "keys"
                          : kind->kind == kKRFGadgetKindTable  ? "columns"
                          : isGroup                            ? "gadget"
                                                               : "kind";
    // Tested ahead of onlyKeys() to give a clearer message than "unknown key 'gadget'".
    if (g.get("gadget") && !isGroup) return fail("only a group holds gadgets");
    if (!onlyKeys(g, {kind->fields, kind->extra}, {"kind", "id", "name", "x", "y", "align", "neighbours", special}))
      return false;
    // Depth counts from 0, so groups at depths 0 to 7 are accepted, eight inside one another, and
    // one at depth 8 is refused. FormLister::list() applies the same bound.
    if (isGroup && depth >= kMaxGroupDepth)
      return fail("groups nest more than " + std::to_string(kMaxGroupDepth) + " deep");

    std::vector<uint8_t> tail;
    // This local hides the method of the same name, as the two lambdas below hide key() and
    // column(); that is why the calls go through this->.
    size_t entries = 0;
    // Right for kinds of fixed length. Keyboards, tables and groups replace it below, the first
    // two by a base plus the entry count times the entry size, so their entries must be encoded
    // before the buffer can be made.
    uint32_t size = rec::kFixedSize[kind->kind];
    auto key = [this](const toml::table& t, const std::string& k, Bytes& e) { return this->key(t, k, e); };
    auto column = [this](const toml::table& t, const std::string& k, Bytes& e) { return this->column(t, k, e); };
    if (kind->kind == kKRFGadgetKindKeyboard) {
      if (!this->entries(g, "keys", {"column", "row", "lower", "upper", "images", "alphas"},
                         "{ column, row, lower, upper, images, alphas }", rec::kKeyboardKeySize, tail, entries, key))
        return false;
      size = uint32_t(rec::kKeyboardBase + entries * rec::kKeyboardKeySize);
    } else if (kind->kind == kKRFGadgetKindTable) {
      if (!this->entries(g, "columns", {"width", "align", "image"}, "{ width, align, image }", rec::kTableColumnSize,
                         tail, entries, column))
        return false;
      size = uint32_t(rec::kTableBase + entries * rec::kTableColumnSize);
    } else if (isGroup) {
      size = rec::kGroupBase;
    }
    Bytes b(size);
    int64_t id = 0xFFFF;
    if (g.get("id") && !integer(g.get("id"), "id", 0, 0xFFFE, id)) return false;
    b.u16(rec::kId, uint32_t(id));
    b.u8(rec::kKind, kind->kind);
    if (!axis(g.get("x"), true, b, rec::kXMode, rec::kXAnchorId, rec::kXValue) ||
        !axis(g.get("y"), false, b, rec::kYMode, rec::kYAnchorId, rec::kYValue))
      return false;
    uint8_t align = 0;
    if (g.get("align") && !alignment(*g.get("align"), "align", align)) return false;
    b.u8(rec::kAlignment, align);
    const char* directions[4] = {"up", "right", "down", "left"};
    const toml::node* nb = g.get("neighbours");
    if (nb && !nb->as_table()) return fail("neighbours must be { up, right, down, left }");
    if (nb && !onlyKeys(*nb->as_table(), {}, {"up", "right", "down", "left"})) return false;
    // The slots are always written in the order up, right, down, left, two bytes each, with 0xFFFF
    // where there is no neighbour.
    for (uint32_t i = 0; i < 4; ++i) {
      uint16_t n = 0xFFFF;
      const toml::node* d = nb ? nb->as_table()->get(directions[i]) : nullptr;
      if (d && !gadgetRef(*d, std::string("neighbours.") + directions[i], false, n)) return false;
      b.u16(rec::kNeighbours + 2 * i, n);
    }
    if (!drawnFields(g, {kind->fields, kind->extra}, b)) return false;
    // What the program would refuse to show.
    if (kind->kind == kKRFGadgetKindTable && b.b[rec::table::kVisibleRows] == 0)
      return fail("visible_rows must be 1 or more (the program makes no table of no visible rows)");
    // This has to wait until drawnFields() has put columns and rows into the buffer. Cells count
    // from 0, so with columns = 10 a key in column 9 passes and one in column 10 does not.
    if (kind->kind == kKRFGadgetKindKeyboard)
      for (size_t k = 0; k < entries; ++k) {
        const uint8_t* key = tail.data() + k * rec::kKeyboardKeySize;
        if (key[rec::keyboard::kKeyColumn] >= b.b[rec::keyboard::kColumns] ||
            key[rec::keyboard::kKeyRow] >= b.b[rec::keyboard::kRows])
          return fail("keys[" + std::to_string(k) + "] lies outside the keyboard's columns and rows");
      }
    if (kind->kind == kKRFGadgetKindKeyboard) {
      b.u8(rec::keyboard::kKeyCount, uint32_t(entries));
      // std::copy goes around put() and its bounds test. It fits because size was computed from
      // the same entries, provided that kKeys does not lie beyond kKeyboardBase; the table's copy
      // below depends on kColumns and kTableBase likewise.
      std::copy(tail.begin(), tail.end(), b.b.begin() + rec::keyboard::kKeys);
    } else if (kind->kind == kKRFGadgetKindTable) {
      b.u8(rec::table::kColumnCount, uint32_t(entries));
      std::copy(tail.begin(), tail.end(), b.b.begin() + rec::table::kColumns);
    }
    // Tested before the append, so a record with a dropped field does not reach the output. It
    // means that an offset table disagrees with the record's size, not that the input is wrong.
    if (b.overflow) return fail("internal error: a field lies past the record's " + std::to_string(size) + " bytes");
    out.insert(out.end(), b.b.begin(), b.b.end());
    if (isGroup) {
      // The children follow the group's fixed part, counted in its length.
      const std::string me = gadget;
      // The group's fixed part was just appended, so its start is out.size() less kGroupBase. The
      // place is kept as an index because appending the children can move the vector's storage and
      // would leave a pointer dangling.
      const size_t countAt = out.size() - rec::kGroupBase + rec::group::kChildCount;
      size_t children = 0;
      if (!list(g.get("gadget"), depth + 1, out, children)) return false;
      // Writing the children left the last child's label in gadget; the message below is about the
      // group.
      gadget = me;
      if (children > 0xFFFF) return fail("a group holds at most 65535 gadgets");
      // Fills in the count, high byte first, now that it is known. Only direct children count: a
      // group holding a button and a group of five labels has the count 2.
      out[countAt] = uint8_t(children >> 8);
      out[countAt + 1] = uint8_t(children);
    }
    return true;
  }

  // Encodes the gadgets of one level and counts them. n->as_array() is used without a test, so
  // collect() must have accepted the same list first.
  bool list(const toml::node* n, int depth, std::vector<uint8_t>& out, size_t& count) {
    count = 0;
    if (!n) return true;
    for (const toml::node& e : *n->as_array()) {  // collect() made sure of the shape
      const toml::table& g = *e.as_table();
      gadget = label(g, ordinal);
      // current takes this gadget's number and ordinal moves on before record() runs, because
      // record() comes back here for a group's children.
      current = ordinal++;
      if (!record(g, depth, out)) return false;
      ++count;
    }
    return true;
  }

  // Gadgets are numbered in reading order (a group before its children),
  // by collect() and again as list() writes them.
  bool write(const toml::table& f, std::vector<uint8_t>& out) {
    // Must come first: it fills names and ids, which the focus, the neighbours and the anchors
    // below are resolved against.
    if (!collect(f.get("gadget"), 0)) return false;
    if (!onlyKeys(f, {kForm}, {"id", "fixed", "full_screen", "data", "padding", "focus", "gadget"})) return false;
    Bytes head(frm::kHeaderSize);
    if (!fields(f, kForm, head)) return false;
    uint16_t flags = 0;
    if (const toml::node* fx = f.get("fixed")) {
      auto on = fx->value_exact<bool>();
      if (!on) return fail("fixed must be true or false");
      if (*on) flags |= frm::kFlagFixed;
    }
    // Holds the full-screen frame first, when there is one, and then the bytes of data, so the
    // order of the next two steps fixes the layout.
    std::vector<uint8_t> block;
    if (const toml::node* fs = f.get("full_screen")) {
      const toml::table* t = fs->as_table();
      if (!t) return fail("full_screen must be a table");
      if (!onlyKeys(*t, {kFullScreen}, {"left_button", "right_button"})) return false;
      Bytes b(frm::kFullScreenBlockSize);
      if (!fields(*t, kFullScreen, b)) return false;
      for (uint32_t i = 0; i < 2; ++i) {
        const char* which = i == 0 ? "left_button" : "right_button";
        // The buttons lie one after the other, the left at kButtons and the right one kButtonSize
        // further on.
        const uint32_t base = frm::iform::kButtons + i * frm::iform::kButtonSize;
        const toml::node* bn = t->get(which);
        if (!bn) {
          // An absent button: not present, its ids none.
          if (!fields(toml::table{}, kCaptionButton, b, base)) return false;
          continue;
        }
        const toml::table* bt = bn->as_table();
        if (!bt) return fail(std::string(which) + " must be a table");
        if (!onlyKeys(*bt, {kCaptionButton}, {})) return false;
        // Set apart from the fields, since it follows from the table being there and not from a
        // key in it.
        b.u8(base + frm::iform::kPresent, 1);
        if (!drawnFields(*bt, {kCaptionButton}, b, base)) return false;
      }
      block = b.b;
      flags |= frm::kFlagFullScreen;
    }
    if (const toml::node* d = f.get("data")) {
      const toml::array* a = d->as_array();
      if (!a) return fail("data must be a list of bytes");
      for (size_t i = 0; i < a->size(); ++i) {
        int64_t v = 0;
        if (!integer(a->get(i), "data[" + std::to_string(i) + "]", 0, 255, v)) return false;
        block.push_back(uint8_t(v));
      }
      flags |= frm::kFlagBlock;
    }
    if (block.size() > 0xFFFF) return fail("the form-specific block holds at most 65535 bytes");
    // Written this late because the steps above each may add a flag.
    head.u16(frm::kFlags, flags);
    if (head.overflow) return fail("internal error: a form field lies past the header");
    out = head.b;
    // The block follows the header directly, led by its length in two bytes, high byte first. The
    // length does not count itself: describeForm() skips 2 plus that number.
    if (flags & frm::kFlagBlock) {
      out.push_back(uint8_t(block.size() >> 8));
      out.push_back(uint8_t(block.size()));
      out.insert(out.end(), block.begin(), block.end());
    }
    // Six bytes between the block and the records: padding at 0, the focused gadget's id at 2 and
    // the count of top-level gadgets at 4.
    Bytes tail(6);
    const Field padding{"padding", 0, T::Kept};
    if (!one(f.get("padding"), padding, "padding", tail, 0)) return false;
    uint16_t focus = 0xFFFF;
    if (const toml::node* fo = f.get("focus"); fo && !gadgetRef(*fo, "focus", false, focus)) return false;
    tail.u16(2, focus);
    // Kept apart from out because the count in front of the records is known only after they have
    // been encoded.
    std::vector<uint8_t> records;
    size_t count = 0;
    if (!list(f.get("gadget"), 0, records, count)) return false;
    gadget.clear();
    if (count > 0xFFFF) return fail("a form holds at most 65535 gadgets in its top list");
    tail.u16(4, uint32_t(count));
    out.insert(out.end(), tail.b.begin(), tail.b.end());
    out.insert(out.end(), records.begin(), records.end());
    return true;
  }
};

}  // namespace

// Returns nullptr for a number that is not in kKinds. The pointer refers to a string literal and
// needs no freeing.
const char* gadgetKindName(uint8_t kind) {
  for (const Kind& k : kKinds)
    if (k.kind == kind) return k.name;
  return nullptr;
}

namespace {
// Reads gadget records within [at, end) of the resource.
struct FormLister {
  const uint8_t* data;
  size_t size;
  std::vector<std::string>& lines;
  std::string& error;

  bool fail(const std::string& m) {
    error = m;
    return false;
  }
  // Reads a big-endian value: 12 34 gives 0x1234. It returns false without setting the error, so
  // the caller words the message.
  bool u16(size_t at, uint16_t& out) {
    if (at + 2 > size) return false;
    out = uint16_t((data[at] << 8) | data[at + 1]);
    return true;
  }

  // Reads `count` records from `at`; `at` ends after them.
  bool list(size_t& at, uint32_t count, int depth) {
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t id = 0;
      // The fixed header must fit before its id and kind bytes are read.
      if (at + rec::kHeaderSize > size || !u16(at + rec::kId, id))
        return fail("gadget record " + std::to_string(i + 1) + " runs past the resource");
      const uint8_t kind = data[at + rec::kKind];
      // Two spaces a level: 2 for the top list, 4 for the children of a group.
      const std::string indent(size_t(2 * (depth + 1)), ' ');
      // An unknown kind has no known length, so nothing after it can be located. The list ends
      // early and this counts as success, whatever count promised. at stays on the record, so if
      // this happens inside a group, the outer list meets the same byte and ends as well.
      if (kind == 0 || kind > kKRFGadgetKindLast) {
        lines.push_back(indent + "(kind " + std::to_string(kind) + " ends the list)");
        return true;
      }
      lines.push_back(indent + gadgetKindName(kind) + " " + (id == 0xFFFF ? std::string("-") : std::to_string(id)));
      size_t length = rec::kFixedSize[kind];
      uint32_t children = 0;
      if (kind == kKRFGadgetKindKeyboard) {
        // The count byte lies inside a record whose length is not known yet, so its own position
        // is checked before it is read; the check after the branches then covers the whole record.
        if (at + rec::keyboard::kKeyCount >= size) return fail("a keyboard record runs past the resource");
        length = rec::kKeyboardBase + size_t(data[at + rec::keyboard::kKeyCount]) * rec::kKeyboardKeySize;
      } else if (kind == kKRFGadgetKindTable) {
        if (at + rec::table::kColumnCount >= size) return fail("a table record runs past the resource");
        length = rec::kTableBase + size_t(data[at + rec::table::kColumnCount]) * rec::kTableColumnSize;
      } else if (kind == kKRFGadgetKindGroup) {
        uint16_t n = 0;
        if (!u16(at + rec::group::kChildCount, n)) return fail("a group record runs past the resource");
        // Covers the group's fixed part only. The children are records of their own, and the
        // recursion below moves at past them.
        length = rec::kGroupBase;
        children = n;
      }
      if (at + length > size) return fail("a " + std::string(gadgetKindName(kind)) + " record runs past the resource");
      at += length;
      if (kind == kKRFGadgetKindGroup) {
        // The depth comes from the resource, so this bound is what limits the recursion. A group
        // at depth 7 is read and one at depth 8 is refused.
        if (depth + 1 > kMaxGroupDepth) return fail("groups nest more than " + std::to_string(kMaxGroupDepth) + " deep");
        if (!list(at, children, depth + 1)) return false;
      }
    }
    return true;
  }
};
}  // namespace

// Lists the gadgets of a finished form resource, following the order write() uses: header,
// optional block, six bytes, records. When it fails, lines keeps what was read up to then. Bytes
// after the last record are not looked at.
bool describeForm(const uint8_t* data, size_t size, std::vector<std::string>& lines, std::string& error) {
  FormLister l{data, size, lines, error};
  uint16_t flags = 0, length = 0, count = 0;
  size_t at = frm::kHeaderSize;
  if (!l.u16(frm::kFlags, flags)) return l.fail("the form's header runs past the resource");
  // With no block there is no length field either, and the six bytes begin right after the header.
  if (flags & frm::kFlagBlock) {
    if (!l.u16(at, length)) return l.fail("the form's block runs past the resource");
    at += 2 + size_t(length);
  }
  // The count is the third of the three 16-bit values, behind padding and focus, which are not
  // shown.
  if (!l.u16(at + 4, count)) return l.fail("the form's gadget count runs past the resource");
  at += 6;
  return l.list(at, count, 0);
}

// Gathers from all sources which ids exist and which are images, fonts and strings, so that forms
// can be checked against the whole data set. It adds to index without clearing it, and after a
// failure index is partly filled.
bool indexDataSet(const std::vector<std::pair<std::string, const toml::table*>>& sources, DataSetIndex& index,
                  std::string& error) {
  // Names are gathered in a pass of their own, since sprites or strings in one source may use a
  // name that a later source defines.
  for (const auto& [name, root] : sources) {
    const toml::table* ids = (*root)["ids"].as_table();
    if (!ids) continue;
    for (const auto& [key, value] : *ids) {
      auto v = value.value_exact<int64_t>();
      if (!v || *v < 0 || *v > 0xFFFE) {
        error = name + ": id '" + std::string(key.str()) + "' must be a whole number from 0 to 65534";
        return false;
      }
      auto [it, fresh] = index.names.emplace(std::string(key.str()), uint16_t(*v));
      // Repeating a name with the same value is fine, so sources can share a list of ids. Two
      // different values are an error, because a name must mean one id across the data set.
      if (!fresh && it->second != *v) {
        error = name + ": id '" + it->first + "' is " + std::to_string(*v) + " here but " +
                std::to_string(it->second) + " in another source of the data set";
        return false;
      }
    }
  }
  // Used where the id is a table key. TOML keys are text, so numbers come as digits too, and
  // lookupId() accepts both forms.
  auto resolve = [&](const std::string& source, const std::string& key, uint16_t& out) {
    if (lookupId(index.names, key, out)) return true;
    error = source + ": unknown id '" + key + "'";
    return false;
  };
  for (const auto& [name, root] : sources) {
    if (const toml::array* sprites = (*root)["sprites"].as_array()) {
      for (const toml::node& n : *sprites) {
        const toml::table* files = n.is_table() ? (*n.as_table())["sprites"].as_table() : nullptr;
        if (!files) continue;
        for (const auto& [key, value] : *files) {
          (void)value;
          uint16_t blob = 0;
          if (!resolve(name, std::string(key.str()), blob)) return false;
          index.images.insert(blob);
        }
      }
    }
    if (const toml::array* fonts = (*root)["font"].as_array()) {
      for (const toml::node& n : *fonts) {
        const toml::table* t = n.as_table();
        if (!t) continue;
        const int64_t base = (*t)["base_id"].value_or(int64_t(0));
        const std::string repertoire = (*t)["repertoire"].value_or(std::string());
        // A font with no base_id gets 0, which is in range. One with a base out of range or with
        // an empty repertoire is passed over without an error, and a form that names it is then
        // refused as naming no glyph set.
        if (base >= 0 && base < 0xFFFF && codePoints(repertoire) > 0) {
          const std::u16string held = host::fromUtf8(repertoire);
          auto [it, fresh] = index.glyphs.emplace(uint16_t(base), held);
          // Several fonts may share a first glyph. Only the characters that all of them hold are
          // kept: "ABC" and "BCD" leave "BC". A text that passes drawnFields() can then be drawn
          // with whichever of them is in use.
          if (!fresh) {
            std::u16string both;
            for (char16_t c : it->second)
              if (held.find(c) != std::u16string::npos) both += c;
            it->second = both;
          }
          index.fonts.insert(uint16_t(base));
        }
      }
    }
    if (const toml::array* sets = (*root)["strings"]["set"].as_array()) {
      for (const toml::node& n : *sets) {
        const toml::table* texts = n.is_table() ? (*n.as_table())["texts"].as_table() : nullptr;
        if (!texts) continue;
        for (const auto& [key, value] : *texts) {
          uint16_t id = 0;
          if (!resolve(name, std::string(key.str()), id)) return false;
          index.strings.insert(id);
          // One text is added for each set that has the string, and drawnFields() checks them all.
          // A value that is not a text counts as an empty one.
          index.texts[id].push_back(host::fromUtf8(value.value_or(std::string())));
        }
      }
    }
  }
  return true;
}

// Builds a resource for each [[form]] and appends it to items. The layout source may be null as
// long as the data has no forms. When a form fails, those built before it remain in items.
bool buildForms(const toml::table& root, const DataSetIndex& index, const vtlayout::Source* layout,
                std::vector<ResourceItem>& items, std::string& error) {
  const toml::node* n = root.get("form");
  if (!n) return true;
  const toml::array* forms = n->as_array();
  if (!forms) {
    error = "forms must be written [[form]]";
    return false;
  }
  if (!layout) {
    error = "forms name layout entries: give the layout source (--layout FILE)";
    return false;
  }
  for (size_t i = 0; i < forms->size(); ++i) {
    const toml::table* f = forms->get(i)->as_table();
    if (!f) {
      error = "each form must be a table";
      return false;
    }
    // A new writer for each form, so gadget names and ids may be used again in another form. Until
    // the id is known, messages refer to the form by its place, counted from 1.
    FormWriter w(index, *layout, error, "form number " + std::to_string(i + 1));
    uint16_t id = 0;
    const toml::node* idNode = f->get("id");
    if (!idNode) return w.fail("a form needs its id");
    if (!w.dataId(*idNode, "id", id)) return false;
    // From here on messages carry the id, with the name behind it when the id was written as a
    // name.
    w.form = "form " + std::to_string(id) + (idNode->is_string() ? " (" + w.show(*idNode) + ")" : "");
    ResourceItem item;
    item.type = kTypeForm;
    item.id = id;
    if (!w.write(*f, item.data)) return false;
    // The search covers everything already in items, including forms the caller put there before
    // this call. Items of another type may have the same id.
    for (const ResourceItem& other : items)
      if (other.type == kTypeForm && other.id == id) return w.fail("a second form has this id");
    items.push_back(std::move(item));
  }
  return true;
}

}  // namespace vtdata
