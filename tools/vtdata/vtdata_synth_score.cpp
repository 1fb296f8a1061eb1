// Score files for the synthesiser: TOML in, SynthScore out, every mistake
// refused with a message that names the score, the voice and the key.
#include <toml++/toml.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "tools/vtdata/vtdata_synth.h"

namespace vtdata {

namespace {

// Each key that score() reads must be listed here too, since keysKnown() refuses the table before
// any value is looked at.
const std::initializer_list<std::string_view> kScoreKeys = {
    "name", "rate", "tempo", "length", "beats", "loop", "peak", "gain_db", "ceiling", "lowpass",
    "fade_in", "fade_out", "voice"};
// The same rule for voice(): a key read there but left out of this list makes every file that uses
// it fail.
const std::initializer_list<std::string_view> kVoiceKeys = {
    "wave", "edge", "duty", "note", "hz", "chord", "to", "to_hz", "sweep", "sweep_time", "start", "beat",
    "length", "notes", "repeat", "gate", "glide", "gain", "attack", "decay", "sustain", "release",
    "vibrato_rate", "vibrato_depth", "fm_ratio", "fm_index", "lowpass", "highpass", "seed"};

// The longest a melody may grow to, in notes.
constexpr size_t kMaxNotes = 100000;

// The checks share one habit: write the message through fail(), return false, and let the caller
// stop at once. That is why they can be chained with || and why the first mistake found is the one
// reported.
struct Reader {
  // Changes as the reading goes deeper, from the file to a score to a voice, so a message always
  // carries the place being read.
  std::string where;  // "file: score 'x' voice 2: "
  // May be null; a mistake then still returns false, just without a message.
  std::string* error;

  bool fail(const std::string& message) {
    if (error) *error = where + message;
    return false;
  }

  bool keysKnown(const toml::table& t, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : t) {
      bool found = false;
      for (std::string_view k : known) found = found || key.str() == k;
      if (!found) return fail("unknown key '" + std::string(key.str()) + "'");
    }
    return true;
  }

  // A number from lo to hi when the key is there; `above` makes lo itself
  // refused.
  bool number(const toml::table& t, const char* key, double lo, double hi, double& out, bool above = false) {
    const toml::node* n = t.get(key);
    // A missing key succeeds and leaves `out` alone, so whatever the caller put there beforehand
    // is the default. Callers that require a key test for it themselves.
    if (!n) return true;
    auto v = n->value<double>();
    // TOML can write inf and nan. A nan makes every comparison here false and would pass as in
    // range, so isfinite() has to be asked as well.
    if (!v || !std::isfinite(*v) || *v < lo || (above && *v == lo) || *v > hi) {
      char range[96];
      std::snprintf(range, sizeof range, " must be a number %s %g%s%g", above ? "above" : "from", lo,
                    above ? " and up to " : " to ", hi);
      return fail(std::string(key) + range);
    }
    out = *v;
    return true;
  }

  bool text(const toml::table& t, const char* key, std::string& out) {
    const toml::node* n = t.get(key);
    if (!n) return true;
    auto v = n->value<std::string>();
    if (!v) return fail(std::string(key) + " must be a text");
    out = *v;
    return true;
  }

  bool pitch(const std::string& name, double rate, double& hz) {
    if (!noteFrequency(name, &hz))
      return fail("'" + name + "' is not a note name (a letter A to G, an optional # or b, an octave 0 to 9)");
    return checkPitch(hz, rate);
  }
  bool checkPitch(double hz, double rate) {
    // The limit stays a little under half the sample rate, the highest frequency that samples can
    // carry: at 22050 it is 9922.5 Hz.
    if (hz > rate * 0.45) return fail("a pitch of " + std::to_string(int(hz)) + " Hz is too high for the rate");
    return true;
  }

  // The voice's own pitches: note, hz or chord (at most one of them).
  bool ownPitches(const toml::table& t, double rate, std::vector<double>& out) {
    // Counts the keys that are present. None at all is accepted here and leaves `out` empty;
    // voice() and melody() decide whether a pitch was needed.
    int given = (t.get("note") != nullptr) + (t.get("hz") != nullptr) + (t.get("chord") != nullptr);
    if (given > 1) return fail("give one of note, hz and chord");
    double hz = 0;
    std::string name;
    if (t.get("note")) {
      if (!text(t, "note", name) || !pitch(name, rate, hz)) return false;
      out.push_back(hz);
    } else if (t.get("hz")) {
      if (!number(t, "hz", 0, 20000, hz, true) || !checkPitch(hz, rate)) return false;
      out.push_back(hz);
    } else if (const toml::node* c = t.get("chord")) {
      const toml::array* a = c->as_array();
      // An empty list is refused, so a voice that gives any pitch key ends up with at least one
      // pitch, and voice() can take the front one for a sweep.
      if (!a || a->empty()) return fail("chord must be a list of note names");
      for (const toml::node& e : *a) {
        auto s = e.value<std::string>();
        if (!s) return fail("chord must be a list of note names");
        if (!pitch(*s, rate, hz)) return false;
        out.push_back(hz);
      }
    }
    return true;
  }

