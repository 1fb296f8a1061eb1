// The hidden user form: everything the game keeps about the current user.
// It always lies at the bottom of the form stack and is saved with it, so
// the user's journey (stop, round counter, souvenirs), the journey mode,
// the statistics of the last game and of the whole journey, the letters
// collected for the roadside round, the user's own avatar with the avatars
// of the computer contestants, and a game in progress (a byte block) live
// in the user's save database.
//
// The form's record (the custom part of its saved-form record), big-endian,
// every field from stream version 1, offsets from the start of this part:
//    0  u32   journeyMode
//    4  u8    arrivedAtStop
//    5  u8    needsAvatar
//    6  u8    resumeSavedGame
//    7  u8    stopIndex (0-9; read as it is, bounded wherever it indexes)
//    8  u8    stopRound
//    9  u32   firstGameWinnings
//   13  10 u8 souvenirTaken, stops 0 to 9
//   23  u32   spare (0), totalWinnings, bestGameWinnings, bestStopWinnings
//   39  26 u16 collectedLetters
//   91  u32   gameWinnings, u32 computerBanks[2]
//  103  u16   tossUpScores[2]
//  107  u32   normalRoundScore, jackpotRoundScore, mysteryRoundScore,
//             bonusRoundScore
//  123  u8    lettersWon
//  124  u32   roadsideRoundScore
//  128  u8    roadsideDone
//  129  the four contestant avatar slots, each: u32 source, u8 flags, 11
//       u16 user name, then, for sources other than 0 and 1, the avatar's
//       own 43 bytes.
//
// Working on a database (saving or restoring the stack) the form also
// writes and reads two resources of it: "AVTR" 0, the own avatar, and
// "qpSV" 0, the saved game: u32 checksum over bytes 4 to the end (stored
// big-endian, read back the same way), u16 length L, L bytes of the game
// form's saved state. A missing or damaged "qpSV" costs only the saved
// game; a missing or damaged "AVTR" only the avatar (it is then randomised).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/avatars/app_avatar.h"
#include "host/bytes.h"
#include "host/kr_types.h"
#include "krf/forms/krf_form.h"

class CAppApplication;
class CAppPreferences;
class CKRFFormHandler;
class CKRFRsrcDatabase;

namespace appuser {
inline constexpr uint16_t kFormId = 1190;
inline constexpr char kClassName[] = "frmuser";
inline constexpr uint32_t kStopCount = 10;
inline constexpr uint32_t kNameSize = 11;  // ten characters and the terminator
inline constexpr uint32_t kLetterSlots = 26;
inline constexpr uint32_t kSlotCount = 4;
// Record offsets (see above).
inline constexpr uint32_t kOffJourneyMode = 0, kOffArrived = 4, kOffNeedsAvatar = 5, kOffResume = 6,
                          kOffStopIndex = 7, kOffStopRound = 8, kOffFirstGame = 9, kOffSouvenirs = 13,
                          kOffTotals = 23, kOffLetters = 39, kOffGameWinnings = 91, kOffTossUps = 103,
                          kOffRoundScores = 107, kOffLettersWon = 123, kOffRoadsideScore = 124,
                          kOffRoadsideDone = 128, kOffSlots = 129;
inline constexpr uint32_t kSlotHeaderSize = 4 + 1 + 2 * kNameSize;
// Contestant avatar slot sources.
enum : uint32_t { kSourceOwn = 0, kSourceOtherUser = 1, kSourceOwned = 3, kSourceOwnedFallback = 4 };
// The saved game resource.
inline constexpr uint32_t kTypeSavedGame = KRFourCC("qpSV");
inline constexpr uint32_t kSavedGameHeader = 6;  // checksum and length
inline constexpr uint16_t kSavedGameVersion = 4;
// String ids: the computer contestants' base name, and the name of an
// avatar whose user could not be read.
inline constexpr uint16_t kComputerNameString = 2330;
inline constexpr uint16_t kUnknownAvatarString = 2331;
}  // namespace appuser

// One avatar shown for a contestant: slot 0 the player, 1 and 2 the
// computer contestants, 3 a second reference to the player's avatar.
struct AppAvatarSlot {
  uint32_t source = appuser::kSourceOwn;
  CAppAvatar* avatar = nullptr;  // owned unless the source is 0
  uint8_t flags = 0;
  char16_t userName[appuser::kNameSize] = {};
};

class CAppUserForm : public CKRFForm {
 public:
  CAppUserForm();
  ~CAppUserForm() override;

  // Form slots.
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int16_t serialise(KRStream* stream) override;
  void setActive(int flag) override;
  int tick() override { return 0; }

  // The saved game. The slot argument is kept for callers; there is one.
  // storeForm: the form's state measured, written into a new block that
  // replaces the old (-9 without memory; a failed write keeps the old).
  KRStatus storeForm(int slot, CKRFForm* form);
  // -1 without a saved game; else reads it into the form. With the discard
  // flag the saved game goes once it was read, and also when it could not
  // be read (it would fail again). arrivedAtStop is cleared either way.
  KRStatus restoreForm(int slot, CKRFForm* form, bool discard);
  void freeSavedForm(int slot);
  // A saved game that turned out unusable (a continue that failed): gone,
  // and the resume flag with it.
  void discardSavedGame();
  bool hasSavedGame() const { return savedGameSize != 0; }
  // The last restore found a saved game that could not be read (it was
  // left out; the rest of the user came back).
  bool savedGameUnreadable() const { return savedGameUnreadable_; }
  void forgetUnreadableSavedGame() { savedGameUnreadable_ = false; }
  const uint8_t* savedGameData() const { return savedGame; }

