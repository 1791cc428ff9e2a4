// Ogg Vorbis through libvorbisfile: opens a whole file (refusing one cut short or with codebooks the
// decoder cannot survive), decodes float frames, mixes more than two channels down to mono, skips holes
// and reports any other decoding error.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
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

// The third header packet (the setup header) of logical stream `serial`, looked for in the `limit`
// bytes from `offset` on; empty when there is none.
std::vector<unsigned char> SetupPacket(ByteSource& src, int64_t offset, int64_t limit, long serial) {
  std::vector<unsigned char> setup;
  if (!src.Seek(offset, SEEK_SET)) return setup;
  ogg_sync_state sync;
  ogg_stream_state stream;
  ogg_sync_init(&sync);
  ogg_stream_init(&stream, (int)serial);
  int packets = 0;
  for (bool more = true; more && setup.empty();) {
    ogg_page page;
    int got = ogg_sync_pageout(&sync, &page);
    if (got < 0) continue;  // skipped bytes before a page
    if (got == 0) {
      size_t want = (size_t)std::min<int64_t>(limit, 4096);
      char* buf = want > 0 ? ogg_sync_buffer(&sync, (long)want) : nullptr;
      size_t n = buf ? src.Read(buf, want) : 0;
      ogg_sync_wrote(&sync, (long)n);
      limit -= (int64_t)n;
      more = n > 0;
      continue;
    }
    if (ogg_page_serialno(&page) != (int)serial || ogg_stream_pagein(&stream, &page) != 0) continue;
    ogg_packet packet;
    int out;
    while (setup.empty() && (out = ogg_stream_packetout(&stream, &packet)) != 0) {
      if (out < 0) {
        more = false;  // a gap inside the headers
        break;
      }
      if (++packets == 3) setup.assign(packet.packet, packet.packet + packet.bytes);
    }
  }
  ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return setup;
}

int BitsOf(long v) {
  int bits = 0;
  for (; v > 0; v >>= 1) ++bits;
  return bits;
}

// The largest r with r^dim <= entries (dim >= 1).
long Lookup1Values(long entries, long dim) {
  long r = (long)std::floor(std::pow((double)entries, 1.0 / (double)dim)) + 1;
  for (;; --r) {
    if (r <= 1) return 1;
    long p = 1;
    long k = 0;
    for (; k < dim && p <= entries; ++k) p *= r;
    if (k == dim && p <= entries) return r;
  }
}

// Reads past `bits` bits; false when the packet ends first.
static_assert(sizeof(long) == 8, "a 32-bit field read by oggpack_read is never -1");
bool Skip(oggpack_buffer& pb, long long bits) {
  for (; bits > 0; bits -= 32)
    if (oggpack_read(&pb, (int)std::min<long long>(bits, 32)) < 0) return false;
  return true;
}

// Follows libvorbis's assignment of codewords to code lengths in entry order, to learn whether it will
// accept the lengths: an overpopulated or (with more than one entry) underpopulated tree is refused.
class CodeTree {
 public:
  bool Add(long length) {
    if (length < 1 || length > 32) return false;
    uint32_t entry = marker_[length];
    if (length < 32 && (entry >> length)) return false;  // overpopulated
    ++used_;
    for (long j = length; j > 0; --j) {
      if (marker_[j] & 1) {
        if (j == 1) ++marker_[1];
        else marker_[j] = marker_[j - 1] << 1;
        break;
      }
      ++marker_[j];
    }
    for (long j = length + 1; j < 33 && (marker_[j] >> 1) == entry; ++j) {
      entry = marker_[j];
      marker_[j] = marker_[j - 1] << 1;
    }
    return true;
  }
  bool Complete() const {
    if (used_ == 1) return true;  // one entry needs no bits
    for (int i = 1; i < 33; ++i)
      if (marker_[i] & (0xFFFFFFFFu >> (32 - i))) return false;
    return true;
  }

