// The hidden user form: the current user's journey, statistics, letters,
// avatars and saved game.
#include "game/forms/app_user_form.h"

#include <new>

#include "game/core/app_application.h"
#include "game/core/app_preferences.h"
#include "krf/core/krf_stream.h"
#include "platform/shell/kr_startup.h"

CAppUserForm::CAppUserForm() { setName(appuser::kClassName); }
CAppUserForm::~CAppUserForm() { delete[] savedGame; }
KRStatus CAppUserForm::open(uint16_t id, uint32_t parameter) { return CKRFForm::open(id, parameter); }
int16_t CAppUserForm::serialise(KRStream*) { return 0; }
void CAppUserForm::setActive(int flag) { CKRFForm::setActive(flag); }
KRStatus CAppUserForm::storeForm(int, CKRFForm*) { return kKRErrGeneral; }
KRStatus CAppUserForm::restoreForm(int, CKRFForm*, bool) { return kKRErrGeneral; }
void CAppUserForm::freeSavedForm(int) {}
void CAppUserForm::discardSavedGame() {}
void CAppUserForm::clearStatistics() {}
void CAppUserForm::resetProfile() {}
KRStatus CAppUserForm::selectUser(int16_t) { return kKRErrGeneral; }
KRStatus CAppUserForm::renameUser(int16_t, std::u16string_view) { return kKRErrGeneral; }
KRStatus CAppUserForm::saveUser(int16_t) { return kKRErrGeneral; }
void CAppUserForm::awardBonusLetter() {}
void CAppUserForm::awardBonusLetterFrom(const char16_t*) {}
uint16_t CAppUserForm::milesAt() const { return 0; }
uint16_t CAppUserForm::milesAtStop(uint32_t) { return 0; }
bool CAppUserForm::souvenirAt(uint32_t) const { return false; }
void CAppUserForm::setSouvenir(uint32_t, bool) {}
uint32_t CAppUserForm::boundedStop() const { return 0; }
uint32_t CAppUserForm::collectedCount() const { return 0; }
CAppAvatar* CAppUserForm::contestantAvatar(uint32_t) const { return nullptr; }
uint32_t CAppUserForm::creatorCode() { return KRGetStartupRecord().creatorCode; }
CAppPreferences* CAppUserForm::findPreferences() const { return app_ ? app_->preferences() : nullptr; }
CAppUserForm* AppFindUserForm(CKRFFormHandler*) { return nullptr; }
