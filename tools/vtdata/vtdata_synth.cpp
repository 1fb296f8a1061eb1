// The synthesiser's sound: oscillators with band-limited edges, envelopes,
// sweeps, filters, and the mix stage (DC block, low-pass, scaling, soft
// limiter, fades, a loop folded round its seam).
#include "tools/vtdata/vtdata_synth.h"

#include <algorithm>
#include <cmath>

namespace vtdata {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;
// No score plays longer than this.
constexpr double kMaxSeconds = 600;
// Pitches are held below this share of the rate, where the edge corrections
// still work.
constexpr double kMaxPitchShare = 0.45;
// The corner of the DC block on the mix, Hz.
constexpr double kDcCorner = 12;
// A soft edge: two one-pole low-passes at this many times the pitch.
constexpr double kSoftEdgeHarmonic = 5;

KRStatus fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return kKRErrGeneral;
}

double fallCurve(double u) {
  const double v = 1.0 - u;
  return v * v * v;
}

// The correction that turns a unit step at phase 0 into a band-limited one
// (two-sample polynomial), for a sample at phase t advancing dt a sample.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The same for a change of slope of one per sample at phase 0 (the
// integral of the step's correction).
double polyBlamp(double t, double dt) {
  if (t < dt) {
    const double x = 1.0 - t / dt;
    return x * x * x / 6.0;
  }
  if (t > 1.0 - dt) {
    const double x = 1.0 + (t - 1.0) / dt;
    return x * x * x / 6.0;
  }
  return 0.0;
}

double wrap(double phase) { return phase - std::floor(phase); }

// One sample of a band-limited wave at phase (0..1), advancing dt a sample.
double waveSample(SynthWave wave, double phase, double dt, double duty) {
  switch (wave) {
    case SynthWave::kSine: return std::sin(kTwoPi * phase);
    case SynthWave::kSaw: return 2.0 * phase - 1.0 - polyBlep(phase, dt);
    case SynthWave::kSquare: {
      double v = phase < duty ? 1.0 : -1.0;
      v += polyBlep(phase, dt) - polyBlep(wrap(phase - duty + 1.0), dt);
      return v - (2.0 * duty - 1.0);  // no DC whatever the duty
    }
    case SynthWave::kTriangle: {
      double v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
      // The slope turns by 8 a period at each corner: up at 0, down at 1/2.
      v += 8.0 * dt * (polyBlamp(phase, dt) - polyBlamp(wrap(phase + 0.5), dt));
      return v;
    }
    case SynthWave::kNoise: break;
  }
  return 0.0;
}

// Two-pole filters (the familiar cookbook forms, Q of a Butterworth).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  static Biquad make(double hz, double rate, bool high) {
    Biquad f;
    const double w = kTwoPi * std::min(hz, rate * kMaxPitchShare) / rate;
    const double alpha = std::sin(w) / (2.0 * M_SQRT1_2);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    if (high) {
      f.b0 = (1.0 + c) / 2.0 / a0;
      f.b1 = -(1.0 + c) / a0;
    } else {
      f.b0 = (1.0 - c) / 2.0 / a0;
      f.b1 = (1.0 - c) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Deterministic white noise, -1 to 1.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state) / 2147483647.5 - 1.0;
  }
};

// The pitch of a note `t` seconds after its start.
double pitchAt(const SynthVoice& v, double hz, double t, double held) {
  double f = hz;
  if (v.sweepRatio != 1.0) {
    const double span = v.sweepTime > 0 ? v.sweepTime : held;
    const double u = span > 0 ? std::min(t / span, 1.0) : 1.0;
    f = v.sweepLinear ? hz + (hz * v.sweepRatio - hz) * u : hz * std::pow(v.sweepRatio, u);
  }
  if (v.vibratoDepth != 0 && v.vibratoRate > 0)
    f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(kTwoPi * v.vibratoRate * t));
  return f;
}

// Adds one pitch of one note, from sample `first`, into `out`.
void renderTone(const SynthVoice& v, const SynthNote& n, double hz, size_t first, size_t count, double rate,
                std::vector<double>& out) {
  double phase = 0, fmPhase = 0;
  double s1 = 0, s2 = 0;  // the soft edge's two poles
  for (size_t i = 0; i < count && first + i < out.size(); i++) {
    const double t = double(i) / rate;
    const double env = envelopeLevel(v.envelope, t, n.held);
    const double f = std::clamp(pitchAt(v, hz, t, n.held), 1.0, rate * kMaxPitchShare);
    const double dt = f / rate;
    double s;
    if (v.fmIndex > 0) {
      s = std::sin(kTwoPi * phase + v.fmIndex * env * std::sin(kTwoPi * fmPhase));
      fmPhase = wrap(fmPhase + dt * v.fmRatio);
    } else {
      s = waveSample(v.wave, phase, dt, v.duty);
    }
    if (v.softEdge) {
      const double a = 1.0 - std::exp(-kTwoPi * std::min(f * kSoftEdgeHarmonic, rate * kMaxPitchShare) / rate);
      s1 += a * (s - s1);
      s2 += a * (s1 - s2);
      s = s2;
    }
    out[first + i] += s * env;
    phase = wrap(phase + dt);
  }
}

void renderNoise(const SynthVoice& v, const SynthNote& n, uint32_t seed, size_t first, size_t count, double rate,
                 std::vector<double>& out) {
  Noise noise(seed);
  for (size_t i = 0; i < count && first + i < out.size(); i++)
    out[first + i] += noise.next() * envelopeLevel(v.envelope, double(i) / rate, n.held);
}

