// The synthesiser's pieces measured against computed values (pitches by
// zero crossings, envelopes, sweeps, melody timing, the limiter, the mix
// stage and loops), and bad scores refused with a message that says why.
#include "tools/vtdata/vtdata_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vtdata::PcmAudio;
using vtdata::SynthScore;

SynthScore parseOne(const std::string& text) {
  std::vector<SynthScore> scores;
  std::string error;
  EXPECT_EQ(vtdata::parseScores(text, "test.toml", &scores, &error), kKROk) << error;
  EXPECT_EQ(scores.size(), 1u);
  return scores.empty() ? SynthScore{} : scores.front();
}

PcmAudio render(const std::string& text) {
  PcmAudio out;
  std::string error;
  EXPECT_EQ(vtdata::renderScore(parseOne(text), &out, &error), kKROk) << error;
  return out;
}

// The times (seconds) at which the audio rises through zero, between two
// times, each placed between its two samples.
std::vector<double> risingCrossings(const PcmAudio& a, double from, double to) {
  std::vector<double> at;
  const size_t first = size_t(from * a.rate), last = std::min(a.samples.size(), size_t(to * a.rate));
  for (size_t i = std::max<size_t>(first, 1); i < last; i++) {
    const double x0 = a.samples[i - 1], x1 = a.samples[i];
    if (x0 < 0 && x1 >= 0) at.push_back((double(i - 1) + -x0 / (x1 - x0)) / a.rate);
  }
  return at;
}

double frequencyBetween(const PcmAudio& a, double from, double to) {
  std::vector<double> c = risingCrossings(a, from, to);
  if (c.size() < 2) return 0;
  return double(c.size() - 1) / (c.back() - c.front());
}

// The frequency of the one period that takes in time t.
double frequencyAt(const PcmAudio& a, double t) {
  std::vector<double> c = risingCrossings(a, t - 0.01, t + 0.01);
  for (size_t i = 1; i < c.size(); i++)
    if (c[i - 1] <= t && c[i] > t) return 1.0 / (c[i] - c[i - 1]);
  return 0;
}

// The amplitude of one frequency in a stretch of audio (a single DFT bin
// with a Hann window), relative to full scale.
double amplitudeAt(const PcmAudio& a, double hz, double from, double to) {
  const size_t first = size_t(from * a.rate), n = size_t((to - from) * a.rate);
  double re = 0, im = 0, wsum = 0;
  for (size_t i = 0; i < n; i++) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    const double x = a.samples[first + i] / 32767.0 * w;
    re += x * std::cos(2 * M_PI * hz * double(i) / a.rate);
    im -= x * std::sin(2 * M_PI * hz * double(i) / a.rate);
    wsum += w;
  }
  return 2 * std::hypot(re, im) / wsum;
}

std::string tone(const std::string& wave, const std::string& pitch, const std::string& extra = "") {
  return "[[score]]\n[[score.voice]]\nwave = \"" + wave + "\"\n" + pitch + "\nlength = 1.0\n" + extra;
}

