/*
 * Plays the inherited multichannel mixer through the host's audio output. init() sets up the
 * mixer, and enable(true) opens an output whose thread then calls outputCallback() for each block
 * of frames. The callback renders the mixer under the device lock, converts the channel count if
 * needed and scales the result by the process-wide wave volume. running_ and the lock tie the two
 * sides together: while running_ is false the callback writes silence.
 */
#include "audio/au_waveout.h"

#include <algorithm>
#include <new>

#include "host/host.h"

namespace {
std::atomic<uint32_t> gWaveOutVolume{0xFFFFFFFFu};
}  // namespace

void AuSetWaveOutVolume(uint32_t volume) { gWaveOutVolume = volume; }
uint32_t AuGetWaveOutVolume() { return gWaveOutVolume; }

// Scales in place by the low half of the volume, rounding toward zero: at level 0x8000 a sample of
// 10000 becomes 10000 * 32768 / 65535 = 5000. The largest product, 32768 * 65534, still fits in 32
// bits. Full level returns early and leaves the samples untouched.
void AuApplyWaveOutVolume(int16_t* samples, size_t count, uint32_t volume) {
  const int32_t level = int32_t(volume & 0xFFFFu);
  if (level == 0xFFFF || !samples) return;
  for (size_t i = 0; i < count; ++i) samples[i] = int16_t(int32_t(samples[i]) * level / 0xFFFF);
}

AuMultichannelAudioDevice* KRCreateAudioDevice() { return new (std::nothrow) AuWin32AudioDevice(); }

AuWin32AudioDevice::AuWin32AudioDevice() = default;

AuWin32AudioDevice::~AuWin32AudioDevice() {
  // The output thread stops before the mixer and the lock go.
  running_ = false;
  if (output_) {
    output_->stop();
    output_.reset();
  }
}

KRStatus AuWin32AudioDevice::init() {
  lock();
  mixer_.setTickCallback(nullptr, nullptr);
  mixer_.setChannelCount(4);
  for (auto& r : voiceRecord_) r = nullptr;
  setReservedChannelCount(4);
  mixer_.setStereo(false);
  mixer_.setOutputRate(kRate);
  unlock();
  return kKROk;
}

KRStatus AuWin32AudioDevice::shutdown() {
  enable(false);
  return kKROk;
}

bool AuWin32AudioDevice::outputPlays() const { return running_ && output_ && output_->canPlay(); }

KRStatus AuWin32AudioDevice::enable(bool on) {
  if (on) {
    if (running_) return kKROk;
    host::AudioFormat format;
    format.rate = kRate;
    format.channels = mixer_.stereo() ? 2 : 1;
    std::unique_ptr<host::AudioOutput> out = host::backend().openAudio(format, outputCallback, this);
    if (!out) out = host::makeNullAudioOutput(format);
    if (!out) return kKRErrGeneral;
    // The null output keeps the program running without sound, but the
    // device reports that it cannot be heard.
    setOutputPlays(out->canPlay());
    lock();
    // The opened output may have another channel count than was asked for, so the callback goes by
    // this one, which is at least 1.
    outputChannels_ = std::max(1, out->format().channels);
    output_ = std::move(out);
    // Set before start(), so that the first callback already mixes instead of writing silence.
    running_ = true;
    unlock();
    output_->start();
    return kKROk;
  }
  // Stopping waits for the output thread, which takes the lock to mix:
  // never with the lock held here.
  if (lockHeldByThisThread()) return kKRErrGeneral;
  // Taking the lock waits for a mix in progress to end; it is released again before stop().
  lock();
  running_ = false;
  unlock();
  if (output_) {
    output_->stop();
    output_.reset();
  }
  return kKROk;
}

void AuWin32AudioDevice::outputCallback(void* user, int16_t* out, int frames) {
  auto* d = static_cast<AuWin32AudioDevice*>(user);
  if (!out || frames <= 0) return;
  const int outChannels = d ? d->outputChannels_ : 1;
  if (!d) {
    std::fill(out, out + size_t(frames) * outChannels, int16_t(0));
    return;
  }
  d->lock();
  // The chunk loop below moves out forward, so the start is kept for the volume pass over the
  // whole block.
  int16_t* const start = out;
  const size_t samples = size_t(frames) * size_t(outChannels);
  if (!d->running_) {
    std::fill(out, out + size_t(frames) * outChannels, int16_t(0));
  } else {
    const int mixChannels = d->mixer_.stereo() ? 2 : 1;
    if (mixChannels == outChannels) {
      d->mixer_.render(out, frames);
    } else {
      // The output took another channel count than the mixer makes.
      int16_t tmp[512];
      // 256 frames of two channels just fill tmp; a request for 600 frames is rendered as 256, 256
      // and 88.
      const int chunk = 256;
      while (frames > 0) {
        const int n = std::min(frames, chunk);
        d->mixer_.render(tmp, n);
        for (int f = 0; f < n; ++f) {
          int16_t l = tmp[f * mixChannels];
          int16_t r = mixChannels == 2 ? tmp[f * 2 + 1] : l;
          int16_t* o = out + size_t(f) * outChannels;
          if (outChannels == 1) {
            // The sum is made in 32 bits, since two loud samples would overflow 16.
            o[0] = int16_t((int32_t(l) + r) / 2);
          } else {
            o[0] = l;
            o[1] = r;
            for (int c = 2; c < outChannels; ++c) o[c] = 0;
          }
        }
        out += size_t(n) * outChannels;
        frames -= n;
      }
    }
    AuApplyWaveOutVolume(start, samples, AuGetWaveOutVolume());
  }
  d->unlock();
}

KRStatus AuWin32AudioDevice::playSample(KRSampleData* record, uint16_t period, int16_t priority, int* voiceOut,
                                        uint8_t flag) {
  // Null records and other sample kinds go straight to the base class.
  if (record && record->kind() == kKRSampleAdpcm && record->prepare(kKRSamplePcm) != kKROk) {
    if (voiceOut) *voiceOut = -1;
    return kKRErrNoSamples;
  }
  return AuMultichannelAudioDevice::playSample(record, period, priority, voiceOut, flag);
}

KRStatus AuWin32AudioDevice::stopAllSounds() {
  AuMultichannelAudioDevice::stopAllSounds();
  return kKROk;
}

KRStatus AuWin32AudioDevice::setMasterVolume(int volume) {
  AuMultichannelAudioDevice::setMasterVolume(volume);
  return kKROk;
}

int16_t AuWin32AudioDevice::getMasterVolume() { return int16_t(master_); }

KRStatus AuWin32AudioDevice::update() {
  startPendingSounds();
  return kKROk;
}
