// Avatars: the figure that shows a contestant. An avatar (CAppAvatar) holds
// a gender, six part indices and its animation state; the avatar gadget
// (CAppGadgetAvatar) draws one inside a form from layered sprites chosen by
// those fields. The user form owns the avatars; the game form and the
// avatar editor tick them once per frame.
//
// The saved record ("AVTR" 0 of a user's save database, and inline in the
// user form for the computer contestants) is 43 big-endian bytes: the name
// (11 units of 16 bits), gender, the six parts, the edited flag, mood (u32),
// step duration (u32), animation (u32) and frame (u8).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/kr_types.h"
#include "krf/core/krf_object.h"
#include "krf/gadgets/krf_gadget.h"

class CKRFApplication;
class CKRFRsrcDatabase;
class KRStream;

class CAppAvatar : public CKRFObject {
 public:
  static constexpr uint16_t kTypeId = 4097;
  static constexpr uint16_t kNameSize = 11;  // ten characters and the terminator
  static constexpr uint32_t kRecordSize = 43;
  static constexpr uint32_t kRecordType = 0x41565452;  // "AVTR"
  static constexpr uint16_t kRecordId = 0;
  static constexpr uint16_t kStreamVersion = 4;
  static constexpr int kPartCount = 6;
  // Parts 1-6 range over 0 .. kPartRange[i] - 1. Part 6 at 4 means none.
  static constexpr uint8_t kPartRange[kPartCount] = {3, 10, 5, 5, 12, 5};
  static constexpr uint8_t kNoExtraLayer = 4;
  static constexpr uint32_t kMoodCount = 5;
  // The game form, which shows avatars and spins its small wheel for them.
  static constexpr uint16_t kGameFormId = 1010;

  // Animations: 0 idle; 1, 9-12 idle fidgets; 2 the long pose; 3-8 the
  // reaction (3 or 6 to start, 4 and 7 looping, 5 and 8 to end it); 13 the
  // spin; 14 and 15 dismay.
  enum : uint32_t {
    kIdle = 0,
    kFidgetBlink = 1,
    kPose3 = 2,
    kReactStart = 3,
    kReactLoop = 4,
    kReactEnd = 5,
    kReactStartAlt = 6,
    kReactLoopAlt = 7,
    kReactEndAny = 8,
    kFidgetFace = 9,
    kFidgetWave = 10,
    kFidgetArmsUp = 11,
    kFidgetArmsOut = 12,
    kSpin = 13,
    kDismay = 14,
    kDismayAlt = 15,
    kAnimationCount = 16,
  };
  static constexpr uint32_t kSpinFrames = 5;

  // The form-held avatar: no class name, not reset.
  CAppAvatar();
  // An avatar with a parent: class name "objava", reset.
  explicit CAppAvatar(CKRFObject* parent);
  ~CAppAvatar() override;

  // Application found; idle delay 1500 + random(1000); random gender and
  // parts; everything else 0 and both names empty.
  void reset();
  // Parts 1-6 drawn anew; the gender stays.
  void randomiseParts();
  // 0 or 1; anything else is ignored.
  void setGender(uint32_t gender);
  uint8_t gender() const { return gender_; }
  // i is 0-5 (part 1-6); a value outside the part's range is ignored.
  void setPart(int i, uint32_t value);
  uint8_t part(int i) const { return (i >= 0 && i < kPartCount) ? parts_[i] : 0; }
  // At most ten characters are kept.
  void setName(std::u16string_view name);
  void setName(const char16_t* name);
  const char16_t* name() const { return name_; }
  void setUserName(std::u16string_view name);
  const char16_t* userName() const { return userName_; }
  // The name becomes the user form's user name (no user form: unchanged).
  void takeUserName();
  uint8_t edited() const { return edited_; }
  void setEdited(uint8_t flag) { edited_ = flag ? 1 : 0; }

  // Animation control.
  void stopAnimation();
  void playSpin();
  void playPose2();
  void playPose3();
  void endReaction();
  void playDismay();
  // One animation step; called once per frame.
  virtual void tick();
  bool isSpinning() const { return animation_ == kSpin; }
  // The current entry of the animation's frame table (animation 9: 1; idle,
  // 1 and 13: 0).
  uint32_t getFrameValue() const;
  // The face picture's offset in its strip for the current frame.
  uint32_t getFaceFrame() const;

  uint32_t mood() const { return mood_; }
  uint32_t animation() const { return animation_; }
  uint8_t frame() const { return frame_; }
  uint32_t stepDuration() const { return stepDuration_; }
  uint32_t lastStep() const { return lastStep_; }
  uint32_t idleSince() const { return idleSince_; }
  uint16_t idleDelay() const { return idleDelay_; }

