// Saving a user's form stack into a save database and rebuilding it: the
// record layout byte for byte, the records a restore refuses, languages,
// the state's version retry, and saves that fail without losing the last.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "form_builder.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_database.h"
#include "platform/kr_db_test_folders.h"
#include "platform/storage/kr_checksum.h"
#include "support/krf_form_fixture.h"

namespace {

using namespace formtest;
using krftest::KRFFormFixture;

const uint32_t kCreator = KRFourCC("KRZP");
const uint32_t kUser = KRFourCC("USER");
const uint32_t kQfrm = KRFourCC("Qfrm");
const std::u16string kSaveName = u"TesterDorn-Save";

// What the forms saw, shared by every test form.
struct Trace {
  std::vector<std::string> events;
  std::vector<uint16_t> versions;  // stream versions a reading pass ran at
  int deleted = 0;
  int customLoads = 0;
};
Trace* gTrace = nullptr;

// A named form with one 16-bit field of its own (minimum version 1).
class StateForm : public CKRFForm {
 public:
  explicit StateForm(const char* name, bool neutral = false) {
    setName(name);
    languageNeutral_ = neutral ? 1 : 0;
  }
  ~StateForm() override {
    if (gTrace) ++gTrace->deleted;
  }
  int16_t serialise(KRStream* s) override {
    if (KRStreamDirection(s) == 1 && gTrace) gTrace->versions.push_back(s->version);
    if (failRead && KRStreamDirection(s) == 1) return kKRErrGeneral;
    return KRStreamSerialiseWord(s, value, 1);
  }
  int handleFormEvent(KRFFormEvent* e) override {
    if (gTrace && e->kind >= kKRFFormBeforeSave && e->kind <= kKRFFormAfterRestore)
      gTrace->events.push_back(std::string(name()) + ":" + std::to_string(id()) + " " + std::to_string(e->kind));
    return 2;
  }
  // A bare form is opened without its resource and has no gadgets, so its
  // state reads the same at every stream version.
  KRStatus open(uint16_t id, uint32_t parameter) override {
    if (!bare) return CKRFForm::open(id, parameter);
    id_ = id;
    parameter_ = parameter;
    return 0;
  }
  uint16_t value = 0;
  bool failRead = false;
  bool bare = false;
};

// The custom save of 4 bytes: failing on save, or on every load with -1.
class CustomForm : public StateForm {
 public:
  explicit CustomForm(const char* name) : StateForm(name) {}
  uint32_t getCustomStateSize() override { return 4; }
  KRStatus saveCustomState(uint32_t size, uint32_t position, CKRFRsrcDatabase*, uint8_t* data) override {
    if (failSave) return kKRErrGeneral;
    if (position + 4 > size) return kKRErrOverrun;
    for (int i = 0; i < 4; ++i) data[position + i] = uint8_t(0xA0 + i);
    return 0;
  }
  KRStatus loadCustomState(uint32_t, uint32_t, CKRFRsrcDatabase*, uint8_t*) override {
    if (gTrace) ++gTrace->customLoads;
    return kKRErrGeneral;
  }
  bool failSave = false;
};

// Registered under a form's tag but not a form.
class NotAForm : public CKRFObject {
 public:
  NotAForm() { setType(kKRFTypeGadget, this); }
  ~NotAForm() override {
    if (gTrace) ++gTrace->deleted;
  }
};

CKRFObject* makeA() { return new StateForm("frmtesta"); }
CKRFObject* makeNeutral() { return new StateForm("frmneutr", true); }
CKRFObject* makeRetry() {
  auto* f = new StateForm("frmretry");
  f->failRead = true;
  f->bare = true;
  return f;
}
CKRFObject* makeCustom() { return new CustomForm("frmcustm"); }
CKRFObject* makeBareCustom() {
  auto* f = new CustomForm("frmbarec");
  f->bare = true;
  return f;
}
CKRFObject* makeNotAForm() { return new NotAForm; }

// The gadget state of a form without gadgets (visible, no children, no
// focus, an empty caption), then the menu id, the parameter and the form's
// 16-bit field: the KRFFormState of a StateForm.
Bytes formState(uint32_t parameter, uint16_t value) {
  Bytes b = {1, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
  krftest::put32(b, b.size(), parameter);
  put16(b, b.size(), value);
  return b;
}

// A whole "Qfrm" record from its layout, the checksum put in last.
Bytes savedRecord(uint16_t formId, const char* className, uint16_t language, const Bytes& state,
                  uint16_t version = 4) {
  Bytes b(krf_saved_form::kHeaderSize, 0);
  put16(b, krf_saved_form::kVersion, version);
  put16(b, krf_saved_form::kFormId, formId);
  for (size_t i = 0; className[i] && i < 10; ++i) b[krf_saved_form::kClassName + i] = uint8_t(className[i]);
  put16(b, krf_saved_form::kLanguage, language);
  krftest::append(b, state);
  krftest::put32(b, 0, KRComputePrefsChecksum(b.data(), uint32_t(b.size())));
  return b;
}

class SavedStackTest : public KRFFormFixture {
 protected:
  void SetUpClasses(krftest::FormTestApp& a) override {
    a.extraClasses = {{"frmtesta", makeA},
                      {"frmneutr", makeNeutral},
                      {"frmretry", makeRetry},
                      {"frmcustm", makeCustom},
                      {"frmbarec", makeBareCustom},
                      {"notaform", makeNotAForm}};
  }
  void SetUp() override {
    saveDir = folders.use("SaveDir");
    gTrace = &trace;
    KRFFormFixture::SetUp();
    forms = app->userInterface()->formHandler();
    FormDesc s;
    for (uint16_t id : {1, 2, 3, 4}) putForm(id, s.bytes());
  }
  void TearDown() override {
    KRFFormFixture::TearDown();
    gTrace = nullptr;
  }
  std::string savePath() const { return saveDir + "/TesterDorn-Save.pdb"; }
  StateForm* push(uint16_t id, StateForm* f, uint32_t parameter = 0) {
    EXPECT_EQ(forms->openForm(id, f, parameter), 0);
    return f;
  }
  void clearStack() {
    forms->closeAllForms();
    forms->removeClosedForms();
  }
  // The "Qfrm" records of the save database, by id.
  std::vector<Bytes> records() {
    std::vector<Bytes> out;
    CKRFRsrcDatabase db;
    if (db.open(kSaveName, kCreator, kUser, false) != 0) return out;
    for (uint16_t id = 0;; ++id) {
      uint16_t n = db.getResourceSize(kQfrm, id);
      if (!n) break;
      const uint8_t* p = db.getResource(kQfrm, id);
      out.emplace_back(p, p + n);
    }
    db.close();
    return out;
  }
  // Replaces the save database by one holding these records.
  void writeSave(const std::vector<Bytes>& recs) {
    CKRFRsrcDatabase db;
    ASSERT_EQ(db.create(kSaveName, kCreator, kUser), 0);
    ASSERT_EQ(db.open(kSaveName, kCreator, kUser, false), 0);
    for (size_t i = 0; i < recs.size(); ++i)
      ASSERT_EQ(db.addResource(kQfrm, uint16_t(i), uint32_t(recs[i].size()), recs[i].data()), 0);
    ASSERT_EQ(db.close(), 0);
  }
  StateForm* formAt(uint16_t id) { return static_cast<StateForm*>(forms->findForm(id)); }

  kr_test::TestFolders folders;
  std::string saveDir;
  Trace trace;
  CKRFFormHandler* forms = nullptr;
};

TEST_F(SavedStackTest, TheRecordIsItsLayoutByteForByteAndComesBack) {
  StateForm* a = push(1, new StateForm("frmtesta"), 77);
  a->value = 0x1234;
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  const Bytes expected = savedRecord(1, "frmtesta", forms->language(), formState(77, 0x1234));
  std::vector<Bytes> saved = records();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], expected);