  // A length in whole notes: "1/4", "3/8", "2", with an optional dot.
  bool noteLength(std::string_view s, double& out) {
    // Kept whole for the message, because the dot is cut from `s` below.
    const std::string shown(s);
    bool dotted = !s.empty() && s.back() == '.';
    if (dotted) s.remove_suffix(1);
    auto whole = [](std::string_view d, long& v) {
      // Three digits at most keep the value under 1000, so it cannot overflow. Zero is refused at
      // the end, which also keeps the division by `den` sound.
      if (d.empty() || d.size() > 3) return false;
      v = 0;
      for (char c : d) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
      }
      return v > 0;
    };
    long num = 0, den = 1;
    size_t slash = s.find('/');
    // Without a slash `den` stays 1. So "3/8" gives 0.375, "2" gives 2, and "1/2." gives 0.5 * 1.5
    // = 0.75.
    bool ok = slash == std::string_view::npos ? whole(s, num)
                                              : whole(s.substr(0, slash), num) && whole(s.substr(slash + 1), den);
    if (!ok) return fail("'" + shown + "' is not a note length (such as 1/4, 3/8, 1/2. or 1)");
    out = double(num) / double(den) * (dotted ? 1.5 : 1.0);
    return true;
  }

  // Walks the text token by token, each being pitches with an optional ":length", and keeps a
  // running time `at`. The caller must have checked that tempo is above 0 and repeat is at least
  // 1.
  bool melody(const std::string& notes, const std::vector<double>& own, bool noise, double rate, double tempo,
              double start, double gate, int64_t repeat, std::vector<SynthNote>& out) {
    // A whole note is four beats, so at tempo 120 it lasts 2 seconds and the opening default of a
    // quarter lasts 0.5.
    const double wholeSeconds = 4.0 * 60.0 / tempo;
    // Both live outside the loops. A token without a length takes the last one given, so in
    // "c4:1/8 d4" both are eighths, and each repeat starts where the one before ended.
    double at = start, length = 0.25;
    for (int64_t r = 0; r < repeat; r++) {
      size_t pos = 0;
      while (pos < notes.size()) {
        // A bar sign counts as a space: it separates tokens but takes no time and is not checked
        // against the beat.
        while (pos < notes.size() && (notes[pos] == ' ' || notes[pos] == '\t' || notes[pos] == '\n' ||
                                      notes[pos] == '\r' || notes[pos] == '|'))
          pos++;
        if (pos >= notes.size()) break;
        size_t endPos = notes.find_first_of(" \t\n\r|", pos);
        if (endPos == std::string::npos) endPos = notes.size();
        std::string_view token(notes.data() + pos, endPos - pos);
        pos = endPos;
        size_t colon = token.find(':');
        // With no colon this is substr(0, npos), the whole token.
        std::string_view pitches = token.substr(0, colon);
        if (colon != std::string_view::npos && !noteLength(token.substr(colon + 1), length)) return false;
        SynthNote n;
        n.start = at;
        // The gate shortens only the sounding part, while `at` moves on by the full length. A
        // quarter at tempo 120 with gate 0.9 is held for 0.45 s, and the next note still comes
        // after 0.5 s.
        n.held = length * wholeSeconds * gate;
        at += length * wholeSeconds;
        // A rest has already moved the time on above, so it leaves a gap without adding a note.
        if (pitches == "r") continue;
        if (pitches == "x") {
          if (!noise && own.empty()) return fail("'x' plays the voice's own note, and it has none");
          // A noise note carries no frequencies; otherwise 'x' repeats the full chord of the
          // voice.
          n.hz = noise ? std::vector<double>{} : own;
        } else if (noise) {
          return fail("a noise voice plays 'x' and 'r', not '" + std::string(pitches) + "'");
        } else {
          size_t p = 0;
          // The <= matters: for "c4+" the last round starts at the end of the text and hands an
          // empty name to pitch(), instead of silently dropping the part after the plus. For
          // "c4+e4" p goes 0, 3, 6 and stops.
          while (p <= pitches.size()) {
            size_t plus = pitches.find('+', p);
            if (plus == std::string_view::npos) plus = pitches.size();
            double hz = 0;
            if (!pitch(std::string(pitches.substr(p, plus - p)), rate, hz)) return false;
            n.hz.push_back(hz);
            p = plus + 1;
          }
        }
        // Tested before adding, so exactly kMaxNotes are allowed. A chord counts as one note and
        // rests do not count; this bounds what a large repeat can build.
        if (out.size() >= kMaxNotes) return fail("the melody has too many notes");
        out.push_back(std::move(n));
      }
    }
    if (out.empty()) return fail("the melody plays no note");
    return true;
  }

