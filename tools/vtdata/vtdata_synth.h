// The data tool's synthesiser: every sound of the data set is made from a
// readable score (TOML) by this code, never taken from a recording.
//
// A score file holds one or more scores:
//   [[score]]
//   name = "chime"        needed when the file holds more than one score
//   rate = 22050          samples per second (8000 to 48000)
//   tempo = 120           quarter notes per minute, for voices timed in beats
//   length = 0.6          seconds; or beats = 16; default: until the last
//                         voice has died away
//   loop = false          a loop: what sounds past the end comes in again at
//                         the start, so the seam is seamless (needs a length)
//   peak = 0.89           the mix is scaled so its highest sample is this
//                         fraction of full scale; or gain_db = -6 (fixed)
//   ceiling = 0.95        the soft limiter's ceiling (fraction of full scale)
//   lowpass = 9000        a gentle low-pass on the mix, Hz (0: none)
//   fade_in = 0.002       seconds of fade at the start and the end (not for
//   fade_out = 0.005      loops)
//
//   [[score.voice]]       a layer of the mix
//   wave = "sine"         sine, square, triangle, saw or noise
//   edge = "band-limited" or "soft" (square, triangle, saw: rounder still)
//   duty = 0.5            the square's share of the period spent high
//   note = "E6"           the pitch: a note name (A4 is 440 Hz), or hz = 1318.5;
//   chord = ["C5", "E5"]  or several at once
//   to = "E5"             a sweep to this pitch (or to_hz), reached after
//   sweep_time = 0.2      this many seconds (default: the held length),
//   sweep = "exponential" evenly in pitch, or "linear" in Hz
//   start = 0.1           seconds (or beat = 2)
//   length = 0.05         seconds the note is held; the release follows
//   notes = "C5:1/8 E5:1/8 G5+C6:1/4. r:1/4"
//                         instead of note and length, a melody: each note a
//                         pitch (or + joined pitches, "r" a rest, "x" the
//                         voice's own note, for noise any hit) and a length
//                         in whole notes (1/4, 3/8, 1, a trailing dot adds a
//                         half); a missing length repeats the one before;
//                         "|" may mark bars and is skipped
//   repeat = 2            the melody played this many times
//   gate = 0.9            the share of each melody note that is held
//   glide = -12           semitones each melody note sweeps over sweep_time
//   gain = 1.0            the layer's level before the mix is scaled
//   attack, decay, sustain, release   the envelope (seconds, level 0 to 1)
//   vibrato_rate = 5, vibrato_depth = 0.3   Hz and semitones
//   fm_ratio = 3.5, fm_index = 2    sine only: a modulator at ratio times the
//                         pitch, its depth following the envelope (bells)
//   lowpass, highpass     Hz: two-pole filters on the layer (noise colour)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/kr_types.h"
#include "tools/vtdata/vtdata_sound.h"

namespace vtdata {

enum class SynthWave { kSine, kSquare, kTriangle, kSaw, kNoise };

// Attack rises evenly from 0 to 1; decay falls to the sustain level, and the
// release from wherever the level stands when the note is let go to 0, both
// along (1 - u)^3, quick at first and then gently, as struck things fade.
struct SynthEnvelope {
  double attack = 0.005;
  double decay = 0.0;
  double sustain = 1.0;
  double release = 0.02;
};

// One note of a voice: its pitches (several for a chord; none for noise),
// when it starts and how long it is held, all in seconds.
struct SynthNote {
  std::vector<double> hz;
  double start = 0;
  double held = 0;
};

struct SynthVoice {
  SynthWave wave = SynthWave::kSine;
  bool softEdge = false;
  double duty = 0.5;
  std::vector<SynthNote> notes;
  // Each note's pitch moves by this factor over sweepTime seconds (0: over
  // the held length), evenly in pitch or, when sweepLinear, in Hz.
  double sweepRatio = 1.0;
  double sweepTime = 0;
  bool sweepLinear = false;
  double gain = 1.0;
  SynthEnvelope envelope;
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  double fmRatio = 0, fmIndex = 0;
  double lowpass = 0, highpass = 0;  // Hz, 0 for none
  uint32_t seed = 1;                 // of the noise
};

struct SynthScore {
  std::string name;
  uint32_t rate = 22050;
  double length = 0;  // seconds; 0: until the last voice ends
  bool loop = false;
  bool normalise = true;
  double peak = 0.89;  // when normalising
  double gainDb = 0;   // when not
  double ceiling = 0.95;
  double lowpass = 0;
  double fadeIn = 0.002, fadeOut = 0.005;
  std::vector<SynthVoice> voices;
};

// The frequency of a note name: a letter A to G, an optional # or b, an
// octave 0 to 9 ("A4" is 440 Hz, equal temperament). False for anything else.
bool noteFrequency(std::string_view name, double* hz);

// The envelope's level t seconds after a note starts that is held `held`
// seconds; 0 before the start and once the release is over.
double envelopeLevel(const SynthEnvelope& e, double t, double held);

// The soft limiter: x itself up to 0.7 of the ceiling, above that bent
// smoothly toward the ceiling, which it never reaches.
double softLimit(double x, double ceiling);

// The scores of a score file's text (`origin` names it in messages). -1 and
// a message naming the score and the voice for any mistake: an unknown key,
// wave or sweep, a note name that is not one, a length that is not above 0,
// a melody without a tempo, a loop without a length, and the like.
KRStatus parseScores(std::string_view text, const std::string& origin, std::vector<SynthScore>* out,
                     std::string* error);

// Renders a score to mono 16-bit audio at its rate: the voices mixed, the
// mix's DC taken out and low-passed, scaled, limited and faded (a loop is
// filtered round its seam and not faded). -1 for a score longer than ten
// minutes or one that makes no sound at all.
KRStatus renderScore(const SynthScore& score, PcmAudio* out, std::string* error);

// Reads a score file and renders its score `name` (empty: the file's only
// score).
KRStatus synthesiseScoreFile(const std::string& path, const std::string& name, PcmAudio* out,
                             std::string* error);

}  // namespace vtdata