  clearStack();
  const Bytes file = kr_test::readBytes(savePath());
  trace.events.clear();
  ASSERT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), 0);
  StateForm* back = formAt(1);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->name(), "frmtesta");
  EXPECT_EQ(back->parameter(), 77u);
  EXPECT_EQ(back->value, 0x1234);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"frmtesta:1 7", "frmtesta:1 8"}));
  // Restoring only read the file.
  EXPECT_EQ(kr_test::readBytes(savePath()), file);
  // Saved again, the same bytes.
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  EXPECT_EQ(records(), std::vector<Bytes>{expected});
}

TEST_F(SavedStackTest, OnlyNamedOpenFormsAreSavedUnderConsecutiveIds) {
  push(1, new StateForm("frmtesta"), 1);
  push(2, new StateForm(""), 2);  // no class name
  push(3, new StateForm("frmtesta"), 3)->markClosing();
  push(4, new StateForm("frmneutr"), 4);
  trace.events.clear();
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  std::vector<Bytes> saved = records();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], savedRecord(1, "frmtesta", forms->language(), formState(1, 0)));
  EXPECT_EQ(saved[1], savedRecord(4, "frmneutr", forms->language(), formState(4, 0)));
  // Every form hears of the save, bottom up, before and after.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"frmtesta:1 5", ":2 5", "frmtesta:3 5", "frmneutr:4 5",
                                                    "frmtesta:1 6", ":2 6", "frmtesta:3 6", "frmneutr:4 6"}));
  // A stack with nothing to save makes a database without records.
  clearStack();
  push(2, new StateForm(""));
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  EXPECT_TRUE(std::filesystem::exists(savePath()));
  EXPECT_TRUE(records().empty());
}

