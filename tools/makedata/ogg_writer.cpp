// Encodes a sound as Ogg Vorbis (libvorbisenc, quality-based VBR) at 44,100 Hz with a
// fixed stream serial number and no tags beyond the encoder's own, so the same samples always give the
// same bytes.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "makedata.h"

namespace md {

namespace {

// Owns the file handle: the constructor throws if it cannot open the file, and the destructor
// closes a handle that Close has not taken, so an exception in mid-encoding does not leak it.
class OggFile {
 public:
  explicit OggFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("cannot create " + path);
  }
  ~OggFile() {
    if (file_) std::fclose(file_);
  }
  void Write(const ogg_page& page) {
    if (std::fwrite(page.header, 1, page.header_len, file_) != static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, page.body_len, file_) != static_cast<size_t>(page.body_len)) {
      throw std::runtime_error("cannot write " + path_);
    }
  }
  // Closing flushes buffered bytes, so a full disk may show up only here. The handle is nulled
  // before the throw, or the destructor would close it a second time.
  void Close() {
    const int r = std::fclose(file_);
    file_ = nullptr;
    if (r != 0) throw std::runtime_error("cannot write " + path_);
  }

 private:
  std::string path_;
  FILE* file_;
};

// The encoder's state, released on every path.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // These flags tell the destructor which parts were set up, since WriteOgg can throw before the
  // analysis and stream states exist.
  bool analysing = false;
  bool streaming = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  // The info goes last because the dsp state points to it.
  ~Encoder() {
    if (streaming) ogg_stream_clear(&stream);
    if (analysing) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

}  // namespace

void WriteOgg(const std::string& path, const Sound& sound, float quality, std::uint32_t serial) {
  constexpr int kRate = 44100;
  constexpr long kChunk = 1024;
  OggFile file(path);
  Encoder enc;
  if (vorbis_encode_init_vbr(&enc.info, sound.channels, kRate, quality) != 0) {
    throw std::runtime_error("vorbis encoder refused the settings for " + path);
  }
  vorbis_analysis_init(&enc.dsp, &enc.info);
  vorbis_block_init(&enc.dsp, &enc.block);
  enc.analysing = true;
  ogg_stream_init(&enc.stream, static_cast<int>(serial));
  enc.streaming = true;

  ogg_packet header, commentHeader, codeHeader;
  // Vorbis wants these three headers first, in this order, and the audio on a fresh page, hence
  // the flush instead of a pageout.
  vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&enc.stream, &header);
  ogg_stream_packetin(&enc.stream, &commentHeader);
  ogg_stream_packetin(&enc.stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&enc.stream, &page) != 0) file.Write(page);

  // The sample count covers all channels: a music layer's 2,822,400 floats make 1,411,200 stereo
  // frames.
  const long frames = static_cast<long>(sound.samples.size()) / sound.channels;
  long done = 0;
  bool ended = false;
  while (!ended) {
    // Those frames give 1,378 full chunks and one of 128; the next pass gets 0 and signals the
    // end.
    const long n = std::min(kChunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        for (int c = 0; c < sound.channels; ++c) buffer[c][i] = sound.samples[(done + i) * sound.channels + c];
      }
      vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&enc.dsp, 0);  // end of stream
    }
    // A chunk need not complete a block, and may complete several, so this drains whatever is
    // ready.
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
      vorbis_analysis(&enc.block, nullptr);
      vorbis_bitrate_addblock(&enc.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
        ogg_stream_packetin(&enc.stream, &packet);
        // Packets gather until a page is full; the end-of-stream packet forces out the last page,
        // which ends the outer loop.
        while (ogg_stream_pageout(&enc.stream, &page) != 0) {
          file.Write(page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // Guarantees that the loop stops after the end signal even if no end-of-stream page came out.
    if (n <= 0 && !ended) {
      // Everything is analysed; push out the last page.
      while (ogg_stream_flush(&enc.stream, &page) != 0) file.Write(page);
      ended = true;
    }
  }
  file.Close();
}

}  // namespace md
