// The caption strip of the game screen: one line of text that slides in,
// waits, fades and slides out under a queue of timed commands, with an
// optional small looping sprite above it. While the queue holds commands
// the computer contestants wait for it.
//
// The caption moves on a track that runs from half a caption outside one
// edge of the strip to half a caption outside the other; a position factor
// of 0 puts the caption's centre at the track's start, 1024 in the middle
// and 2048 at its end. Track and caption positions are kept relative to the
// strip's own top left corner and placed on the screen where the strip is
// drawn, so a strip inside a moved handler shows its caption with it.
#pragma once

#include "game/core/app_blob_ids.h"

#include <cstdint>

#include "krf/gadgets/krf_gadget.h"

class CKRFGadgetMarquee : public CKRFGadget {
 public:
  // Command kinds.
  enum : uint32_t {
    kWait = 0,
    kFade = 1,
    kSlideLeft = 2,
    kSlideUp = 3,
    kSlideRight = 4,
    kSlideDown = 5,
    kSetFont = 6,
    kSetText = 7,
    kReset = 8,
  };
  static constexpr int16_t kTrackStart = 0, kTrackMiddle = 1024, kTrackEnd = 2048;
  // The looping sprite's pictures and the ticks each is shown.
  static constexpr uint16_t kFirstSprite = appblobs::kCaptionSparkFirst, kLastSprite = appblobs::kCaptionSparkLast;
  static constexpr uint32_t kSpriteFrameTicks = 12;

  CKRFGadgetMarquee();
  explicit CKRFGadgetMarquee(CKRFObject* parent);
  ~CKRFGadgetMarquee() override;

  // fx, fy, start alpha, font, the caption, then the queue. Reading
  // replaces the caption and the queue (only once everything was read) and
  // measures; a restored command starts again from its beginning.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  // Id, placement and alignment from the template, and the strip's width,
  // height and font from its label fields (see makeTemplate).
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void update() override;
  void layout() override;
  int isEnabled() override { return 1; }
  // A copy of the text becomes the caption; measures again.
  void setText(const char16_t* text) override;
  CKRFGadget* getGadget() override { return this; }
  void setFont(uint16_t font) override;

  // The template of a strip of that size and font at (x, y).
  static KRFGadgetTemplate makeTemplate(uint16_t id, int16_t x, int16_t y, uint16_t width, uint16_t height,
                                        uint16_t font, uint32_t alignment = 0);

  // Appends a command: wait(a ticks), fade(a ticks, to alpha b), the four
  // slides (a ticks), set font (a), set text (no text: clears the caption),
  // reset. Any other kind waits a ticks. -9 without memory.
  KRStatus queueCommand(uint32_t kind, uint32_t a = 0, uint32_t b = 0);
  // Appends a set-text command holding a copy of the text.
  KRStatus queueText(const char16_t* text);
  // Drops every queued command.
  void flushCommands();
  // Empties the queue and the caption; the caption back in the middle, at
  // alpha 0.
  void reset();
  // The caption's size from the text and the font, its track from the
  // strip's size, its place from the factors; the running command starts
  // over.
  void measure();

  // Commands queued (the computer contestants wait while it is above 0).
  uint16_t queueCount() const { return count_; }
  void setSpriteShown(int flag);
  void setSpriteAnimating(int flag) { spriteAnimating_ = flag ? 1 : 0; }
  bool spriteShown() const { return spriteShown_ != 0; }
  bool spriteAnimating() const { return spriteAnimating_ != 0; }
  uint16_t spriteImage() const { return spriteImage_; }

  int16_t factorX() const { return fx_; }
  int16_t factorY() const { return fy_; }
  // The caption's top left corner from the strip's top left corner.
  int16_t captionX() const { return captionX_; }
  int16_t captionY() const { return captionY_; }
  uint16_t captionWidth() const { return captionWidth_; }
  uint16_t lineHeight() const { return lineHeight_; }
  uint8_t currentAlpha() const { return alpha_; }
  uint8_t startAlpha() const { return startAlpha_; }
  uint16_t font() const { return font_; }

 private:
  struct Command {
    uint32_t kind = kWait;
    uint32_t duration = 0;
    uint8_t target = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    uint16_t font = 0xFFFF;
    char16_t* text = nullptr;
    Command* next = nullptr;
  };
  void append(Command* command);
  // The head removed and freed.
  void popHead();
  // One step of the head command with `elapsed` ticks of it gone.
  void run(const Command& command, uint32_t elapsed);
  // Caption, factors and alphas back to their start; the queue untouched.
  void clearCaption();
  // The caption placed with its centre at these factors of the track.
  void place(int factorX, int factorY);
  void resetIdleFrames();
  static void freeCommands(Command* first);

  Command* head_ = nullptr;
  Command* tail_ = nullptr;
  uint16_t count_ = 0;
  int16_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
  int16_t fx_ = kTrackMiddle;
  int16_t fy_ = kTrackMiddle;
  uint8_t startAlpha_ = 0;
  uint16_t font_ = 0xFFFF;
  uint16_t captionWidth_ = 0;
  uint16_t lineHeight_ = 0;
  uint32_t elapsed_ = 0;
  int16_t captionX_ = 0;
  int16_t captionY_ = 0;
  uint8_t alpha_ = 0;
  uint16_t spriteImage_ = kFirstSprite;
  uint32_t spriteTimer_ = 0;
  uint8_t spriteShown_ = 0;
  uint8_t spriteAnimating_ = 0;
};
