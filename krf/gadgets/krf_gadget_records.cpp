// Reading the gadget records of a form resource into a gadget handler. Every
// field is read through a cursor bounded by the record, every record is
// bounded by the data it was given, and every layout index looked up is
// checked against the table: damaged data ends the reading with -4.
#include <new>

#include "host/bytes.h"
#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/graphics/krf_graphics.h"
#include "platform/graphics/kr_plane.h"

namespace {

// Groups are read by recursion, so this also bounds the stack that nested records can use. Counted
// from depth 0, groups at depths 0 to 7 are read and one at depth 8 ends the reading.
constexpr int kMaxGroupDepth = 8;

// The class tags by record kind (14, the group, is made directly).
constexpr const char* kTags[16] = {nullptr,    "gdtButton", "gdtSdrbr",   "gdtLbl",  "gdtChkBox", "gdtTxtEnt",
                                   "gdtKybd",  "gdtGrphc",  "gdtURL",     "gdtLst",  "gdtTmr",    "gdtSclTxt",
                                   "gdtTable", "gdtSpinner", nullptr,     "gdtDvdr"};

// The strings a record loaded, freed when the reading of the record ends.
class StringSet {
 public:
  StringSet() = default;
  StringSet(const StringSet&) = delete;
  StringSet& operator=(const StringSet&) = delete;
  ~StringSet() {
    for (int i = 0; i < count_; ++i) delete[] strings_[i];
  }
  // Takes over a new[] string and hands it back for the template. Null is passed through without
  // taking a place. The room is not checked here, so a kind that loads a fourth string needs a
  // larger array below.
  const char16_t* keep(char16_t* s) {
    if (s) strings_[count_++] = s;
    return s;
  }

 private:
  char16_t* strings_[3] = {};  // no kind has more
  int count_ = 0;
};

}  // namespace

// Given once for a whole list of records and handed down unchanged to the groups inside it, so
// nested gadgets get the same padding and focus look.
struct CKRFGadgetHandler::ListArgs {
  int16_t padding;
  uint16_t focusColour;
  uint8_t focusAlpha;
};

// One record being read: its bytes (from the record's start to the end of
// the data), the list's arguments, and whether its gadget is made or the
// record only checked and measured.
struct CKRFGadgetHandler::RecordContext {
  // The handler the gadget is added to; its client area also resolves the special positions and it
  // loads the strings. For children of a group that was made, it is that group.
  CKRFGadgetHandler* handler;
  KRCursor cursor;
  const ListArgs* args;
  int depth;
  // When false the fields are still read and checked, but addRegistered and readGroupRecord make
  // nothing.
  bool add;
  // Once set it stays set for the record, so a reader can take all its fields in a row and leave
  // the test to addRegistered and readList.
  bool bad = false;  // a field past the data or a layout index outside the table
  StringSet strings;

