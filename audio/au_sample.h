// A sound sample made playable: a "WAVE" resource (RIFF WAVE, 8-bit unsigned
// or 16-bit signed mono), a "qPCM" resource (4-bit ADPCM, decoded to 8-bit
// at 8000 Hz at its first play) or an "OGGV" resource (a whole Ogg Vorbis
// stream that a mixer voice decodes from memory).
//
// The record does not own the resource data it is attached to; the caller
// keeps that data alive as long as the record. A decoded ADPCM buffer lives
// as long as the record.
//
// Lifetime: a device that plays a record remembers it. Clearing or
// destroying the record first silences, under the device lock, every voice
// and pending start that refers to it, so its data is never read after it
// is released.
#pragma once

#include <cstdint>
#include <memory>

#include "host/kr_types.h"

class AuMultichannelAudioDevice;

enum : uint32_t {
  kKRSampleEmpty = 0,
  kKRSamplePcm = 1,    // RIFF WAVE, or decoded ADPCM
  kKRSampleAdpcm = 2,  // 4-bit ADPCM not yet decoded
  kKRSampleOgg = 3,    // Ogg Vorbis
};

// The record kind of a sound resource type ("WAVE" 1, "qPCM" 2, "OGGV" 3);
// 0 for any other type.
uint32_t KRSampleKindForType(uint32_t resourceType);

// The ADPCM decoder's running state (the data tool's encoder runs it too).
struct KRAdpcmState {
  int32_t value = 0;  // the 16-bit value before the >> 8
  int32_t step = 127;
};

class KRSampleData {
 public:
  KRSampleData();
  ~KRSampleData();
  KRSampleData(const KRSampleData&) = delete;
  KRSampleData& operator=(const KRSampleData&) = delete;

  // Attaches resource data of kind 1, 2 or 3. -1 for null or empty data, an
  // unknown kind, a WAVE whose header or "data" chunk is missing, cut short
  // or inconsistent (bits other than 8 or 16, rate 0, odd-length 16-bit
  // data), or Ogg data that does not open as a Vorbis stream; the record is
  // then left empty.
  KRStatus set(const uint8_t* data, uint32_t size, uint32_t kind);
  // 0 when the record already has the wanted kind; kind 2 to kind 1 decodes
  // the ADPCM (decompress); every other change answers -18.
  KRStatus prepare(uint32_t wantedKind);
  // Decodes kind 2 to kind 1: 0, or -1 when the buffer cannot be had (the
  // record is emptied).
  KRStatus decompress();
  // Writes two unsigned 8-bit samples per input byte, low nibble first.
  static void decodeAdpcm(const uint8_t* input, uint32_t inputBytes, uint8_t* output);
  // Decodes one nibble (low 4 bits) from the state, moves the state on and
  // returns the unsigned 8-bit output sample.
  static uint8_t decodeAdpcmNibble(KRAdpcmState& state, uint8_t nibble);
  // Empties the record (kind 0, no data), silencing any voice playing it.
  void clear();

  uint32_t kind() const { return kind_; }
  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  // First byte of the samples the mixer plays, and their length in bytes.
  const uint8_t* playable() const { return playable_; }
  uint32_t length() const { return length_; }
  // Samples per second (0 for Ogg Vorbis: the stream gives its own).
  uint16_t rate() const { return rate_; }
  // 8 (unsigned) or 16 (signed little-endian).
  uint16_t bits() const { return bits_; }
  // Whether starting the record can make sound (kind 1 or 3 with data, or
  // kind 2 that is still to be decoded).
  bool hasData() const { return kind_ != kKRSampleEmpty && data_ != nullptr; }

 private:
  friend class AuMultichannelAudioDevice;
  void detachFromDevice();

  uint32_t kind_ = kKRSampleEmpty;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  const uint8_t* playable_ = nullptr;
  uint32_t length_ = 0;
  uint16_t rate_ = 0;
  uint16_t bits_ = 0;
  std::unique_ptr<uint8_t[]> decoded_;
  // The device that has played this record (told when the record goes).
  AuMultichannelAudioDevice* device_ = nullptr;
};