void renderVoice(const SynthVoice& v, size_t index, double rate, std::vector<double>& mix) {
  std::vector<double> layer(mix.size(), 0.0);
  for (size_t k = 0; k < v.notes.size(); k++) {
    const SynthNote& n = v.notes[k];
    const size_t first = size_t(std::llround(n.start * rate));
    const size_t count = size_t(std::ceil((n.held + v.envelope.release) * rate)) + 1;
    if (v.wave == SynthWave::kNoise) {
      renderNoise(v, n, v.seed * 2654435761u + uint32_t(index) * 40503u + uint32_t(k) * 69069u, first, count, rate,
                  layer);
    } else {
      for (double hz : n.hz) renderTone(v, n, hz, first, count, rate, layer);
    }
  }
  std::vector<Biquad> filters;
  if (v.highpass > 0) filters.push_back(Biquad::make(v.highpass, rate, true));
  if (v.lowpass > 0) filters.push_back(Biquad::make(v.lowpass, rate, false));
  for (size_t i = 0; i < layer.size(); i++) {
    double s = layer[i];
    for (Biquad& f : filters) s = f.run(s);
    mix[i] += s * v.gain;
  }
}

// The mix stage's filters: a DC block, then the gentle low-pass when asked.
struct MixFilter {
  double r, x1 = 0, y1 = 0;
  bool lowpass;
  Biquad lp;
  MixFilter(double rate, double lowpassHz)
      : r(std::exp(-kTwoPi * kDcCorner / rate)), lowpass(lowpassHz > 0), lp(Biquad::make(lowpassHz, rate, false)) {}
  double run(double x) {
    const double y = x - x1 + r * y1;
    x1 = x;
    y1 = y;
    return lowpass ? lp.run(y) : y;
  }
};

double endOf(const SynthScore& s) {
  double end = 0;
  for (const SynthVoice& v : s.voices)
    for (const SynthNote& n : v.notes) end = std::max(end, n.start + n.held + v.envelope.release);
  return end;
}

}  // namespace

bool noteFrequency(std::string_view name, double* hz) {
  static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name.size() > 3) return false;
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitones[letter - 'A'];
  size_t pos = 1;
  if (name[pos] == '#' || name[pos] == 'b') {
    semitone += name[pos] == '#' ? 1 : -1;
    pos++;
  }
  if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9') return false;
  const int midi = 12 * (name[pos] - '0' + 1) + semitone;
  *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

double envelopeLevel(const SynthEnvelope& e, double t, double held) {
  if (t < 0) return 0;
  auto whileHeld = [&](double at) {
    if (at < e.attack) return at / e.attack;
    const double d = at - std::max(e.attack, 0.0);
    if (d < e.decay) return e.sustain + (1.0 - e.sustain) * fallCurve(d / e.decay);
    return e.sustain;
  };
  if (t < held) return whileHeld(t);
  const double r = t - held;
  if (r >= e.release) return 0;
  return whileHeld(held) * fallCurve(r / e.release);
}

double softLimit(double x, double ceiling) {
  const double knee = 0.7 * ceiling;
  const double a = std::fabs(x);
  if (a <= knee) return x;
  const double room = ceiling - knee;
  return std::copysign(knee + room * std::tanh((a - knee) / room), x);
}

KRStatus renderScore(const SynthScore& score, PcmAudio* out, std::string* error) {
  out->rate = score.rate;
  out->samples.clear();
  const double rate = score.rate;
  if (score.rate < 8000 || score.rate > 48000) return fail(error, "the rate must lie from 8000 to 48000 Hz");
  const double end = endOf(score);
  const double length = score.length > 0 ? score.length : end;
  if (score.loop && score.length <= 0) return fail(error, "a loop needs a length");
  if (length > kMaxSeconds || end > kMaxSeconds + 60) return fail(error, "the score plays longer than ten minutes");
  const size_t keep = size_t(std::llround(length * rate));
  if (keep == 0) return fail(error, "the score has no length");

  std::vector<double> mix(std::max(keep, size_t(std::ceil(end * rate)) + 1), 0.0);
  for (size_t i = 0; i < score.voices.size(); i++) renderVoice(score.voices[i], i, rate, mix);
  if (score.loop) {
    // What sounds past the seam comes in again at the start.
    for (size_t i = keep; i < mix.size(); i++) mix[i % keep] += mix[i];
  }
  mix.resize(keep);

  MixFilter filter(rate, score.lowpass);
  if (score.loop) {
    // Once round to settle the filters on the loop's end, so the seam
    // carries no step.
    for (double s : mix) filter.run(s);
  }
  double high = 0;
  for (double& s : mix) {
    s = filter.run(s);
    high = std::max(high, std::fabs(s));
  }
  if (high < 1e-9) return fail(error, "the score makes no sound");
  const double scale = score.normalise ? score.peak / high : std::pow(10.0, score.gainDb / 20.0);

  const double fadeIn = score.loop ? 0 : score.fadeIn * rate;
  const double fadeOut = score.loop ? 0 : score.fadeOut * rate;
  out->samples.resize(keep);
  for (size_t i = 0; i < keep; i++) {
    double s = softLimit(mix[i] * scale, score.ceiling);
    const double fromStart = double(i), fromEnd = double(keep - 1 - i);
    if (fromStart < fadeIn) s *= 0.5 - 0.5 * std::cos(M_PI * fromStart / fadeIn);
    if (fromEnd < fadeOut) s *= 0.5 - 0.5 * std::cos(M_PI * fromEnd / fadeOut);
    out->samples[i] = int16_t(std::clamp<long>(std::lround(s * 32767.0), -32767, 32767));
  }
  return kKROk;
}

}  // namespace vtdata
