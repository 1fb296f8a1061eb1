// The data set as built: every form of every data file opened headless in
// every screen mode the data set offers, each failing when a gadget lies
// outside its form or the screen, a picture or text it names is missing, or
// a text is cut (by its gadget, a table column, its form or the screen) or
// covered (by a gadget drawn after it or the title tab; text_check.h); and
// blob ids unique across the sprite sets of the data files (a set and the
// twins it is remapped to share theirs).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "krf/forms/krf_form.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "tests/game/dataset/data_set.h"
#include "tests/game/dataset/text_check.h"

namespace {

using namespace datasettest;
namespace rec = krf_record;
namespace frm = krf_form_resource;

// The id that stands for "names nothing" in the resources read here. Zero is a second such value
// for texts and menus, but not for pictures.
constexpr uint16_t kNone = 0xFFFF;

// What a form resource names: pictures (blob ids) and string ids, each
// with where it is named, and its menu.
struct Named {
  // Each entry keeps its own place and repeats are not merged, so one missing picture named by two
  // gadgets is reported for both.
  std::vector<std::pair<uint16_t, std::string>> images, strings;
  uint16_t menu = 0xFFFF;
};

// Reads one big-endian id at `p`. Only 0xFFFF is dropped; 0 is kept as a picture id and must be
// found in some sprite set like the rest.
void image(Named& n, const uint8_t* p, const std::string& where) {
  const uint16_t id = be::u16(p);
  if (id != kNone) n.images.emplace_back(id, where);
}
// Unlike a picture id, a text id of 0 also counts as no text. The caller must have made sure that
// two bytes can be read at `p`.
void text(Named& n, const uint8_t* p, const std::string& where) {
  const uint16_t id = be::u16(p);
  if (id != kNone && id != 0) n.strings.emplace_back(id, where);
}

// The records of `count` gadgets from the cursor's position; false when
// they do not fit the resource.
bool readRecords(KRCursor& in, uint16_t count, Named& n, int depth) {
  for (uint16_t i = 0; i < count; ++i) {
    // Remembered because the header is read first to learn the kind and size, and the whole record
    // is then read again from here. The offsets used below count from the record's start, not from
    // the end of its header.
    const size_t at = in.position();
    const uint8_t* head = in.bytes(rec::kHeaderSize);
    if (!head) return false;
    const uint16_t id = be::u16(head + rec::kId);
    const uint8_t kind = head[rec::kKind];
    // Must come before the size lookup: `kind` is a raw byte from the file and indexes kFixedSize.
    // One bad kind fails the whole resource, since without a size the next record cannot be found.
    if (kind == 0 || kind > kKRFGadgetKindLast) return false;
    const std::string where = "gadget " + std::to_string(id);
    uint32_t size = rec::kFixedSize[kind];
    if (kind == kKRFGadgetKindKeyboard) {
      // The key count lies past the header just read, so the bytes up to the first key must be
      // there before `head` is read beyond the header. The cursor already stands after the header,
      // hence the subtraction.
      if (!in.has(rec::keyboard::kKeys - rec::kHeaderSize)) return false;
      size = rec::kKeyboardBase + rec::kKeyboardKeySize * head[rec::keyboard::kKeyCount];
    } else if (kind == kKRFGadgetKindTable) {
      // The same guard as for the keyboard, here for the column count.
      if (!in.has(rec::table::kColumns - rec::kHeaderSize)) return false;
      size = rec::kTableBase + rec::kTableColumnSize * head[rec::table::kColumnCount];
    } else if (kind == kKRFGadgetKindGroup) {
      // Covers the group's own record only; its children are separate records behind it and are
      // read by the recursion below.
      size = rec::kGroupBase;
    }
    // Goes back to the record's start, then checks that all of it fits, variable part included,
    // before `r` is read at any offset.
    if (!in.seek(at) || !in.has(size)) return false;
    const uint8_t* r = in.bytes(size);
    // Adds `k` picture ids that start at `offset`, `stride` bytes apart. With the default stride
    // of 2 the ids are packed: images(o, 3) reads at o, o + 2 and o + 4.
    auto images = [&](uint32_t offset, int k, uint32_t stride = 2) {
      for (int j = 0; j < k; ++j) image(n, r + offset + j * stride, where);
    };
    switch (kind) {
      case kKRFGadgetKindButton:
      case kKRFGadgetKindSpinner:
        text(n, r + rec::button::kCaption, where);
        images(rec::button::kNormal, 3);
        images(rec::button::kPressed, 3);
        images(rec::button::kFocused, 3);
        break;
      case kKRFGadgetKindSliderbar:
        images(rec::slider::kTrack, 1);
        images(rec::slider::kFocusedTrack, 1);
        images(rec::slider::kThumb, 1);
        break;
      case kKRFGadgetKindLabel: text(n, r + rec::label::kCaption, where); break;
      case kKRFGadgetKindCheckbox:
        text(n, r + rec::checkbox::kCaption, where);
        images(rec::checkbox::kImages, 2);
        images(rec::checkbox::kFocusedImages, 2);
        break;
      case kKRFGadgetKindTextEntry:
        text(n, r + rec::text_entry::kText, where);
        images(rec::text_entry::kFrame, 3);
        images(rec::text_entry::kFocusedFrame, 3);
        images(rec::text_entry::kCaret, 1);
        break;
      case kKRFGadgetKindKeyboard:
        // Safe to index by the key count because `size` was worked out from the same byte. The
        // three ids of a key stand kKeyPairSize bytes apart, so the default stride would read the
        // wrong fields.
        for (int k = 0; k < r[rec::keyboard::kKeyCount]; ++k)
          images(rec::keyboard::kKeys + k * rec::kKeyboardKeySize + rec::keyboard::kKeyImages, 3,
                 rec::keyboard::kKeyPairSize);
        break;
      case kKRFGadgetKindGraphic: images(rec::graphic::kImage, 1); break;
      case kKRFGadgetKindURL:
        text(n, r + rec::url::kCaption, where);
        text(n, r + rec::url::kAltCaption, where);
        break;
      case kKRFGadgetKindList: images(rec::list::kImages, 4); break;
      case kKRFGadgetKindScrollText:
        text(n, r + rec::scroll_text::kText, where);
        images(rec::scroll_text::kImages, 4);
        break;
      case kKRFGadgetKindTable: images(rec::table::kImages, 4); break;
      case kKRFGadgetKindGroup:
        // Bounds the recursion on damaged data. The form's own gadgets are at depth 0, so groups
        // nested nine deep (depths 0 to 8) are read and a tenth level fails the resource.
        if (depth > 8) return false;
        images(rec::group::kFrame, 8);
        text(n, r + rec::group::kCaption, where);
        // The children follow on the same cursor, so this call leaves it at the group's next
        // sibling. `count` at this level therefore counts the group but not its children.
        if (!readRecords(in, be::u16(r + rec::group::kChildCount), n, depth + 1)) return false;
        break;
      case kKRFGadgetKindDivider:
        images(rec::divider::kLeft, 1);
        images(rec::divider::kMiddle, 1);
        images(rec::divider::kRight, 1);
        break;
      default: break;
    }
  }
  return true;
}

// What a form resource names; false when it is damaged.
bool namedBy(const uint8_t* data, uint32_t size, Named& n) {
  KRCursor in(data, size);
  const uint8_t* h = in.bytes(frm::kHeaderSize);
  if (!h) return false;
  for (int i = 0; i < 8; ++i) image(n, h + frm::kFrameImages + 2 * i, "the frame");
  for (int i = 0; i < 3; ++i) image(n, h + frm::kTitleImages + 2 * i, "the title bar");
  text(n, h + frm::kTitleString, "the title");
  n.menu = be::u16(h + frm::kMenu);
  const uint16_t flags = be::u16(h + frm::kFlags);
  // The block carries its own length. Reading it through the cursor steps over it whatever it
  // holds, so the fields behind it are found even when its content is not looked into.
  if (flags & frm::kFlagBlock) {
    const uint16_t length = in.be16();
    const uint8_t* block = in.bytes(length);
    if (!block) return false;
    // Compares against the whole mask, so every bit of kFlagFullScreen must be set. The length
    // test keeps the fixed offsets below inside the block.
    if ((flags & frm::kFlagFullScreen) == frm::kFlagFullScreen && length >= frm::kFullScreenBlockSize) {
      namespace fs = frm::iform;
      image(n, block + fs::kTitleTile, "the full-screen title");
      image(n, block + fs::kBackgroundTile, "the full-screen background");
      for (int b = 0; b < 2; ++b) {
        const uint8_t* button = block + fs::kButtons + b * fs::kButtonSize;
        // The ids of a button that is not present are left out, so they cannot be reported as
        // missing.
        if (!button[fs::kPresent]) continue;
        text(n, button + fs::kText, "a caption button");
        for (int i = 0; i < 3; ++i) {
          image(n, button + fs::kNormal + 2 * i, "a caption button");
          image(n, button + fs::kPressed + 2 * i, "a caption button");
        }
      }
    }
  }
  in.be16();  // padding
  in.be16();  // focus
  const uint16_t count = in.be16();
  // ok() is asked first, so a count from a failed read never starts the walk. Bytes left over
  // after the last record are not treated as damage.
  return in.ok() && readRecords(in, count, n, 0);
}

// Each gadget of a handler and its nested groups.
void eachGadget(const CKRFGadgetHandler* h, const std::function<void(CKRFGadget*)>& f) {
  // The group itself is passed to `f` before its children. Hidden gadgets are visited too, unlike
  // in drawnGadgets, which the text check uses.
  for (CKRFGadgetHandler::Node* node = h->first(); node; node = node->next) {
    if (node->removed || !node->gadget) continue;
    f(node->gadget);
    if (auto* group = dynamic_cast<CKRFGadgetHandler*>(node->gadget)) eachGadget(group, f);
  }
}

// The catalogue is read once for the suite and shared by its tests, which only read it; no test
// depends on another having run.
class DataSetCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { catalogue = new Catalogue(readCatalogue()); }
  static void TearDownTestSuite() {
    delete catalogue;
    catalogue = nullptr;
  }
  static Catalogue* catalogue;
};
Catalogue* DataSetCheck::catalogue = nullptr;

