// Stand-in until the audio output exists: the sdl back end plays nothing.
#include "host/sdl/sdl_backend.h"

namespace host {

std::unique_ptr<AudioOutput> SdlBackend::openAudio(const AudioFormat& format, AudioCallback callback, void* user) {
  (void)callback;
  (void)user;
  return makeNullAudioOutput(format);
}

}  // namespace host