 private:
  uint32_t marker_[33] = {};
  long used_ = 0;
};

// Bits left to read in a packet.
long long BitsLeft(oggpack_buffer& pb, size_t bytes) { return (long long)bytes * 8 - oggpack_bits(&pb); }

// Length-ordered books give runs of equal lengths in increasing order, for which libvorbis's
// assignment is canonical: the lengths overfill the code space when their Kraft sum passes one, and
// leave it underfilled (refused unless there is a single entry) when it falls short. The sum is kept
// in units of 2^-32, so a book of millions of entries costs as little as its few header bits.
bool OrderedLengthsUsable(oggpack_buffer& pb, long entries) {
  constexpr uint64_t kFull = uint64_t(1) << 32;
  uint64_t sum = 0;
  long length = oggpack_read(&pb, 5) + 1;
  for (long e = 0; e < entries; ++length) {
    if (length < 1 || length > 32) return false;
    long n = oggpack_read(&pb, BitsOf(entries - e));
    if (n < 0 || n > entries - e) return false;
    sum += (uint64_t)n << (32 - length);
    if (sum > kFull) return false;
    e += n;
  }
  return entries == 1 || sum == kFull;
}

// libvorbis builds tables for every entry and value a header declares, and a compactly coded header of
// a few kilobytes can declare a billion. No encoder comes near these sums: the game's music, at a high
// quality, holds 11,693 entries and 63,414 values in all.
constexpr long long kMaxEntries = 1 << 18;
constexpr long long kMaxValues = 1 << 20;  // entries times dimensions

// The setup header's codebooks, walked as libvorbis unpacks them; false for a book it would refuse,
// fail to build or build half (see ChainUsable), and for books too large to be real. Each step reads
// header bits, or gives up when the header is too short for what a book declares, so the cost follows
// the packet's size.
bool CodebooksUsable(const std::vector<unsigned char>& setup) {
  if (setup.size() < 8 || setup[0] != 5 || std::memcmp(&setup[1], "vorbis", 6) != 0) return false;
  const size_t bytes = setup.size() - 7;
  oggpack_buffer pb;
  oggpack_readinit(&pb, const_cast<unsigned char*>(setup.data()) + 7, (int)bytes);
  long books = oggpack_read(&pb, 8) + 1;
  long long totalEntries = 0;
  long long totalValues = 0;
  for (long b = 0; b < books; ++b) {
    if (oggpack_read(&pb, 24) != 0x564342) return false;
    long dim = oggpack_read(&pb, 16);
    long entries = oggpack_read(&pb, 24);
    if (dim <= 0 || entries <= 0) return false;
    totalEntries += entries;
    totalValues += (long long)entries * dim;
    if (totalEntries > kMaxEntries || totalValues > kMaxValues) return false;
    long ordered = oggpack_read(&pb, 1);
    if (ordered < 0) return false;
    if (ordered == 0) {
      long sparse = oggpack_read(&pb, 1);
      if (sparse < 0 || BitsLeft(pb, bytes) < (long long)entries * (sparse ? 1 : 5)) return false;
      CodeTree tree;
      for (long e = 0; e < entries; ++e) {
        long used = sparse ? oggpack_read(&pb, 1) : 1;
        if (used < 0) return false;
        if (used && !tree.Add(oggpack_read(&pb, 5) + 1)) return false;
      }
      if (!tree.Complete()) return false;
    } else if (!OrderedLengthsUsable(pb, entries)) {
      return false;
    }
    long lookup = oggpack_read(&pb, 4);
    if (lookup == 1 || lookup == 2) {
      if (!Skip(pb, 64)) return false;  // the minimum and the delta
      long bits = oggpack_read(&pb, 4) + 1;
      if (bits <= 0 || oggpack_read(&pb, 1) < 0) return false;
      long long values = lookup == 1 ? Lookup1Values(entries, dim) : (long long)entries * dim;
      if (values * bits > BitsLeft(pb, bytes) || !Skip(pb, values * bits)) return false;
    } else if (lookup != 0) {
      return false;
    }
  }
  return true;
}