TEST(SynthNotes, NamesGiveEqualTemperedPitches) {
  const struct {
    const char* name;
    double hz;
  } good[] = {{"A4", 440.0}, {"A5", 880.0}, {"C4", 261.6256}, {"A#4", 466.1638}, {"Bb3", 233.0819},
              {"C0", 16.3516}, {"B9", 15804.27}, {"E6", 1318.510}, {"F#2", 92.4986}, {"Cb4", 246.9417}};
  for (const auto& c : good) {
    double hz = 0;
    ASSERT_TRUE(vtdata::noteFrequency(c.name, &hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, c.hz * 1e-5) << c.name;
  }
  for (const char* bad : {"", "A", "H4", "a4", "A10", "A#", "Ax4", "A-1", "#4", "A4 ", "Abb4"}) {
    double hz = -1;
    EXPECT_FALSE(vtdata::noteFrequency(bad, &hz)) << bad;
    EXPECT_EQ(hz, -1) << bad;
  }
}

TEST(SynthWaves, EachSoundsAtItsPitch) {
  const struct {
    const char* wave;
    const char* pitch;
    double hz;
  } cases[] = {{"sine", "note = \"A4\"", 440.0},
               {"square", "hz = 330", 330.0},
               {"square", "hz = 200\nduty = 0.25", 200.0},
               {"triangle", "note = \"A3\"", 220.0},
               {"saw", "hz = 550", 550.0},
               {"saw", "hz = 97.5\nedge = \"soft\"", 97.5}};
  for (const auto& c : cases) {
    PcmAudio a = render(tone(c.wave, c.pitch));
    EXPECT_NEAR(frequencyBetween(a, 0.1, 0.9), c.hz, c.hz * 0.002) << c.wave << " " << c.pitch;
  }
}

TEST(SynthWaves, EdgesAreBandLimitedAndSoftEdgesRounder) {
  // A 2 kHz saw at 22050 Hz: its 6th and 7th harmonics (12 and 14 kHz)
  // would fold back to 10050 and 8050 Hz; the edge correction keeps the
  // folds well under a naive saw's.
  PcmAudio sharp = render(tone("saw", "hz = 2000"));
  const double fundamental = amplitudeAt(sharp, 2000, 0.2, 0.8);
  EXPECT_GT(fundamental, 0.5);
  EXPECT_LT(amplitudeAt(sharp, 8050, 0.2, 0.8), fundamental / 7 / 3);
  EXPECT_LT(amplitudeAt(sharp, 10050, 0.2, 0.8), fundamental / 6 / 2);
  EXPECT_NEAR(amplitudeAt(sharp, 4000, 0.2, 0.8) / fundamental, 0.5, 0.05);  // in band: as a saw's
  // A 3 kHz triangle's 5th harmonic (1/25, 15 kHz) would fold to 7050 Hz.
  PcmAudio triangle = render(tone("triangle", "hz = 3000"));
  const double triangleFundamental = amplitudeAt(triangle, 3000, 0.2, 0.8);
  EXPECT_LT(amplitudeAt(triangle, 7050, 0.2, 0.8), triangleFundamental / 25 / 4);
  // A soft edge rounds the upper harmonics: the 8th of a 250 Hz saw falls
  // well under a saw's 1/8.
  PcmAudio hard = render(tone("saw", "hz = 250"));
  PcmAudio soft = render(tone("saw", "hz = 250\nedge = \"soft\""));
  const double hardRatio = amplitudeAt(hard, 2000, 0.2, 0.8) / amplitudeAt(hard, 250, 0.2, 0.8);
  const double softRatio = amplitudeAt(soft, 2000, 0.2, 0.8) / amplitudeAt(soft, 250, 0.2, 0.8);
  EXPECT_NEAR(hardRatio, 1.0 / 8, 0.01);
  EXPECT_LT(softRatio, hardRatio * 0.4);
}

TEST(SynthEnvelope, RisesFallsAndReleasesAlongItsCurve) {
  const vtdata::SynthEnvelope e{0.01, 0.1, 0.5, 0.2};
  const struct {
    double t, held, level;
  } cases[] = {
      {-0.001, 1.0, 0.0},                      // before the start
      {0.0, 1.0, 0.0},                         // the attack starts from silence
      {0.005, 1.0, 0.5},                       // evenly up
      {0.01, 1.0, 1.0},                        // the top
      {0.06, 1.0, 0.5 + 0.5 * 0.125},          // half the decay: (1 - 1/2)^3 of the way left
      {0.11, 1.0, 0.5},                        // the sustain
      {0.9, 1.0, 0.5},                         // held
      {1.1, 1.0, 0.5 * 0.125},                 // half the release
      {1.2, 1.0, 0.0},                         // over
      {5.0, 1.0, 0.0},                         //
      {0.004, 0.002, 0.2 * std::pow(0.99, 3)}, // let go in the attack: released from 0.2
  };
  for (const auto& c : cases)
    EXPECT_NEAR(vtdata::envelopeLevel(e, c.t, c.held), c.level, 1e-9) << c.t << " held " << c.held;

  // The rendered note follows it: loud while held, gone once released.
  // (Under the limiter's knee, so that the levels are not bent.)
  PcmAudio a = render(
      "[[score]]\ngain_db = -6\n[[score.voice]]\nwave = \"sine\"\nhz = 500\nlength = 1.0\nattack = 0.01\n"
      "decay = 0.1\nsustain = 0.5\nrelease = 0.2\n");
  EXPECT_EQ(a.samples.size(), size_t(std::llround(1.2 * 22050)));
  auto peakBetween = [&](double from, double to) {
    int m = 0;
    for (size_t i = size_t(from * a.rate); i < size_t(to * a.rate); i++) m = std::max(m, std::abs(int(a.samples[i])));
    return m / 32767.0;
  };
  const double top = peakBetween(0.0, 0.02);
  EXPECT_NEAR(peakBetween(0.5, 0.6) / top, 0.5, 0.02);
  EXPECT_NEAR(peakBetween(1.098, 1.102) / top, 0.5 * 0.125, 0.02);
  EXPECT_LT(peakBetween(1.19, 1.2), 0.001);
}

TEST(SynthSweep, ReachesItsEndPitchEvenlyInPitchOrInHz) {
  const std::string sweep = "to = \"A5\"\nsweep_time = 0.3\n";
  PcmAudio exponential = render(tone("sine", "note = \"A4\"", sweep));
  PcmAudio linear = render(tone("sine", "note = \"A4\"", sweep + "sweep = \"linear\"\n"));
  for (const PcmAudio* a : {&exponential, &linear})
    EXPECT_NEAR(frequencyBetween(*a, 0.4, 0.95), 880.0, 1.0);  // held at the end pitch
  // On the way: evenly in pitch (half-way, the geometric mean) or in Hz.
  for (double t : {0.02, 0.15, 0.25}) {
    EXPECT_NEAR(frequencyAt(exponential, t), 440.0 * std::pow(2.0, t / 0.3), 6.0) << t;
    EXPECT_NEAR(frequencyAt(linear, t), 440.0 * (1 + t / 0.3), 6.0) << t;
  }
  // A glide in semitones is the same sweep.
  PcmAudio glide = render(tone("sine", "note = \"A4\"", "glide = -12\nsweep_time = 0.3\n"));
  EXPECT_NEAR(frequencyBetween(glide, 0.4, 0.95), 220.0, 0.5);
}

TEST(SynthMelody, TakesItsTimingFromTheTempo) {
  const struct {
    const char* notes;
    const char* extra;
    double tempo;
    std::vector<double> starts;
    double wholeNotes;  // the melody's length
  } cases[] = {
      {"C5:1/4 D5 E5:1/2", "", 120, {0, 0.5, 1.0}, 1.0},
      {"C5:1/4. D5:1/8 r:1/4 E5+G5:1/4", "", 120, {0, 0.75, 1.5}, 1.0},
      {"| C5:1/8 C5 | C5:1 |", "", 60, {0, 0.5, 1.0}, 1.25},
      {"C5:1/4 D5", "repeat = 3\n", 150, {0, 0.4, 0.8, 1.2, 1.6, 2.0}, 1.5},
      {"C5:3/8 D5:1/8", "beat = 2\n", 120, {1.0, 1.75}, 0.5},
  };
  for (const auto& c : cases) {
    const std::string text = "[[score]]\ntempo = " + std::to_string(c.tempo) +
                             "\n[[score.voice]]\nwave = \"square\"\ngate = 0.5\nrelease = 0.1\nnotes = \"" + c.notes +
                             "\"\n" + c.extra;
    SynthScore s = parseOne(text);
    ASSERT_EQ(s.voices.size(), 1u) << c.notes;
    const std::vector<vtdata::SynthNote>& notes = s.voices[0].notes;
    ASSERT_EQ(notes.size(), c.starts.size()) << c.notes;
    for (size_t i = 0; i < notes.size(); i++) EXPECT_NEAR(notes[i].start, c.starts[i], 1e-9) << c.notes << " " << i;
    const double whole = 4 * 60.0 / c.tempo;
    const vtdata::SynthNote& last = notes.back();
    const double start = notes.front().start;
    // The last note is held for half its length (the gate), then released.
    EXPECT_NEAR(last.start + last.held * 2 - start, c.wholeNotes * whole, 1e-9) << c.notes;
    PcmAudio a;
    std::string error;
    ASSERT_EQ(vtdata::renderScore(s, &a, &error), kKROk) << error;
    EXPECT_NEAR(double(a.samples.size()) / a.rate, last.start + last.held + 0.1, 2.0 / a.rate) << c.notes;
  }
  SynthScore chord = parseOne("[[score]]\ntempo = 100\n[[score.voice]]\nwave = \"sine\"\nnotes = \"C4+E4+G4:1\"\n");
  ASSERT_EQ(chord.voices[0].notes.size(), 1u);
  EXPECT_EQ(chord.voices[0].notes[0].hz.size(), 3u);
  EXPECT_NEAR(chord.voices[0].notes[0].held, 2.4 * 0.9, 1e-9);  // a whole note at 100, the default gate
}

TEST(SynthLimiter, NeverPassesItsCeiling) {
  for (double ceiling : {0.5, 0.8, 0.95}) {
    double before = 0;
    for (double x = 0; x < 50; x += 0.01) {
      const double y = vtdata::softLimit(x, ceiling);
      EXPECT_LE(y, ceiling) << x;
      EXPECT_GE(y, before) << x;  // rising everywhere
      EXPECT_EQ(vtdata::softLimit(-x, ceiling), -y);
      if (x <= 0.7 * ceiling) {
        EXPECT_EQ(y, x);  // untouched below the knee
      }
      before = y;
    }
    EXPECT_GT(vtdata::softLimit(50, ceiling), 0.999 * ceiling);
  }
  // A mix driven 20 dB into the limiter stays under its ceiling.
  PcmAudio a = render("[[score]]\ngain_db = 20\nceiling = 0.8\n[[score.voice]]\nwave = \"saw\"\nhz = 300\nlength = 0.5\n");
  int peak = 0;
  for (int16_t s : a.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_LE(peak, std::lround(0.8 * 32767));
  EXPECT_GT(peak, int(0.79 * 32767));
}

TEST(SynthMix, ScaledToItsPeakWithoutDcAndFadedAtBothEnds) {
  // A narrow pulse carries DC; the mix has none. The sudden start and end
  // are faded.
  PcmAudio a = render(
      "[[score]]\npeak = 0.5\nfade_in = 0.003\nfade_out = 0.01\n[[score.voice]]\nwave = \"square\"\n"
      "duty = 0.1\nhz = 150\nlength = 0.5\nattack = 0\nrelease = 0\n");
  int peak = 0;
  double sum = 0;
  for (int16_t s : a.samples) {
    peak = std::max(peak, std::abs(int(s)));
    sum += s;
  }
  EXPECT_NEAR(peak / 32767.0, 0.5, 0.001);
  EXPECT_LT(std::fabs(sum / double(a.samples.size())) / 32767.0, 0.002);
  // Raised-cosine fades from and to silence.
  EXPECT_EQ(a.samples.front(), 0);
  EXPECT_EQ(a.samples.back(), 0);
  const size_t in = size_t(0.003 * a.rate), out = size_t(0.01 * a.rate), n = a.samples.size();
  for (size_t i = 0; i < in; i++)
    EXPECT_LE(std::abs(int(a.samples[i])), 32767 * 0.5 * (0.5 - 0.5 * std::cos(M_PI * double(i) / double(in))) + 1)
        << i;
  for (size_t i = 0; i < out; i++)
    EXPECT_LE(std::abs(int(a.samples[n - 1 - i])),
              32767 * 0.5 * (0.5 - 0.5 * std::cos(M_PI * double(i) / double(out))) + 1)
        << i;
}

TEST(SynthMix, ALoopBringsItsTailRoundToTheStart) {
  // Notes ring past the loop's end; their tails sound at the start, and
  // the seam is as smooth as any other step.
  PcmAudio a = render(
      "[[score]]\ntempo = 120\nbeats = 4\nloop = true\n[[score.voice]]\nwave = \"triangle\"\n"
      "notes = \"A3:1/4 C4 E4 A4\"\ngate = 1\nrelease = 0.3\nlowpass = 3000\n");
  ASSERT_EQ(a.samples.size(), size_t(2 * 22050));
  int largestStep = 0;
  for (size_t i = 1; i < a.samples.size(); i++)
    largestStep = std::max(largestStep, std::abs(a.samples[i] - a.samples[i - 1]));
  EXPECT_LE(std::abs(a.samples.front() - a.samples.back()), largestStep);
  // The release of A4 (440 Hz) still sounds over the first tenth of a second.
  EXPECT_GT(amplitudeAt(a, 440, 0.0, 0.1), 0.05);
  EXPECT_NE(a.samples.front(), 0);  // not faded
}

TEST(SynthScores, FilesOfSeveralScoresNameEach) {
  std::vector<SynthScore> scores;
  std::string error;
  const char* two =
      "[[score]]\nname = \"a\"\n[[score.voice]]\nwave = \"sine\"\nhz = 300\nlength = 0.1\n"
      "[[score]]\nname = \"b\"\n[[score.voice]]\nwave = \"noise\"\nlength = 0.1\nhighpass = 2000\n";
  ASSERT_EQ(vtdata::parseScores(two, "two.toml", &scores, &error), kKROk) << error;
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].name, "a");
  EXPECT_EQ(scores[1].voices[0].wave, vtdata::SynthWave::kNoise);
  // The same score renders to the same samples, noise and all.
  PcmAudio x, y;
  ASSERT_EQ(vtdata::renderScore(scores[1], &x, &error), kKROk);
  ASSERT_EQ(vtdata::renderScore(scores[1], &y, &error), kKROk);
  EXPECT_EQ(x.samples, y.samples);
}