  // Checks the record holds `length` bytes and reads its header.
  uint32_t begin(uint32_t length, KRFGadgetTemplate* t) {
    // The length is asked for from the record's start, as field offsets are counted from there. A
    // record that is too short has none of its header read.
    if (!cursor.seek(0) || !cursor.has(length)) bad = true;
    else handler->readRecordHeader(*this, t);
    return length;
  }
  // The same for a record of a base length and a counted run of entries:
  // the count byte first, then the whole length.
  uint32_t beginCounted(uint32_t base, uint32_t countAt, uint32_t entrySize, uint8_t* count, KRFGadgetTemplate* t) {
    *count = 0;
    // The count byte lies within the base part, so the base has to be there before it is read.
    if (!cursor.has(base)) {
      bad = true;
      return 0;
    }
    *count = u8(countAt);
    // A base of 40 with 5 entries of 3 bytes, for example, gives a length of 55, and begin then
    // checks all of it. The count is one byte, so the product stays small.
    return begin(base + entrySize * *count, t);
  }
  uint8_t u8(uint32_t offset) {
    // A read past the data gives 0 and marks the record, so the reader can carry on without a test
    // after each field; u16 and u32 do the same.
    uint8_t v = cursor.seek(offset) ? cursor.u8() : 0;
    if (!cursor.ok()) bad = true;
    return v;
  }
  uint16_t u16(uint32_t offset) {
    uint16_t v = cursor.seek(offset) ? cursor.be16() : 0;
    if (!cursor.ok()) bad = true;
    return v;
  }
  uint32_t u32(uint32_t offset) {
    uint32_t v = cursor.seek(offset) ? cursor.be32() : 0;
    if (!cursor.ok()) bad = true;
    return v;
  }
  // A layout index always looked up.
  int16_t mapped(uint32_t offset) {
    uint16_t index = u16(offset);
    // The table is consulted only for a valid index; a wrong one yields 0 and spoils the record
    // instead of reading outside the table.
    if (!KRFLayoutIndexValid(index)) {
      bad = true;
      return 0;
    }
    return KRFLayoutValue(index);
  }
  // A layout index whose 0xFFFF stays 0xFFFF.
  uint16_t kept(uint32_t offset) {
    uint16_t index = u16(offset);
    // Tested before the validity check, so that a field left open is passed on to the gadget as
    // 0xFFFF and not refused as a bad index.
    if (index == 0xFFFF) return 0xFFFF;
    if (!KRFLayoutIndexValid(index)) {
      bad = true;
      return 0xFFFF;
    }
    return uint16_t(KRFLayoutValue(index));
  }
  // The text lives as long as the context, that is until readList goes on to the next record. A
  // gadget that needs it later has to copy it while it is created.
  const char16_t* string(uint32_t offset) { return strings.keep(handler->loadString(u16(offset))); }
  uint16_t colour(uint32_t offset) { return CKRFGraphics::makeColour(u8(offset), u8(offset + 1), u8(offset + 2)); }
  KRFAlphaColour alphaColour(uint32_t offset) {
    KRFAlphaColour p;
    // Four bytes: the alpha, then the three colour components, which colour turns into one 16-bit
    // value.
    p.alpha = u8(offset);
    p.colour = colour(offset + 1);
    return p;
  }
  void images(uint32_t offset, uint16_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = u16(offset + 2 * uint32_t(i));
  }
  // Offsets 22 to 48 of the button and the spinner.
  void buttonFields(KRFGadgetTemplate::Button& b) {
    namespace f = krf_record::button;
    b.caption = string(f::kCaption);
    images(f::kNormal, b.normal, 3);
    b.normalAlpha = u8(f::kNormalAlpha);
    images(f::kPressed, b.pressed, 3);
    b.pressedAlpha = u8(f::kPressedAlpha);
    images(f::kFocused, b.focused, 3);
    b.focusedAlpha = u8(f::kFocusedAlpha);
    b.font = u16(f::kFont);
    b.minWidth = kept(f::kMinWidth);
  }
  // Alpha-and-colour pairs, four bytes apart.
  void pairs(uint32_t offset, KRFAlphaColour* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = alphaColour(offset + 4 * uint32_t(i));
  }
};

// The way in for a whole list of records. It makes gadgets, unlike the check-only pass over a
// group that could not be made, and returns the bytes used; the caller may pass a null status.
uint32_t CKRFGadgetHandler::readGadgetList(uint16_t count, const uint8_t* data, uint32_t size, int16_t padding,
                                           uint16_t focusColour, uint8_t focusAlpha, KRStatus* status, int depth) {
  ListArgs args{padding, focusColour, focusAlpha};
  KRStatus st = 0;
  uint32_t used = readList(count, data, size, args, depth, true, &st);
  if (status) *status = st;
  return used;
}

