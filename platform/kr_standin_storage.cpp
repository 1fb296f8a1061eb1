// Stand-ins for the storage services until they exist: no settings database
// (the framework settings keep their defaults), no resource sources.
#include "platform/kr_preferences.h"
#include "platform/kr_resource.h"

namespace {
// The one settings object in memory; callers get a reference to it and change it directly.
KRFrameworkSettings gSettings;
}

KRFrameworkSettings& KRGetFrameworkSettings() { return gSettings; }
KRStatus KROpenPreferences() { return 0; }   // stand-in
KRStatus KRClosePreferences() { return 0; }  // stand-in
// Resets the shared object in place, so references already handed out stay valid but changes made
// through them are lost. Sound mode becomes 3, the value for an absent record, not the 0 of the
// initializer.
KRStatus _ReadFrameworkSettings() {          // stand-in: the defaults
  gSettings = KRFrameworkSettings{};
  gSettings.soundMode = 3;
  return 0;
}
KRStatus _WriteFrameworkSettings() { return 0; }  // stand-in

struct CKRResourceManager::Impl {};
CKRResourceManager::CKRResourceManager() : impl_(nullptr) {}
CKRResourceManager::~CKRResourceManager() = default;
// Reports success but does not keep the pointer, so lookups still find nothing.
KRStatus CKRResourceManager::addSource(CKRResourceSource*) { return 0; }                 // stand-in
KRStatus CKRResourceManager::addSourceDatabases(uint32_t, uint32_t) { return -1; }      // stand-in
KRResource* CKRResourceManager::getResource(uint32_t, uint16_t, bool) { return nullptr; }  // stand-in
KRResource* CKRResourceManager::getString(uint16_t) { return nullptr; }                // stand-in
uint16_t CKRResourceManager::findRemappedId(uint32_t, uint16_t) const { return 0xFFFF; }
int CKRResourceManager::hasGraphicsMode(int16_t) const { return 0; }
// Records the two values only; no resource is reloaded.
KRStatus CKRResourceManager::setGraphicsModeAndLanguage(int16_t mode, uint16_t language) {
  mode_ = mode;
  language_ = language;
  return 0;
}
KRStatus CKRResourceManager::removeSource(CKRResourceSource*) { return 0; }
void CKRResourceManager::clear() {}
// Built on the first call and shared by all callers from then on.
CKRResourceManager& KRGetResourceManager() {
  static CKRResourceManager manager;
  return manager;
}
// Deleting null does nothing, so a null lookup result may be passed in.
void KRFreeResource(KRResource* r) { delete r; }