  // Fills `v` in an order that matters: the wave first, because noise changes which pitches are
  // allowed, then the voice's own pitches, which the sweep and the melody both build on. Keys left
  // out keep the values SynthVoice starts with.
  bool voice(const toml::table& t, const SynthScore& score, double tempo, SynthVoice& v) {
    if (!keysKnown(t, kVoiceKeys)) return false;
    std::string wave, edge = "band-limited", sweep = "exponential", notes;
    if (!t.get("wave")) return fail("wave is missing (sine, square, triangle, saw or noise)");
    if (!text(t, "wave", wave) || !text(t, "edge", edge) || !text(t, "sweep", sweep) || !text(t, "notes", notes))
      return false;
    if (wave == "sine") v.wave = SynthWave::kSine;
    else if (wave == "square") v.wave = SynthWave::kSquare;
    else if (wave == "triangle") v.wave = SynthWave::kTriangle;
    else if (wave == "saw") v.wave = SynthWave::kSaw;
    else if (wave == "noise") v.wave = SynthWave::kNoise;
    else return fail("unknown wave '" + wave + "' (sine, square, triangle, saw or noise)");
    const bool noise = v.wave == SynthWave::kNoise;
    if (edge != "band-limited" && edge != "soft") return fail("edge must be band-limited or soft");
    v.softEdge = edge == "soft";
    if (sweep != "exponential" && sweep != "linear") return fail("sweep must be exponential or linear");
    v.sweepLinear = sweep == "linear";

    const double rate = score.rate;
    SynthEnvelope& e = v.envelope;
    double seed = 1;
    if (!number(t, "duty", 0.05, 0.95, v.duty) || !number(t, "gain", 0, 16, v.gain) ||
        !number(t, "attack", 0, 60, e.attack) || !number(t, "decay", 0, 60, e.decay) ||
        !number(t, "sustain", 0, 1, e.sustain) || !number(t, "release", 0, 60, e.release) ||
        !number(t, "vibrato_rate", 0, 50, v.vibratoRate) || !number(t, "vibrato_depth", -12, 12, v.vibratoDepth) ||
        !number(t, "fm_ratio", 0, 32, v.fmRatio) || !number(t, "fm_index", 0, 50, v.fmIndex) ||
        !number(t, "lowpass", 0, 48000, v.lowpass) || !number(t, "highpass", 0, 48000, v.highpass) ||
        !number(t, "sweep_time", 0, 600, v.sweepTime) || !number(t, "seed", 1, 4294967295.0, seed))
      return false;
    // The range check above keeps the value within 32 bits; a fraction is cut off, so 2.7 becomes
    // 2.
    v.seed = uint32_t(seed);
    // An fm_index of 0 passes for every wave, as it is the same as asking for none.
    if (v.fmIndex > 0 && v.wave != SynthWave::kSine) return fail("fm_index is for sine voices");
    if (v.fmIndex > 0 && v.fmRatio <= 0) return fail("fm_index needs an fm_ratio above 0");

    std::vector<double> own;
    if (!ownPitches(t, rate, own)) return false;
    if (noise && !own.empty()) return fail("a noise voice has no pitch");

    // The sweep: to a pitch, or a glide in semitones.
    if ((t.get("to") || t.get("to_hz")) && t.get("glide")) return fail("give to or glide, not both");
    if (t.get("to") || t.get("to_hz")) {
      if (own.empty()) return fail("a sweep needs the pitch it starts from (note, hz or chord)");
      double to = 0;
      std::string name;
      if (t.get("to") && t.get("to_hz")) return fail("give to or to_hz, not both");
      if (t.get("to") && (!text(t, "to", name) || !pitch(name, rate, to))) return false;
      if (t.get("to_hz") && (!number(t, "to_hz", 0, 20000, to, true) || !checkPitch(to, rate))) return false;
      // The sweep is kept as a ratio, measured from the first pitch of a chord: from 440 Hz to 880
      // Hz gives 2. The order of the names in a chord therefore matters here.
      v.sweepRatio = to / own.front();
    } else if (t.get("glide")) {
      double glide = 0;
      if (!number(t, "glide", -96, 96, glide)) return false;
      // Twelve semitones double the frequency, so 12 gives 2 and -12 gives 0.5. Being relative, a
      // glide needs no pitch of the voice's own and can go with a melody.
      v.sweepRatio = std::pow(2.0, glide / 12.0);
    }

    // When: start in seconds, or beat at the tempo.
    double start = 0, beat = 0;
    if (t.get("start") && t.get("beat")) return fail("give start or beat, not both");
    if (!number(t, "start", 0, 600, start) || !number(t, "beat", 0, 100000, beat)) return false;
    if (t.get("beat")) {
      // Zero means that no tempo was given, because score() refuses a written 0.
      if (tempo <= 0) return fail("beat needs the score's tempo");
      // Beats count from 0, so beat 4 at tempo 120 starts at 2 seconds.
      start = beat * 60.0 / tempo;
    }

    // An empty notes text still comes this way, so melody() refuses it as playing nothing instead
    // of the voice being read as a single held note.
    if (!notes.empty() || t.get("notes")) {
      if (t.get("length")) return fail("a melody takes its length from its notes: give notes or length");
      if (tempo <= 0) return fail("a melody needs the score's tempo");
      double gate = 0.9, repeat = 1;
      if (!number(t, "gate", 0, 1, gate, true) || !number(t, "repeat", 1, 10000, repeat)) return false;
      if (repeat != std::floor(repeat)) return fail("repeat must be a whole number");
      return melody(notes, own, noise, rate, tempo, start, gate, int64_t(repeat), v.notes);
    }
    if (!noise && own.empty()) return fail("a voice needs a pitch: note, hz or chord (or notes)");
    // Asked for here because number() accepts a missing key.
    if (!t.get("length")) return fail("length is missing (seconds the note is held)");
    SynthNote n;
    // A chord is one note with several frequencies, all sharing the same start and length.
    n.hz = own;
    n.start = start;
    if (!number(t, "length", 0, 600, n.held, true)) return false;
    v.notes.push_back(std::move(n));
    return true;
  }

