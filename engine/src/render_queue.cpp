// The render queue: the layer's ops with their sort keys, and the device's drawing of a sorted layer
// in batches through one dynamic vertex buffer and one dynamic index buffer.
//
// Index of this file:
// [SECTION] The layer
// [SECTION] The device's layer
#include <cstring>

#include "device.h"
#include "log.h"

namespace vq {

cLayer* g_currentLayer = nullptr;

namespace {

constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kVertexSize = sizeof(sVertex);
constexpr UINT kIndexSize = sizeof(u16);

u64 SortKey(const cOp& op) {
  const u64 imageId = op.image ? static_cast<const cImage*>(op.image)->id : 0;
  const u64 shaderId = op.shader ? static_cast<const cShader*>(op.shader)->id : 0;
  return (static_cast<u64>(255 - op.order) << 56) | (imageId << 40) | (shaderId << 24) |
         (static_cast<u64>(static_cast<u32>(op.primitive)) & 0xFFFFFF);
}

}  // namespace

// [SECTION] The layer

cLayer::cLayer(sVertex* vertexStaging_, u16* indexStaging_)
    : vertexStaging(vertexStaging_), indexStaging(indexStaging_) {
  committed.reserve(kMaxOps);
  inOp = false;
  sortEnabled = true;
}

void cLayer::Begin() {
  full = false;
  committed.clear();
  nextSlot = &slots[0];
  vertexWrite = vertexStaging;
  indexWrite = indexStaging;
  order = 0;
  primitive = PRIM_TRIANGLE_LIST;
  image = nullptr;
  shader = nullptr;
  currentOp = nullptr;
  opVertexCount = 0;
}

void cLayer::BeginOp() {
  inOp = true;
  // A full layer opens the spare, behind the last committed op: what is written there is never drawn.
  cOp* op = full ? &spare : nextSlot;
  op->vertexBegin = op->vertexEnd = vertexWrite;
  op->indexBegin = op->indexEnd = indexWrite;
  op->order = order;
  op->primitive = primitive;
  op->image = image;
  op->shader = shader;
  currentOp = op;
}

void cLayer::EndOp() {
  cOp* op = currentOp;
  inOp = false;
  currentOp = nullptr;
  opVertexCount = 0;
  if (full || !op) return;
  if (sortEnabled) op->key = SortKey(*op);
  committed.push_back(op);
  vertexWrite = op->vertexEnd;
  indexWrite = op->indexEnd;
  if (committed.size() == static_cast<size_t>(kMaxOps)) {
    full = true;
  } else {
    ++nextSlot;
  }
}

// Keys in descending order, equal keys in commit order. An insertion sort: stable, in place, and
// quick for a hundred ops that mostly arrive in order.
void cLayer::End() {
  if (!sortEnabled) return;
  for (size_t i = 1; i < committed.size(); ++i) {
    cOp* op = committed[i];
    size_t j = i;
    while (j > 0 && committed[j - 1]->key < op->key) {
      committed[j] = committed[j - 1];
      --j;
    }
    committed[j] = op;
  }
}

void cLayer::AddRect(const rect& r, sColor colour, const rect& uv) { PutQuad(this, r, uv, colour); }

// [SECTION] The device's layer

iLayer* cDevice::BeginLayer() {
  layer.Begin();
  g_currentLayer = &layer;
  return &layer;
}

void cDevice::EndLayer() {
  layer.End();
  g_currentLayer = nullptr;
  RenderLayer();
}

bool cDevice::CreateBuffers() {
  if (FAILED(d3dDevice->CreateVertexBuffer(cLayer::kMaxVertices * kVertexSize, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                           kVertexFormat, D3DPOOL_DEFAULT, &vertexBuffer))) {
    vertexBuffer = nullptr;
    LogError("Can't create D3D vertex buffer.");
    return false;
  }
  d3dDevice->SetVertexShader(kVertexFormat);
  d3dDevice->SetStreamSource(0, vertexBuffer, kVertexSize);
  if (FAILED(d3dDevice->CreateIndexBuffer(cLayer::kMaxIndices * kIndexSize, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                          D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indexBuffer))) {
    indexBuffer = nullptr;
    LogError("Can't create D3D index buffer.");
    return false;
  }
  d3dDevice->SetIndices(indexBuffer, 0);
  vertexBase = indexBase = 0;
  vertexLock = nullptr;
  indexLock = nullptr;
  return true;
}

void cDevice::ReleaseBuffers() {
  if (indexBuffer) {
    d3dDevice->SetIndices(nullptr, 0);
    indexBuffer->Release();
    indexBuffer = nullptr;
  }
  if (vertexBuffer) {
    d3dDevice->SetStreamSource(0, nullptr, kVertexSize);
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
}

// The frame's first lock discards; later ones promise not to touch what earlier batches use. A buffer
// that is missing is not locked, and its lock pointer stays null. Nor is one that earlier batches
// have filled to its end: the staging arrays hold no more than the buffers, so every later batch
// needs none of it.
void cDevice::LockBuffers() {
  if (vertexBuffer && vertexBase < cLayer::kMaxVertices) {
    BYTE* data = nullptr;
    const HRESULT result = vertexBase == 0
                               ? vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)
                               : vertexBuffer->Lock(static_cast<UINT>(vertexBase) * kVertexSize,
                                                    static_cast<UINT>(cLayer::kMaxVertices - vertexBase) * kVertexSize,
                                                    &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    if (FAILED(result) || !data) {
      LogError("Can't lock DVB.");
      data = nullptr;
    }
    vertexLock = reinterpret_cast<sVertex*>(data);
  }
  if (indexBuffer && indexBase < cLayer::kMaxIndices) {
    BYTE* data = nullptr;
    const HRESULT result = indexBase == 0
                               ? indexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)
                               : indexBuffer->Lock(static_cast<UINT>(indexBase) * kIndexSize,
                                                   static_cast<UINT>(cLayer::kMaxIndices - indexBase) * kIndexSize,
                                                   &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    if (FAILED(result) || !data) {
      LogError("Can't lock DIB.");
      data = nullptr;
    }
    indexLock = reinterpret_cast<u16*>(data);
  }
}

void cDevice::UnlockBuffers() {
  if (vertexLock) {
    vertexBuffer->Unlock();
    vertexLock = nullptr;
  }
  if (indexLock) {
    indexBuffer->Unlock();
    indexLock = nullptr;
  }
}

void cDevice::FlushBatch(bool last) {
  UnlockBuffers();
  if (pendingVertices > 0) {
    HRESULT result = D3D_OK;
    switch (batchPrimitive) {
      case PRIM_TRIANGLE_LIST:
        result = d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(vertexBase),
                                                 static_cast<UINT>(pendingVertices), static_cast<UINT>(indexBase),
                                                 static_cast<UINT>(pendingIndices / 3));
        break;
      case PRIM_LINE_LIST:
        result = d3dDevice->DrawIndexedPrimitive(D3DPT_LINELIST, static_cast<UINT>(vertexBase),
                                                 static_cast<UINT>(pendingVertices), static_cast<UINT>(indexBase),
                                                 static_cast<UINT>(pendingIndices / 2));
        break;
      case PRIM_POINT_LIST:
        result = d3dDevice->DrawPrimitive(D3DPT_POINTLIST, static_cast<UINT>(vertexBase),
                                          static_cast<UINT>(pendingVertices));
        break;
      default:  // not a primitive the device knows: nothing to draw
        break;
    }
    if (FAILED(result)) LogError("DIP failed.");
    vertexBase += pendingVertices;
    indexBase += pendingIndices;
    pendingVertices = 0;
    pendingIndices = 0;
  }
  if (!last) LockBuffers();
}

// Whether the next batches can be written: both buffers are there, and each is locked unless it is
// already full.
bool cDevice::BuffersWritable() const {
  return vertexBuffer && indexBuffer && (vertexLock || vertexBase == cLayer::kMaxVertices) &&
         (indexLock || indexBase == cLayer::kMaxIndices);
}

// After a failed lock, or while a buffer is missing, the rest of the frame is dropped: nothing is
// copied and nothing more is drawn.
void cDevice::RenderLayer() {
  LockBuffers();
  pendingVertices = 0;
  pendingIndices = 0;
  bool first = true;
  bool dropped = false;
  for (cOp* op : layer.committed) {
    if (!BuffersWritable()) {
      dropped = true;
      break;
    }
    iShader* shader = op->shader ? op->shader : &defaultShader;
    if (first) {
      first = false;
      batchOrder = op->order;
      batchPrimitive = op->primitive;
      batchImage = op->image;
      batchShader = shader;
      if (op->image) {
        static_cast<cImage*>(op->image)->Apply(d3dDevice);
      } else {
        d3dDevice->SetTexture(0, nullptr);
      }
      static_cast<cShader*>(shader)->Apply(d3dDevice);
    } else if (op->order != batchOrder || op->primitive != batchPrimitive || op->image != batchImage ||
               shader != batchShader) {
      FlushBatch(false);
      if (!BuffersWritable()) {
        dropped = true;
        break;
      }
      const iImage* previousImage = batchImage;
      const iShader* previousShader = batchShader;
      batchOrder = op->order;
      batchPrimitive = op->primitive;
      batchImage = op->image;
      batchShader = shader;
      if (shader != previousShader) static_cast<cShader*>(shader)->Apply(d3dDevice);
      if (op->image != previousImage) {
        if (op->image) {
          static_cast<cImage*>(op->image)->Apply(d3dDevice);
        } else {
          d3dDevice->SetTexture(0, nullptr);
        }
      }
    }

    const i32 vertexCount = static_cast<i32>(op->vertexEnd - op->vertexBegin);
    const i32 indexCount = static_cast<i32>(op->indexEnd - op->indexBegin);
    if (vertexCount > 0) {
      std::memcpy(vertexLock + pendingVertices, op->vertexBegin, static_cast<size_t>(vertexCount) * kVertexSize);
    }
    if (indexCount > 0) {
      const u16 offset = static_cast<u16>(vertexBase + pendingVertices);
      u16* out = indexLock + pendingIndices;
      for (const u16* in = op->indexBegin; in != op->indexEnd; ++in) *out++ = static_cast<u16>(*in + offset);
    }
    pendingVertices += vertexCount;
    pendingIndices += indexCount;
  }
  if (first || dropped) {
    UnlockBuffers();
    pendingVertices = 0;
    pendingIndices = 0;
  } else {
    FlushBatch(true);
  }
  vertexBase = 0;
  indexBase = 0;
}

}  // namespace vq