// A restore stops at the first record it cannot use; the file stays as it
// was whatever happens.
TEST_F(SavedStackTest, RefusedRecordsStopTheRestore) {
  const uint16_t lang = KRFGetLanguage();
  const Bytes good = savedRecord(1, "frmtesta", lang, formState(5, 6));
  Bytes badSum = savedRecord(2, "frmtesta", lang, formState(5, 6));
  badSum.back() ^= 1;
  struct Case {
    const char* name;
    Bytes second;
  };
  const std::vector<Case> cases = {
      {"bad checksum", badSum},
      {"unknown class", savedRecord(2, "frmnosuch", lang, formState(5, 6))},
      {"class that is not a form", savedRecord(2, "notaform", lang, formState(5, 6))},
      {"record too short", Bytes{0, 0, 0, 0, 0, 4, 0, 2, 'f', 'r'}},
      {"other language", savedRecord(2, "frmtesta", uint16_t(lang + 1), formState(5, 6))},
      {"state of another layout", savedRecord(2, "frmtesta", lang, Bytes{1, 0, 1})},
      {"form without its resource", savedRecord(9, "frmtesta", lang, formState(5, 6))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSave({good, c.second, good});
    const Bytes file = kr_test::readBytes(savePath());
    for (uint16_t fallback : {kNone, uint16_t(1)}) {
      SCOPED_TRACE(fallback);
      clearStack();
      trace.deleted = 0;
      const KRStatus st = forms->restoreFormStack(kCreator, kSaveName, 1, fallback);
      EXPECT_EQ(st, -4);
      if (fallback == kNone) {
        EXPECT_EQ(forms->formCount(), 0u);
      } else {
        // Partly restored: the forms restored so far stay, nothing else.
        EXPECT_EQ(forms->formCount(), 1u);
        ASSERT_NE(formAt(1), nullptr);
        EXPECT_EQ(formAt(1)->value, 6);
        EXPECT_FALSE(formAt(1)->isClosing());
      }
      // Whatever the refused record made was deleted again.
      if (std::string(c.name) == "class that is not a form") {
        EXPECT_GE(trace.deleted, 1);
      }
      // Asked to delete after, but the restore failed: the save stays.
      EXPECT_EQ(kr_test::readBytes(savePath()), file);
    }
  }
}

TEST_F(SavedStackTest, UnderAnotherLanguageOnlyNeutralFormsRestore) {
  const uint16_t lang = KRFGetLanguage();
  const uint16_t other = uint16_t(lang + 7);
  writeSave({savedRecord(1, "frmneutr", other, formState(0, 11)), savedRecord(2, "frmneutr", other, formState(0, 22))});
  ASSERT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), 0);
  EXPECT_EQ(forms->formCount(), 2u);
  EXPECT_EQ(formAt(2)->value, 22);
  clearStack();
  writeSave({savedRecord(1, "frmneutr", other, formState(0, 11)), savedRecord(2, "frmtesta", other, formState(0, 22))});
  EXPECT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, 1), kKRFRestorePartial);
  EXPECT_EQ(forms->formCount(), 1u);
  EXPECT_NE(formAt(1), nullptr);
  // A handler made under the other language takes both.
  clearStack();
  KRFSetLanguage(other);
  {
    CKRFFormHandler own(app.get());
    EXPECT_EQ(own.language(), other);
    EXPECT_EQ(own.restoreFormStack(kCreator, kSaveName, 0, kNone), 0);
    EXPECT_EQ(own.formCount(), 2u);
  }
  KRFSetLanguage(lang);
}

