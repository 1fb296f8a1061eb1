// The two "KR" framework settings records as they come from the settings
// database: the first byte splits the rest into the unsaved and the saved
// record, each of any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_settings.h"
#include "host/bytes.h"
#include "platform/storage/kr_preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::openScratchSettings() || size > 4096) return 0;
  KRCursor in(data, size);
  uint8_t split = in.u8();
  if (!in.ok()) return 0;
  size_t unsavedSize = split < in.remaining() ? split : in.remaining();
  const uint8_t* unsaved = in.bytes(unsavedSize);
  size_t savedSize = in.remaining();
  const uint8_t* saved = in.bytes(savedSize);
  KRWritePreferences(krprefs::kFrameworkId, false, unsaved, uint32_t(unsavedSize));
  KRWritePreferences(krprefs::kFrameworkId, true, saved, uint32_t(savedSize));

  _ReadFrameworkSettings();
  const KRFrameworkSettings& s = KRGetFrameworkSettings();
  // A stored exit request never ends the next run.
  if (s.requestedState != krprefs::kStateRunning) std::abort();
  if (unsavedSize != krprefs::kUnsavedSize && s.frameSetting != KRFrameworkSettings{}.frameSetting) std::abort();
  if (savedSize != krprefs::kSavedSize && (s.soundMode != krprefs::kSoundModeAbsent || s.language != 0)) std::abort();
  if (savedSize == krprefs::kSavedSize && s.language != le::u16(saved + krprefs::kSavedOffLanguage)) std::abort();

  // Written back and read again: the same settings.
  KRFrameworkSettings before = s;
  _WriteFrameworkSettings();
  _ReadFrameworkSettings();
  if (s.musicVolume != before.musicVolume || s.soundMode != before.soundMode ||
      s.wantedOrientation != before.wantedOrientation || s.tickPeriod != before.tickPeriod)
    std::abort();
  return 0;
}
