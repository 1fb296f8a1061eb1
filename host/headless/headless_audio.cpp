/*
 * Makes the outputs the back end hands out and collects their sound in capture buffers. The caller
 * owns an output; the back end keeps plain pointers, which the output's destructor removes through
 * forgetAudio.
 */
#include "host/headless/headless_audio.h"

#include "host/headless/headless_backend.h"

namespace host {

std::unique_ptr<AudioOutput> HeadlessBackend::openAudio(const AudioFormat& format, AudioCallback callback,
                                                        void* user) {
  if (audioUnavailable_) return makeNullAudioOutput(format);
  auto out = std::make_unique<HeadlessAudioOutput>(this, format, callback, user);
  audio_ = out.get();
  outputs_.push_back(audio_);
  return out;
}

HeadlessAudioOutput::HeadlessAudioOutput(HeadlessBackend* owner, const AudioFormat& format,
                                         AudioCallback callback, void* user)
    : owner_(owner), format_(format), callback_(callback), user_(user) {}

HeadlessAudioOutput::~HeadlessAudioOutput() {
  if (owner_) owner_->forgetAudio(this);
}

void HeadlessAudioOutput::pump(int frames) {
  if (frames <= 0) return;
  size_t start = captured_.size();
  // The new samples start as zeros, so a stopped output records silence: 100 stereo frames add 200
  // samples.
  captured_.resize(start + size_t(frames) * format_.channels, 0);
  if (running_ && callback_) callback_(user_, captured_.data() + start, frames);
}

}  // namespace host
