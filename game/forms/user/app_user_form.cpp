// The hidden user form: the current user's journey, statistics, letters,
// avatars and saved game, and the user operations built on saving the form
// stack.
#include "game/forms/user/app_user_form.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "game/board/app_puzzle_db.h"
#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/services/krf_database.h"
#include "krf/services/krf_resource.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_device.h"
#include "platform/shell/kr_startup.h"
#include "platform/storage/kr_checksum.h"
#include "platform/storage/kr_database.h"
#include "platform/storage/kr_db_name.h"

namespace {

const char kSource[] = ".\\app_form_user";
constexpr uint16_t kMinVersion = 1;
constexpr uint32_t kTypeUserDatabase = KRFourCC("USER");
constexpr uint16_t kMiles[appuser::kStopCount] = {0, 807, 2733, 3590, 3898, 4195, 5179, 5488, 5629, 6683};

size_t wideLength(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// Copies at most size - 1 characters, terminated, the rest cleared.
void copyName(char16_t* out, size_t size, std::u16string_view in) {
  std::fill(out, out + size, u'\0');
  in.copy(out, std::min(in.size(), size - 1));
}

// The saved game's sealed block: checksum, length, the bytes. The checksum
// word is big-endian both ways.
bool savedGameIntact(const uint8_t* data, uint32_t size) {
  return data && size >= appuser::kSavedGameHeader && be::u32(data) == KRComputePrefsChecksum(data, size) &&
         appuser::kSavedGameHeader + be::u16(data + 4) <= size;
}
void sealSavedGame(uint8_t* data, uint32_t size) { be::put32(data, KRComputePrefsChecksum(data, size)); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

CAppUserForm::CAppUserForm() {
  setName(appuser::kClassName);
  languageNeutral_ = 1;
  ownAvatar_.setParent(this);
  clearStatistics();
  resetSlots(false);
}

CAppUserForm::~CAppUserForm() {
  for (AppAvatarSlot& s : slots_) releaseSlot(s);
  delete[] savedGame;
}

KRStatus CAppUserForm::open(uint16_t id, uint32_t parameter) {
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) return st;
  auto* base = static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication));
  forms_ = base && base->userInterface() ? base->userInterface()->formHandler() : nullptr;
  if (!base || !forms_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  // The game's own services; a bare framework application has none.
  app_ = dynamic_cast<CAppApplication*>(base);
  ownAvatar_.setParent(this);
  ownAvatar_.reset();
  return kKROk;
}

void CAppUserForm::setActive(int flag) { CKRFForm::setActive(flag); }

CAppPreferences* CAppUserForm::findPreferences() const { return app_ ? app_->preferences() : nullptr; }

uint32_t CAppUserForm::creatorCode() { return KRGetStartupRecord().creatorCode; }

// ---------------------------------------------------------------------------
// Avatar slots.

void CAppUserForm::releaseSlot(AppAvatarSlot& slot) {
  if (slot.source != appuser::kSourceOwn && slot.avatar != &ownAvatar_) delete slot.avatar;
  slot = AppAvatarSlot{};
  slot.avatar = &ownAvatar_;
}

CAppAvatar* CAppUserForm::newComputerAvatar(const char16_t* suffix, bool randomGender) {
  auto* avatar = new (std::nothrow) CAppAvatar(this);
  if (!avatar) return nullptr;
  if (randomGender) avatar->setGender(uint32_t(KRFRandom(2)));
  avatar->randomiseParts();
  char16_t name[appuser::kNameSize] = {};
  KRResourceLock().getString(appuser::kComputerNameString, name, int(appuser::kNameSize));
  std::u16string full(name, wideLength(name, appuser::kNameSize));
  full += suffix;
  avatar->setName(std::u16string_view(full));
  return avatar;
}

void CAppUserForm::resetSlots(bool randomGender) {
  for (AppAvatarSlot& s : slots_) releaseSlot(s);
  const char16_t* suffixes[2] = {u"2", u"3"};
  for (uint32_t i = 1; i <= 2; ++i) {
    CAppAvatar* avatar = newComputerAvatar(suffixes[i - 1], randomGender);
    if (!avatar) continue;  // no memory: the contestant shows the player's avatar
    slots_[i].source = appuser::kSourceOwned;
    slots_[i].avatar = avatar;
  }
}

CAppAvatar* CAppUserForm::contestantAvatar(uint32_t i) {
  if (i < appuser::kSlotCount && slots_[i].avatar) return slots_[i].avatar;
  return &ownAvatar_;
}

// ---------------------------------------------------------------------------
// Profile and statistics.

void CAppUserForm::clearStatistics() {
  totalsSpare = totalWinnings = bestGameWinnings = bestStopWinnings = 0;
  std::fill(std::begin(collectedLetters), std::end(collectedLetters), u'\0');
  firstGameWinnings = 0;
  gameWinnings = 0;
  computerBanks[0] = computerBanks[1] = 0;
  tossUpScores[0] = tossUpScores[1] = 0;
  normalRoundScore = jackpotRoundScore = mysteryRoundScore = bonusRoundScore = 0;
  lettersWon = 0;
  roadsideRoundScore = 0;
}

void CAppUserForm::resetProfile() {
  std::fill(std::begin(userName), std::end(userName), u'\0');
  journeyMode = 0;
  resumeSavedGame = 0;
  stopIndex = 0;
  stopRound = 0;
  roadsideDone = 0;
  std::fill(std::begin(souvenirTaken), std::end(souvenirTaken), uint8_t(0));
  ownAvatar_.reset();
  resetSlots(true);
  freeSavedForm(0);
  clearStatistics();
}

uint32_t CAppUserForm::boundedStop() const { return std::min<uint32_t>(stopIndex, appuser::kStopCount - 1); }

uint16_t CAppUserForm::milesAtStop(uint32_t stop) { return kMiles[std::min<uint32_t>(stop, appuser::kStopCount - 1)]; }

uint16_t CAppUserForm::milesAt() const { return milesAtStop(stopIndex); }

bool CAppUserForm::souvenirAt(uint32_t stop) const { return stop < appuser::kStopCount && souvenirTaken[stop] != 0; }

void CAppUserForm::setSouvenir(uint32_t stop, bool taken) {
  if (stop < appuser::kStopCount) souvenirTaken[stop] = taken ? 1 : 0;
}

uint32_t CAppUserForm::collectedCount() const { return uint32_t(wideLength(collectedLetters, appuser::kLetterSlots)); }

void CAppUserForm::awardBonusLetter() {
  CQuestionDB* puzzles = app_ ? app_->puzzleDatabase() : nullptr;
  if (!puzzles) return;
  const int32_t id = puzzles->getPuzzleId(10, int32_t(boundedStop() / 2), 0);
  if (id < 0) return;
  char16_t answer[apppuz::kAnswerSize];
  char16_t category[apppuz::kCategorySize];
  if (puzzles->getPuzzle(id, answer, category) < 0) return;
  awardBonusLetterFrom(answer);
}

void CAppUserForm::awardBonusLetterFrom(const char16_t* boardText) {
  if (!boardText) return;
  const uint32_t have = collectedCount();
  if (have + 1 >= appuser::kLetterSlots) return;
  const std::u16string_view given(u"RSTLNE");
  const std::u16string_view collected(collectedLetters, have);
  char16_t candidates[26];
  uint32_t count = 0;
  for (const char16_t* p = boardText; *p; ++p) {
    const char16_t c = *p;
    if (c < u'A' || c > u'Z') continue;
    const std::u16string_view seen(candidates, count);
    if (given.find(c) != std::u16string_view::npos || collected.find(c) != std::u16string_view::npos ||
        seen.find(c) != std::u16string_view::npos)
      continue;
    candidates[count++] = c;
  }
  if (count == 0) return;
  collectedLetters[have] = candidates[KRRandom(int32_t(count)) % int32_t(count)];
  collectedLetters[have + 1] = u'\0';
}

// ---------------------------------------------------------------------------
// The saved game.

void CAppUserForm::replaceSavedGame(uint8_t* block, uint16_t size) {
  delete[] savedGame;
  savedGame = block;
  savedGameSize = block ? size : 0;
}

void CAppUserForm::freeSavedForm(int slot) {
  (void)slot;
  replaceSavedGame(nullptr, 0);
}

void CAppUserForm::discardSavedGame() {
  freeSavedForm(0);
  resumeSavedGame = 0;
}

KRStatus CAppUserForm::storeForm(int slot, CKRFForm* form) {
  (void)slot;
  if (!form) return kKRErrGeneral;
  const uint32_t size = form->getSerialisedSize();
  // The block must fit a stream and its sealed resource.
  if (size == 0 || size > 0xFFFFu - appuser::kSavedGameHeader) {
    KRFReportError(this, kSource, __LINE__, kKRErrOverrun);
    return kKRErrOverrun;
  }
  auto* block = new (std::nothrow) uint8_t[size];
  if (!block) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  std::memset(block, 0, size);
  KRStream s = KRStream::writeMemory(block, uint16_t(size), appuser::kSavedGameVersion);
  const KRStatus st = form->saveState(&s, nullptr);
  if (st < 0) {
    delete[] block;
    return st;
  }
  replaceSavedGame(block, uint16_t(size));
  return kKROk;
}

KRStatus CAppUserForm::restoreForm(int slot, CKRFForm* form, bool discard) {
  (void)slot;
  arrivedAtStop = 0;
  if (!savedGame || savedGameSize == 0 || !form) return kKRErrGeneral;
  KRStream s = KRStream::readMemory(savedGame, savedGameSize, appuser::kSavedGameVersion);
  const KRStatus st = form->restoreState(&s, nullptr);
  // A game that could not be read would fail again: with the discard flag
  // it goes too.
  if (discard) freeSavedForm(0);
  return st < 0 ? st : KRStatus(kKROk);
}

void CAppUserForm::readSavedGame(CKRFRsrcDatabase* db) {
  freeSavedForm(0);
  savedGameUnreadable_ = false;
  const uint32_t size = db->platform()->getResourceSize(appuser::kTypeSavedGame, 0);
  if (size == 0) return;
  const uint8_t* data = db->getResource(appuser::kTypeSavedGame, 0);
  savedGameUnreadable_ = !savedGameIntact(data, size);
  if (!savedGameUnreadable_) {
    const uint16_t length = be::u16(data + 4);
    uint8_t* block = length ? new (std::nothrow) uint8_t[length] : nullptr;
    if (block) {
      std::memcpy(block, data + appuser::kSavedGameHeader, length);
      replaceSavedGame(block, length);
    } else if (length) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    }
  }
  db->releaseResource(appuser::kTypeSavedGame, 0);
}

