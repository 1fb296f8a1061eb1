#include "platform/shell/kr_alert.h"

#include <gtest/gtest.h>

#include "host/headless/headless_backend.h"

namespace {
host::HeadlessBackend* useHeadless() {
  auto b = std::make_unique<host::HeadlessBackend>();
  host::HeadlessBackend* p = b.get();
  host::setBackend(std::move(b));
  return p;
}
}  // namespace

TEST(KRAlert, PartsKindsAndButtons) {
  struct Case {
    const char16_t* alert;
    bool shown;
    uint32_t flags;
  } cases[] = {
      {u"ERROR|Title|Text|OK", true, 0x10010},
      {u"error|Title|Text|okcancel", true, 0x10011},
      {u"Warning|Title|Text|YESNO", true, 0x10034},
      {u"CONFIRMATION|Title|Text|Exit", true, 0x10020},
      {u"information|Title|Text|ok|extra part", true, 0x10040},
      {u"Other|Title|Text|Whatever", true, 0x10000},
      {u"||ERROR|||Title|Text||OK|", true, 0x10010},  // runs of "|" are one separator
      {u"ERROR|Only three|parts", false, 0},
      {u"ERROR||Text|OK", false, 0},  // empty title: three parts
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    host::HeadlessBackend* b = useHeadless();
    int r = KRShowAlertText(c.alert);
    if (!c.shown) {
      EXPECT_EQ(r, -1);
      EXPECT_TRUE(b->messageBoxes().empty());
      continue;
    }
    ASSERT_EQ(b->messageBoxes().size(), 1u);
    EXPECT_EQ(b->messageBoxes()[0].flags, c.flags);
    EXPECT_EQ(b->messageBoxes()[0].caption, u"Title");
    EXPECT_EQ(b->messageBoxes()[0].text, u"Text");
    EXPECT_EQ(r, 0);
  }
}

TEST(KRAlert, Answers) {
  struct {
    int answer;
    int result;
  } cases[] = {{mb::IDOK, 0}, {mb::IDYES, 0}, {mb::IDCANCEL, 1}, {mb::IDNO, 1}, {3, -1}};
  for (auto& c : cases) {
    host::HeadlessBackend* b = useHeadless();
    b->scriptMessageBoxAnswer(c.answer);
    EXPECT_EQ(KRShowAlertText(u"WARNING|T|X|YesNo"), c.result);
  }
}

TEST(KRAlert, CompiledInAlerts) {
  host::HeadlessBackend* b = useHeadless();
  EXPECT_EQ(KRShowAlert(4007), -1);  // three parts only
  EXPECT_EQ(KRShowAlert(4010), -1);  // no such string
  EXPECT_TRUE(b->messageBoxes().empty());
  EXPECT_EQ(KRAlert(4005), 0);
  ASSERT_EQ(b->messageBoxes().size(), 1u);
  EXPECT_EQ(b->messageBoxes()[0].caption, u"More memory required");
  EXPECT_EQ(b->messageBoxes()[0].flags, 0x10010u);  // "Exit" shows an OK button
}

// Notices go to the program's own boxes once a handler takes them; before
// that, or when the handler cannot show one, the host's message box shows
// it. The alerts of failures always take the host's box.
TEST(KRAlert, NoticesGoToTheHandlerOnceThereIsOne) {
  struct Seen {
    std::u16string text, caption;
    bool take = true;
    int calls = 0;
  } seen;
  auto handler = [](const std::u16string& text, const std::u16string& caption, void* user) {
    auto* s = static_cast<Seen*>(user);
    ++s->calls;
    s->text = text;
    s->caption = caption;
    return s->take;
  };
  host::HeadlessBackend* b = useHeadless();
  b->scriptMessageBoxAnswer(mb::IDCANCEL);
  EXPECT_EQ(KRShowNotice(u"before", u"Caption", mb::OKCANCEL), mb::IDCANCEL);
  ASSERT_EQ(b->messageBoxes().size(), 1u);

  KRSetNoticeHandler(handler, &seen);
  EXPECT_EQ(KRShowNotice(u"taken", u"Caption", mb::TOPMOST), mb::IDOK);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.text, u"taken");
  EXPECT_EQ(seen.caption, u"Caption");
  EXPECT_EQ(b->messageBoxes().size(), 1u);
  // A failure's alert is never the handler's.
  KRShowAlertText(u"ERROR|Title|Text|OK");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(b->messageBoxes().size(), 2u);
  // The handler could not show it: the host's box does.
  seen.take = false;
  KRShowNotice(u"refused", u"Caption", mb::TOPMOST);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(b->messageBoxes().size(), 3u);

  KRSetNoticeHandler(nullptr, &seen);
  KRShowNotice(u"after", u"Caption", mb::TOPMOST);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(b->messageBoxes().size(), 4u);
  host::setBackend(nullptr);
}
