// Stand-in until the platform fonts exist: the headless back end has no font.
#include "host/headless/headless_backend.h"

namespace host {

std::unique_ptr<Font> HeadlessBackend::openFont(const FontRequest& request) {
  (void)request;
  return nullptr;
}

}  // namespace host
