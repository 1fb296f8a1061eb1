// The song players on outside data: every input is loaded as an S3M and as
// an IT song, and a song that loads is played for a few seconds of output
// on a bare mixer, so every row, effect and envelope the data can reach is
// run and every sample it points at is mixed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/au_mixer.h"
#include "audio/au_song.h"
#include "audio/au_song_player.h"

namespace {

void play(AuSong& song, const uint8_t* data, size_t size) {
  if (song.loadFromMemory(data, uint32_t(size)) != 0) return;
  AuMixer mixer;
  mixer.setOutputRate(22050);
  mixer.setStereo(true);
  mixer.setChannelCount(4);
  std::unique_ptr<AuSongPlayer> player = song.createPlayer();
  if (!player) return;
  player->setReservedChannelCount(4);
  player->setSong(&song);
  player->attachMixer(&mixer);
  std::vector<int16_t> buf(2 * 2048);
  for (int i = 0; i < 40; ++i) mixer.render(buf.data(), 2048);
  player->setSong(nullptr);
  player.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  {
    AuScreamTrackerSong s3m;
    play(s3m, data, size);
  }
  {
    AuImpulseTrackerSong it;
    play(it, data, size);
  }
  return 0;
}
