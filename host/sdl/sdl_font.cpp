// Stand-in until the platform fonts exist: the sdl back end has no font.
#include "host/sdl/sdl_backend.h"

namespace host {

std::unique_ptr<Font> SdlBackend::openFont(const FontRequest& request) {
  (void)request;
  return nullptr;
}

}  // namespace host