TEST_F(DataSetCheck, DataFilesReadWhole) {
  ASSERT_FALSE(catalogue->files.empty()) << "no data files in " << kDataFolder;
  for (const std::string& f : catalogue->faults) ADD_FAILURE() << f;
  EXPECT_FALSE(catalogue->modes.empty()) << "no data file lists the graphics modes it offers";
}

TEST_F(DataSetCheck, BlobIdsAreUniqueAcrossSpriteSets) {
  // Sets joined by remapping (a set and its twins for other modes) are one
  // family and hold the same ids; two families never share one.
  std::map<uint16_t, uint16_t> parent;
  // Follows the parents to the family's representative and shortens the path on the way back. A
  // set without an entry stands for itself. With remaps 10 to 20 and 20 to 30, parent[20] = 10 and
  // parent[30] = 10, so all three give 10.
  std::function<uint16_t(uint16_t)> root = [&](uint16_t s) {
    auto it = parent.find(s);
    if (it == parent.end() || it->second == s) return s;
    return it->second = root(it->second);
  };
  // All remaps must be joined before the first blob is looked at, since a later one could still
  // merge two families. A pair that is already joined makes its root its own parent, which `root`
  // stops at.
  for (const KRRemapEntry& r : catalogue->remaps)
    if (r.type == kTypeBst) parent[root(r.newId)] = root(r.id);
  std::map<uint16_t, std::pair<uint16_t, std::string>> owner;  // blob -> family, where
  std::map<std::string, int> reported;
  for (const SpriteSet& s : catalogue->sets) {
    const uint16_t family = root(s.id);
    for (uint16_t blob : s.blobs) {
      // emplace leaves an existing entry alone, so the first set seen with a blob stays its owner
      // and later sets are compared with that one.
      auto [it, fresh] = owner.emplace(blob, std::make_pair(family, s.file + " set " + std::to_string(s.id)));
      if (fresh || it->second.first == family) continue;
      const std::string pair = it->second.second + " and " + s.file + " set " + std::to_string(s.id);
      // One failure for each pair of sets: if two sets share 40 blobs, only the first is printed
      // and the other 39 are just counted.
      if (reported[pair]++ < 1) ADD_FAILURE() << "blob " << blob << " is in " << pair << " (first of its clash)";
    }
  }
}

