/*
 * Lets the player change effects and music volume and switch either off, acting on the audio
 * manager at once, so closing has nothing left to apply. Opening finds the manager first, and the
 * opened event then fills the gadgets from it or removes those the device cannot serve. Later
 * control events write to the manager through the same volume conversions. Handlers return 1 for
 * events they acted on and 2 for the rest.
 */
#include "game/forms/journey/app_sound_form.h"

#include <algorithm>

#include "game/forms/journey/app_map_form_support.h"
#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/menus/krf_menu.h"
#include "krf/services/krf_audio.h"

namespace {
constexpr const char* kSource = ".\\app_form_soundsettings";
constexpr uint16_t kCloseButton = 1, kCloseCommand = 1010;
}  // namespace

CAppSoundSettingsForm::CAppSoundSettingsForm() = default;

// Both ways rounded to the nearest, so a value set shows again as itself.
uint32_t CAppSoundSettingsForm::sliderFromVolume(int volume) {
  // Clamping comes first because a negative volume cast to unsigned would become a huge slider
  // value; adding half the divisor does the rounding.
  return uint32_t((std::clamp(volume, 0, kFullVolume) * 100 + kFullVolume / 2) / kFullVolume);
}

int CAppSoundSettingsForm::volumeFromSlider(uint32_t value) {
  // A slider value of 150 counts as 100 and gives exactly kFullVolume, as the added 50 is lost in
  // the division.
  return int((std::min<uint32_t>(value, 100) * kFullVolume + 50) / 100);
}

KRStatus CAppSoundSettingsForm::open(uint16_t id, uint32_t parameter) {
  auto* app = static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication));
  audio_ = app ? app->audioManager() : nullptr;
  // Without an audio manager the form refuses to open, before the base class has done any work.
  if (!audio_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  appjourney::upperCaseTitle(this);
  fitToGadgets();
  return kKROk;
}

int CAppSoundSettingsForm::handleFormEvent(KRFFormEvent* event) {
  if (event->kind != kKRFFormOpened) return 2;
  // The base open sends this before open has found the audio manager.
  if (!audio_) {
    auto* app = static_cast<CKRFApplication*>(findAncestor(kKRFTypeApplication));
    audio_ = app ? app->audioManager() : nullptr;
  }
  if (!audio_) return 2;
  if (!audio_->queryDevice()) {
    for (uint16_t id : {kEffectsLabel, kEffectsVolume, kMusicLabel, kMusicVolume, kMusicOff}) removeGadget(id);
  } else {
    setGadgetValue(kEffectsVolume, sliderFromVolume(audio_->getEffectsVolume()));
    // Effects can work without a song player, so here only the three music gadgets go.
    if (!audio_->songPlayer()) {
      for (uint16_t id : {kMusicLabel, kMusicVolume, kMusicOff}) removeGadget(id);
    } else {
      setGadgetValue(kMusicVolume, sliderFromVolume(audio_->getMusicVolume()));
      setGadgetValue(kMusicOff, audio_->isMusicOff() ? 1 : 0);
    }
  }
  // The effects checkbox is not removed in either branch, so its state is set for both.
  setGadgetValue(kEffectsOff, audio_->isEffectsOff() ? 1 : 0);
  return 1;
}

int CAppSoundSettingsForm::handleControlEvent(KRFGadgetEvent* event) {
  if (!audio_) return 2;
  switch (event->type) {
    case 1:
      if (event->gadgetId != kCloseButton) return 2;
      invalidate();
      markClosing();
      return 1;
    case 2:
      if (event->gadgetId == kEffectsVolume) audio_->setEffectsVolume(volumeFromSlider(event->sliderValue));
      else if (event->gadgetId == kMusicVolume) audio_->setMusicVolume(volumeFromSlider(event->sliderValue));
      else return 2;
      return 1;
    case 4:
      if (event->gadgetId == kEffectsOff) {
        audio_->setEffectsOff(event->checkboxValue ? 1 : 0);
        // The slider is reread after the switch so that it shows the volume the manager now
        // reports, not the one last dragged to.
        setGadgetValue(kEffectsVolume, sliderFromVolume(audio_->getEffectsVolume()));
      } else if (event->gadgetId == kMusicOff) {
        audio_->setMusicOff(event->checkboxValue ? 1 : 0);
        setGadgetValue(kMusicVolume, sliderFromVolume(audio_->getMusicVolume()));
      } else {
        return 2;
      }
      return 1;
    default:
      return 2;
  }
}

int CAppSoundSettingsForm::handleCommandEvent(KRFMenuCommandEvent* event) {
  // The menu command closes the form the same way as the close button.
  if (event->kind != kKRFMenuCommand || event->commandId != kCloseCommand) return 2;
  invalidate();
  markClosing();
  return 1;
}