// Records follow each other without gaps, and each reader returns the length by which to step on.
// On damaged data the result is the offset of the broken record; gadgets made from the records
// before it stay in the handler.
uint32_t CKRFGadgetHandler::readList(uint16_t count, const uint8_t* data, uint32_t size, const ListArgs& args,
                                     int depth, bool add, KRStatus* status) {
  *status = 0;
  // Null data counts as empty: fine for a count of 0, a size mismatch for any other.
  if (!data) size = 0;
  uint32_t position = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // The kind byte must be there before it is read. position does not pass size, so the unsigned
    // subtraction cannot wrap.
    if (size - position <= krf_record::kKind) {
      *status = kKRErrSizeMismatch;  // the count runs past the records
      return position;
    }
    uint8_t kind = data[position + krf_record::kKind];
    // An unknown kind ends the list early but without an error: the status stays 0 and the bytes
    // used stop in front of this record.
    if (kind == 0 || kind > kKRFGadgetKindLast) break;  // the list ends here
    // The cursor reaches to the end of the data and not to the end of the record, whose length is
    // only known once its reader has looked at it.
    RecordContext c{this, KRCursor(data + position, size - position), &args, depth, add, false, {}};
    uint32_t length = 0;
    switch (kind) {
      case kKRFGadgetKindButton: length = readButtonRecord(c); break;
      case kKRFGadgetKindSliderbar: length = readSliderbarRecord(c); break;
      case kKRFGadgetKindLabel: length = readLabelRecord(c); break;
      case kKRFGadgetKindCheckbox: length = readCheckboxRecord(c); break;
      case kKRFGadgetKindTextEntry: length = readTextEntryRecord(c); break;
      case kKRFGadgetKindKeyboard: length = readKeyboardRecord(c); break;
      case kKRFGadgetKindGraphic: length = readGraphicRecord(c); break;
      case kKRFGadgetKindURL: length = readURLRecord(c); break;
      case kKRFGadgetKindList: length = readListRecord(c); break;
      case kKRFGadgetKindTimer: length = readTimerRecord(c); break;
      case kKRFGadgetKindScrollText: length = readScrollTextRecord(c); break;
      case kKRFGadgetKindTable: length = readTableRecord(c); break;
      case kKRFGadgetKindSpinner: length = readSpinnerRecord(c); break;
      case kKRFGadgetKindGroup: length = readGroupRecord(c); break;
      case kKRFGadgetKindDivider: length = readDividerRecord(c); break;
    }
    // A length of 0 would read the same record again. The length is compared with what is left,
    // not added to position first, so the test cannot overflow.
    if (c.bad || length == 0 || length > size - position) {
      *status = kKRErrSizeMismatch;
      return position;
    }
    position += length;
  }
  return position;
}

// Fills the template fields that all kinds share. Its result repeats c.bad, which is what begin's
// callers test.
bool CKRFGadgetHandler::readRecordHeader(RecordContext& c, KRFGadgetTemplate* t) {
  namespace r = krf_record;
  t->id = c.u16(r::kId);
  t->kind = c.u8(r::kKind);
  // Both axes are stored alike and differ only in their offsets, the client size they refer to and
  // their codes: the whole size is code 2 across but code 4 down.
  auto axis = [&c](uint32_t modeAt, uint32_t anchorAt, uint32_t valueAt, int16_t clientSize, uint8_t halfCode,
                   uint8_t wholeCode) {
    KRFAnchor a;
    uint8_t mode = c.u8(modeAt);
    // Read raw first, because the same two bytes hold either a special code or a layout index;
    // only in the second case does mapped read them again and look them up.
    uint16_t value = c.u16(valueAt);
    if (mode & r::kModeAnchored) {
      a.anchored = 1;
      // The low four bits are the anchor mode proper; the flag that marks the axis as anchored is
      // kept separately.
      a.mode = uint8_t(mode & 0x0F);
      a.anchorId = c.u16(anchorAt);
      a.offset = c.mapped(valueAt);
    } else if ((value & 0xFFF0) == r::kSpecialFirst) {
      // Relative to the reading handler's client area.
      uint8_t code = uint8_t(value & 0x0F);
      // With a client width of 240, code 1 gives 120, code 2 gives 240 and any other code 0. For a
      // group's children the client area is the group's, so the codes refer to the group.
      a.position = code == halfCode ? int16_t(clientSize / 2) : code == wholeCode ? clientSize : int16_t(0);
    } else {
      a.position = c.mapped(valueAt);
    }
    return a;
  };
  t->x = axis(r::kXMode, r::kXAnchorId, r::kXValue, client_.width, 1, 2);
  t->y = axis(r::kYMode, r::kYAnchorId, r::kYValue, client_.height, 1, 4);
  uint8_t alignment = c.u8(r::kAlignment);
  // Values other than 1 and 2 become 0, so the gadgets see only the three known alignments.
  t->alignment = alignment == 1 || alignment == 2 ? alignment : 0;
  t->padding = c.args->padding;
  t->focusColour = c.args->focusColour;
  t->focusAlpha = c.args->focusAlpha;
  for (int d = 0; d < 4; ++d) t->neighbours[d] = c.u16(r::kNeighbours + 2 * uint32_t(d));
  return !c.bad;
}