KRStatus CAppUserForm::writeSavedGame(CKRFRsrcDatabase* db) {
  const uint32_t size = appuser::kSavedGameHeader + savedGameSize;
  auto* block = new (std::nothrow) uint8_t[size];
  if (!block) {
    KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
    return kKRErrNoMemory;
  }
  be::put32(block, 0);
  be::put16(block + 4, savedGameSize);
  if (savedGameSize) std::memcpy(block + appuser::kSavedGameHeader, savedGame, savedGameSize);
  sealSavedGame(block, size);
  db->removeResource(appuser::kTypeSavedGame, 0);
  const KRStatus st = db->addResource(appuser::kTypeSavedGame, 0, size, block);
  delete[] block;
  return st < 0 ? KRStatus(kKRErrOverrun) : KRStatus(kKROk);
}

// ---------------------------------------------------------------------------
// The record.

KRStatus CAppUserForm::serialiseFields(KRStream* s) {
  KRStatus st;
  if ((st = KRStreamSerialiseLong(s, journeyMode, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, arrivedAtStop, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, needsAvatar, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, resumeSavedGame, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, stopIndex, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, stopRound, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseLong(s, firstGameWinnings, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseBytes(s, souvenirTaken, appuser::kStopCount, kMinVersion)) < 0) return st;
  for (uint32_t* total : {&totalsSpare, &totalWinnings, &bestGameWinnings, &bestStopWinnings})
    if ((st = KRStreamSerialiseLong(s, *total, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseChars(s, collectedLetters, appuser::kLetterSlots, kMinVersion)) < 0) return st;
  collectedLetters[appuser::kLetterSlots - 1] = u'\0';
  if ((st = KRStreamSerialiseLong(s, gameWinnings, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseLongs(s, computerBanks, 2, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseWords(s, tossUpScores, 2, kMinVersion)) < 0) return st;
  for (uint32_t* round : {&normalRoundScore, &jackpotRoundScore, &mysteryRoundScore, &bonusRoundScore})
    if ((st = KRStreamSerialiseLong(s, *round, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, lettersWon, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseLong(s, roadsideRoundScore, kMinVersion)) < 0) return st;
  return KRStreamSerialiseByte(s, roadsideDone, kMinVersion);
}

KRStatus CAppUserForm::readSlot(KRStream* s, AppAvatarSlot& slot) {
  uint32_t source = 0;
  uint8_t flags = 0;
  char16_t name[appuser::kNameSize] = {};
  KRStatus st;
  if ((st = KRStreamSerialiseLong(s, source, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseByte(s, flags, kMinVersion)) < 0) return st;
  if ((st = KRStreamSerialiseChars(s, name, appuser::kNameSize, kMinVersion)) < 0) return st;
  name[appuser::kNameSize - 1] = u'\0';
  CAppAvatar* avatar = &ownAvatar_;
  if (source != appuser::kSourceOwn) {
    avatar = new (std::nothrow) CAppAvatar(this);
    if (!avatar) {
      KRFReportError(this, kSource, __LINE__, kKRErrNoMemory);
      return kKRErrNoMemory;
    }
    if (source == appuser::kSourceOtherUser) {
      if (avatar->loadFromUser(std::u16string_view(name, wideLength(name, appuser::kNameSize))) < 0) {
        source = appuser::kSourceOwnedFallback;
        avatar->randomiseParts();
        char16_t unknown[appuser::kNameSize] = {};
        KRResourceLock().getString(appuser::kUnknownAvatarString, unknown, int(appuser::kNameSize));
        avatar->setName(unknown);
      }
    } else if ((st = avatar->serialise(s)) < 0) {
      delete avatar;
      return st;
    }
  }
  releaseSlot(slot);
  slot.source = source;
  slot.avatar = avatar;
  slot.flags = flags;
  std::memcpy(slot.userName, name, sizeof name);
  return kKROk;
}

KRStatus CAppUserForm::serialiseSlots(KRStream* s, CKRFRsrcDatabase* db) {
  KRStatus st;
  if (KRStreamDirection(s) == 1) {
    for (AppAvatarSlot& slot : slots_)
      if ((st = readSlot(s, slot)) < 0) return st;
    return kKROk;
  }
  for (AppAvatarSlot& slot : slots_) {
    if ((st = KRStreamSerialiseLong(s, slot.source, kMinVersion)) < 0) return st;
    if ((st = KRStreamSerialiseByte(s, slot.flags, kMinVersion)) < 0) return st;
    if ((st = KRStreamSerialiseChars(s, slot.userName, appuser::kNameSize, kMinVersion)) < 0) return st;
    if (slot.source == appuser::kSourceOwn) continue;
    CAppAvatar* avatar = slot.avatar ? slot.avatar : &ownAvatar_;
    if (slot.source == appuser::kSourceOtherUser) {
      if (db) avatar->saveToUser();
      continue;
    }
    if ((st = avatar->serialise(s)) < 0) return st;
  }
  return kKROk;
}

int16_t CAppUserForm::serialise(KRStream* s) {
  if (!s) return kKRErrGeneral;
  const bool onDatabase = s->mode == kKRStreamReadResource || s->mode == kKRStreamWriteResource;
  CKRFRsrcDatabase* db = onDatabase ? dynamic_cast<CKRFRsrcDatabase*>(s->database) : nullptr;
  KRStatus st = serialiseFields(s);
  if (st >= 0) st = serialiseSlots(s, db);
  if (st < 0 || !db) return st;
  // The stream's own bytes are done: the two resources may move the
  // record's data.
  if (KRStreamDirection(s) == 1) {
    // A missing or damaged avatar keeps the random one of the open.
    ownAvatar_.load(db);
    readSavedGame(db);
    return kKROk;
  }
  if ((st = ownAvatar_.save(db)) < 0) return st;
  return writeSavedGame(db);
}

// ---------------------------------------------------------------------------
// User operations.

KRStatus CAppUserForm::saveUser(int16_t userIndex) {
  CAppPreferences* prefs = preferences();
  if (!prefs || !forms_) return kKRErrMissingService;
  std::u16string name;
  if (!prefs->getUserName(userIndex, name) || name.empty()) return kKRErrGeneral;
  return forms_->saveFormStack(creatorCode(), AppUserSaveDatabaseName(name));
}

KRStatus CAppUserForm::selectUser(int16_t userIndex) {
  CAppPreferences* prefs = preferences();
  if (!prefs) return kKRErrMissingService;
  resetProfile();
  std::u16string name;
  if (!prefs->getUserName(userIndex, name)) return kKRErrGeneral;
  copyName(userName, appuser::kNameSize, name);
  ownAvatar_.setName(userName);
  return saveUser(userIndex);
}

KRStatus CAppUserForm::renameUser(int16_t userIndex, std::u16string_view newName) {
  CAppPreferences* prefs = preferences();
  if (!prefs) return kKRErrMissingService;
  std::u16string oldName;
  if (!prefs->getUserName(userIndex, oldName) || !AppIsValidUserName(newName)) return kKRErrGeneral;
  if (!prefs->setUserName(userIndex, newName)) return kKRErrGeneral;
  copyName(userName, appuser::kNameSize, newName);
  const KRStatus st = saveUser(userIndex);
  if (st < 0) {
    // The user keeps its old name and its old save.
    prefs->setUserName(userIndex, oldName);
    copyName(userName, appuser::kNameSize, oldName);
    return st;
  }
  // Only once the progress is safe under the new name does the old save go;
  // a name that changed only in case found the old file, and the save just
  // written is that file.
  if (!krdb::namesMatch(oldName, newName)) {
    CKRFRsrcDatabase old;
    if (old.valid() && old.open(AppUserSaveDatabaseName(oldName), creatorCode(), kTypeUserDatabase, false) == kKROk)
      old.deleteDatabase();
  }
  return kKROk;
}

// ---------------------------------------------------------------------------

CAppUserForm* AppFindUserForm(CKRFFormHandler* forms) {
  return forms ? dynamic_cast<CAppUserForm*>(forms->findForm(appuser::kFormId)) : nullptr;
}

std::u16string AppUserSaveDatabaseName(std::u16string_view userName) {
  std::u16string name(userName);
  name += CAppPreferences::kSaveSuffix;
  return KREscapeDatabaseName(name);
}

bool AppIsValidUserName(std::u16string_view name) {
  if (name.empty() || name.size() > CAppPreferences::kMaxNameLength) return false;
  if (name.find(CAppPreferences::kSaveSuffix) != std::u16string_view::npos) return false;
  // Signs of the glyph repertoire that mean nothing to a file system, so a
  // valid name is its save database's name unchanged.
  const std::u16string_view punctuation(u"!$'-,+()={}@&#");
  bool visible = false;
  for (const char16_t c : name) {
    if (c == u' ') continue;
    visible = true;
    const bool alphanumeric = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    if (!alphanumeric && punctuation.find(c) == std::u16string_view::npos) return false;
  }
  return visible;
}
