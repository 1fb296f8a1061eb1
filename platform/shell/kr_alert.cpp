/*
 * Shows alerts and notices by two routes. An alert string is split at "|" into kind, title, text
 * and buttons, turned into flags and sent straight to the host's message box, whose answer is
 * reduced to 0, 1 or -1. A notice goes first to the handler in gNoticeHandler and falls back to
 * the same host box when there is none or it declines.
 */
#include "platform/shell/kr_alert.h"

#include <cstdio>
#include <vector>

#include "host/host.h"
#include "platform/storage/kr_exe_resources.h"
#include "platform/shell/kr_startup.h"

namespace {

// Only a to z change, which is enough for comparing with the ASCII keywords below.
std::u16string upper(const std::u16string& s) {
  std::u16string out = s;
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  }
  return out;
}

}  // namespace

int KRShowAlertText(const std::u16string& alert) {
  // A run of several "|" counts as one separator and yields no empty part.
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : alert.substr(0, 1000)) {
    if (c == u'|') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  // Empty parts were dropped, so "ERROR||Text|OK" has three parts and shows nothing.
  if (parts.size() < 4) return -1;

  uint32_t flags = mb::SETFOREGROUND;
  std::u16string kind = upper(parts[0]), buttons = upper(parts[3]);
  // An unknown kind adds no icon flag, and unknown buttons such as "Exit" add no button flag.
  if (kind == u"CONFIRMATION") flags |= mb::ICONQUESTION;
  else if (kind == u"WARNING") flags |= mb::ICONWARNING;
  else if (kind == u"ERROR") flags |= mb::ICONERROR;
  else if (kind == u"INFORMATION") flags |= mb::ICONINFORMATION;
  if (buttons == u"OKCANCEL") flags |= mb::OKCANCEL;
  else if (buttons == u"YESNO") flags |= mb::YESNO;

  int answer = host::backend().messageBox(parts[2], parts[1], flags);
  if (answer == mb::IDOK || answer == mb::IDYES) return 0;
  if (answer == mb::IDCANCEL || answer == mb::IDNO) return 1;
  return -1;
}

int KRShowAlert(uint16_t id) {
  // The program has no dialog resources, so an alert is always its string.
  const char16_t* text = KRExeString(id);
  if (!text) return -1;
  return KRShowAlertText(text);
}

int16_t KRAlert(uint16_t id) { return int16_t(KRShowAlert(id)); }

namespace {
KRNoticeHandler gNoticeHandler = nullptr;
void* gNoticeUser = nullptr;
}  // namespace

void KRSetNoticeHandler(KRNoticeHandler handler, void* user) {
  gNoticeHandler = handler;
  // Clearing the handler also drops user, so no stale pointer is kept.
  gNoticeUser = handler ? user : nullptr;
}

int KRShowNotice(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
  if (gNoticeHandler && gNoticeHandler(text, caption, gNoticeUser)) return mb::IDOK;
  return host::backend().messageBox(text, caption, flags);
}

void KRShowDataFileAlert(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "vantelo: %s\n", text.c_str());
  KRShowAlertText(host::fromUtf8("ERROR|" + caption + "|" + text +
                                 " Install the game again, or set InstallDir to the folder of its data set.|Exit"));
}