// Makes the gadget through the application's class registry and adds it. True means the gadget
// exists and has taken over what the template owns; after false the caller still has to free it,
// as the keyboard reader does.
bool CKRFGadgetHandler::addRegistered(RecordContext& c, const KRFGadgetTemplate& tmpl) {
  // The kind is checked before it indexes the tags. A record with a bad field is stopped here, so
  // no gadget is built from half-read data.
  if (!c.add || c.bad || !application_ || tmpl.kind > kKRFGadgetKindLast || !kTags[tmpl.kind]) return false;
  CKRFObject* object = application_->createByName(kTags[tmpl.kind]);
  if (!object) return false;  // the class is not built
  // The type id only narrows it down; the cast decides. An object of another type was made for
  // nothing and is deleted here, since addGadget has not taken it.
  CKRFGadget* gadget = object->typeId() == kKRFTypeGadget ? dynamic_cast<CKRFGadget*>(object) : nullptr;
  if (!gadget) {
    delete object;
    return false;
  }
  // A gadget whose create fails is deleted; the reading goes on.
  return addGadget(&tmpl, gadget) == 0;
}

// The pattern of the fixed-size readers: begin checks the length and reads the header, the fields
// are filled in, and addRegistered makes the gadget. The length is returned even when no gadget
// could be made, so readList can step over the record and go on.
uint32_t CKRFGadgetHandler::readButtonRecord(RecordContext& c) {
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindButton], &t);
  if (c.bad) return length;
  c.buttonFields(t.button);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readSpinnerRecord(RecordContext& c) {
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindSpinner], &t);
  if (c.bad) return length;
  // A spinner is stored as a button with one more field and travels in the button's part of the
  // template.
  c.buttonFields(t.button);
  t.button.lastItem = c.u8(krf_record::spinner::kLastItem);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readSliderbarRecord(RecordContext& c) {
  namespace f = krf_record::slider;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindSliderbar], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Slider& s = t.slider;
  s.track = c.u16(f::kTrack);
  s.trackAlpha = c.u8(f::kTrackAlpha);
  s.focusedTrack = c.u16(f::kFocusedTrack);
  s.focusedTrackAlpha = c.u8(f::kFocusedTrackAlpha);
  s.thumb = c.u16(f::kThumb);
  s.keyStep = c.u8(f::kKeyStep);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readLabelRecord(RecordContext& c) {
  namespace f = krf_record::label;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindLabel], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Label& l = t.label;
  // The string goes to the context's set, which frees it after addRegistered has run, so it lasts
  // through the label's create.
  l.caption = c.string(f::kCaption);
  l.width = c.kept(f::kWidth);
  l.height = c.kept(f::kHeight);
  l.font = c.u16(f::kFont);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readCheckboxRecord(RecordContext& c) {
  namespace f = krf_record::checkbox;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindCheckbox], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Checkbox& b = t.checkbox;
  b.caption = c.string(f::kCaption);
  b.group = c.u16(f::kGroup);
  c.images(f::kImages, b.images, 2);
  b.alpha = c.u8(f::kAlpha);
  c.images(f::kFocusedImages, b.focusedImages, 2);
  b.focusedAlpha = c.u8(f::kFocusedAlpha);
  // Here 0xFFFF means no spacing at all, which neither mapped nor kept would give, so it is caught
  // before the index is looked up.
  b.spacing = c.u16(f::kSpacing) == 0xFFFF ? int16_t(0) : c.mapped(f::kSpacing);
  b.textWidth = c.kept(f::kTextWidth);
  b.height = c.kept(f::kHeight);
  b.font = c.u16(f::kFont);
  b.flags = c.u8(f::kFlags);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readTextEntryRecord(RecordContext& c) {
  namespace f = krf_record::text_entry;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindTextEntry], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::TextEntry& e = t.textEntry;
  e.text = c.string(f::kText);
  e.maxLength = c.u16(f::kMaxLength);
  // Read with mapped and not kept: a text entry has no open width, so 0xFFFF gets no special
  // treatment here.
  e.width = uint16_t(c.mapped(f::kWidth));
  c.images(f::kFrame, e.frame, 3);
  e.frameAlpha = c.u8(f::kFrameAlpha);
  c.images(f::kFocusedFrame, e.focusedFrame, 3);
  e.focusedFrameAlpha = c.u8(f::kFocusedFrameAlpha);
  e.caret = c.u16(f::kCaret);
  e.options = c.u8(f::kOptions);
  e.font = c.u16(f::kFont);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readKeyboardRecord(RecordContext& c) {
  namespace f = krf_record::keyboard;
  KRFGadgetTemplate t;
  uint8_t keyCount = 0;
  // The length depends on the number of keys, so the count is read first and the record is known
  // to hold all its keys before the array is made.
  uint32_t length =
      c.beginCounted(krf_record::kKeyboardBase, f::kKeyCount, krf_record::kKeyboardKeySize, &keyCount, &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Keyboard& k = t.keyboard;
  k.columns = c.u8(f::kColumns);
  k.rows = c.u8(f::kRows);
  k.cellWidth = uint16_t(c.mapped(f::kCellWidth));
  k.cellHeight = uint16_t(c.mapped(f::kCellHeight));
  k.labelFont = c.u16(f::kLabelFont);
  // Without memory the count becomes 0 and the keyboard is still made, only without keys.
  if (keyCount > 0) k.keys = new (std::nothrow) KRFKeyboardKey[keyCount];
  k.keyCount = k.keys ? keyCount : 0;
  for (uint32_t i = 0; i < k.keyCount; ++i) {
    // A key has its cell at offsets 0 and 1, its two characters at 2 and 3, then three images with
    // their alpha, three bytes apart: images at 4, 7 and 10, alphas at 6, 9 and 12.
    uint32_t at = f::kKeys + krf_record::kKeyboardKeySize * i;
    KRFKeyboardKey& key = k.keys[i];
    key.column = c.u8(at);
    key.row = c.u8(at + 1);
    key.lower = c.u8(at + 2);
    key.upper = c.u8(at + 3);
    for (uint32_t j = 0; j < 3; ++j) {
      key.image[j] = c.u16(at + 4 + 3 * j);
      key.alpha[j] = c.u8(at + 6 + 3 * j);
    }
  }
  // An added keyboard keeps the keys; otherwise they go here.
  if (!addRegistered(c, t)) delete[] k.keys;
  return length;
}

uint32_t CKRFGadgetHandler::readGraphicRecord(RecordContext& c) {
  namespace f = krf_record::graphic;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindGraphic], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Graphic& g = t.graphic;
  g.image = c.u16(f::kImage);
  g.alpha = c.u8(f::kAlpha);
  g.width = c.kept(f::kWidth);
  g.height = c.kept(f::kHeight);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readURLRecord(RecordContext& c) {
  namespace f = krf_record::url;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindURL], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Url& u = t.url;
  u.width = c.kept(f::kWidth);
  u.font = c.u16(f::kFont);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t at = f::kColours + 3 * i;
    // Unlike the colours of other kinds, these three are turned into one-byte palette indexes.
    u.colourIndex[i] = uint8_t(KRRGBToIndex(c.u8(at), c.u8(at + 1), c.u8(at + 2)));
  }
  // The caption, the address and the second caption together fill the context's string set.
  u.caption = c.string(f::kCaption);
  u.url = c.string(f::kUrl);
  u.altCaption = c.string(f::kAltCaption);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readListRecord(RecordContext& c) {
  namespace f = krf_record::list;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindList], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::List& l = t.list;
  l.width = uint16_t(c.mapped(f::kWidth));
  l.height = uint16_t(c.mapped(f::kHeight));
  // CKRFGadgetList::create takes these by position as frame, background and selection, and the two
  // further down as the bar's track and thumb, so their order must not change.
  c.pairs(f::kPairs, l.pairs, 3);
  // Becomes the list's flags, where bit 0x02 turns on the scroll bar.
  l.byte38 = c.u8(f::kByte38);
  // The least row height. It is read with kept, as 0xFFFF tells the list to go by its items alone.
  l.layout39 = c.kept(f::kLayout39);
  c.images(f::kImages, l.images, 4);
  l.byte49 = c.u8(f::kByte49);
  c.pairs(f::kPairs2, l.pairs2, 2);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readTimerRecord(RecordContext& c) {
  namespace f = krf_record::timer;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindTimer], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Timer& m = t.timer;
  m.width = c.kept(f::kWidth);
  m.height = c.kept(f::kHeight);
  m.font = c.u16(f::kFont);
  m.start = c.u32(f::kStart);
  m.flags = c.u8(f::kFlags);
  // Both strings belong to the context and are freed after the timer has been created, like other
  // captions.
  m.token = c.string(f::kToken);
  m.format = c.string(f::kFormat);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readScrollTextRecord(RecordContext& c) {
  namespace f = krf_record::scroll_text;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindScrollText], &t);
  if (c.bad) return length;
  KRFGadgetTemplate::ScrollText& s = t.scrollText;
  s.text = c.string(f::kText);
  s.width = c.kept(f::kWidth);
  s.height = c.kept(f::kHeight);
  s.font = c.u16(f::kFont);
  // Two pairs stand together here; the other two come after the images and are read one at a time.
  c.pairs(f::kPairs, s.pairs, 2);
  c.images(f::kImages, s.images, 4);
  s.alpha = c.u8(f::kAlpha);
  s.pair3 = c.alphaColour(f::kPair3);
  s.pair4 = c.alphaColour(f::kPair4);
  addRegistered(c, t);
  return length;
}

