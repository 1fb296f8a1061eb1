// vtdata render FILE.pdb ID OUT.wav: one sound resource played through the
// program's own sample loader and mixer, written as a 22050 Hz 16-bit stereo
// WAV file.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/au_device.h"
#include "audio/au_mixer.h"
#include "audio/au_sample.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/sound/kr_sound.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_sound.h"

namespace vtdata {

namespace {

// No sound plays longer than this; a longer one is refused rather than
// filling the disk.
constexpr uint32_t kMaxRenderFrames = kRenderRate * 60 * 30;
// The program's master volume at full effects volume: base 64 * 256 >> 8.
constexpr int kDefaultMaster = 64;

bool parseId(const char* text, uint16_t* id) {
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 0);
  if (!*text || *end || v > 0xFFFF || text[0] == '-') return false;
  *id = uint16_t(v);
  return true;
}

}  // namespace

KRStatus renderSoundResource(const std::string& pdbPath, uint16_t id, std::vector<int16_t>* stereo,
                             std::string* error) {
  stereo->clear();
  CKRResourceSourcePDB* source = CKRResourceSourcePDB::fromPath(pdbPath, false);
  if (!source || !source->database()) {
    delete source;
    if (error) *error = pdbPath + ": cannot be read as a resource database";
    return kKRErrGeneral;
  }
  CKRResourceManager& manager = KRGetResourceManager();
  manager.addSource(source);

  KRStatus result = kKROk;
  {
    auto sample = std::make_unique<KRSample>();
    KRStatus st = _LoadSample(sample.get(), id);
    std::unique_ptr<AuMultichannelAudioDevice> device(KRCreateAudioDevice());
    if (st == kKRErrNotFound) {
      if (error) *error = "no WAVE, qPCM or OGGV resource with id " + std::to_string(id);
      result = kKRErrNotFound;
    } else if (st < 0 || !sample->data || !sample->data->hasData()) {
      if (error) *error = "sound " + std::to_string(id) + " holds no playable data";
      result = kKRErrGeneral;
    } else if (!device || device->init() != kKROk) {
      if (error) *error = "the mixer could not be set up";
      result = kKRErrGeneral;
    } else {
      device->setStereo(true);
      device->setMasterVolume(kDefaultMaster);
      KRSampleData* record = sample->data;
      if (record->kind() == kKRSampleAdpcm && record->prepare(kKRSamplePcm) != kKROk) {
        if (error) *error = "sound " + std::to_string(id) + " cannot be decoded";
        result = kKRErrGeneral;
      } else {
        AuVoiceSettings settings;  // centre pan, own rate, full volume, no loop
        int voice = -1;
        st = device->startSample(record, 1, settings, &voice, 0);
        if (st < 0 || voice < 0) {
          if (error) *error = "sound " + std::to_string(id) + " cannot be played";
          result = kKRErrGeneral;
        } else {
          // One frame at a time, so the output ends exactly where the sound does.
          int16_t frame[2];
          uint32_t frames = 0;
          while (device->anyVoicePlaying()) {
            if (frames == kMaxRenderFrames) {
              if (error) *error = "sound " + std::to_string(id) + " plays longer than 30 minutes";
              result = kKRErrGeneral;
              break;
            }
            device->render(frame, 1);
            // An Ogg Vorbis voice finds the end of its stream before it reads
            // a sample, so the frame in which it stops holds nothing of it.
            if (record->kind() == kKRSampleOgg && !device->anyVoicePlaying()) break;
            stereo->push_back(frame[0]);
            stereo->push_back(frame[1]);
            frames++;
          }
        }
      }
      device->stopAllSounds();
    }
    // The record goes while the device still exists, then the resource.
    sample.reset();
  }
  manager.removeSource(source);
  if (result < 0) stereo->clear();
  return result;
}

int commandRender(int argc, char** argv) {
  uint16_t id = 0;
  if (argc != 3 || !parseId(argv[1], &id)) {
    std::fprintf(stderr, "usage: vtdata render FILE.pdb ID OUT.wav\n");
    return 2;
  }
  std::vector<int16_t> stereo;
  std::string error;
  if (renderSoundResource(argv[0], id, &stereo, &error) < 0) {
    std::fprintf(stderr, "vtdata render: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> wav = makeWavFile(stereo.data(), uint32_t(stereo.size() / 2), 2, kRenderRate);
  if (!writeSoundFile(argv[2], wav, &error)) {
    std::fprintf(stderr, "vtdata render: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: sound %u, %u frames at %u Hz\n", argv[2], unsigned(id), unsigned(stereo.size() / 2),
              unsigned(kRenderRate));
  return 0;
}

}  // namespace vtdata
