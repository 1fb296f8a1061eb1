// A small gadget for the gadget handler's tests: a rectangle that records
// what it is asked and keeps a copy of the template it was made from. It is
// registered under every record kind's class tag, ahead of the built-in
// classes, so reading records makes these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "krf/core/krf_stream.h"
#include "support/krf_form_fixture.h"

namespace handlertest {

using krftest::Bytes;

// What a test gadget's create saw: the template by value, and copies of the
// strings and arrays it pointed to (those belong to the reader).
struct Made {
  KRFGadgetTemplate t;
  std::vector<std::u16string> strings;  // in the kind's field order, null as u"<null>"
  std::vector<KRFKeyboardKey> keys;
  std::vector<KRFTableColumn> columns;
};

inline std::vector<Made> gMade;
inline std::vector<std::string> gCalls;

inline std::u16string copyOf(const char16_t* s) { return s ? std::u16string(s) : u"<null>"; }

class TestGadget : public CKRFGadget {
 public:
  TestGadget() { tabStop_ = 1; }
  ~TestGadget() override {
    gCalls.push_back("deleted " + std::to_string(id_));
    delete[] keys_;
  }

  KRStatus create(const KRFGadgetTemplate* t) override {
    KRStatus st = CKRFGadget::create(t);
    if (st < 0) return st;
    if (createAnswer < 0) return createAnswer;
    if (t) {
      copyTemplateCommon(*t);
      if (t->graphic.width != 0xFFFF) width = int16_t(t->graphic.width);
      if (t->graphic.height != 0xFFFF) height = int16_t(t->graphic.height);
      record(*t);
    }
    layout();
    return 0;
  }
  void layout() override {
    CKRFGadget::layout();
    rect_ = KRRect{alignedX(width), yAnchor_.position, width, height};
  }
  void draw(const KRRect& r, int alpha) override {
    (void)alpha;
    gCalls.push_back("draw " + std::to_string(id_) + " " + std::to_string(r.x) + "," + std::to_string(r.y));
  }
  int handlePen(uint32_t kind, int16_t x, int16_t y) override {
    gCalls.push_back("pen " + std::to_string(id_) + " " + std::to_string(kind) + " " + std::to_string(x) + "," +
                     std::to_string(y));
    int answer = onPen ? onPen(this) : penAnswer;
    touch();
    return answer;
  }
  int handleKey(uint16_t key, uint8_t navigation) override {
    gCalls.push_back("key " + std::to_string(id_) + " " + std::to_string(key) + " " + std::to_string(navigation));
    int answer = onKey ? onKey(this) : keyAnswer;
    touch();
    return answer;
  }
  int handleText(const char16_t* text) override {
    gCalls.push_back("text " + std::to_string(id_));
    (void)text;
    return 1;
  }
  void update() override { gCalls.push_back("update " + std::to_string(id_)); }
  uint16_t applyShift(uint16_t key) override { return shift ? uint16_t(key - 32) : key; }
  int isEnabled() override { return enabled; }
  CKRFGadget* getGadget() override { return this; }
  int16_t serialise(KRStream* stream) override {
    KRStatus st = KRStreamSerialiseLong(stream, value_, 1);
    if (st < 0) return st;
    return CKRFGadget::serialise(stream);
  }

  // Posts a button event and then uses its own fields, as a gadget does.
  int pressed() {
    KRFGadgetEvent e;
    e.gadgetId = id_;
    e.type = kKRFGadgetEventButton;
    int answer = parentHandler_ ? parentHandler_->postGadgetEvent(&e) : 2;
    touch();
    return answer;
  }
  void setTabStop(bool on) { tabStop_ = on ? 1 : 0; }
  void setGroupId(uint16_t group) { groupId_ = group; }

  int16_t width = 10;
  int16_t height = 10;
  int enabled = 1;
  int penAnswer = 2;
  int keyAnswer = 2;
  bool shift = false;
  KRStatus createAnswer = 0;
  std::function<int(TestGadget*)> onPen;
  std::function<int(TestGadget*)> onKey;
  int touches = 0;