TEST(SynthScores, BadScoresAreRefusedWithAClearError) {
  const std::string head = "[[score]]\ntempo = 120\n[[score.voice]]\n";
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {head + "wave = \"sinus\"\nhz = 440\nlength = 1\n", "voice 1: unknown wave 'sinus'"},
      {head + "hz = 440\nlength = 1\n", "wave is missing"},
      {head + "wave = \"sine\"\nhz = 440\nlength = -0.5\n", "length must be a number above 0"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 0\n", "length must be a number above 0"},
      {head + "wave = \"sine\"\nhz = 440\n", "length is missing"},
      {head + "wave = \"sine\"\nnote = \"H4\"\nlength = 1\n", "'H4' is not a note name"},
      {head + "wave = \"sine\"\nnotes = \"C5:1/4 Q5\"\n", "'Q5' is not a note name"},
      {head + "wave = \"sine\"\nnotes = \"C5:1/0\"\n", "'1/0' is not a note length"},
      {head + "wave = \"sine\"\nnotes = \"C5:-1/4\"\n", "'-1/4' is not a note length"},
      {head + "wave = \"sine\"\nnotes = \"r:1/4 | |\"\n", "the melody plays no note"},
      {head + "wave = \"sine\"\nnotes = \"x:1/4\"\n", "'x' plays the voice's own note"},
      {head + "wave = \"noise\"\nnotes = \"C4:1/4\"\n", "a noise voice plays 'x' and 'r'"},
      {head + "wave = \"noise\"\nnote = \"C4\"\nlength = 1\n", "a noise voice has no pitch"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\natack = 0.1\n", "unknown key 'atack'"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\nsustain = 2\n", "sustain must be a number from 0 to 1"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\nedge = \"sharp\"\n", "edge must be band-limited or soft"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\nsweep = \"wobbly\"\nto = \"A5\"\n", "sweep must be"},
      {head + "wave = \"square\"\nhz = 440\nlength = 1\nfm_ratio = 2\nfm_index = 1\n", "fm_index is for sine"},
      {head + "wave = \"sine\"\nnote = \"A4\"\nhz = 440\nlength = 1\n", "give one of note, hz and chord"},
      {head + "wave = \"sine\"\nchord = []\nlength = 1\n", "chord must be a list of note names"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\nto = \"A5\"\nglide = 3\n", "give to or glide"},
      {head + "wave = \"sine\"\nlength = 1\n", "a voice needs a pitch"},
      {head + "wave = \"sine\"\nhz = 440\nnotes = \"x:1/4\"\nlength = 1\n", "give notes or length"},
      {"[[score]]\nrate = 8000\n[[score.voice]]\nwave = \"sine\"\nnote = \"C8\"\nlength = 1\n",
       "Hz is too high for the rate"},
      {"[[score]]\n[[score.voice]]\nwave = \"sine\"\nnotes = \"C5:1/4\"\n", "a melody needs the score's tempo"},
      {"[[score]]\nloop = true\n[[score.voice]]\nwave = \"sine\"\nhz = 440\nlength = 1\n", "a loop needs a length"},
      {"[[score]]\nrate = 100\n[[score.voice]]\nwave = \"sine\"\nhz = 40\nlength = 1\n", "rate must be a number"},
      {"[[score]]\nloudness = 3\n", "unknown key 'loudness'"},
      {"[[score]]\ntempo = 120\n", "at least one [[score.voice]]"},
      {"[[score]]\nname = \"a\"\n[[score.voice]]\nwave = \"sine\"\nhz = 1\nlength = 1\n"
       "[[score]]\n[[score.voice]]\nwave = \"sine\"\nhz = 1\nlength = 1\n",
       "names each one"},
      {"[score]\nname = 3\n", "no [[score]]"},
      {"[[sound]]\nid = 3\n", "unknown key 'sound'"},
      {"[[score]\n", "line 1"},
      {head + "wave = \"sine\"\nhz = 440\nlength = 1\n[[score.voice]]\nwave = \"saw\"\nhz = 440\nlength = 1\n"
              "gain = \"loud\"\n",
       "voice 2: gain must be a number"},
  };
  for (const auto& c : cases) {
    std::vector<SynthScore> scores;
    std::string error;
    EXPECT_EQ(vtdata::parseScores(c.text, "bad.toml", &scores, &error), kKRErrGeneral) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << "error: " << error << "\nwanted: " << c.says;
    EXPECT_EQ(error.rfind("bad.toml", 0), 0u) << error;
  }
  // Scores that parse but cannot be rendered.
  SynthScore silent = parseOne("[[score]]\n[[score.voice]]\nwave = \"sine\"\nhz = 440\nlength = 1\ngain = 0\n");
  SynthScore tooLong = parseOne("[[score]]\n[[score.voice]]\nwave = \"sine\"\nhz = 440\nlength = 599\nstart = 500\n");
  PcmAudio out;
  std::string error;
  EXPECT_EQ(vtdata::renderScore(silent, &out, &error), kKRErrGeneral);
  EXPECT_EQ(error, "the score makes no sound");
  EXPECT_EQ(vtdata::renderScore(tooLong, &out, &error), kKRErrGeneral);
  EXPECT_EQ(error, "the score plays longer than ten minutes");
  EXPECT_TRUE(out.samples.empty());
}

}  // namespace
