/*
 * Runs a firework show as a list of rising shells that feed one shared spark system. launch
 * appends a shell, and each tick moves the sparks, then the shells, which leave trail sparks and
 * finally burst into coloured ones. A shell reports its end by returning 0 from tick, and the
 * show, which owns the shells, then unlinks and deletes it.
 */
#include "game/effects/app_fireworks.h"

#include <new>

#include "krf/core/krf_application.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_template.h"
#include "layout/app_layout_index.h"

namespace {

// Trail sparks: life, fade, white.
constexpr int16_t kTrailLife = 150, kTrailFade = -3;
constexpr uint16_t kWhite = 0xFFFF;

}  // namespace

CAppObjectFirework::CAppObjectFirework(CAppObjectFireworks* fireworks, int32_t x, int32_t y)
    : CKRFObject(fireworks), fireworks_(fireworks), x_(x), y_(y) {
  setType(kAppTypeFirework, this);
  application_ = fireworks && fireworks->application() ? fireworks->application() : AppFindApplication(this);
  const int32_t middle =
      AppScaleUnits(application_ ? application_->xToUnits : nullptr, KRFLayoutValue(applayout::kLogicalWidth) / 2);
  // tick subtracts the velocity from the position, so a positive vx_ moves left. A shell launched
  // right of the middle therefore flies left and one from the left flies right, both towards the
  // centre.
  if (x > middle) {
    vx_ = KRFRandom(250) + 150;
  } else if (x < middle) {
    vx_ = -150 - KRFRandom(250);
  } else {
    vx_ = KRFRandom(150);
  }
  vy_ = KRFRandom(327) + 456;
}

int CAppObjectFirework::tick() {
  x_ -= vx_;
  y_ -= vy_;
  // The drag pulls the sideways speed towards zero from either side; a speed of exactly 0 takes
  // the second branch.
  vx_ = vx_ >= 1 ? vx_ - kAppFireworkSideDrag : vx_ + kAppFireworkSideDrag;
  vy_ -= kAppFireworkGravity;
  return 1;
}

CAppObjectFireworkShell::CAppObjectFireworkShell(CAppObjectFireworks* fireworks, int32_t x, int32_t y)
    : CAppObjectFirework(fireworks, x, y) {
  colour_ = kColours[KRFRandom(5)];
  sparks_ = uint16_t(50 + KRFRandom(50));
}

int CAppObjectFireworkShell::tick() {
  CAppObjectFirework::tick();
  // The upward speed is used up, so the shell is at its highest point and bursts there.
  if (vy_ <= 0) {
    burst();
    return 0;
  }
  if (!fireworks_) return 1;
  // The six trail sparks go in pairs at steps 0, 1 and 2, back along the stretch just flown: with
  // vx_ at 300 they sit at x_, x_ + 100 and x_ + 200.
  const int32_t a = vx_ / 3, b = vy_ / 3;
  for (int i = 0; i < 6; ++i) {
    const int32_t step = i / 2;
    const int32_t ry = KRFRandom(64);
    const int32_t rx = KRFRandom(64);
    fireworks_->sparks().addSpark(x_ + step * a, y_ + step * b, rx + a, ry + b, kTrailLife, kWhite, kTrailFade,
                                  CAppObjectSparks::kSmall);
  }
  return 1;
}

void CAppObjectFireworkShell::burst() {
  if (!fireworks_) return;
  for (uint16_t i = 0; i < sparks_; ++i) {
    const int32_t x1 = KRFRandom(256), x2 = KRFRandom(256);
    const int32_t y1 = KRFRandom(256), y2 = KRFRandom(256);
    // The difference of two draws from the same range spreads the sparks evenly around zero,
    // shifted by the shell's own speed: draws of 200 and 100 with vx_ at 50 give (200 - 50 - 100)
    // / 2 = 25.
    const int32_t vx = (x1 - vx_ - x2) / 2, vy = (y1 - vy_ - y2) / 2;
    const int16_t life = int16_t(KRFRandom(600) + 300);
    const int16_t fade = int16_t(-1 - KRFRandom(2));
    fireworks_->sparks().addSpark(x_, y_, vx, vy, life, colour_, fade, CAppObjectSparks::kLarge);
  }
}

CAppObjectFireworks::CAppObjectFireworks(CKRFObject* parent) : CKRFObject(parent), sparks_(this) {
  setType(kAppTypeFireworks, this);
  application_ = AppFindApplication(this);
}

CAppObjectFireworks::~CAppObjectFireworks() {
  while (shells_) {
    CAppObjectFireworkShell* next = shells_->next_;
    delete shells_;
    shells_ = next;
  }
}

void CAppObjectFireworks::init() {
  application_ = AppFindApplication(this);
  sparks_.init();
}

KRStatus CAppObjectFireworks::launch(int32_t x, int32_t y) {
  CAppObjectFireworkShell* shell = new (std::nothrow) CAppObjectFireworkShell(this, x, y);
  if (!shell) return kKRErrNoMemory;
  CAppObjectFireworkShell** end = &shells_;
  while (*end) end = &(*end)->next_;
  *end = shell;
  return 0;
}

void CAppObjectFireworks::tick() {
  // Sparks move before the shells do, so those a shell adds in this tick take their first step in
  // the next one.
  int alive = sparks_.tick();
  // s points at the link that leads to the shell, so the first shell is unlinked in the same way
  // as a later one.
  for (CAppObjectFireworkShell** s = &shells_; *s;) {
    if ((*s)->tick() == 0) {
      CAppObjectFireworkShell* done = *s;
      *s = done->next_;
      delete done;
    } else {
      s = &(*s)->next_;
    }
  }
  // Anything in the air keeps the frames coming fast.
  if ((alive > 0 || shells_) && application_) application_->resetIdleFrames();
}

// Shells have no picture of their own; they show only through the sparks they leave.
void CAppObjectFireworks::draw() { sparks_.draw(); }

int CAppObjectFireworks::shellCount() const {
  int n = 0;
  for (const CAppObjectFireworkShell* s = shells_; s; s = s->next_) ++n;
  return n;
}
