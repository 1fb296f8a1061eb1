// The sound settings box (form 1040): the effects volume and its off switch
// and, when music can play, the music volume and its off switch. The sliders
// run 0 to 100 over the audio manager's whole volume scale.
#pragma once

#include <cstdint>

#include "krf/forms/krf_form.h"

class CKRFAudioManager;

class CAppSoundSettingsForm : public CKRFForm {
 public:
  static constexpr uint16_t kFormId = 1040;
  static constexpr uint16_t kEffectsLabel = 1041, kEffectsVolume = 1042, kEffectsOff = 1043, kMusicLabel = 1044,
                            kMusicVolume = 1045, kMusicOff = 1046;
  // The audio manager's full volume (its default): slider 100.
  static constexpr int kFullVolume = 256;

  CAppSoundSettingsForm();
  KRStatus open(uint16_t id, uint32_t parameter) override;
  int handleControlEvent(KRFGadgetEvent* event) override;
  int handleFormEvent(KRFFormEvent* event) override;
  int handleCommandEvent(KRFMenuCommandEvent* event) override;

  // Volume and slider value, on one scale.
  static uint32_t sliderFromVolume(int volume);
  static int volumeFromSlider(uint32_t value);

 private:
  CKRFAudioManager* audio_ = nullptr;
};
