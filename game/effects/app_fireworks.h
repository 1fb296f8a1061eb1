// The fireworks of a won round: shells rise from the bottom of the screen,
// drifting toward its middle and leaving white trails, then burst into a
// shower of coloured sparks that fall, fade and die. The game form owns one
// fireworks object, launches shells and calls its tick and draw each frame.
//
// Positions are in the application's logical units; a particle's x goes
// down by vx and its y by vy every frame, so a positive vy rises.
#pragma once

#include <cstdint>

#include "game/effects/app_fireworks_sparks.h"
#include "host/kr_types.h"
#include "krf/core/krf_object.h"

class CKRFApplication;
class CAppObjectFireworks;

// A particle that rises, slowing under gravity.
class CAppObjectFirework : public CKRFObject {
 public:
  // At (x, y) with a random rising speed and a sideways speed that carries
  // it toward the middle of the screen.
  CAppObjectFirework(CAppObjectFireworks* fireworks, int32_t x, int32_t y);
  // One frame of movement; 1 while the particle lives.
  virtual int tick();

  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t vx() const { return vx_; }
  int32_t vy() const { return vy_; }

 protected:
  CKRFApplication* application_ = nullptr;
  CAppObjectFireworks* fireworks_ = nullptr;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t vx_ = 0;
  int32_t vy_ = 0;
};

// A shell: a particle of one of five colours that trails white sparks while
// it rises and bursts into 50 to 99 sparks of its colour at the top.
class CAppObjectFireworkShell : public CAppObjectFirework {
 public:
  static constexpr uint16_t kColours[5] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F};

  CAppObjectFireworkShell(CAppObjectFireworks* fireworks, int32_t x, int32_t y);
  // Rising: six trail sparks, 1. At the top: the burst, 0.
  int tick() override;

  uint16_t colour() const { return colour_; }
  uint16_t sparkCount() const { return sparks_; }

 private:
  friend class CAppObjectFireworks;
  void burst();

  uint16_t colour_ = 0;
  uint16_t sparks_ = 0;
  CAppObjectFireworkShell* next_ = nullptr;
};

class CAppObjectFireworks : public CKRFObject {
 public:
  explicit CAppObjectFireworks(CKRFObject* parent = nullptr);
  ~CAppObjectFireworks() override;

  // Once the screen mode is known.
  void init();
  // A new shell at (x, y): -9 (nothing launched) without memory.
  KRStatus launch(int32_t x, int32_t y);
  // The sparks, then every shell; burst shells are deleted.
  void tick();
  void draw();

  CAppObjectSparks& sparks() { return sparks_; }
  const CAppObjectSparks& sparks() const { return sparks_; }
  int shellCount() const;
  CAppObjectFireworkShell* firstShell() const { return shells_; }
  CKRFApplication* application() const { return application_; }

 private:
  CKRFApplication* application_ = nullptr;
  CAppObjectFireworkShell* shells_ = nullptr;
  CAppObjectSparks sparks_;
};
