/*
 * Draws a framed panel with a progress bar that moves on while other code is busy. The caller
 * announces its work with addSteps and reports each piece through stepProgress, which has the
 * application draw a frame at once instead of waiting for the next one. Both counts feed percent,
 * which drawForeground turns into the visible width of the full bar.
 */
#include "game/forms/journey/app_loading_form.h"

#include "game/core/app_application.h"
#include "game/forms/journey/app_map_form_support.h"
#include "game/forms/user/app_user_form.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "krf/graphics/krf_graphics.h"
#include "layout/app_layout_index.h"

namespace {
constexpr const char* kSource = ".\\app_form_loading";
}  // namespace

CAppLoadingForm::CAppLoadingForm() = default;

// The application is looked up before the base class opens, so a missing one fails with nothing
// opened. A missing user form is no error: the panel then names stop 0.
KRStatus CAppLoadingForm::open(uint16_t id, uint32_t parameter) {
  app_ = dynamic_cast<CAppApplication*>(findAncestor(kKRFTypeApplication));
  if (!app_) {
    KRFReportError(this, kSource, __LINE__, kKRErrMissingService);
    return kKRErrMissingService;
  }
  KRStatus st = CKRFForm::open(id, parameter);
  if (st < 0) {
    KRFReportError(this, kSource, __LINE__, st);
    return st;
  }
  const CAppUserForm* user = appjourney::userForm(this);
  setGadgetValue(kStopName, uint32_t(appjourney::kFirstStopNameString +
                                     appjourney::boundedStop(user ? user->stopIndex : 0)));
  replaceGadgetText(kText, u" #", u"");
  return kKROk;
}

KRRect CAppLoadingForm::panelRect() const {
  return KRRect{KRFLayoutValue(applayout::kLoadingPanelX), KRFLayoutValue(applayout::kLoadingPanelY),
                KRFLayoutValue(applayout::kLoadingPanelWidth), KRFLayoutValue(applayout::kLoadingPanelHeight)};
}

int CAppLoadingForm::percent() const {
  if (total_ == 0) return 100;
  // Rounds down, so 3 steps of 7 give 42, and 100 is reached only when done_ equals total_.
  return int(uint32_t(done_) * 100u / total_);
}

void CAppLoadingForm::stepProgress() {
  if (done_ < total_) ++done_;
  invalidate();
  if (app_) app_->drawFrame();
}

int CAppLoadingForm::drawBackground() {
  CKRFGraphics* g = graphics();
  if (!g) return 1;
  g->fillUpdateRects(0);
  const KRRect p = panelRect();
  if (!g->isRectRecordDirty(p)) return 1;
  const int w = g->getImageWidth(kEdgeBottom), h = g->getImageHeight(kEdgeBottom);
  // Besides skipping missing images, this keeps the loops below finite, since w and h are their
  // step sizes.
  if (w <= 0 || h <= 0) return 1;
  // Tiles run between the corners and meet them exactly only if the side is a whole number of
  // tiles: with w 16 and width 96 they start at 16, 32, 48 and 64, and the right corner at 80. One
  // tile's size is used for the whole frame.
  for (int x = p.x + w; x <= p.x + p.width - 2 * w; x += w) {
    g->drawImage(kEdgeTop, x, p.y);
    g->drawImage(kEdgeBottom, x, p.y + p.height - h);
  }
  for (int y = p.y + h; y <= p.y + p.height - 2 * h; y += h) {
    g->drawImage(kEdgeLeft, p.x, y);
    g->drawImage(kEdgeRight, p.x + p.width - w, y);
  }
  g->drawImage(kCornerTopLeft, p.x, p.y);
  g->drawImage(kCornerTopLeft + 1, p.x + p.width - w, p.y);
  g->drawImage(kCornerTopLeft + 2, p.x, p.y + p.height - h);
  g->drawImage(kCornerTopLeft + 3, p.x + p.width - w, p.y + p.height - h);
  g->fillRect(p.x + w, p.y + h, p.width - 2 * w, p.height - 2 * h, CKRFGraphics::makeColour(49, 81, 49));
  return 1;
}

int CAppLoadingForm::drawForeground() {
  CKRFGraphics* g = graphics();
  if (!g) return 1;
  const int barWidth = g->getImageWidth(kBarEmpty), barHeight = g->getImageHeight(kBarEmpty);
  const int x = (KRFLayoutValue(applayout::kLogicalWidth) - barWidth) / 2, y = KRFLayoutValue(applayout::kLoadingBarY);
  g->drawImage(kBarEmpty, x, y);
  g->flip();
  // The full bar is drawn at the same place as the empty one and cut off by the clip: 42 percent
  // of a 200 wide bar shows 84.
  g->setClipRect(x, y, percent() * barWidth / 100, barHeight);
  g->drawImage(kBarFull, x, y);
  g->flip();
  g->resetClipRect();
  return 1;
}