// Every Vorbis stream's setup header in the file, read from its pages in file order and checked; false
// as soon as one fails. libvorbisfile reads the headers of all the links of a chain while it opens the
// file, so they are checked before it sees any. The cost follows the file's bytes.
bool EverySetupUsable(ByteSource& src) {
  constexpr size_t kMaxPending = 64;  // streams whose headers are still coming
  struct Pending {
    ogg_stream_state stream;
    int packets;
  };
  std::vector<Pending> pending;
  const auto drop = [&](size_t i) {
    ogg_stream_clear(&pending[i].stream);
    pending.erase(pending.begin() + (long)i);
  };
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool usable = src.Seek(0, SEEK_SET);
  for (bool more = usable; more;) {
    ogg_page page;
    int got = ogg_sync_pageout(&sync, &page);
    if (got < 0) continue;  // skipped bytes before a page
    if (got == 0) {
      char* buf = ogg_sync_buffer(&sync, 4096);
      size_t n = buf ? src.Read(buf, 4096) : 0;
      ogg_sync_wrote(&sync, (long)n);
      more = n > 0;
      continue;
    }
    const int serial = ogg_page_serialno(&page);
    size_t i = 0;
    while (i < pending.size() && pending[i].stream.serialno != serial) ++i;
    if (ogg_page_bos(&page)) {
      if (i < pending.size()) drop(i);
      if (pending.size() == kMaxPending) {
        usable = false;
        break;
      }
      pending.push_back(Pending{});
      ogg_stream_init(&pending.back().stream, serial);
      i = pending.size() - 1;
    }
    if (i == pending.size() || ogg_stream_pagein(&pending[i].stream, &page) != 0) continue;
    ogg_packet packet;
    int out;
    bool done = false;  // with this page: the stream is checked, dropped or broken
    while (!done && (out = ogg_stream_packetout(&pending[i].stream, &packet)) != 0) {
      const int n = ++pending[i].packets;
      done = true;
      if (out < 0) {
        usable = false;  // a gap inside the headers
      } else if (n == 1 && (packet.bytes < 7 || std::memcmp(packet.packet, "\x01vorbis", 7) != 0)) {
        drop(i);  // not a Vorbis stream: libvorbisfile passes it by
      } else if (n == 3) {
        usable = CodebooksUsable(std::vector<unsigned char>(packet.packet, packet.packet + packet.bytes));
        drop(i);
      } else {
        done = false;
      }
    }
    more = usable;
  }
  while (!pending.empty()) drop(pending.size() - 1);
  ogg_sync_clear(&sync);
  return src.Seek(0, SEEK_SET) && usable;
}

// libvorbis accepts a setup header whose codebooks it then fails to build (code lengths that do not
// form a prefix code) and decodes with those books half made, dividing by zero and stopping the
// process. A chained file holds a setup header per link, each used once playback reaches that link
// or seeks into it; the file is refused unless every link's header passes, here as read again from
// where libvorbisfile found each link, leaving the source where it was.
bool ChainUsable(OggVorbis_File& vf, ByteSource& src) {
  const int64_t at = src.Tell();
  bool usable = true;
  int64_t offset = 0;
  for (long link = 0; usable && link < ov_streams(&vf); ++link) {
    const int64_t size = ov_raw_total(&vf, (int)link);
    usable = size > 0 && CodebooksUsable(SetupPacket(src, offset, size, ov_serialnumber(&vf, (int)link)));
    offset += size;
  }
  return src.Seek(at, SEEK_SET) && usable;
}