TEST_F(SavedStackTest, AStateReadFailingWithMinusOneIsReadAgainAtOlderVersions) {
  // A bare form's state: the menu id and the parameter, then its own.
  const Bytes bareState = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  writeSave({savedRecord(1, "frmretry", KRFGetLanguage(), bareState)});
  EXPECT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), -4);
  EXPECT_EQ(trace.versions, (std::vector<uint16_t>{4, 3, 2, 1}));
  // A record of version 2 starts there.
  trace.versions.clear();
  writeSave({savedRecord(1, "frmretry", KRFGetLanguage(), bareState, 2)});
  EXPECT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), -4);
  EXPECT_EQ(trace.versions, (std::vector<uint16_t>{2, 1}));
  // A custom load answering -1 is tried the same four times.
  Bytes customState = {0xFF, 0xFF, 0, 0, 0, 0, 0xA0, 0xA1, 0xA2, 0xA3};
  writeSave({savedRecord(1, "frmbarec", KRFGetLanguage(), customState)});
  EXPECT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), -4);
  EXPECT_EQ(trace.customLoads, 4);
  EXPECT_EQ(forms->formCount(), 0u);
}

TEST_F(SavedStackTest, ReadingTheStateAtVersionZeroFails) {
  StateForm f("frmtesta");
  f.setParent(app.get());
  FormDesc s;
  putForm(5, s.bytes());
  ASSERT_EQ(f.open(5, 0), 0);
  const Bytes state = formState(9, 3);
  KRStream in = KRStream::readMemory(state.data(), uint16_t(state.size()), 0);
  EXPECT_EQ(f.restoreState(&in, nullptr), kKRErrGeneral);
  KRStream ok = KRStream::readMemory(state.data(), uint16_t(state.size()), 4);
  EXPECT_EQ(f.restoreState(&ok, nullptr), 0);
  EXPECT_EQ(f.value, 3);
  EXPECT_EQ(f.parameter(), 9u);
  // The measure matches what is written.
  EXPECT_EQ(f.getSerialisedSize(), state.size());
}

TEST_F(SavedStackTest, AFailedSaveKeepsThePreviousOne) {
  push(1, new StateForm("frmtesta"), 1);
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  const Bytes before = kr_test::readBytes(savePath());
  auto* failing = static_cast<CustomForm*>(makeCustom());
  failing->failSave = true;
  ASSERT_EQ(forms->openForm(2, failing, 0), 0);
  trace.events.clear();
  EXPECT_EQ(forms->saveFormStack(kCreator, kSaveName), kKRErrOverrun);
  EXPECT_EQ(kr_test::readBytes(savePath()), before);
  // No "saved" event after a failed save.
  for (const std::string& e : trace.events) EXPECT_EQ(e.find(" 6"), std::string::npos) << e;
  // Without an earlier save nothing is left behind.
  std::filesystem::remove(savePath());
  EXPECT_EQ(forms->saveFormStack(kCreator, kSaveName), kKRErrOverrun);
  EXPECT_FALSE(std::filesystem::exists(savePath()));
}

TEST_F(SavedStackTest, ASaveThatCannotBeWrittenKeepsThePreviousOne) {
  push(1, new StateForm("frmtesta"), 1);
  ASSERT_EQ(forms->saveFormStack(kCreator, kSaveName), 0);
  const Bytes before = kr_test::readBytes(savePath());
  push(2, new StateForm("frmtesta"), 2);
  // Files may not grow past a few bytes: writing the new database fails
  // (also for a test run as root, who writes into any folder).
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const KRStatus st = forms->saveFormStack(kCreator, kSaveName);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(st, kKRErrOverrun);
  EXPECT_EQ(kr_test::readBytes(savePath()), before);
  // No temporary file is left either.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(saveDir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SavedStackTest, RestoreDeletesTheSaveOnlyWhenAskedAndWhole) {
  EXPECT_EQ(forms->restoreFormStack(kCreator, kSaveName, 1, kNone), kKRErrNoDatabase);
  writeSave({savedRecord(1, "frmtesta", KRFGetLanguage(), formState(0, 0))});
  ASSERT_EQ(forms->restoreFormStack(kCreator, kSaveName, 0, kNone), 0);
  EXPECT_TRUE(std::filesystem::exists(savePath()));
  clearStack();
  ASSERT_EQ(forms->restoreFormStack(kCreator, kSaveName, 1, kNone), 0);
  EXPECT_FALSE(std::filesystem::exists(savePath()));
}

}  // namespace