  // Journey totals, collected letters, the stop's first game and the
  // whole last-game block to 0.
  void clearStatistics();
  // A fresh profile (see the record): journey, souvenirs, avatars, saved
  // game and statistics; needsAvatar and arrivedAtStop stay.
  void resetProfile();
  // Starts the user of that index: resetProfile, the user's name from the
  // preferences (-1 when the index has none) into userName and the own
  // avatar, then saveUser.
  KRStatus selectUser(int16_t userIndex);
  // userName and the preferences' name of that index := newName (-1 when
  // the index has none or the name is refused), then saves under it; only
  // once that save is made does the old name's save go, so a rename cut
  // short leaves the progress under one name or both. A failed save keeps
  // the old name.
  KRStatus renameUser(int16_t userIndex, std::u16string_view newName);
  // Writes the whole form stack into the save database of that user
  // (-1 without a save name or with an empty one).
  KRStatus saveUser(int16_t userIndex);
  // One letter for the coming roadside round from the roadside puzzle of
  // the current pair of stops (nothing when none is left).
  void awardBonusLetter();
  // The same from a given board text.
  void awardBonusLetterFrom(const char16_t* boardText);
  // Miles travelled up to the current stop (the last stop's for an index
  // past it).
  uint16_t milesAt() const;
  static uint16_t milesAtStop(uint32_t stop);
  // Bounded souvenir flags: false / nothing for a stop past the last.
  bool souvenirAt(uint32_t stop) const;
  void setSouvenir(uint32_t stop, bool taken);
  // stopIndex within 0-9 (what every table lookup should use).
  uint32_t boundedStop() const;
  // The number of collected letters (up to the terminator).
  uint32_t collectedCount() const;

  CAppAvatar* ownAvatar() { return &ownAvatar_; }
  AppAvatarSlot& slot(uint32_t i) { return slots_[i < appuser::kSlotCount ? i : 0]; }
  // The avatar shown for a contestant (0 the player, 1 and 2 the computer
  // contestants); the own avatar for another index.
  CAppAvatar* contestantAvatar(uint32_t i);

  CAppApplication* appl() const { return app_; }
  CKRFFormHandler* formHandler() const { return forms_; }
  // The preferences with the user list (the application's).
  CAppPreferences* preferences() const { return findPreferences(); }
  // The creator code the save databases carry.
  static uint32_t creatorCode();

  // ---- The user's record (read and written by the game's forms) ----
  char16_t userName[appuser::kNameSize] = {};  // not saved
  uint16_t savedGameSize = 0;
  uint8_t* savedGame = nullptr;  // owned (new[])
  uint8_t arrivedAtStop = 0;
  uint32_t journeyMode = 0;  // 0-2 the computers' skill level, 3 alone
  uint8_t resumeSavedGame = 0;
  uint8_t needsAvatar = 1;
  uint32_t totalsSpare = 0;
  uint32_t totalWinnings = 0;
  uint32_t bestGameWinnings = 0;
  uint32_t bestStopWinnings = 0;
  char16_t collectedLetters[appuser::kLetterSlots] = {};
  // The last game.
  uint32_t gameWinnings = 0;
  uint32_t computerBanks[2] = {};
  uint16_t tossUpScores[2] = {};
  uint32_t normalRoundScore = 0;
  uint32_t jackpotRoundScore = 0;
  uint32_t mysteryRoundScore = 0;
  uint32_t bonusRoundScore = 0;
  uint8_t lettersWon = 0;
  uint32_t roadsideRoundScore = 0;
  // The journey.
  uint8_t stopIndex = 0;
  uint8_t stopRound = 0;  // <7 first game, 7-12 second, 13 both done
  uint32_t firstGameWinnings = 0;
  uint8_t souvenirTaken[appuser::kStopCount] = {};
  // The stop's roadside round has ended (set by the game-over form when it
  // tells the roadside round's end, cleared when the journey moves on or
  // starts again), so a game-over screen restored after quitting leads on
  // to the souvenir instead of playing the roadside round again.
  uint8_t roadsideDone = 0;

 protected:
  // The application's preferences; tests may stand in their own.
  virtual CAppPreferences* findPreferences() const;

 private:
  KRStatus serialiseFields(KRStream* s);
  KRStatus serialiseSlots(KRStream* s, CKRFRsrcDatabase* db);
  KRStatus readSlot(KRStream* s, AppAvatarSlot& slot);
  KRStatus writeSavedGame(CKRFRsrcDatabase* db);
  // Reads "qpSV" 0; a missing or damaged one leaves no saved game.
  void readSavedGame(CKRFRsrcDatabase* db);
  bool savedGameUnreadable_ = false;
  void replaceSavedGame(uint8_t* block, uint16_t size);
  // Slots 0 and 3 on the own avatar, 1 and 2 new random avatars.
  void resetSlots(bool randomGender);
  void releaseSlot(AppAvatarSlot& slot);
  CAppAvatar* newComputerAvatar(const char16_t* suffix, bool randomGender);

  CAppApplication* app_ = nullptr;
  CKRFFormHandler* forms_ = nullptr;
  CAppAvatar ownAvatar_;
  AppAvatarSlot slots_[appuser::kSlotCount];
};

// The user form of the open stack (form 1190), or null.
CAppUserForm* AppFindUserForm(CKRFFormHandler* forms);
// The name of a user's save database as the storage layer gets it: the
// user's name followed by "Dorn-Save", escaped, so that no name can leave
// the save folder or clash with another.
std::u16string AppUserSaveDatabaseName(std::u16string_view userName);
// Whether a name may be a user's name: 1 to 10 characters, each a letter
// A-Z or a-z, a digit, a space or one of ! $ ' - , + ( ) = { } @ & #, not
// only spaces, and not holding the save suffix. Such a name escapes to
// itself.
bool AppIsValidUserName(std::u16string_view name);