// libvorbisfile loses a few bytes (its list of the link's streams) when a later link of a chained file
// opens with beginning-of-stream pages but its Vorbis headers are broken, or begins one of its
// streams twice, and refuses the file anyway. So such a file is refused before it is opened: walking
// the pages in order, each link that opens with beginning-of-stream pages must carry a Vorbis stream
// whose three headers parse, and no stream may begin twice (a stream has one first page). A link
// starts, as libvorbisfile finds them, at the first page of a stream the link before did not open.
class LinkHeaders {
 public:
  ~LinkHeaders() { Clear(); }
  // Takes the link's next page; false once the link's headers are known to be broken.
  bool Page(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
      if (Opened(serial)) return false;
      serials_.push_back(serial);
      opened_ = true;
      if (!found_) {
        ogg_stream_init(&stream_, serial);
        ogg_packet packet;
        if (ogg_stream_pagein(&stream_, &page) == 0 && ogg_stream_packetout(&stream_, &packet) == 1 &&
            vorbis_synthesis_idheader(&packet)) {
          found_ = true;
          vorbis_info_init(&info_);
          vorbis_comment_init(&comment_);
          if (vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return false;
          headers_ = 1;
          return Drain();
        }
        ogg_stream_clear(&stream_);
      }
      return true;
    }
    if (found_ && serial == stream_.serialno && headers_ < 3) {
      if (ogg_stream_pagein(&stream_, &page) != 0) return false;
      return Drain();
    }
    return true;
  }
  bool Opened(int serial) const {
    for (int s : serials_)
      if (s == serial) return true;
    return false;
  }
  // Whether the link that ends here is usable, then ready for the next one.
  bool End() {
    const bool usable = !opened_ || headers_ == 3;
    Clear();
    return usable;
  }

 private:
  bool Drain() {
    ogg_packet packet;
    int got;
    while (headers_ < 3 && (got = ogg_stream_packetout(&stream_, &packet)) != 0) {
      if (got < 0 || vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return false;
      ++headers_;
    }
    return true;
  }
  void Clear() {
    if (found_) {
      ogg_stream_clear(&stream_);
      vorbis_comment_clear(&comment_);
      vorbis_info_clear(&info_);
    }
    found_ = opened_ = false;
    headers_ = 0;
    serials_.clear();
  }

  std::vector<int> serials_;
  bool opened_ = false;  // the link opened with beginning-of-stream pages
  bool found_ = false;   // one of them starts a Vorbis stream
  int headers_ = 0;
  ogg_stream_state stream_{};
  vorbis_info info_{};
  vorbis_comment comment_{};
};

bool LinkHeadersParse(ByteSource& src) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  LinkHeaders link;
  bool ok = true;
  for (bool more = true; ok && more;) {
    ogg_page page;
    const int got = ogg_sync_pageout(&sync, &page);
    if (got < 0) continue;  // skipped bytes before a page
    if (got == 0) {
      char* buf = ogg_sync_buffer(&sync, 4096);
      const size_t n = buf ? src.Read(buf, 4096) : 0;
      ogg_sync_wrote(&sync, (long)n);
      more = n > 0;
      continue;
    }
    if (!link.Opened(ogg_page_serialno(&page)) && !link.End()) ok = false;
    if (ok && !link.Page(page)) ok = false;
  }
  ok = link.End() && ok;
  ogg_sync_clear(&sync);
  return src.Seek(0, SEEK_SET) && ok;
}

class VorbisDecoder : public Decoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&vf_);
  }

  bool Open() {
    // The setup headers are checked first: parsing the headers unpacks books, which costs what they declare.
    if (!EndsWithLastPage(*bytes_) || !EverySetupUsable(*bytes_) || !LinkHeadersParse(*bytes_)) return false;
    if (ov_open_callbacks(bytes_.get(), &vf_, nullptr, 0, kCallbacks) != 0) return false;
    open_ = true;
    if (!ChainUsable(vf_, *bytes_)) return false;
    // After opening a chained file libvorbisfile reads on from a later link, not from the start.
    if (ov_streams(&vf_) > 1 && ov_raw_seek(&vf_, 0) != 0) return false;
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
