// F6 and F7 change the volume the sound output plays at: a sound rendered
// after F7 is quieter, after F6 as loud again, and the volume is kept in
// the saved settings for the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_sample.h"
#include "host/headless/headless_backend.h"
#include "krf/services/krf_ui.h"
#include "platform/shell/kr_app_hooks.h"
#include "platform/shell/kr_startup.h"
#include "platform/sound/kr_sound.h"
#include "platform/sound/kr_wave_volume.h"
#include "platform/storage/kr_preferences.h"

namespace {

class VolumeKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<host::HeadlessBackend>();
    backend = b.get();
    host::setBackend(std::move(b));
    KRResetShell();
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    ASSERT_EQ(KRStartSound(), 0);
    ASSERT_NE(backend->audio(), nullptr);
    // A loud square wave of a second, mono 8-bit, in the table by hand.
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a',
                                 0x22, 0x56, 0, 0};
    for (int i = 0; i < 22050; ++i) wave.push_back((i / 20) % 2 ? 230 : 26);
    wave_ = wave;
    auto* s = new KRSample();
    s->data = new KRSampleData();
    ASSERT_EQ(s->data->set(wave_.data(), uint32_t(wave_.size()), kKRSamplePcm), 0);
    KRGetSampleTable()[7] = s;
    ASSERT_EQ(KRAddSound(4007, 1, nullptr, 0), 0);
  }
  void TearDown() override {
    _UnloadSampleResources();
    KRSetWaveVolume(0xFFFFFFFFu);
    KRGetFrameworkSettings() = KRFrameworkSettings{};
    host::setBackend(nullptr);
    KRResetShell();
  }
  // The loudest sample of a tenth of a second of the sound, played afresh.
  int rendered() {
    KRStopSounds();
    KRSoundEvent e{0x2000u + 4007, 2};
    EXPECT_EQ(_PlaySoundEvent(&e), 0);
    backend->audio()->captured().clear();
    backend->audio()->pump(2205);
    int peak = 0;
    for (int16_t v : backend->audio()->captured()) peak = std::max(peak, std::abs(int(v)));
    return peak;
  }
  static void press(CKRFUI& ui, uint16_t key) {
    KRFWindowMessage down{host::kMainWindow, krui::kMsgKeyDown, key, 0};
    KRFWindowMessage up{host::kMainWindow, krui::kMsgKeyUp, key, 0};
    ui.handleSystemEvent(&down);
    ui.handleSystemEvent(&up);
  }
  host::HeadlessBackend* backend = nullptr;
  std::vector<uint8_t> wave_;
};

TEST_F(VolumeKeysTest, F7SoftensTheRenderedSoundAndF6BringsItBack) {
  CKRFUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  const int full = rendered();
  ASSERT_GT(full, 1000);
  press(ui, krui::kKeyF7);
  const int softer = rendered();
  EXPECT_LT(softer, full * 4 / 5);
  EXPECT_GT(softer, 0);
  press(ui, krui::kKeyF7);
  const int softerStill = rendered();
  EXPECT_LT(softerStill, softer);
  for (int i = 0; i < 4; ++i) press(ui, krui::kKeyF7);
  EXPECT_EQ(rendered(), 0) << "at the bottom: silence";
  for (int i = 0; i < 6; ++i) press(ui, krui::kKeyF6);
  EXPECT_EQ(rendered(), full) << "at the top: as loud as before";
}

TEST_F(VolumeKeysTest, TheVolumeIsKeptInTheSavedSettings) {
  CKRFUI ui(nullptr);
  ASSERT_EQ(ui.init(), 0);
  press(ui, krui::kKeyF7);
  const uint32_t lowered = KRGetWaveVolume();
  ASSERT_NE(lowered, 0xFFFFFFFFu);
  // The saved record carries it ...
  uint8_t record[krprefs::kSavedSize];
  krprefs::encodeSaved(KRGetFrameworkSettings(), record);
  KRFrameworkSettings read;
  krprefs::decodeSaved(record, read);
  EXPECT_EQ(read.waveVolumeSet, 1);
  EXPECT_EQ(read.waveVolume, lowered);
  // ... and the next start plays at it; a record written before it holds
  // none, and the start plays at full volume.
  _UnloadSampleResources();
  KRSetWaveVolume(0xFFFFFFFFu);
  KRGetFrameworkSettings() = read;
  ASSERT_EQ(KRStartSound(), 0);
  EXPECT_EQ(KRGetWaveVolume(), lowered);
  _UnloadSampleResources();
  KRFrameworkSettings old;
  std::fill(record + krprefs::kSavedOffWaveVolume, record + krprefs::kSavedOffWaveVolumeSet + 1, uint8_t(0));
  krprefs::decodeSaved(record, old);
  KRGetFrameworkSettings() = old;
  ASSERT_EQ(KRStartSound(), 0);
  EXPECT_EQ(KRGetWaveVolume(), 0xFFFFFFFFu);
}

}  // namespace
