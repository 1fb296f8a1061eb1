// Stand-ins for the audio manager and metrics until they are built.
#include "krf/krf_services.h"

CKRFAudioManager::~CKRFAudioManager() = default;
KRStatus CKRFAudioManager::open() { return 0; }  // stand-in
void CKRFAudioManager::close() {}               // stand-in
void CKRFAudioManager::update() {}              // stand-in

void CKRFMetrics::step() {}  // stand-in