  // The tempo is not stored in the score; it only turns beats into seconds, here and in voice().
  // The rate has to be set before the voices are read, since their pitches are checked against it.
  bool score(const toml::table& t, SynthScore& s) {
    if (!keysKnown(t, kScoreKeys)) return false;
    double rate = 22050, tempo = 0, beats = 0;
    bool loop = t["loop"].value<bool>().value_or(false);
    if (t.get("loop") && !t["loop"].is_boolean()) return fail("loop must be true or false");
    if (!number(t, "rate", 8000, 48000, rate) || !number(t, "tempo", 0, 1000, tempo, true) ||
        !number(t, "length", 0, 600, s.length, true) || !number(t, "beats", 0, 100000, beats, true) ||
        !number(t, "peak", 0, 1, s.peak, true) || !number(t, "gain_db", -96, 24, s.gainDb) ||
        !number(t, "ceiling", 0, 1, s.ceiling, true) || !number(t, "lowpass", 0, 48000, s.lowpass) ||
        !number(t, "fade_in", 0, 10, s.fadeIn) || !number(t, "fade_out", 0, 10, s.fadeOut))
      return false;
    if (rate != std::floor(rate)) return fail("rate must be a whole number");
    s.rate = uint32_t(rate);
    s.loop = loop;
    if (t.get("peak") && t.get("gain_db")) return fail("give peak or gain_db, not both");
    // It is the presence of gain_db that switches normalising off, so gain_db = 0 does so too.
    s.normalise = !t.get("gain_db");
    if (t.get("length") && t.get("beats")) return fail("give length or beats, not both");
    if (t.get("beats")) {
      if (tempo <= 0) return fail("beats needs a tempo");
      // At tempo 120, 8 beats make 4 seconds.
      s.length = beats * 60.0 / tempo;
    }
    if (s.loop && s.length <= 0) return fail("a loop needs a length (or beats)");
    const toml::array* voices = t["voice"].as_array();
    if (!voices || voices->empty()) return fail("a score needs at least one [[score.voice]]");
    // Each voice builds its prefix from this copy; adding to `where` itself would pile up the
    // earlier voices' numbers.
    const std::string scoreWhere = where;
    for (size_t i = 0; i < voices->size(); i++) {
      const toml::table* vt = (*voices)[i].as_table();
      where = scoreWhere + "voice " + std::to_string(i + 1) + ": ";
      if (!vt) return fail("must be a table");
      SynthVoice v;
      if (!voice(*vt, s, tempo, v)) return false;
      s.voices.push_back(std::move(v));
    }
    where = scoreWhere;
    return true;
  }
};

}  // namespace

