// Ogg Vorbis through libvorbisfile: opens a whole file (refusing one cut short), decodes float frames,
// mixes more than two channels down to mono, skips holes and reports any other decoding error.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bass/internal.h"

namespace plat::bass {
namespace {

size_t ReadCb(void* out, size_t size, size_t count, void* src) {
  if (size == 0) return 0;
  return static_cast<ByteSource*>(src)->Read(out, size * count) / size;
}
int SeekCb(void* src, ogg_int64_t offset, int whence) {
  return static_cast<ByteSource*>(src)->Seek(offset, whence) ? 0 : -1;
}
long TellCb(void* src) { return (long)static_cast<ByteSource*>(src)->Tell(); }

constexpr ov_callbacks kCallbacks = {ReadCb, SeekCb, nullptr, TellCb};

// A whole Ogg file ends exactly at the end of a complete page flagged as the end of the stream.
bool EndsWithLastPage(ByteSource& src) {
  constexpr int64_t kMaxPage = 27 + 255 + 255 * 255;
  int64_t size = src.Size();
  int64_t n = std::min(size, kMaxPage);
  std::vector<unsigned char> tail((size_t)n);
  if (!src.Seek(size - n, SEEK_SET) || src.Read(tail.data(), (size_t)n) != (size_t)n) return false;
  src.Seek(0, SEEK_SET);
  for (int64_t p = n - 27; p >= 0; --p) {
    const unsigned char* h = tail.data() + p;
    if (memcmp(h, "OggS", 4) != 0) continue;
    int segments = h[26];
    if (p + 27 + segments > n) continue;
    int64_t body = 0;
    for (int i = 0; i < segments; ++i) body += h[27 + i];
    if (p + 27 + segments + body == n) return (h[5] & 4) != 0;
  }
  return false;
}

class VorbisDecoder : public Decoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&vf_);
  }

  bool Open() {
    if (!EndsWithLastPage(*bytes_)) return false;
    if (ov_open_callbacks(bytes_.get(), &vf_, nullptr, 0, kCallbacks) != 0) return false;
    open_ = true;
    vorbis_info* vi = ov_info(&vf_, -1);
    if (!vi || vi->channels < 1 || vi->rate < 1 || vi->rate > (long)kMaxSourceRate) return false;
    rate = (DWORD)vi->rate;
    chans = vi->channels == 2 ? 2 : 1;
    ogg_int64_t total = ov_pcm_total(&vf_, -1);
    if (total < 0) return false;
    length = (QWORD)total;
    ctype = BASS_CTYPE_STREAM_OGG;
    return true;
  }

  long Read(float* out, long frames) override {
    int holes = 0;
    for (;;) {
      float** pcm = nullptr;
      int link = 0;
      long got = ov_read_float(&vf_, &pcm, (int)std::min<long>(frames, 4096), &link);
      if (got == OV_HOLE && ++holes < 64) continue;  // a gap in the data: go on after it
      if (got <= 0) return got == 0 ? 0 : -1;
      vorbis_info* vi = ov_info(&vf_, link);
      int in = vi ? vi->channels : 0;
      if (in < 1) return -1;
      for (long i = 0; i < got; ++i) {
        if ((int)chans == 2 && in == 2) {
          out[2 * i] = pcm[0][i];
          out[2 * i + 1] = pcm[1][i];
        } else {
          float sum = 0;
          for (int c = 0; c < in; ++c) sum += pcm[c][i];
          float v = sum / (float)in;
          for (DWORD c = 0; c < chans; ++c) out[chans * i + c] = v;
        }
      }
      Sanitize(out, (size_t)got * chans);
      return got;
    }
  }

  bool Seek(QWORD frame) override { return ov_pcm_seek(&vf_, (ogg_int64_t)frame) == 0; }

 private:
  std::unique_ptr<ByteSource> bytes_;
  OggVorbis_File vf_{};
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbis(std::unique_ptr<ByteSource> bytes) {
  if (!bytes) return nullptr;
  auto d = std::make_unique<VorbisDecoder>(std::move(bytes));
  if (!d->Open()) return nullptr;
  return d;
}

}  // namespace plat::bass
