// The gadget state block: round trip, count and class-name mismatches,
// old stream versions, group captions kept over a restore, zero-filled
// names, and damaged streams.
#include <cstring>

#include "tests/krf/gadgets/handler_test_gadget.h"

namespace handlertest {
namespace {

// A handler whose caption the test can see.
class CaptionHandler : public CKRFGadgetHandler {
 public:
  using CKRFGadgetHandler::CKRFGadgetHandler;
  // Hands out the handler's own pointer, which may be null, so the tests fetch it again after a
  // restore rather than keep it.
  const char16_t* caption() const { return text_; }
};

// Each test builds a gadget tree, lets write() store its state in the shared buffer and passes the
// returned size to read(), which may target the same tree, a different one or fewer bytes.
class HandlerStateTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    // Has to be in place before build() runs, since the group's template refers to its caption by
    // this id.
    putString(600, "Grp");
  }
  // Root: 1 (value 5), 2 (value 6, hidden), the captioned group 50 holding
  // 51 (value 7); focus on 2.
  void build(CKRFGadgetHandler* into) {
    add(1, 0, 0, 10, 10, into)->setValue(5);
    TestGadget* b = add(2, 20, 0, 10, 10, into);
    b->setValue(6);
    b->setVisible(0);
    KRFGadgetTemplate t;
    t.id = 50;
    t.y.position = 30;
    t.group.captionFont = 14;
    t.group.captionAlpha = 255;
    t.group.captionId = 600;
    t.group.width = 100;
    group = new CaptionHandler(into);
    ASSERT_EQ(into->addGadget(&t, group), 0);
    add(51, 0, 0, 10, 10, group)->setValue(7);
    // Set last, once gadget 2 exists; it is already hidden by then, so the stored focus is on a
    // hidden gadget.
    into->setFocus(2);
  }
  uint16_t write(CKRFGadgetHandler* h, uint16_t version = 4) {
    KRStream s = KRStream::writeMemory(buffer, sizeof(buffer), version);
    EXPECT_EQ(h->serialise(&s), 0);
    return s.position;
  }
  // The stream ends at size even though the buffer is longer, which is how a test cuts a block
  // short.
  KRStatus read(CKRFGadgetHandler* h, uint16_t size, uint16_t version = 4) {
    KRStream s = KRStream::readMemory(buffer, size, version);
    return h->serialise(&s);
  }

  uint8_t buffer[512] = {};
  // Points to the group of the latest build() call, so building a second tree redirects it.
  CaptionHandler* group = nullptr;
};

TEST_F(HandlerStateTest, ARoundTripRestoresValuesVisibilityAndFocus) {
  build(root);
  uint16_t size = write(root);
  // A measuring pass gives the same size.
  KRStream m = KRStream::measure(4);
  EXPECT_EQ(root->serialise(&m), 0);
  EXPECT_EQ(m.position, size);

  // Every value, visibility and focus checked below is first changed, so only the restore can
  // bring it back.
  root->setGadgetValue(1, 0);
  root->setGadgetValue(51, 0);
  root->showGadget(2, 1);
  root->showGadget(51, 0);
  root->setFocus(1);
  // Drops what the setup logged, leaving only the one event that the restore itself causes.
  form->clearLog();
  ASSERT_EQ(read(root, size), 0);
  EXPECT_EQ(root->getGadgetValue(1), 5u);
  EXPECT_EQ(root->getGadgetValue(2), 6u);
  EXPECT_EQ(root->getGadgetValue(51), 7u);
  EXPECT_EQ(root->isGadgetVisible(2), 0);
  EXPECT_EQ(root->isGadgetVisible(51), 1);
  EXPECT_EQ(root->getFocusId(), 2);
  EXPECT_EQ(form->log, (std::vector<std::string>{"form 9 2"}));
}