 private:
  void touch() { ++touches; }
  void record(const KRFGadgetTemplate& t) {
    Made m;
    m.t = t;
    auto s = [&m](const char16_t* p) { m.strings.push_back(copyOf(p)); };
    switch (t.kind) {
      case kKRFGadgetKindButton:
      case kKRFGadgetKindSpinner: s(t.button.caption); break;
      case kKRFGadgetKindLabel: s(t.label.caption); break;
      case kKRFGadgetKindCheckbox: s(t.checkbox.caption); break;
      case kKRFGadgetKindTextEntry: s(t.textEntry.text); break;
      case kKRFGadgetKindURL:
        s(t.url.caption);
        s(t.url.url);
        s(t.url.altCaption);
        break;
      case kKRFGadgetKindTimer:
        s(t.timer.token);
        s(t.timer.format);
        break;
      case kKRFGadgetKindScrollText: s(t.scrollText.text); break;
      default: break;
    }
    if (t.keyboard.keys) {
      m.keys.assign(t.keyboard.keys, t.keyboard.keys + t.keyboard.keyCount);
      keys_ = t.keyboard.keys;  // an added keyboard keeps its keys
    }
    if (t.table.columns) m.columns.assign(t.table.columns, t.table.columns + t.table.columnCount);
    // Pointers in the copy would dangle once the reader frees them.
    m.t.keyboard.keys = nullptr;
    m.t.table.columns = nullptr;
    gMade.push_back(std::move(m));
  }
  KRFKeyboardKey* keys_ = nullptr;
};

inline const char* const kTags[16] = {nullptr,    "gdtButton", "gdtSdrbr",   "gdtLbl",  "gdtChkBox", "gdtTxtEnt",
                                      "gdtKybd",  "gdtGrphc",  "gdtURL",     "gdtLst",  "gdtTmr",    "gdtSclTxt",
                                      "gdtTable", "gdtSpinner", nullptr,     "gdtDvdr"};

template <int Kind>
CKRFObject* makeTestGadget() {
  TestGadget* g = new TestGadget;
  g->setName(kTags[Kind]);
  return g;
}

// The form fixture with the test gadget under every kind's tag, and a root
// handler owned by the recording form's side of the test.
class HandlerTest : public krftest::KRFFormFixture {
 protected:
  void SetUpClasses(krftest::FormTestApp& a) override {
    a.extraClasses = {{"gdtButton", &makeTestGadget<1>},  {"gdtSdrbr", &makeTestGadget<2>},
                      {"gdtLbl", &makeTestGadget<3>},     {"gdtChkBox", &makeTestGadget<4>},
                      {"gdtTxtEnt", &makeTestGadget<5>},  {"gdtKybd", &makeTestGadget<6>},
                      {"gdtGrphc", &makeTestGadget<7>},   {"gdtURL", &makeTestGadget<8>},
                      {"gdtLst", &makeTestGadget<9>},     {"gdtTmr", &makeTestGadget<10>},
                      {"gdtSclTxt", &makeTestGadget<11>}, {"gdtTable", &makeTestGadget<12>},
                      {"gdtSpinner", &makeTestGadget<13>}, {"gdtDvdr", &makeTestGadget<15>}};
  }
  void SetUp() override {
    gMade.clear();
    gCalls.clear();
    krftest::KRFFormFixture::SetUp();
    root = new CKRFGadgetHandler(form.get());
    root->setSize(200, 300);
  }
  void TearDown() override {
    delete root;
    root = nullptr;
    krftest::KRFFormFixture::TearDown();
  }

  // A test gadget added directly: id, position (unanchored), size.
  TestGadget* add(uint16_t id, int16_t x = 0, int16_t y = 0, int16_t w = 10, int16_t h = 10,
                  CKRFGadgetHandler* into = nullptr) {
    KRFGadgetTemplate t;
    t.id = id;
    t.x.position = x;
    t.y.position = y;
    t.graphic.width = uint16_t(w);
    t.graphic.height = uint16_t(h);
    return addWith(t, into);
  }
  TestGadget* addWith(const KRFGadgetTemplate& t, CKRFGadgetHandler* into = nullptr) {
    TestGadget* g = new TestGadget;
    g->setName("gdtButton");
    EXPECT_EQ((into ? into : root)->addGadget(&t, g), 0);
    return g;
  }
  // A nested group at (x, y) of the given size (height 0xFFFF: fit).
  CKRFGadgetHandler* addGroup(uint16_t id, int16_t x, int16_t y, uint16_t w, uint16_t h,
                              CKRFGadgetHandler* into = nullptr) {
    KRFGadgetTemplate t;
    t.id = id;
    t.kind = kKRFGadgetKindGroup;
    t.x.position = x;
    t.y.position = y;
    t.group.width = w;
    t.group.height = h;
    CKRFGadgetHandler* parent = into ? into : root;
    auto* g = new CKRFGadgetHandler(parent);
    EXPECT_EQ(parent->addGadget(&t, g), 0);
    return g;
  }
  static KRFAnchor anchoredTo(uint16_t id, uint8_t mode, int16_t offset) {
    KRFAnchor a;
    a.anchored = 1;
    a.anchorId = id;
    a.mode = mode;
    a.offset = offset;
    return a;
  }
  static KRFAnchor at(int16_t position) {
    KRFAnchor a;
    a.position = position;
    return a;
  }

  CKRFGadgetHandler* root = nullptr;
};

}  // namespace handlertest
