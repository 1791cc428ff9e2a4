// Writes small Ogg Vorbis files at run time (libvorbisenc), so the tests load real files through the
// same road as the game's sounds and music.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace audiotest {

// A sine of `hz` at half scale, `seconds` long, mono or stereo; false when encoding fails.
inline bool WriteOggTone(const std::string& path, long rate, int chans, float hz, float seconds) {
  // Opened before any encoder state exists, so the early return has nothing to clean up.
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  // When the encoder refuses the settings, the whole encoding block is skipped; the file is still
  // closed and the function returns false.
  bool ok = vorbis_encode_init_vbr(&info, chans, rate, 0.4f) == 0;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  ogg_page page;
  ogg_packet packet;
  if (ok) {
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Vorbis wants its three headers first and in this order, and the audio starting on a fresh
    // page, so the pages are flushed here even if part full.
    while (ogg_stream_flush(&stream, &page)) {
      std::fwrite(page.header, 1, page.header_len, out);
      std::fwrite(page.body, 1, page.body_len, out);
    }
    const long total = static_cast<long>(rate * seconds);
    long written = 0;
    bool eos = false;
    while (!eos) {
      // Up to 1024 frames a round: 0.3 seconds at 22050 Hz is 6615 frames, six full rounds and one
      // of 471. The round after that has n at 0.
      const long n = total - written < 1024 ? total - written : 1024;
      if (n > 0) {
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
          // The phase counts from the start of the file through written + i, so the sine has no
          // jump between rounds.
          const float s = 0.5f * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(written + i) / rate);
          for (int c = 0; c < chans; ++c) buffer[c][i] = s;
        }
        written += n;
      }
      // A count of 0 tells the encoder that the input has ended, and it then marks its last packet
      // as the end of the stream.
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
          ogg_stream_packetin(&stream, &packet);
          while (!eos && ogg_stream_pageout(&stream, &page)) {
            std::fwrite(page.header, 1, page.header_len, out);
            std::fwrite(page.body, 1, page.body_len, out);
            eos = ogg_page_eos(&page) != 0;
          }
        }
      }
      // Writes out whatever is still held once the input has ended, and sets eos so that the loop
      // finishes in any case.
      if (n == 0 && !eos) {
        while (ogg_stream_flush(&stream, &page)) {
          std::fwrite(page.header, 1, page.header_len, out);
          std::fwrite(page.body, 1, page.body_len, out);
          eos = eos || ogg_page_eos(&page) != 0;
        }
        eos = true;
      }
    }
    // The block and the encoder state refer to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
  }
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // fclose stands first so that the file is closed even when ok is false; it also reports buffered
  // data that could not be written.
  return std::fclose(out) == 0 && ok;
}

}  // namespace audiotest
