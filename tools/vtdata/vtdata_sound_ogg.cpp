// "OGGV" sound resources: one-channel Ogg Vorbis streams made with the
// libvorbis encoder (under its private names).
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "tools/vtdata/vtdata_sound.h"
#include "tools/vtdata/vtdata_vorbisenc.h"

namespace vtdata {

namespace {

// A fixed stream serial number, so that the same source always gives the
// same bytes.
constexpr int kSerial = 0x56544F47;
// Samples go to the encoder in chunks of this size. It need not match a Vorbis block, since
// libvorbis buffers the input and cuts its own blocks from it.
constexpr int kBlockFrames = 1024;

// The page's header and body pointers refer to memory owned by the stream state, so the bytes are
// copied out before the next call on that stream.
void appendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

}  // namespace

// `out` is emptied first, so an early error return leaves no bytes in it; `error` may be null.
KRStatus writeOggResource(const PcmAudio& audio, float quality, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  if (audio.rate == 0 || audio.rate > 192000) {
    if (error) *error = "Ogg Vorbis resources need a rate from 1 to 192000 Hz";
    return kKRErrGeneral;
  }
  if (quality < -0.1f) quality = -0.1f;
  if (quality > 1.0f) quality = 1.0f;

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, long(audio.rate), quality) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "the Ogg Vorbis encoder does not take a rate of " + std::to_string(audio.rate) + " Hz";
    return kKRErrGeneral;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  if (vorbis_analysis_init(&vd, &vi) != 0) {
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (error) *error = "the Ogg Vorbis encoder could not start";
    return kKRErrGeneral;
  }
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kSerial);

  // Vorbis requires these three header packets first and in this order: identification, comments,
  // codebooks.
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // The headers end on a page of their own, so the audio starts on a fresh one.
  while (ogg_stream_flush(&os, &page) != 0) appendPage(page, out);

  size_t done = 0;
  bool finished = false;
  while (!finished) {
    // 2500 samples arrive as 1024, 1024 and 452, then a pass with n == 0 closes the stream. Empty
    // audio goes straight to that closing pass.
    size_t n = std::min<size_t>(kBlockFrames, audio.samples.size() - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; i++) buffer[0][i] = float(audio.samples[done + i]) / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    // One write may complete several blocks or none, so the encoder is drained before more samples
    // go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // With no packet passed here, the encoded data goes through the bitrate manager, and the
      // flush loop below collects the packets.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          appendPage(page, out);
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
    // If no end-of-stream page came out, whatever the stream still holds is flushed and the loop
    // is ended here, as no more input will follow.
    if (n == 0 && !finished) {
      while (ogg_stream_flush(&os, &page) != 0) appendPage(page, out);
      finished = true;
    }
  }

  // Teardown runs in reverse order of setup, because the block refers to the DSP state and the DSP
  // state to `vi`.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return kKROk;
}

}  // namespace vtdata
