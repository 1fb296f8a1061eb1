// Scores in the data tool's build and its `synth` command, and the data
// set's sound file: every sample the game plays is there, playable through
// the program's own loader and mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/au_sample.h"
#include "platform/sound/kr_sound.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "support/temp_dir.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_build.h"
#include "tools/vtdata/vtdata_sound.h"
#include "tools/vtdata/vtdata_synth.h"

namespace {

using vtdata::PcmAudio;

const char kTwoScores[] =
    "[[score]]\nname = \"ding\"\n[[score.voice]]\nwave = \"sine\"\nnote = \"E6\"\nlength = 0.1\n"
    "decay = 0.1\nsustain = 0\n"
    "[[score]]\nname = \"tune\"\ntempo = 120\nbeats = 4\nloop = true\n[[score.voice]]\nwave = \"triangle\"\n"
    "notes = \"C5:1/4 E5 G5 C6\"\nrelease = 0.2\n";

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

PcmAudio rendered(const char* name) {
  std::vector<vtdata::SynthScore> scores;
  std::string error;
  EXPECT_EQ(vtdata::parseScores(kTwoScores, "scores.toml", &scores, &error), kKROk) << error;
  PcmAudio out;
  for (const vtdata::SynthScore& s : scores)
    if (s.name == name) {
      EXPECT_EQ(vtdata::renderScore(s, &out, &error), kKROk) << error;
    }
  return out;
}

std::vector<uint8_t> resourceBytes(const std::string& pdb, uint32_t type, uint16_t id) {
  CKRResourceManager& m = KRGetResourceManager();
  m.clear();
  m.addSource(CKRResourceSourcePDB::fromPath(pdb, false));
  std::vector<uint8_t> bytes;
  if (KRResource* r = m.getResource(type, id)) {
    if (const uint8_t* p = KRGetResourceData(r)) bytes.assign(p, p + r->size);
    KRFreeResource(r);
  }
  m.clear();
  return bytes;
}

int runTool(std::vector<std::string> args) {
  args.insert(args.begin(), "vtdata");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return vtdata::run(int(argv.size()), argv.data());
}

TEST(SynthBuild, SoundEntriesTakeScores) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  writeText(dir.file("scores.toml"), kTwoScores);
  const std::string head = "name = \"Sounds\"\ncreator = \"KRZP\"\n";
  writeText(dir.file("sounds.toml"), head +
                                         "[[sound]]\nid = 4001\nscore = \"scores.toml\"\nname = \"ding\"\n"
                                         "[[sound]]\nid = 4005\nscore = \"scores.toml\"\nname = \"tune\"\n"
                                         "kind = \"OGGV\"\n");
  std::string error;
  ASSERT_EQ(vtdata::buildDataFile(dir.file("sounds.toml"), dir.file("Sounds.pdb"), error), kKROk) << error;

  // The WAVE holds exactly what the synthesiser made.
  std::vector<uint8_t> wave = resourceBytes(dir.file("Sounds.pdb"), KRFourCC("WAVE"), 4001);
  PcmAudio back;
  ASSERT_EQ(vtdata::readWav(wave.data(), uint32_t(wave.size()), &back, &error), kKROk) << error;
  PcmAudio ding = rendered("ding");
  EXPECT_EQ(back.rate, 22050u);
  EXPECT_EQ(back.samples, ding.samples);
  // The loop plays as Ogg Vorbis to exactly its length: 4 beats at 120.
  std::vector<int16_t> stereo;
  ASSERT_EQ(vtdata::renderSoundResource(dir.file("Sounds.pdb"), 4005, &stereo, &error), kKROk) << error;
  EXPECT_EQ(stereo.size(), 2u * 22050 * 2);

