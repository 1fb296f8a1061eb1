/*
 * Holds the start and stop picture's images between begin and end, and paints that picture whole
 * at each draw. The graphics_ pointer doubles as the sign that begin succeeded: draw does nothing
 * without it, and release clears it, so end and the destructor may both run. loaded_ records how
 * far begin came, which lets a half-finished begin be undone by the same release.
 */
#include "game/core/app_load_screen.h"

#include <iterator>

#include "krf/core/krf_application.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/gadgets/krf_gadget_tiles.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {

constexpr const char* kSource = ".\\app_load_screen";

int layout(uint16_t index) { return KRFLayoutValue(index); }

}  // namespace

CAppLoadScreen::~CAppLoadScreen() { release(); }

KRStatus CAppLoadScreen::begin() {
  // A repeated begin first gives back the earlier loads; otherwise loaded_ would count on from the
  // old total and run past the two sprite sets.
  release();
  CKRFObject* found = findAncestor(kKRFTypeApplication);
  CKRFApplication* app = found ? static_cast<CKRFApplication*>(found) : KRFGetApplication();
  if (!app || !app->graphics()) {
    KRFReportError(app ? static_cast<const CKRFObject*>(app) : this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  graphics_ = app->graphics();
  // A load that fails still counts a use, so it is released with the rest.
  KRStatus st = graphics_->loadImage(kBackdrop);
  ++loaded_;
  for (int i = 0; st >= 0 && i < int(std::size(kSpriteSets)); ++i) {
    st = graphics_->loadBlobSet(kSpriteSets[i]);
    ++loaded_;
  }
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    release();
    return st;
  }
  graphics_->invalidateAll();
  return 0;
}

void CAppLoadScreen::release() {
  // loaded_ counts the backdrop as 1, so set i sits at kSpriteSets[i - 1]. If set 8 fails to load,
  // loaded_ is 2: set 8 is released, then the backdrop, and set 9 is left alone.
  if (!graphics_) return;
  // Sets in the reverse order of their loading, then the backdrop.
  for (int i = loaded_ - 1; i >= 1; --i) graphics_->releaseBlobSet(kSpriteSets[i - 1]);
  if (loaded_ >= 1) graphics_->releaseImage(kBackdrop);
  loaded_ = 0;
  graphics_ = nullptr;
}

void CAppLoadScreen::end() { release(); }

void CAppLoadScreen::draw() {
  if (!graphics_ || !gKRFLayoutTable || graphics_->getModeCode() == 0xFFFF) return;
  const int done = percent();
  graphics_->drawToScreen();
  graphics_->drawImageInUpdateRects(kBackdrop);
  const int middle = layout(applayout::kLogicalWidth) / 2;
  graphics_->drawImage(kTitleLeft, middle - layout(applayout::kLoadTitleHalfWidth), layout(applayout::kLoadTitleY));
  graphics_->drawImage(kTitleRight, middle, layout(applayout::kLoadTitleY));
  graphics_->drawImage(kOrnamentA, layout(applayout::kLoadOrnamentAX), layout(applayout::kLoadOrnamentAY));
  graphics_->drawImage(kOrnamentB, layout(applayout::kLoadOrnamentBX), layout(applayout::kLoadOrnamentBY));
  const int barWidth = KRFImageWidth(graphics_, kEmptyBar);
  const int barX = middle - barWidth / 2, barY = layout(applayout::kLoadBarY);
  graphics_->drawImage(kEmptyBar, barX, barY);
  graphics_->flip();
  // The full bar goes exactly over the empty one, cut to the finished share: at 40 percent of a
  // 200-pixel bar the clip is 40 * 200 / 100 = 80 pixels wide. The clip is reset before presenting
  // so that later drawing is not cut.
  graphics_->setClipRect(barX, barY, done * barWidth / 100, KRFImageHeight(graphics_, kEmptyBar));
  graphics_->drawImage(kFullBar, barX, barY);
  graphics_->flip();
  graphics_->resetClipRect();
  graphics_->presentRect(nullptr);
}
