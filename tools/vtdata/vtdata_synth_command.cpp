// vtdata synth SCORE.toml OUT.wav [NAME]: one score rendered by the
// synthesiser into a mono 16-bit WAV file, for listening.
#include <cstdio>
#include <string>

#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_synth.h"

namespace vtdata {

int commandSynth(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: vtdata synth SCORE.toml OUT.wav [NAME]\n");
    return 2;
  }
  PcmAudio audio;
  std::string error;
  if (synthesiseScoreFile(argv[0], argc == 3 ? argv[2] : "", &audio, &error) != kKROk) {
    std::fprintf(stderr, "vtdata synth: %s\n", error.c_str());
    return 1;
  }
  const uint32_t frames = uint32_t(audio.samples.size());
  std::vector<uint8_t> wav = makeWavFile(audio.samples.data(), frames, 1, audio.rate);
  if (!writeSoundFile(argv[1], wav, &error)) {
    std::fprintf(stderr, "vtdata synth: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %u samples at %u Hz (%.3f s)\n", argv[1], unsigned(frames), unsigned(audio.rate),
              double(frames) / audio.rate);
  return 0;
}

}  // namespace vtdata
