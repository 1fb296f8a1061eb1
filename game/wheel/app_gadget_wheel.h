// The playing wheel's gadget (tag "gdtWhl"): shows the big wheel model over
// the form's backdrop with the contestants' decor and pointers, spins it
// with an eased deceleration and reports the wedge under the pointer.
#pragma once

#include <cstdint>

#include "game/wheel/app_wheel_spin.h"
#include "krf/gadgets/krf_gadget.h"

class CAppWheel;

class CAppGadgetWheel : public CKRFGadget {
 public:
  CAppGadgetWheel();
  explicit CAppGadgetWheel(CKRFObject* parent);
  // The factory the class registry takes.
  static CKRFObject* make();

  // active, spinning, duration, total turn, elapsed, start and current
  // angle, layout, current player, mode, the five flags. A stream that
  // reads rebuilds the strip for the layout and takes the cleared specials
  // off the wheel again.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  // The base create, the application's big wheel, placement and alignment
  // from the template, width and height from its graphic fields; a random
  // resting angle; every special flag cleared. -50 without an application
  // or a wheel model.
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void update() override;
  void layout() override;

  void setActive(int on);
  // Strength 0 to 100: from three quarters of a turn to one and a half.
  void spin(int strength);
  // A spin that ends near wedge k.
  void spinToWedge(int k);
  // The next update ends the spin.
  void finishSpin();
  void setPaused(int on) { paused_ = on ? 1 : 0; }
  uint32_t wedgeAtPointer();
  // Takes special k (1 to 5) off the wheel.
  void removeWedgePrize(int k);
  // Paints the round's layout and takes the won prize and keep-turn wedges
  // off it again.
  void setRound(int layout);
  void setCurrentPlayer(uint8_t player);
  // 1 lone player, 3 three players, 4 bonus round.
  void setMode(uint8_t mode);

  CAppWheel* model() const { return model_; }
  bool isActive() const { return active_ != 0; }
  bool isSpinning() const { return spin_.spinning != 0; }
  bool isPaused() const { return paused_ != 0; }
  const AppWheelSpin& spinState() const { return spin_; }
  uint16_t startAngle() const { return spin_.startAngle; }
  uint16_t currentAngle() const { return spin_.currentAngle; }
  uint16_t roundLayout() const { return layout_; }
  uint8_t specialFlag(int code) const { return code >= 1 && code <= 5 ? flags_[code - 1] : 0; }
  uint8_t pointerState(int i) const { return i >= 0 && i < kAppWheelPointers ? pointers_[i] : 0; }
  uint32_t blinkCounter() const { return blink_; }
  uint8_t currentPlayer() const { return currentPlayer_; }
  uint8_t mode() const { return mode_; }

 protected:
  // What the gadget's picture follows from: equal values draw the same
  // pixels over the same backdrop. An inactive wheel shows nothing.
  struct Picture {
    uint8_t active = 0;
    uint16_t angle = 0;
    uint32_t stripVersion = 0;
    uint8_t pointers[kAppWheelPointers] = {};
    uint8_t mode = 0;
    uint8_t player = 0;
    uint8_t highlight = 0;
    uint8_t overlay = 0;
    bool operator==(const Picture&) const = default;
  };
  virtual Picture picture() const;
  // The part both wheels share: shown, the angle, the strip's version.
  Picture discPicture() const;
  // Marks the gadget's rectangle dirty when its picture is not the one it
  // last marked: each change of what it shows calls this, and nothing
  // else makes a wheel draw itself again.
  void invalidateOnChange();

  // The create both gadgets share, with the source name of their reports.
  KRStatus createWith(const KRFGadgetTemplate* tmpl, bool smallWheel, const char* source);
  void startSpin(uint32_t turn);

  CAppWheel* model_ = nullptr;
  uint8_t active_ = 0;
  AppWheelSpin spin_;
  uint16_t layout_ = 0;
  uint8_t flags_[5] = {0, 0, 0, 0, 0};
  uint8_t currentPlayer_ = 0;
  uint8_t mode_ = 1;
  uint32_t blink_ = 0;
  uint8_t pointers_[kAppWheelPointers] = {0, 0, 0, 0, 0};
  uint8_t paused_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  Picture marked_;
};