// Success means every score in the text was read. On failure `out` may already hold the scores
// before the bad one, so callers must go by the status.
KRStatus parseScores(std::string_view text, const std::string& origin, std::vector<SynthScore>* out,
                     std::string* error) {
  out->clear();
  toml::table root;
  try {
    // The parser reports broken TOML by throwing; it is caught here so that callers see only a
    // status and a message.
    root = toml::parse(text, origin);
  } catch (const toml::parse_error& e) {
    if (error) {
      *error = origin + ": " + std::string(e.description());
      if (e.source().begin) *error += " (line " + std::to_string(e.source().begin.line) + ")";
    }
    return kKRErrGeneral;
  }
  Reader r{origin + ": ", error};
  for (const auto& [key, value] : root) {
    if (key.str() != "score") {
      r.fail("unknown key '" + std::string(key.str()) + "' (a score file holds [[score]] tables)");
      return kKRErrGeneral;
    }
  }
  const toml::array* scores = root["score"].as_array();
  if (!scores || scores->empty()) {
    r.fail("no [[score]] in the file");
    return kKRErrGeneral;
  }
  std::set<std::string> names;
  for (size_t i = 0; i < scores->size(); i++) {
    const toml::table* t = (*scores)[i].as_table();
    SynthScore s;
    if (t) r.text(*t, "name", s.name);
    // The name is read before the other keys so that it can stand in the prefix; a score without
    // one is known by its number, counted from 1.
    r.where = origin + ": score " + (s.name.empty() ? std::to_string(i + 1) : "'" + s.name + "'") + ": ";
    if (!t) {
      r.fail("must be a table");
      return kKRErrGeneral;
    }
    if (scores->size() > 1 && s.name.empty()) {
      r.fail("a file of several scores names each one (name = \"...\")");
      return kKRErrGeneral;
    }
    // Unnamed scores cannot clash here, since an empty name gets this far only when the file has a
    // single score.
    if (!names.insert(s.name).second) {
      r.fail("the name is given twice");
      return kKRErrGeneral;
    }
    if (!r.score(*t, s)) return kKRErrGeneral;
    out->push_back(std::move(s));
  }
  return kKROk;
}

// Reads and checks the whole file before choosing, so a mistake in one score also stops the others
// from being rendered.
KRStatus synthesiseScoreFile(const std::string& path, const std::string& name, PcmAudio* out,
                             std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open " + path;
    return kKRErrGeneral;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 24)) text.append(buf, n);
  // The loop gives up at 16 MiB and may leave text unread. The same size test here turns that into
  // an error, so a cut-off file is never parsed.
  const bool bad = std::ferror(f) != 0 || text.size() >= (1u << 24);
  std::fclose(f);
  if (bad) {
    if (error) *error = "cannot read " + path;
    return kKRErrGeneral;
  }
  std::vector<SynthScore> scores;
  if (parseScores(text, path, &scores, error) != kKROk) return kKRErrGeneral;
  const SynthScore* chosen = nullptr;
  std::string names;
  for (const SynthScore& s : scores) {
    // An empty name picks the only score of a file, whatever it is called. Names are unique after
    // parseScores(), so no later score can replace a match.
    if (s.name == name || (name.empty() && scores.size() == 1)) chosen = &s;
    names += (names.empty() ? "" : ", ") + s.name;
  }
  if (!chosen) {
    if (error)
      *error = path + (name.empty() ? ": holds several scores; name one of " : ": has no score '" + name + "' (it has ") +
               names + (name.empty() ? "" : ")");
    return kKRErrGeneral;
  }
  if (renderScore(*chosen, out, error) != kKROk) {
    if (error) *error = path + ": score '" + chosen->name + "': " + *error;
    return kKRErrGeneral;
  }
  return kKROk;
}

}  // namespace vtdata
