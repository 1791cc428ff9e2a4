// Shared pieces of the audio stand-in's tests (see fixture.h).
#include "fixture.h"

#include "support/files.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace basstest {

std::vector<float> Tone(double hz, DWORD frames, DWORD rate, DWORD chans, float amp) {
  std::vector<float> v(frames * chans);
  // Both channels of a frame get the same value. At 441 Hz and 44100 Hz a cycle takes 100 frames,
  // so 1000 frames hold ten whole cycles and can loop without a step.
  for (DWORD i = 0; i < frames; ++i)
    for (DWORD c = 0; c < chans; ++c) v[i * chans + c] = amp * (float)std::sin(2.0 * M_PI * hz * i / rate);
  return v;
}

// A failed write is recorded as a test failure, but the path is returned all the same.
std::string WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::string path = std::string(VQ_TEST_OUT_DIR) + "/" + name;
  EXPECT_TRUE(vqtest::WriteBytes(path, bytes)) << path;
  return path;
}

// Encodes into memory and writes the file in one go at the end. The input length must be a
// multiple of chans, since the frame count is a plain division.
std::string WriteOgg(const std::string& name, const std::vector<float>& pcm, DWORD rate, DWORD chans) {
  std::vector<unsigned char> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, (long)chans, (long)rate, 0.6f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  // Copies the page at once, because its pointers lead into the stream's own memory and hold only
  // until the next call on that stream.
  auto put = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet h[3];
  vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
  for (ogg_packet& p : h) ogg_stream_packetin(&os, &p);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put(page);
  size_t frames = pcm.size() / chans, at = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      // Reached when all frames are in, or straight away for empty input. The zero count makes the
      // encoder finish and mark its last packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, (int)n);
      for (size_t i = 0; i < n; ++i)
        for (DWORD c = 0; c < chans; ++c) buf[c][i] = pcm[(at + i) * chans + c];
      vorbis_analysis_wrote(&vd, (int)n);
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Once the last packet is in, ogg_stream_pageout also hands over a part-full page, so the
        // end mark arrives here without a flush.
        while (ogg_stream_pageout(&os, &page)) {
          put(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteBytes(name, out);
}

std::vector<unsigned char> TinyModule() {
  // 1084 bytes of header are 20 of title, 31 samples of 30 bytes, 2 of song length and restart,
  // 128 of orders and 4 of tag. The 1024 are one pattern: 64 rows of 4 channels with 4 bytes each.
  std::vector<unsigned char> m(1084 + 1024, 0);
  std::memcpy(m.data(), "tiny", 4);
  // Sample 1: 64 words of a square wave, full volume, looping over all of it.
  unsigned char* s = m.data() + 20;
  std::memcpy(s, "square", 6);
  // Big-endian, so 32 words or 64 bytes, the amount of sample data appended at the end.
  s[22] = 0, s[23] = 32;  // length in words
  s[25] = 64;             // volume
  s[26] = 0, s[27] = 0;   // loop start
  s[28] = 0, s[29] = 32;  // loop length in words
  for (int i = 1; i < 31; ++i) m[20 + 30 * i + 29] = 1;  // empty samples: loop length 1
  // Offset 950 is 20 + 31 * 30. The orders that follow stay zero, so the song plays pattern 0.
  m[950] = 1;    // song length: one order
  m[951] = 127;  // restart
  std::memcpy(m.data() + 1080, "M.K.", 4);
  // Pattern 0, row 0, channel 0: sample 1, period 428 (C-2).
  unsigned char* cell = m.data() + 1084;
  // The period's low twelve bits are 0x1AC, which is 428. The sample number is split over the top
  // halves of bytes 0 and 2, here 0 and 1.
  cell[0] = 0x01, cell[1] = 0xAC, cell[2] = 0x10, cell[3] = 0x00;
  // Signed bytes: 0x60 is 96 and 0xA0 is -96, half a cycle of each.
  for (int i = 0; i < 64; ++i) m.push_back(i < 32 ? 0x60 : 0xA0);
  return m;
}

// For interleaved stereo, a stride of 2 with offset 0 or 1 measures the left or the right side.
// With nothing to look at the result is 0.
float Peak(const std::vector<float>& v, size_t offset, size_t stride) {
  float p = 0;
  for (size_t i = offset; i < v.size(); i += stride) p = std::max(p, std::fabs(v[i]));
  return p;
}

}  // namespace basstest
