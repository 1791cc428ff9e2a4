// Where sources come from: file ranges and memory as byte sources, the path of a file argument, the
// in-memory PCM decoder behind synthetic sources, and the limiter every decoder's output goes through.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <climits>

#include "bass/internal.h"

namespace plat::bass {
namespace {

// Seeks within [0, size) of a range; the three origins as in fseek.
bool SeekIn(int64_t size, int64_t& pos, int64_t offset, int whence) {
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos : size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return false;
  int64_t to = base + offset;
  // A target equal to size is accepted: it is the end position, where reads return 0. A refused
  // seek leaves pos unchanged.
  if (to < 0 || to > size) return false;
  pos = to;
  return true;
}

// Owns the FILE and closes it on destruction. Positions count from begin_, so a reader sees the
// range as if it were a whole file.
class FileBytes : public ByteSource {
 public:
  FileBytes(FILE* f, int64_t begin, int64_t size) : file_(f), begin_(begin), size_(size) {}
  ~FileBytes() override { fclose(file_); }
  size_t Read(void* out, size_t bytes) override {
    // Limiting to what is left of the range keeps a read from running on into the file's bytes
    // behind it.
    int64_t left = size_ - pos_;
    if ((int64_t)bytes > left) bytes = (size_t)left;
    // Seeks before each read, so pos_ alone decides where reading goes on. A failed seek looks
    // like the end to the caller.
    if (bytes == 0 || fseeko(file_, begin_ + pos_, SEEK_SET) != 0) return 0;
    size_t got = fread(out, 1, bytes, file_);
    pos_ += (int64_t)got;
    return got;
  }
  bool Seek(int64_t offset, int whence) override { return SeekIn(size_, pos_, offset, whence); }
  int64_t Tell() const override { return pos_; }
  int64_t Size() const override { return size_; }

 private:
  FILE* file_;
  int64_t begin_, size_, pos_ = 0;
};

// Borrows the memory without copying it, so the buffer must outlive this object.
class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const unsigned char* data, int64_t size) : data_(data), size_(size) {}
  size_t Read(void* out, size_t bytes) override {
    int64_t left = size_ - pos_;
    if ((int64_t)bytes > left) bytes = (size_t)left;
    memcpy(out, data_ + pos_, bytes);
    pos_ += (int64_t)bytes;
    return bytes;
  }
  bool Seek(int64_t offset, int whence) override { return SeekIn(size_, pos_, offset, whence); }
  int64_t Tell() const override { return pos_; }
  int64_t Size() const override { return size_; }

 private:
  const unsigned char* data_;
  int64_t size_, pos_ = 0;
};

// Keeps its own copy of the frames, limited once in the constructor, so Read can copy them out as
// they are.
class PcmDecoder : public Decoder {
 public:
  PcmDecoder(const std::vector<float>& frames, DWORD r, DWORD c) : frames_(frames) {
    rate = r;
    chans = c;
    // Counted in frames, not floats: 6 floats in stereo are 3 frames.
    length = frames_.size() / c;
    ctype = BASS_CTYPE_STREAM;
    Sanitize(frames_.data(), frames_.size());
  }
  long Read(float* out, long frames) override {
    // Unsigned, but it cannot wrap: Read and Seek both keep pos_ at or below length. At the end it
    // is 0, the decoder's end signal.
    QWORD n = length - pos_;
    if ((QWORD)frames < n) n = (QWORD)frames;
    memcpy(out, frames_.data() + pos_ * chans, n * chans * sizeof(float));
    pos_ += n;
    return (long)n;
  }
  bool Seek(QWORD frame) override {
    if (frame > length) return false;
    pos_ = frame;
    return true;
  }

 private:
  std::vector<float> frames_;
  QWORD pos_ = 0;
};

}  // namespace

std::string PathOf(const void* file, DWORD flags, bool raw) {
  std::string path;
  if (!file) return path;
  // Wide characters are converted by the C locale in force. One it cannot express empties the
  // whole path, which OpenBytes then refuses.
  if (flags & BASS_UNICODE) {
    const wchar_t* w = static_cast<const wchar_t*>(file);
    std::mbstate_t st{};
    char buf[MB_LEN_MAX];
    for (; *w; ++w) {
      size_t n = wcrtomb(buf, *w, &st);
      if (n == (size_t)-1) return std::string();
      path.append(buf, n);
    }
  } else {
    path = static_cast<const char*>(file);
  }
  if (!raw)
    for (char& c : path)
      if (c == '\\') c = '/';
  return path;
}

std::unique_ptr<ByteSource> OpenBytes(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
  if (!file) return nullptr;
  if (mem) {  // the offset applies to files only
    // Memory has no size of its own to fall back on, so a length of 0 is refused here, while for a
    // file it means up to the end.
    if (length == 0 || length > (QWORD)INT64_MAX) return nullptr;
    return std::make_unique<MemoryBytes>(static_cast<const unsigned char*>(file), (int64_t)length);
  }
  std::string path = PathOf(file, flags);
  if (path.empty()) return nullptr;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  int64_t size = -1;
  if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
  // An offset equal to the size passes and gives an empty range. No FileBytes owns f yet, so it is
  // closed by hand.
  if (size < 0 || offset > (QWORD)size) {
    fclose(f);
    return nullptr;
  }
  int64_t avail = size - (int64_t)offset;
  // With a 1000-byte file and offset 200, length 300 gives 300 bytes, while 0 or 5000 gives the
  // remaining 800.
  if (length != 0 && length < (QWORD)avail) avail = (int64_t)length;
  return std::make_unique<FileBytes>(f, (int64_t)offset, avail);
}

std::unique_ptr<Decoder> OpenPcm(const std::vector<float>& frames, DWORD rate, DWORD chans) {
  // The channel check comes first, so the remainder never divides by 0. That remainder refuses
  // data ending in a partial frame.
  if (chans < 1 || chans > 2 || rate < 1 || rate > kMaxSourceRate || frames.size() % chans) return nullptr;
  return std::make_unique<PcmDecoder>(frames, rate, chans);
}

void Sanitize(float* v, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float x = v[i];
    // NaN fails every comparison, so the negated test catches it along with values at or below -1.
    // NaN becomes 0 and minus infinity becomes -1.
    if (!(x > -1.0f)) x = (x != x) ? 0.0f : -1.0f;  // also NaN
    else if (x > 1.0f) x = 1.0f;
    v[i] = x;
  }
}

}  // namespace plat::bass