  const struct {
    std::string entry;
    const char* says;
  } bad[] = {
      {"id = 4001\nscore = \"scores.toml\"\n", "holds several scores; name one of ding, tune"},
      {"id = 4001\nscore = \"scores.toml\"\nname = \"dong\"\n", "has no score 'dong' (it has ding, tune)"},
      {"id = 4001\nscore = \"missing.toml\"\n", "cannot open"},
      {"id = 4001\nscore = \"broken.toml\"\n", "broken.toml: score 1: voice 1: unknown wave 'buzz'"},
      {"id = 4001\n", "sound.wav or sound.score must name the sound's source"},
  };
  writeText(dir.file("broken.toml"), "[[score]]\n[[score.voice]]\nwave = \"buzz\"\nhz = 100\nlength = 1\n");
  for (const auto& c : bad) {
    writeText(dir.file("bad.toml"), head + "[[sound]]\n" + c.entry);
    error.clear();
    EXPECT_EQ(vtdata::buildDataFile(dir.file("bad.toml"), dir.file("Sounds.pdb"), error), kKRErrGeneral) << c.entry;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(SynthBuild, SynthCommandWritesTheScoreAsAWav) {
  TempDir dir;
  writeText(dir.file("scores.toml"), kTwoScores);
  ASSERT_EQ(runTool({"synth", dir.file("scores.toml"), dir.file("ding.wav"), "ding"}), 0);
  PcmAudio back;
  std::string error;
  ASSERT_EQ(vtdata::readWavFile(dir.file("ding.wav"), &back, &error), kKROk) << error;
  EXPECT_EQ(back.rate, 22050u);
  EXPECT_EQ(back.samples, rendered("ding").samples);

  EXPECT_EQ(runTool({"synth", dir.file("scores.toml")}), 2);
  EXPECT_EQ(runTool({"synth", dir.file("scores.toml"), dir.file("x.wav")}), 1);  // which score?
  EXPECT_EQ(runTool({"synth", dir.file("none.toml"), dir.file("x.wav")}), 1);
  EXPECT_EQ(runTool({"synth", dir.file("scores.toml"), dir.path() + "/no/such/x.wav", "ding"}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.wav")));
}

// --- The data set's sounds ---

const std::string kSoundsFile = std::string(VANTELO_BUILD_DIR) + "/data/Vantelo-Sounds.pdb";

struct GameSound {
  uint16_t id;
  double shortest, longest;  // seconds
};
// Every sample the game plays, with the time it may take: the chime has
// died away before the next tile lights (0.8 s later), the peg tick before
// the next peg, and the music loops are whole bars.
const GameSound kGameSounds[] = {
    {4000, 0.6, 2.0},    // bankrupt
    {4001, 0.3, 0.8},    // a tile lights
    {4002, 0.3, 1.5},    // no vowel left
    {4003, 0.2, 1.0},    // not on the board, a wrong solution
    {4004, 0.3, 1.5},    // lose a turn
    {4005, 16.0, 16.0},  // title music: 8 bars at 120
    {4006, 14.545, 14.546},  // travel music: 8 bars at 132
    {4007, 0.4, 1.5},    // play begins
    {4008, 1.0, 4.0},    // round won
    {4013, 0.01, 0.05},  // a peg of the wheel
};

TEST(DataSetSounds, HoldsEverySampleTheGamePlays) {
  ASSERT_TRUE(std::filesystem::exists(kSoundsFile)) << kSoundsFile;
  CKRResourceManager& m = KRGetResourceManager();
  m.clear();
  m.addSource(CKRResourceSourcePDB::fromPath(kSoundsFile, false));
  for (const GameSound& s : kGameSounds) {
    KRSample sample;
    ASSERT_EQ(_LoadSample(&sample, s.id), kKROk) << s.id;
    ASSERT_NE(sample.data, nullptr);
    const bool music = s.id == 4005 || s.id == 4006;
    EXPECT_EQ(sample.data->kind(), music ? kKRSampleOgg : kKRSamplePcm) << s.id;
    if (!music) {
      EXPECT_EQ(sample.data->rate(), 22050) << s.id;
      EXPECT_EQ(sample.data->bits(), 16) << s.id;
    }
  }
  m.clear();
}

TEST(DataSetSounds, EachPlaysCleanlyThroughTheProgramsMixer) {
  ASSERT_TRUE(std::filesystem::exists(kSoundsFile)) << kSoundsFile;
  for (const GameSound& s : kGameSounds) {
    std::vector<int16_t> stereo;
    std::string error;
    ASSERT_EQ(vtdata::renderSoundResource(kSoundsFile, s.id, &stereo, &error), kKROk) << s.id << ": " << error;
    const size_t frames = stereo.size() / 2;
    EXPECT_GE(double(frames) / vtdata::kRenderRate, s.shortest - 1e-3) << s.id;
    EXPECT_LE(double(frames) / vtdata::kRenderRate, s.longest + 1e-3) << s.id;
    // The left channel: below full scale, no DC, a seamless loop or a start
    // and an end in silence.
    int peak = 0, largestStep = 0;
    double sum = 0;
    for (size_t i = 0; i < frames; i++) {
      const int x = stereo[2 * i];
      peak = std::max(peak, std::abs(x));
      sum += x;
      if (i) largestStep = std::max(largestStep, std::abs(x - stereo[2 * i - 2]));
    }
    EXPECT_LT(peak, 32000) << s.id;
    EXPECT_GT(peak, 3000) << s.id;
    EXPECT_LT(std::fabs(sum / double(frames)), 20.0) << s.id;
    const int seam = std::abs(stereo[0] - stereo[2 * (frames - 1)]);
    if (s.id == 4005 || s.id == 4006) {
      EXPECT_LT(seam, largestStep / 8) << s.id;
    } else {
      EXPECT_LE(std::abs(stereo[0]), 8) << s.id;
      EXPECT_LE(std::abs(stereo[2 * (frames - 1)]), 8) << s.id;
    }
  }
}

}  // namespace
