// Vertex and index buffers (plain memory, range-checked locks) and managed A8R8G8B8 textures
// (zeroed texels, pitch exactly 4 x width, an optional mip chain), all reference counted.
//
// Index of this file:
// [SECTION] Textures
// [SECTION] Buffers
#include <algorithm>
#include <vector>

#include "d3d8/internal.h"

namespace plat::d3d8impl {

namespace {
std::atomic<int> gDefaultPoolBuffers{0};
std::atomic<uint64_t> gContents{0};  // the last name given to a texture level's contents

bool IsVertexBuffer(const IDirect3DVertexBuffer8*) { return true; }
bool IsVertexBuffer(const IDirect3DIndexBuffer8*) { return false; }
}  // namespace

std::atomic<int> gLiveTextures{0};
std::atomic<int> gLiveBuffers{0};
std::atomic<int> gLiveDevices{0};

int LiveDefaultPoolBuffers() { return gDefaultPoolBuffers.load(); }

// [SECTION] Textures

Texture::Texture(UINT width, UINT height, UINT levels) {
  size_t total = 0;
  int w = (int)width, h = (int)height;
  for (int i = 0; i < kMaxLevels; ++i) {
    levels_[i].width = w;
    levels_[i].height = h;
    total += (size_t)w * h;
    levelCount_ = i + 1;
    if ((levels != 0 && (UINT)levelCount_ == levels) || (w == 1 && h == 1)) break;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  memory_.assign(total, 0);
  size_t at = 0;
  for (int i = 0; i < levelCount_; ++i) {
    levels_[i].texels = memory_.data() + at;
    levels_[i].contents = ++gContents;
    at += (size_t)levels_[i].width * levels_[i].height;
  }
  ++gLiveTextures;
}

Texture::~Texture() { --gLiveTextures; }

DWORD Texture::AddRef() { return ++refs_; }

DWORD Texture::Release() {
  DWORD left = --refs_;
  if (JournalOn()) Record("Texture::Release", {Ptr(this)}, (HRESULT)left);
  if (left == 0) {
    FlushPendingDraws();
    delete this;
  }
  return left;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  FlushPendingDraws();
  HRESULT hr = D3D_OK;
  if (!locked || level >= (UINT)levelCount_) {
    hr = D3DERR_INVALIDCALL;
  } else if (rect && (rect->left < 0 || rect->top < 0 || rect->right > levels_[level].width ||
                      rect->bottom > levels_[level].height || rect->left >= rect->right ||
                      rect->top >= rect->bottom)) {
    hr = D3DERR_INVALIDCALL;
  } else if (ShouldFail(d3d8test::Fault::kLockTexture)) {
    hr = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(hr)) {
    Level& l = levels_[level];
    l.contents = ++gContents;  // the texels may change until the unlock
    uint32_t* bits = l.texels;
    if (rect) bits += (size_t)rect->top * l.width + rect->left;
    locked->Pitch = l.width * 4;
    locked->pBits = bits;
  } else if (locked) {
    locked->Pitch = 0;
    locked->pBits = nullptr;
  }
  if (JournalOn()) Record("Texture::LockRect", {Ptr(this), level, Ptr(rect), flags}, hr);
  return hr;
}

HRESULT Texture::UnlockRect(UINT level) {
  HRESULT hr = level < (UINT)levelCount_ ? D3D_OK : D3DERR_INVALIDCALL;
  if (SUCCEEDED(hr)) levels_[level].contents = ++gContents;
  if (JournalOn()) Record("Texture::UnlockRect", {Ptr(this), level}, hr);
  return hr;
}

// [SECTION] Buffers

namespace {
// The buffers that waiting draw calls read (the device's thread only); never destroyed, as buffers
// may outlive other statics.
std::vector<BufferMemory*>& ReadBuffers() {
  static auto* buffers = new std::vector<BufferMemory*>;
  return *buffers;
}
}  // namespace

BufferMemory::~BufferMemory() {
  auto& read = ReadBuffers();
  read.erase(std::remove(read.begin(), read.end(), this), read.end());
}

void BufferMemory::NoteRead(size_t from, size_t to) {
  if (from >= to) return;
  if (!Read()) ReadBuffers().push_back(this);
  if (readFrom_ >= readTo_) {
    readFrom_ = from;
    readTo_ = to;
  } else {
    readFrom_ = std::min(readFrom_, from);
    readTo_ = std::max(readTo_, to);
  }
}

void BufferMemory::BeforeWrite(size_t from, size_t to, bool discard) {
  if (!(from < readTo_ && readFrom_ < to)) return;
  // A few fresh blocks a frame at most: a caller that discards before every draw call would otherwise
  // hold a copy of the buffer for each until the frame is drawn.
  if (!discard || retired_.size() >= kMaxRetired) {
    FlushPendingDraws();
    return;
  }
  // The waiting draws keep the old block (a moved vector keeps its memory); the lock gets a copy.
  std::vector<BYTE> fresh(memory_);
  retired_.push_back(std::move(memory_));
  memory_ = std::move(fresh);
  readFrom_ = readTo_ = 0;
}

void ForgetBufferReads() {
  for (BufferMemory* buffer : ReadBuffers()) {
    buffer->readFrom_ = buffer->readTo_ = 0;
    buffer->retired_.clear();
  }
  ReadBuffers().clear();
}

template <class Interface>
Buffer<Interface>::Buffer(UINT length, bool defaultPool) : BufferMemory(length), defaultPool_(defaultPool) {
  ++gLiveBuffers;
  if (defaultPool_) ++gDefaultPoolBuffers;
}

template <class Interface>
Buffer<Interface>::~Buffer() {
  --gLiveBuffers;
  if (defaultPool_) --gDefaultPoolBuffers;
}

template <class Interface>
DWORD Buffer<Interface>::AddRef() {
  return ++refs_;
}

template <class Interface>
DWORD Buffer<Interface>::Release() {
  DWORD left = --refs_;
  if (JournalOn()) Record(IsVertexBuffer(this) ? "VertexBuffer::Release" : "IndexBuffer::Release", {Ptr(this)},
                          (HRESULT)left);
  if (left == 0) {
    if (Read()) FlushPendingDraws();
    delete this;
  }
  return left;
}

// A lock of size 0 takes everything from the offset on; a range outside the buffer fails. A lost
// device's locks still succeed: the memory is ours.
template <class Interface>
HRESULT Buffer<Interface>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  bool vertex = IsVertexBuffer(this);
  uint64_t end = (uint64_t)offset + size;
  HRESULT hr = D3D_OK;
  if (!data || offset >= memory_.size() || end > memory_.size()) {
    hr = D3DERR_INVALIDCALL;
  } else if (ShouldFail(vertex ? d3d8test::Fault::kLockVertexBuffer : d3d8test::Fault::kLockIndexBuffer)) {
    hr = D3DERR_INVALIDCALL;
  }
  if (SUCCEEDED(hr)) BeforeWrite(offset, size == 0 ? memory_.size() : end, (flags & D3DLOCK_DISCARD) != 0);
  if (data) *data = SUCCEEDED(hr) ? memory_.data() + offset : nullptr;
  if (JournalOn()) Record(vertex ? "VertexBuffer::Lock" : "IndexBuffer::Lock", {Ptr(this), offset, size, flags}, hr);
  return hr;
}

template <class Interface>
HRESULT Buffer<Interface>::Unlock() {
  if (JournalOn()) Record(IsVertexBuffer(this) ? "VertexBuffer::Unlock" : "IndexBuffer::Unlock", {Ptr(this)}, D3D_OK);
  return D3D_OK;
}

template class Buffer<IDirect3DVertexBuffer8>;
template class Buffer<IDirect3DIndexBuffer8>;

}  // namespace plat::d3d8impl
