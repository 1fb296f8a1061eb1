// What the journey's forms share: texts by id with their tokens filled in,
// the stop index held to the journey, and the screens the journey leads to
// (the earned souvenir, the last game's statistics, the journey's end).
#pragma once

#include <cstdint>
#include <string>

class CKRFForm;
class CKRFFormHandler;
class CKRFObject;
class CAppUserForm;
class CAppFormSouvenir;
class CAppFormStats;

namespace appjourney {

inline constexpr int kStops = 10;
inline constexpr int kLastStop = kStops - 1;
// Round counter of a stop whose two games are done.
inline constexpr uint8_t kStopDone = 13;
// The first game of a stop ends below this round counter.
inline constexpr uint8_t kSecondGameRound = 7;
inline constexpr uint16_t kFirstStopNameString = 2393;
inline constexpr uint16_t kStopNameLength = 20;

// Stop index within 0 to 9.
int boundedStop(int stop);

// String `id` read into `capacity` characters (terminator included); empty
// when absent.
std::u16string text(const CKRFForm* form, uint16_t id, int capacity = 256);
// The stop's name (at most `length` characters); empty past the journey.
std::u16string stopName(const CKRFForm* form, int stop, int length = kStopNameLength);
// The first occurrence of `token` replaced.
void replaceToken(std::u16string& text, const char16_t* token, const std::u16string& by);
std::u16string decimal(uint32_t value);

CKRFFormHandler* formHandler(const CKRFObject* object);
CAppUserForm* userForm(const CKRFObject* object);

// The form's title in capitals.
void upperCaseTitle(CKRFForm* form);
// The form moved (held on the screen) so that its bottom edge lies just
// above the soft keys.
void placeAboveSoftKeys(CKRFForm* form);

// Switches the form's soft-key menu.
void setMenu(CKRFForm* form, uint16_t menuId);

// Every form above the user form closed and a new title opened.
void backToTitle(CKRFFormHandler* forms);
// The title with the souvenir of the current stop on top, earned now.
CAppFormSouvenir* showEarnedSouvenir(CKRFFormHandler* forms, CAppUserForm* user);
// The title with the last game's statistics on top.
CAppFormStats* showLastGameStats(CKRFFormHandler* forms);
// The journey's end: the end alert, no saved game, back to the first stop.
void endJourney(CKRFFormHandler* forms, CAppUserForm* user);
// Both games of the last stop are done.
bool atJourneyEnd(const CAppUserForm* user);

}  // namespace appjourney
