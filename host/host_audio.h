// Audio output of a back end: 22050 Hz, signed 16-bit, interleaved stereo,
// pulled by a callback on the back end's own thread.
#pragma once

#include <cstdint>
#include <memory>

namespace host {

struct AudioFormat {
  int rate = 22050;
  int channels = 2;
};

// Fills `frames` frames (frames * channels samples) of interleaved output.
using AudioCallback = void (*)(void* user, int16_t* out, int frames);

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // False for the null output that stands in when no device opens.
  virtual bool canPlay() const = 0;
  // Starts pulling from the callback.
  virtual void start() = 0;
  // Stops pulling; once it returns the callback is not running and is not
  // called again until the next start.
  virtual void stop() = 0;
  virtual const AudioFormat& format() const = 0;
};

// An output that never calls its callback.
std::unique_ptr<AudioOutput> makeNullAudioOutput(const AudioFormat& format);

}  // namespace host
