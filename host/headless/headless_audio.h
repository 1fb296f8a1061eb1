// Audio output of the headless back end: nothing plays by itself; a test
// pulls frames from the callback into the capture buffer.
#pragma once

#include <vector>

#include "host/host_audio.h"

namespace host {

class HeadlessBackend;

class HeadlessAudioOutput : public AudioOutput {
 public:
  HeadlessAudioOutput(HeadlessBackend* owner, const AudioFormat& format, AudioCallback callback, void* user);
  ~HeadlessAudioOutput() override;
  bool canPlay() const override { return true; }
  void start() override { running_ = true; }
  void stop() override { running_ = false; }
  const AudioFormat& format() const override { return format_; }

  bool running() const { return running_; }
  // Pulls `frames` frames from the callback when running (silence when not)
  // and appends them to the capture buffer.
  void pump(int frames);
  std::vector<int16_t>& captured() { return captured_; }
  // The back end is going away before this output.
  void detach() { owner_ = nullptr; }

 private:
  HeadlessBackend* owner_;
  AudioFormat format_;
  AudioCallback callback_;
  void* user_;
  bool running_ = false;
  std::vector<int16_t> captured_;
};

}  // namespace host
