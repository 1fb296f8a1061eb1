// The data tool's sound writers: WAV sources in, the program's sound
// resources out ("WAVE" 8- or 16-bit mono, "qPCM" 4-bit ADPCM, "OGGV" Ogg
// Vorbis), and the WAV files that `vtdata render` writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/kr_types.h"

namespace vtdata {

// Mono 16-bit audio at a rate (a WAV source with its channels mixed down).
struct PcmAudio {
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Reads a RIFF WAVE file: PCM of 8, 16, 24 or 32 bits or 32-bit float, 1 to
// 8 channels (averaged into one). -1 with a message in `error` for anything
// else, or for data that is cut short or inconsistent.
KRStatus readWav(const uint8_t* data, uint32_t size, PcmAudio* out, std::string* error);
KRStatus readWavFile(const std::string& path, PcmAudio* out, std::string* error);

// The audio at another rate (linear interpolation); the same audio when the
// rate is already that one.
PcmAudio resampleAudio(const PcmAudio& in, uint32_t rate);

// A "WAVE" resource: a RIFF WAVE of one channel, 8-bit unsigned or 16-bit
// signed, at the audio's rate. -1 for other widths and for a rate that the
// program cannot hold (0, or above 65535).
KRStatus writeWaveResource(const PcmAudio& audio, int bits, std::vector<uint8_t>* out, std::string* error);

// The rate the program decodes "qPCM" resources at.
constexpr uint32_t kAdpcmRate = 8000;
// 4-bit ADPCM of 16-bit samples, two per byte, low nibble first. Each nibble
// is the one whose decoded value, from the decoder's own running state,
// comes closest to the wanted sample. An odd count is padded with a nibble
// that holds the last value.
std::vector<uint8_t> encodeAdpcm(const int16_t* samples, uint32_t count);
// A "qPCM" resource: the audio brought to 8000 Hz, then encoded.
KRStatus writeAdpcmResource(const PcmAudio& audio, std::vector<uint8_t>* out, std::string* error);

// An "OGGV" resource: a one-channel Ogg Vorbis stream at the audio's rate,
// variable bit rate at `quality` (-0.1 to 1.0). -1 when the encoder refuses.
KRStatus writeOggResource(const PcmAudio& audio, float quality, std::vector<uint8_t>* out, std::string* error);

// The output `vtdata render` writes: 22050 Hz, 16-bit, stereo.
constexpr uint32_t kRenderRate = 22050;
// Plays sound resource `id` of a data file through the program's own sample
// loader and mixer (centre pan, full volume at the program's default master
// volume, the sample's own pitch, no loop) to its end, into interleaved
// stereo frames. -5 when the file has no sound of that id, -1 when the file
// cannot be read or the sound cannot be played.
KRStatus renderSoundResource(const std::string& pdbPath, uint16_t id, std::vector<int16_t>* stereo,
                             std::string* error);

// A RIFF WAVE file of interleaved 16-bit samples.
std::vector<uint8_t> makeWavFile(const int16_t* samples, uint32_t frames, int channels, uint32_t rate);
// Writes bytes to a file (replacing it); false with a message on failure.
bool writeSoundFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace vtdata
