// The sample loaders on outside data: the first byte picks the loader
// ("WAVE" 1, "qPCM" 2, "OGGV" 3, 0 the data tool's WAV source reader), the
// rest is the resource. A record that loads is played through the mixer for
// a bounded number of frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/au_device.h"
#include "audio/au_sample.h"
#include "tools/vtdata/vtdata_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t kind = data[0] & 3;
  // A copy of exactly the input, so any read past it is caught.
  std::vector<uint8_t> body(data + 1, data + size);
  const uint8_t* p = body.empty() ? nullptr : body.data();

  if (kind == 0) {
    vtdata::PcmAudio audio;
    std::string error;
    vtdata::readWav(p, uint32_t(body.size()), &audio, &error);
    return 0;
  }

  std::unique_ptr<AuMultichannelAudioDevice> device(KRCreateAudioDevice());
  if (!device || device->init() != 0) return 0;
  device->setStereo(true);
  {
    KRSampleData record;
    if (record.set(p, uint32_t(body.size()), kind) != 0) return 0;
    int voice = -1;
    if (device->playSample(&record, AuMultichannelAudioDevice::kOwnRate, 1, &voice, 0) == 0 && voice >= 0) {
      int16_t out[2 * 512];
      for (int i = 0; i < 64 && device->anyVoicePlaying(); i++) device->render(out, 512);
    }
    // Looping from a loaded record: the loop restart path.
    AuVoiceSettings loop;
    loop.loop = true;
    loop.pitchPeriod = 907;
    if (device->startSample(&record, 5, loop, &voice, 0) == 0 && voice >= 0) {
      int16_t out[2 * 256];
      for (int i = 0; i < 16; i++) device->render(out, 256);
    }
    device->stopAllSounds();
  }
  return 0;
}
