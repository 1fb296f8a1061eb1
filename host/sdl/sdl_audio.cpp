// Audio output of the sdl back end: an SDL audio device pulling 16-bit
// frames from the callback on SDL's own audio thread. When no device opens
// the null output stands in, so the program runs on without sound.
#include <atomic>
#include <cstring>

#include "host/sdl/sdl_backend.h"

namespace host {

namespace {

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput(const AudioFormat& format, AudioCallback callback, void* user)
      : format_(format), callback_(callback), user_(user) {}

  ~SdlAudioOutput() override {
    if (device_) {
      // Closing joins the audio thread; the callback is not called again.
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // False when SDL's audio or a device with the format cannot be had.
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = format_.rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format_.channels);
    want.samples = 2048;
    want.callback = &SdlAudioOutput::pull;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to what the hardware takes, so the
    // callback always sees the format asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
  }

  bool canPlay() const override { return true; }

  void start() override {
    SDL_LockAudioDevice(device_);
    running_ = true;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
  }

  void stop() override {
    SDL_PauseAudioDevice(device_, 1);
    // The device's lock is held while the callback runs: once it is taken
    // here, no callback is running, and none will fill from ours.
    SDL_LockAudioDevice(device_);
    running_ = false;
    SDL_UnlockAudioDevice(device_);
  }

  const AudioFormat& format() const override { return format_; }

 private:
  static void SDLCALL pull(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    const int frameBytes = int(sizeof(int16_t)) * (self->format_.channels > 0 ? self->format_.channels : 1);
    const int frames = len / frameBytes;
    if (self->running_ && self->callback_ && frames > 0) {
      self->callback_(self->user_, reinterpret_cast<int16_t*>(stream), frames);
      const int done = frames * frameBytes;
      if (done < len) std::memset(stream + done, 0, size_t(len - done));
    } else {
      std::memset(stream, 0, size_t(len));
    }
  }

  AudioFormat format_;
  AudioCallback callback_;
  void* user_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::atomic<bool> running_{false};
};

}  // namespace

std::unique_ptr<AudioOutput> SdlBackend::openAudio(const AudioFormat& format, AudioCallback callback, void* user) {
  if (!callback || format.rate <= 0 || format.channels < 1 || format.channels > 8)
    return makeNullAudioOutput(format);
  auto out = std::make_unique<SdlAudioOutput>(format, callback, user);
  if (!out->open()) {
    SDL_Log("audio: no output device (%s); running without sound", SDL_GetError());
    return makeNullAudioOutput(format);
  }
  return out;
}

}  // namespace host
