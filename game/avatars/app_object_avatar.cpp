// The avatar: its choices, its animations and its saved record.
#include "game/avatars/app_avatar.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "game/forms/user/app_user_form.h"
#include "krf/core/krf_metrics.h"
#include "krf/core/krf_stream.h"
#include "krf/core/krf_text.h"
#include "krf/gadgets/krf_gadget_support.h"
#include "krf/services/krf_database.h"

#include "game/avatars/app_avatar_stage.h"

namespace {

// Holds an avatar's gender, parts, name and mood, runs its animations and stores it in the user's
// database. A play method selects an animation through startAnimation(), and tick() then steps the
// frame until finishAnimation() chains to the next animation or returns to idle. The drawing side
// reads the outcome through getFrameValue() and getFaceFrame(). Saving and loading share
// serialise(), which moves the fields through a Record, so that bad data is rejected before it
// reaches the avatar.
constexpr const char* kSource = ".\\app_object_avatar";
constexpr uint32_t kUserDatabaseType = 0x55534552;  // "USER"

// Frame tables; the length is the number of steps before the table ends.
constexpr uint8_t kPose3[] = {1, 10, 11, 12, 13, 11, 12, 13, 12, 11, 10, 14, 15, 10, 15, 1};
constexpr uint8_t kReactStart[] = {1, 2, 3};
constexpr uint8_t kReactLoop[] = {4, 5, 6};
constexpr uint8_t kReactEnd[] = {4, 5, 2, 1};
// Values 7 to 9 follow those of kReactLoop in the same arms strip, so the two loops show different
// pictures.
constexpr uint8_t kReactLoopAlt[] = {7, 8, 9};
// Animation 9 steps 18 times; its frame value is 1 throughout and its face
// runs through 9-14 three times.
constexpr uint8_t kFaceCycle[] = {9, 10, 11, 12, 13, 14};
constexpr uint8_t kFidgetFace[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kFidgetWave[] = {4, 10, 4, 11, 4, 10, 4, 11, 4, 10, 4, 11, 4};
constexpr uint8_t kFidgetArmsUp[] = {1, 2, 3, 3, 3, 3, 3, 3, 2, 1};
// Peaks at 4 where kFidgetArmsUp peaks at 3; both draw from the same strip of four pictures.
constexpr uint8_t kFidgetArmsOut[] = {1, 2, 4, 4, 4, 4, 4, 4, 2, 1};
constexpr uint8_t kDismay[] = {1, 2, 3, 3, 3, 3, 2, 1};
constexpr uint8_t kDismayAlt[] = {4, 5, 6, 7, 8};

struct Table {
  // Null together with a length of 0 for animations without a table.
  const uint8_t* entries;
  uint32_t length;
};

template <size_t N>
constexpr Table table(const uint8_t (&a)[N]) {
  return {a, uint32_t(N)};
}

// By animation; idle, 1 and the spin have none.
constexpr Table kTables[CAppAvatar::kAnimationCount] = {
    {nullptr, 0},        {nullptr, 0},         table(kPose3),         table(kReactStart),
    table(kReactLoop),   table(kReactEnd),     table(kReactStart),    table(kReactLoopAlt),
    table(kReactEnd),    table(kFidgetFace),   table(kFidgetWave),    table(kFidgetArmsUp),
    table(kFidgetArmsOut), {nullptr, 0},       table(kDismay),        table(kDismayAlt),
};

// tick() waits until more than this has passed, so a step of 10 moves on at 11 ticks or later.
constexpr uint32_t kStep = 10;
constexpr uint32_t kBlinkStep = 50;
constexpr uint32_t kSpinStep = 20;

void copyName(char16_t (&dest)[CAppAvatar::kNameSize], std::u16string_view text) {
  // Clearing the whole array supplies the terminator and keeps remnants of a longer old name out
  // of the saved record, which stores the full array.
  std::memset(dest, 0, sizeof dest);
  const size_t n = std::min<size_t>(text.size(), CAppAvatar::kNameSize - 1);
  for (size_t i = 0; i < n; ++i) dest[i] = text[i];
}

// Stops at kNameSize, so an array without a terminator is not read past its end.
size_t nameLength(const char16_t* s) {
  size_t n = 0;
  while (n < CAppAvatar::kNameSize && s[n]) ++n;
  return n;
}

// The record's fields, moved through a stream as a group so that a read can
// be checked before it replaces anything.
struct Record {
  char16_t name[CAppAvatar::kNameSize] = {};
  uint8_t gender = 0;
  uint8_t parts[CAppAvatar::kPartCount] = {};
  uint8_t edited = 0;
  uint32_t mood = 0;
  uint32_t stepDuration = 0;
  uint32_t animation = 0;
  uint8_t frame = 0;

  // The order and width of these transfers are the record format: changing them makes stored
  // records unreadable. The first failure ends the transfer.
  KRStatus transfer(KRStream* s) {
    KRStatus st;
    if ((st = KRStreamSerialiseChars(s, name, CAppAvatar::kNameSize, 1)) < 0) return st;
    if ((st = KRStreamSerialiseByte(s, gender, 1)) < 0) return st;
    if ((st = KRStreamSerialiseBytes(s, parts, CAppAvatar::kPartCount, 1)) < 0) return st;
    if ((st = KRStreamSerialiseByte(s, edited, 1)) < 0) return st;
    if ((st = KRStreamSerialiseLong(s, mood, 1)) < 0) return st;
    if ((st = KRStreamSerialiseLong(s, stepDuration, 1)) < 0) return st;
    if ((st = KRStreamSerialiseLong(s, animation, 1)) < 0) return st;
    return KRStreamSerialiseByte(s, frame, 1);
  }

  // Whether every value lies in its range, so that every picture the
  // avatar names exists.
  bool valid() const {
    if (gender > 1 || edited > 1 || mood >= CAppAvatar::kMoodCount || animation >= CAppAvatar::kAnimationCount)
      return false;
    for (int i = 0; i < CAppAvatar::kPartCount; ++i)
      if (parts[i] >= CAppAvatar::kPartRange[i]) return false;
    // The spin has no table, so its length comes from kSpinFrames. Animations of length 0 must be
    // at frame 0; kReactEnd, with four entries, accepts frames 0 to 3.
    const uint32_t frames = animation == CAppAvatar::kSpin ? CAppAvatar::kSpinFrames : kTables[animation].length;
    return frames == 0 ? frame == 0 : frame < frames;
  }
};

}  // namespace

// Any gender other than 1 gets the set for gender 0. The count pointer may be null.
const uint16_t* AppAvatarSets::forGender(uint32_t gender, int* count) {
  if (gender == 1) {
    if (count) *count = kGender1Count;
    return kGender1;
  }
  if (count) *count = kGender0Count;
  return kGender0;
}

CAppAvatar::CAppAvatar() { setType(kTypeId, this); }

CAppAvatar::CAppAvatar(CKRFObject* parent) : CKRFObject(parent) {
  setType(kTypeId, this);
  // Qualified because the avatar's own setName overloads hide the base method and would set the
  // displayed name.
  CKRFObject::setName("objava");
  reset();
}

CAppAvatar::~CAppAvatar() = default;

uint32_t CAppAvatar::now() const { return CKRFMetrics::getTicks(); }

void CAppAvatar::reset() {
  application_ = AppAvatarStageApplication(this);
  // Between 1500 and 2499 ticks, chosen per avatar, so that several avatars do not fidget in step.
  idleDelay_ = uint16_t(1500 + KRFRandom(1000));
  gender_ = uint8_t(KRFRandom(2));
  randomiseParts();
  edited_ = 0;
  mood_ = 0;
  lastStep_ = 0;
  stepDuration_ = 0;
  idleSince_ = 0;
  animation_ = kIdle;
  frame_ = 0;
  std::memset(name_, 0, sizeof name_);
  std::memset(userName_, 0, sizeof userName_);
}

void CAppAvatar::randomiseParts() {
  for (int i = 0; i < kPartCount; ++i) parts_[i] = uint8_t(KRFRandom(kPartRange[i]));
}

void CAppAvatar::setGender(uint32_t gender) {
  // A value above 1 is ignored without an error and the old gender stays.
  if (gender <= 1) gender_ = uint8_t(gender);
}

void CAppAvatar::setPart(int i, uint32_t value) {
  // Refusing out-of-range values here matters to the drawing code, which adds most parts to a
  // picture base unchecked.
  if (i >= 0 && i < kPartCount && value < kPartRange[i]) parts_[i] = uint8_t(value);
}

void CAppAvatar::setName(std::u16string_view name) { copyName(name_, name); }

void CAppAvatar::setName(const char16_t* name) {
  // A null pointer gives an empty name.
  setName(name ? std::u16string_view(name, nameLength(name)) : std::u16string_view());
}

void CAppAvatar::setUserName(std::u16string_view name) { copyName(userName_, name); }

void CAppAvatar::takeUserName() {
  std::u16string user;
  // If the stage has no user name to give, the current name is kept.
  if (AppAvatarStageUserName(application_, user)) setName(user);
}

// ---------------------------------------------------------------------------
// Animations

const uint8_t* CAppAvatar::frameTable(uint32_t* length) const {
  // An unknown animation number falls back to the idle entry, which has no frames.
  const Table& t = kTables[animation_ < kAnimationCount ? animation_ : 0];
  if (length) *length = t.length;
  return t.entries;
}

bool CAppAvatar::gameFormOpen() const { return AppAvatarStageGameForm(application_) != nullptr; }

void CAppAvatar::refreshGameForm() { AppAvatarStageRefresh(application_); }

void CAppAvatar::startAnimation(uint32_t animation, uint32_t mood, uint32_t step) {
  animation_ = animation;
  mood_ = mood;
  stepDuration_ = step;
  frame_ = 0;
  // Counting starts now, so the first frame is shown for a full step.
  lastStep_ = now();
  refreshGameForm();
}

void CAppAvatar::becomeIdle(uint32_t at) {
  animation_ = kIdle;
  frame_ = 0;
  lastStep_ = 0;
  mood_ = 0;
  // Restarts the wait before the next fidget. stopAnimation() leaves this time alone, so a fidget
  // may follow it sooner.
  idleSince_ = at;
}

void CAppAvatar::stopAnimation() {
  mood_ = 0;
  animation_ = kIdle;
  frame_ = 0;
}

void CAppAvatar::playSpin() {
  stopAnimation();
  startAnimation(kSpin, 0, kSpinStep);
}

// Both choices end up in kReactLoop: kReactStart goes there directly, kReactStartAlt by way of one
// pass through kReactLoopAlt.
void CAppAvatar::playPose2() { startAnimation(KRFRandom(2) == 0 ? kReactStart : kReactStartAlt, 2, kStep); }

void CAppAvatar::playPose3() { startAnimation(kPose3, 3, kStep); }

// Ends a reaction, which would otherwise repeat kReactLoop indefinitely. If the avatar is already
// idle, just its mood changes. Both end animations use the same four frames, after which
// finishAnimation() returns to idle and mood 0.
void CAppAvatar::endReaction() {
  if (animation_ == kIdle) {
    mood_ = 2;
    return;
  }
  startAnimation(animation_ == kReactStart ? kReactEnd : kReactEndAny, 2, kStep);
}

void CAppAvatar::playDismay() { startAnimation(KRFRandom(2) == 0 ? kDismay : kDismayAlt, 4, kStep); }

void CAppAvatar::finishAnimation(uint32_t at) {
  switch (animation_) {
    case kReactStart:
    case kReactLoopAlt:
      animation_ = kReactLoop;
      frame_ = 0;
      stepDuration_ = kStep;
      break;
    case kReactLoop:
      frame_ = 0;
      // Varies each pass of the loop between 1 and 19 ticks per step. The sum is signed because
      // the second draw can exceed the first.
      stepDuration_ = uint32_t(int32_t(kStep) + KRFRandom(10) - KRFRandom(10));
      break;
    case kReactStartAlt:
      animation_ = kReactLoopAlt;
      frame_ = 0;
      stepDuration_ = kStep;
      break;
    default:
      // Animations that are not part of a reaction chain, and both reaction ends, return to idle
      // here.
      becomeIdle(at);
      break;
  }
}

void CAppAvatar::tick() {
  const uint32_t at = now();
  if (animation_ == kIdle) {
    // The unsigned difference stays right when the tick counter wraps. Once the delay is over,
    // draws of 92 to 99 pass, so about 8 calls in 100 start a fidget.
    if (uint32_t(at - idleSince_) <= idleDelay_ || KRFRandom(100) <= 91) return;
    switch (KRFRandom(5)) {
      case 0: startAnimation(kFidgetBlink, 1, kBlinkStep); break;
      case 1: startAnimation(kFidgetFace, 0, kStep); break;
      case 2:
        // Without a game form nothing starts, and since idleSince_ is unchanged the next call may
        // draw again.
        if (gameFormOpen()) startAnimation(kFidgetWave, 0, kStep);
        break;
      case 3: startAnimation(kFidgetArmsUp, 0, kStep); break;
      default: startAnimation(kFidgetArmsOut, 0, kStep); break;
    }
    return;
  }
  if (uint32_t(at - lastStep_) <= stepDuration_) return;
  // Set to the present time rather than advanced by one step, so a late call moves one frame and
  // does not catch up.
  lastStep_ = at;
  frame_ = uint8_t(frame_ + 1);
  if (animation_ == kSpin) {
    // The small wheel is set off from the spin's third frame, counted from 0.
    if (frame_ == 2) AppAvatarStageSpinSmallWheel(application_);
    else if (frame_ >= kSpinFrames) becomeIdle(at);
  } else if (animation_ == kFidgetBlink || animation_ >= kAnimationCount) {
    // kFidgetBlink has no frame table: it is a single pose that lasts one kBlinkStep.
    becomeIdle(at);
  } else {
    uint32_t length = 0;
    frameTable(&length);
    // kReactStart has three entries, so frames 0 to 2 are shown and reaching 3 finishes it.
    if (frame_ >= length) finishAnimation(at);
  }
  refreshGameForm();
}

uint32_t CAppAvatar::getFrameValue() const {
  if (animation_ == kFidgetFace) return 1;
  uint32_t length = 0;
  const uint8_t* t = frameTable(&length);
  // 0 stands for no frame, which makes the default case in layerImages() leave out the face.
  return (t && frame_ < length) ? t[frame_] : 0;
}

uint32_t CAppAvatar::getFaceFrame() const {
  const uint32_t v = getFrameValue();
  switch (animation_) {
    case kFidgetFace:
      // The 18 steps wrap around the six entries: frame 7 gives index 1, which is face 10.
      return kFaceCycle[frame_ % std::size(kFaceCycle)];
    case kFidgetWave:
    case kDismay:
    case kDismayAlt:
      // Returned without subtracting 1, unlike the group below: a wave value of 10 shows face 10
      // but arms picture 9.
      return v;
    case kFidgetArmsUp:
    case kFidgetArmsOut:
    case kPose3:
    case kReactStart:
    case kReactLoop:
    case kReactEnd:
    case kReactStartAlt:
    case kReactLoopAlt:
    case kReactEndAny:
      return v ? v - 1 : 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The record

int16_t CAppAvatar::serialise(KRStream* stream) {
  if (!stream) return kKRErrGeneral;
  Record r;
  // Writing and measuring take the same path; direction 1 is a read.
  const bool reading = KRStreamDirection(stream) == 1;
  if (!reading) {
    std::memcpy(r.name, name_, sizeof r.name);
    r.gender = gender_;
    std::memcpy(r.parts, parts_, sizeof r.parts);
    r.edited = edited_;
    r.mood = mood_;
    r.stepDuration = stepDuration_;
    r.animation = animation_;
    r.frame = frame_;
  }
  KRStatus st = r.transfer(stream);
  if (st < 0 || !reading) return st;
  // Up to this point the avatar is untouched, so a short or invalid record leaves it as it was.
  if (!r.valid()) return kKRErrGeneral;
  std::memcpy(name_, r.name, sizeof name_);
  // The stored name may fill the whole array, so the terminator is forced.
  name_[kNameSize - 1] = 0;
  gender_ = r.gender;
  std::memcpy(parts_, r.parts, sizeof parts_);
  edited_ = r.edited;
  mood_ = r.mood;
  stepDuration_ = r.stepDuration;
  animation_ = r.animation;
  frame_ = r.frame;
  return 0;
}

KRStatus CAppAvatar::writeRecord(uint8_t* out, uint32_t size) {
  // The caller's buffer must hold a complete record; a smaller one is refused before anything is
  // written.
  if (!out || size < kRecordSize) return kKRErrOverrun;
  KRStream s = KRStream::writeMemory(out, uint16_t(kRecordSize), kStreamVersion);
  return serialise(&s);
}

KRStatus CAppAvatar::readRecord(const uint8_t* data, uint32_t size) {
  if (!data) return kKRErrOverrun;
  // The stream takes a 16-bit size, so a larger one is held at 65535 instead of wrapping to a
  // small number.
  KRStream s = KRStream::readMemory(data, uint16_t(std::min<uint32_t>(size, 0xFFFF)), kStreamVersion);
  return serialise(&s);
}

KRStatus CAppAvatar::save(CKRFRsrcDatabase* db) {
  if (!db || !db->valid()) return KRFReported(this, kSource, __LINE__, kKRErrGeneral);
  db->removeResource(kRecordType, kRecordId);
  // A first pass through serialise() moves the position without storing, which gives the exact
  // buffer size for the second pass.
  KRStream measure = KRStream::measure(kStreamVersion);
  KRStatus st = serialise(&measure);
  if (st < 0) return KRFReported(this, kSource, __LINE__, st);
  const uint32_t size = measure.position;
  uint8_t* buffer = new (std::nothrow) uint8_t[size];
  if (!buffer) return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  KRStream write = KRStream::writeMemory(buffer, uint16_t(size), kStreamVersion);
  st = serialise(&write);
  if (st >= 0) st = db->addResource(kRecordType, kRecordId, size, buffer);
  // Freed whether or not the steps above succeeded, so addResource() must be done with the buffer
  // when it returns.
  delete[] buffer;
  return KRFReported(this, kSource, __LINE__, st < 0 ? st : KRStatus(0));
}

KRStatus CAppAvatar::load(CKRFRsrcDatabase* db) {
  if (!db || !db->valid()) return kKRErrMissingService;
  uint8_t* data = db->getResource(kRecordType, kRecordId);
  if (!data) return kKRErrMissingService;
  const uint16_t size = db->getResourceSize(kRecordType, kRecordId);
  KRStream read = KRStream::resource(db, data, size, false, kStreamVersion);
  KRStatus st = serialise(&read);
  // Pairs with getResource() and runs even when the record was rejected.
  db->releaseResource(kRecordType, kRecordId);
  return st < 0 ? st : KRStatus(0);
}

namespace {
std::u16string saveDatabaseName(const char16_t* user) {
  return AppUserSaveDatabaseName(std::u16string_view(user, nameLength(user)));
}
}  // namespace

KRStatus CAppAvatar::loadFromUser(std::u16string_view userName) {
  // Remembered even if loading fails, because saveToUser() builds the database name from it.
  setUserName(userName);
  CKRFRsrcDatabase* db = new (std::nothrow) CKRFRsrcDatabase();
  if (!db || !db->valid()) {
    delete db;
    return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  }
  // Nothing is created here: a user without a database gets the error from open().
  KRStatus st = db->open(saveDatabaseName(userName_), KRFGetCreatorCode(), kUserDatabaseType, false);
  if (st >= 0) {
    st = load(db);
    db->close();
  }
  delete db;
  return st;
}

KRStatus CAppAvatar::saveToUser() {
  CKRFRsrcDatabase* db = new (std::nothrow) CKRFRsrcDatabase();
  if (!db || !db->valid()) {
    delete db;
    return KRFReported(this, kSource, __LINE__, kKRErrNoMemory);
  }
  const std::u16string name = saveDatabaseName(userName_);
  KRStatus st = db->open(name, KRFGetCreatorCode(), kUserDatabaseType, false);
  // On a first save the database may not exist yet, so it is created and then opened again.
  if (st < 0 && db->create(name, KRFGetCreatorCode(), kUserDatabaseType) >= 0)
    st = db->open(name, KRFGetCreatorCode(), kUserDatabaseType, false);
  if (st >= 0) {
    st = save(db);
    KRStatus closed = db->close();
    // A failed close counts as a failed save, but does not replace an earlier error.
    if (st >= 0 && closed < 0) st = closed;
  }
  delete db;
  return st;
}