TEST_F(DataSetCheck, BlobIdsFitTheProgramsSpriteMap) {
  // The program's sprite map has 5000 entries; a blob beyond it never shows.
  for (const SpriteSet& s : catalogue->sets)
    for (uint16_t blob : s.blobs)
      if (blob >= 5000) {
        ADD_FAILURE() << s.file << " set " << s.id << " holds blob " << blob << ", beyond the sprite map";
        // Leaves this set after its first blob out of range and goes on with the next set. Blob
        // 4999 still passes, 5000 does not.
        break;
      }
}

TEST_F(DataSetCheck, EveryFormOpensInsideTheScreenWithWhatItNames) {
  // Gathered from the sets of all data files, so a picture passes when any set holds it, whichever
  // mode that set is meant for.
  std::set<uint16_t> blobs;
  for (const SpriteSet& s : catalogue->sets) blobs.insert(s.blobs.begin(), s.blobs.end());
  ASSERT_FALSE(catalogue->modes.empty());
  for (uint16_t mode : catalogue->modes) {
    const ModeSize* m = modeSize(mode);
    if (!m) {
      ADD_FAILURE() << "the data set offers mode " << mode << ", which the program does not know";
      continue;
    }
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Lives for one turn of the loop, so the application of one mode is gone before that of the
    // next is started.
    DataSetRig rig(*m);
    // Ends the whole test, later modes included, whereas an unknown mode above is only reported
    // and skipped.
    ASSERT_TRUE(rig.started);
    for (const std::string& what : rig.missing) ADD_FAILURE() << "the start cannot load " << what;
    const KRRect screen{0, 0, int16_t(m->width), int16_t(m->height)};
    for (const auto& [file, id] : catalogue->forms) {
      const std::string formName = file + " form " + std::to_string(id);
      KRResourceRef resource;
      const uint8_t* data = resource.lock(kTypeForm, id);
      Named named;
      // A form whose records cannot be walked is reported once and not opened. The null test must
      // come first, as namedBy reads from `data` at once.
      if (!data || !namedBy(data, resource.size(), named)) {
        ADD_FAILURE() << formName << ": the resource is damaged";
        continue;
      }
      for (const auto& [image, where] : named.images)
        if (!blobs.count(image)) ADD_FAILURE() << formName << ": " << where << " names picture " << image
                                               << ", which no sprite set holds";
      if (named.menu != kNone && named.menu != 0) {
        KRResourceRef menu;
        if (!menu.lock(KRFourCC("qMNU"), named.menu))
          ADD_FAILURE() << formName << ": names menu " << named.menu << ", which no data file holds";
      }
      for (const auto& [string, where] : named.strings) {
        KRResourceRef s;
        if (!s.lockString(string)) ADD_FAILURE() << formName << ": " << where << " names text " << string
                                                 << ", which no string set holds";
      }
      // Declared inside the loop so that each form is destroyed before the next is opened. Its
      // rectangles are read only after open() succeeded.
      CKRFForm form(rig.app.get());
      const KRStatus st = form.open(id, 0);
      if (st < 0) {
        ADD_FAILURE() << formName << ": does not open (" << st << ")";
        continue;
      }
      // Touching the edge is allowed: on a screen 640 wide, a form at x = 600 passes with width 40
      // and fails with 41.
      if (!texttest::contains(screen, form.frameRect))
        ADD_FAILURE() << formName << ": the form " << texttest::rectText(form.frameRect) << " leaves the screen";
      if (!form.gadgetHandler()) continue;
      eachGadget(form.gadgetHandler(), [&](CKRFGadget* g) {
        const KRRect r = g->absoluteRect();
        const std::string where = formName + " gadget " + std::to_string(g->id());
        // Skips a gadget only when both sides are empty; one of 0 x 20 is still checked for its
        // place.
        if (r.width <= 0 && r.height <= 0) return;
        // The content is tested first and the screen only if that passes, so a gadget gets at most
        // one of the two reports.
        if (!texttest::contains(form.contentRect, r))
          ADD_FAILURE() << where << " " << texttest::rectText(r) << " lies outside its form's content "
                        << texttest::rectText(form.contentRect);
        else if (!texttest::contains(screen, r))
          ADD_FAILURE() << where << " " << texttest::rectText(r) << " leaves the screen";
      });
      // Needs the form still open and the fonts of this mode's rig, because texts are measured as
      // laid out. Each fault becomes its own failure, so one run lists them all.
      for (const std::string& f : texttest::formFaults(form, *rig.fonts, screen))
        ADD_FAILURE() << formName << ": " << f;
    }
  }
}

}  // namespace