  // The 43-byte record in the stream's direction: 0 when every field went
  // through, else the failing status (-10 for a record cut short, -1 for
  // values outside their ranges). A failed read leaves the avatar as it was.
  int16_t serialise(KRStream* stream) override;
  uint32_t getSerialisedSize() override { return kRecordSize; }
  // Replaces "AVTR" 0 of the database: 0, -9 without memory, or the
  // database's failure.
  KRStatus save(CKRFRsrcDatabase* db);
  // Reads "AVTR" 0: 0, -50 when it is missing, or the record's failure.
  KRStatus load(CKRFRsrcDatabase* db);
  // Records the user name and reads the avatar from that user's save
  // database: 0, -9 when the database object cannot be made, or the open's
  // or the read's failure.
  KRStatus loadFromUser(std::u16string_view userName);
  // Writes the avatar into the save database of its user name.
  KRStatus saveToUser();

  // The 43 bytes in memory and back (the user form keeps the computer
  // contestants' avatars so). 0 or the failing status.
  KRStatus writeRecord(uint8_t* out, uint32_t size);
  KRStatus readRecord(const uint8_t* data, uint32_t size);

  CKRFApplication* application() const { return application_; }

 private:
  // The table of the running animation and its length (without the end).
  const uint8_t* frameTable(uint32_t* length) const;
  void startAnimation(uint32_t animation, uint32_t mood, uint32_t step);
  void becomeIdle(uint32_t now);
  // What follows when the running animation's table ends.
  void finishAnimation(uint32_t now);
  // The game form, when it is open, redraws its avatar gadgets.
  void refreshGameForm();
  bool gameFormOpen() const;
  uint32_t now() const;

  CKRFApplication* application_ = nullptr;
  char16_t userName_[kNameSize] = {};
  char16_t name_[kNameSize] = {};
  uint8_t gender_ = 0;
  uint8_t parts_[kPartCount] = {};
  uint8_t edited_ = 0;
  uint32_t mood_ = 0;
  uint32_t lastStep_ = 0;
  uint32_t stepDuration_ = 0;
  uint32_t animation_ = kIdle;
  uint32_t idleSince_ = 0;
  uint8_t frame_ = 0;
  uint16_t idleDelay_ = 1500;
};

// The avatar gadget ("gavatar"): draws the avatar it is given, clipped to
// its rectangle. Its kind-specific fields are the width and the height in
// pixels (the template's graphic.width and graphic.height). It takes no
// input and is always enabled.
class CAppGadgetAvatar : public CKRFGadget {
 public:
  static constexpr uint32_t kKind = 16;

  CAppGadgetAvatar();
  explicit CAppGadgetAvatar(CKRFObject* parent);

  // The state word (65537 at create), minimum version 1.
  int16_t serialise(KRStream* stream) override;
  void draw(const KRRect& rect, int alpha) override;
  KRStatus create(const KRFGadgetTemplate* tmpl) override;
  void layout() override;
  int handleKey(uint16_t, uint8_t) override { return 2; }
  int handlePen(uint32_t, int16_t, int16_t) override { return 2; }
  int isEnabled() override { return 1; }
  CKRFGadget* getGadget() override { return this; }

  void setAvatar(CAppAvatar* avatar) { avatar_ = avatar; }
  CAppAvatar* avatar() const { return avatar_; }
  void setShown(int flag) { shown_ = flag ? 1 : 0; }
  bool shown() const { return shown_ != 0; }
  uint32_t state() const { return state_; }

  // The template of an avatar gadget of that size at (x, y).
  static KRFGadgetTemplate makeTemplate(uint16_t id, int16_t x, int16_t y, uint16_t width, uint16_t height,
                                        uint32_t alignment = 0);

  // The sprites of the avatar's layers in drawing order (at most 6); the
  // count. Every id lies inside its part's strip whatever the fields hold.
  static int layerImages(const CAppAvatar& avatar, uint16_t out[6]);

 private:
  CAppAvatar* avatar_ = nullptr;
  uint8_t shown_ = 1;
  uint32_t state_ = 0;
};

// Sprite sets of the avatar pictures by gender (the first set of each list
// stands for the whole list), the editor's own set, and the loader every
// form that shows avatars uses.
struct AppAvatarSets {
  static constexpr int kGender1Count = 10;
  static constexpr int kGender0Count = 11;
  static constexpr uint16_t kGender1[kGender1Count] = {20, 21, 22, 23, 24, 25, 126, 38, 39, 40};
  static constexpr uint16_t kGender0[kGender0Count] = {41, 42, 43, 44, 45, 46, 127, 59, 60, 61, 64};
  static constexpr uint16_t kEditorSet = 122;
  static const uint16_t* forGender(uint32_t gender, int* count);
};

// Registers "objava" and "gavatar": 0, or -9 without memory.
KRStatus AppRegisterAvatarClasses(class KRFClassRegistry& registry);