TEST_F(HandlerStateTest, TheCaptionIsStoredEmptyAndTheResourcesCaptionSurvives) {
  build(root);
  ASSERT_NE(group->caption(), nullptr);
  uint16_t size = write(root);
  ASSERT_EQ(read(root, size), 0);
  ASSERT_NE(group->caption(), nullptr);
  EXPECT_EQ(std::u16string(group->caption()), u"Grp");
  EXPECT_EQ(group->captionBottom(), 30 + 12);  // still laid out with its caption line
}

TEST_F(HandlerStateTest, AStoredCaptionIsTakenTerminated) {
  CaptionHandler h(form.get());
  // visible, no children, no focus, "abc".
  const uint8_t block[] = {1, 0, 0, 0xFF, 0xFF, 0, 3, 0, 'a', 0, 'b', 0, 'c'};
  std::memcpy(buffer, block, sizeof(block));
  // Index 13 is one past the 13-byte block, so a reader that ran on to look for a terminator would
  // pick up this byte.
  buffer[sizeof(block)] = 'z';  // no terminator in the stream
  ASSERT_EQ(read(&h, sizeof(block)), 0);
  ASSERT_NE(h.caption(), nullptr);
  EXPECT_EQ(std::u16string(h.caption()), u"abc");
}

TEST_F(HandlerStateTest, ClassNamesAreWrittenZeroFilled) {
  KRFGadgetTemplate t;
  t.id = 1;
  TestGadget* g = new TestGadget;
  g->setName("gdtLbl");
  ASSERT_EQ(root->addGadget(&t, g), 0);
  // Non-zero filler, so the zeros after the name must have been written and are not left over from
  // an empty buffer.
  std::memset(buffer, 0xAA, sizeof(buffer));
  uint16_t size = write(root);
  // visible (1), count (2), focus (2), caption length (2), then the name.
  const uint8_t head[] = {1, 0, 1, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(std::memcmp(buffer, head, sizeof(head)), 0);
  const char name[10] = {'g', 'd', 't', 'L', 'b', 'l', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buffer + 7, name, 10), 0);
  // 7 bytes of head, 10 of name, 4 for the value the test gadget stores and 1 from the base
  // gadget: 22.
  EXPECT_EQ(size, 7 + 10 + 4 + 1);
  // A name stored with bytes after its terminator still matches.
  buffer[7 + 8] = 'Q';
  EXPECT_EQ(read(root, size), 0);
}

TEST_F(HandlerStateTest, ADifferentCountOrClassNameGivesMinus50) {
  build(root);
  uint16_t size = write(root);
  // One child here against the three direct children in the block (1, 2 and 50).
  CKRFGadgetHandler fewer(form.get());
  add(1, 0, 0, 10, 10, &fewer);
  EXPECT_EQ(read(&fewer, size), kKRErrMissingService);

  CKRFGadgetHandler renamed(form.get());
  build(&renamed);
  // The count matches this time; only this name differs from the stored "gdtButton".
  renamed.getGadget(2)->setName("gdtDvdr");
  EXPECT_EQ(read(&renamed, size), kKRErrMissingService);
}

TEST_F(HandlerStateTest, AStreamBeforeVersion3ShowsEveryGadget) {
  build(root);
  uint16_t size = write(root, 2);
  // Hidden after writing, so the read itself has to show the root again; gadget 2 was already
  // hidden when written.
  root->setVisible(0);
  ASSERT_EQ(read(root, size, 2), 0);
  EXPECT_TRUE(root->isVisible());
  EXPECT_EQ(root->isGadgetVisible(2), 1);
  EXPECT_EQ(root->getGadgetValue(2), 6u);
}

TEST_F(HandlerStateTest, ATruncatedStreamFailsAndIsReported) {
  build(root);
  uint16_t size = write(root);
  // Tries every proper prefix on the same tree, so a failed read must leave its count and class
  // names matching for the next one.
  for (uint16_t n = 0; n < size; ++n) {
    app->reports.clear();
    KRStatus st = read(root, n);
    EXPECT_EQ(st, kKRErrOverrun) << n;
    ASSERT_FALSE(app->reports.empty()) << n;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(app->reports.back().rfind(".\\krf_gadget_handler:", 0), 0u);
  }
}

}  // namespace
}  // namespace handlertest