uint32_t CKRFGadgetHandler::readTableRecord(RecordContext& c) {
  namespace f = krf_record::table;
  KRFGadgetTemplate t;
  uint8_t columnCount = 0;
  uint32_t length =
      c.beginCounted(krf_record::kTableBase, f::kColumnCount, krf_record::kTableColumnSize, &columnCount, &t);
  if (c.bad) return length;
  KRFGadgetTemplate::Table& b = t.table;
  b.width = uint16_t(c.mapped(f::kWidth));
  b.height = c.kept(f::kHeight);
  c.pairs(f::kPairs, b.pairs, 3);
  c.images(f::kImages, b.images, 4);
  b.alpha = c.u8(f::kAlpha);
  b.pair3 = c.alphaColour(f::kPair3);
  b.pair4 = c.alphaColour(f::kPair4);
  b.flags = c.u8(f::kFlags);
  b.visibleRows = c.u8(f::kVisibleRows);
  b.font = c.u16(f::kFont);
  KRFTableColumn* columns = columnCount ? new (std::nothrow) KRFTableColumn[columnCount] : nullptr;
  // If the array cannot be had the table is still made, with no columns.
  b.columnCount = columns ? columnCount : 0;
  for (uint32_t i = 0; i < b.columnCount; ++i) {
    // Stored width, alignment, flags; taken the other way round.
    uint32_t at = f::kColumns + krf_record::kTableColumnSize * i;
    columns[i].widthPercent = c.u8(at);
    columns[i].alignment = c.u8(at + 1);
    columns[i].flags = c.u8(at + 2);
  }
  b.columns = columns;
  addRegistered(c, t);
  // The columns are only lent to the table's create and are freed whether or not it was made; the
  // keyboard's keys, by contrast, pass to the gadget.
  delete[] columns;
  return length;
}

uint32_t CKRFGadgetHandler::readDividerRecord(RecordContext& c) {
  namespace f = krf_record::divider;
  KRFGadgetTemplate t;
  uint32_t length = c.begin(krf_record::kFixedSize[kKRFGadgetKindDivider], &t);
  if (c.bad) return length;
  // The three images lie one after another from the left one on, so a single call reads them all.
  c.images(f::kLeft, t.divider.images, 3);
  t.divider.alpha = c.u8(f::kAlpha);
  addRegistered(c, t);
  return length;
}

// The record has no length of its own: only its base is checked at first, and the rest is found by
// reading the children. On failure it sets bad and returns 0.
uint32_t CKRFGadgetHandler::readGroupRecord(RecordContext& c) {
  namespace f = krf_record::group;
  KRFGadgetTemplate t;
  c.begin(krf_record::kGroupBase, &t);
  if (c.bad) return 0;
  KRFGadgetTemplate::Group& g = t.group;
  c.images(f::kFrame, g.frame, 8);
  g.frameAlpha = c.u8(f::kFrameAlpha);
  g.captionFont = c.u16(f::kCaptionFont);
  g.captionAlpha = c.u8(f::kCaptionAlpha);
  // Kept as a string id; the other kinds' captions are loaded here and passed as text.
  g.captionId = c.u16(f::kCaption);
  g.backgroundAlpha = c.u8(f::kBackgroundAlpha);
  g.background = c.colour(f::kBackground);
  g.width = c.kept(f::kWidth);
  g.height = c.kept(f::kHeight);
  uint16_t children = c.u16(f::kChildCount);
  // Tested before the group is made and before the children are read, so nesting that is too deep
  // leaves no empty group behind.
  if (c.bad || c.depth >= kMaxGroupDepth) {
    c.bad = true;  // deeper than eight groups
    return 0;
  }
  CKRFGadgetHandler* group = nullptr;
  if (c.add) {
    group = new (std::nothrow) CKRFGadgetHandler(this);
    // A failed add must also clear the pointer, since the code below decides by it whether the
    // children are made or only measured.
    if (group && addGadget(&t, group) < 0) group = nullptr;  // deleted by addGadget
  }
  // Without a group the children are still checked and their bytes
  // consumed, but nothing is made.
  const uint8_t* data = c.cursor.data() + f::kChildren;
  // begin has checked that kGroupBase bytes are there, and the children are limited to what
  // follows them.
  uint32_t size = uint32_t(c.cursor.size() - f::kChildren);
  KRStatus st = 0;
  // A group that was made reads its own children, so they are added to it and placed by its client
  // area. Otherwise this handler reads them with add false, just to find the length.
  uint32_t used = group ? group->readList(children, data, size, *c.args, c.depth + 1, true, &st)
                        : readList(children, data, size, *c.args, c.depth + 1, false, &st);
  // A broken child spoils the whole record, so the lists above stop as well; the group and the
  // children made before it stay where they were added.
  if (st < 0) {
    c.bad = true;
    return 0;
  }
  // Laid out once, when all children are in, and not after each of them.
  if (group) group->layout();
  // With the children's bytes included, the caller's next record starts after the last child:
  // children of 40 and 50 bytes add 90 to the base.
  return krf_record::kGroupBase + used;
}
