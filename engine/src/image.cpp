// Images: a managed texture with the size of the picture it holds and a sort id, made by the device's
// image factories from a file or empty.
#include "d3d8/d3d8.h"
#include "d3dx8/d3dx8.h"
#include "device.h"
#include "log.h"

namespace vq {

cImage::~cImage() {
  if (texture) texture->Release();
}

// Only valid for an image made with new, as both factories do; the pointer is dead afterwards.
void cImage::Release() { delete this; }

bool cImage::LoadFromFile(IDirect3DDevice8* device, const char* path) {
  D3DXIMAGE_INFO info = {};
  IDirect3DTexture8* loaded = nullptr;
  // A null device becomes a failed result, so it takes the same exit as a bad file.
  const HRESULT result =
      device ? D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &loaded)
             : D3DERR_INVALIDCALL;
  if (FAILED(result) || !loaded) {
    if (loaded) loaded->Release();
    texture = nullptr;
    width = 1.0f;
    height = 1.0f;
    return false;
  }
  texture = loaded;
  // D3DX_DEFAULT may round the texture up to powers of two, so the picture's own size is kept: a
  // 100 x 50 file can sit in a 128 x 64 texture.
  width = static_cast<float>(info.Width);
  height = static_cast<float>(info.Height);
  return true;
}

bool cImage::Create(IDirect3DDevice8* device, int w, int h) {
  IDirect3DTexture8* created = nullptr;
  // The sign tests come before the casts, which would turn -1 into a huge unsigned size.
  if (!device || w <= 0 || h <= 0 ||
      FAILED(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                   &created)) ||
      !created) {
    if (created) created->Release();
    texture = nullptr;
    return false;
  }
  texture = created;
  width = static_cast<float>(w);
  height = static_cast<float>(h);
  return true;
}

// Low 16 bits of the texture pointer: 0x12345678 gives 0x5678, and no texture gives 0. Different
// textures can share an id, so equal ids don't prove equal images.
void cImage::ComputeId() { id = static_cast<u16>(reinterpret_cast<uintptr_t>(texture) & 0xFFFF); }

u32* cImage::Lock() {
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked = {};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
    LogError("Can't lock image.");
    return nullptr;
  }
  return static_cast<u32*>(locked.pBits);
}

void cImage::Unlock() {
  if (texture) texture->UnlockRect(0);
}

// Without a texture this unbinds stage 0.
void cImage::Apply(IDirect3DDevice8* device) const { device->SetTexture(0, texture); }

iImage* cDevice::LoadImageFromFile(const char* path) {
  cImage* image = new cImage;
  // A failed load still returns an image, whose Lock gives null.
  if (!image->LoadFromFile(d3dDevice, path)) LogError("'LoadImageFromFile' failed.");
  image->ComputeId();
  return image;
}

iImage* cDevice::CreateImage(int w, int h) {
  cImage* image = new cImage;
  if (!image->Create(d3dDevice, w, h)) LogError("'CreateImage' failed.");
  image->ComputeId();
  return image;
}

}  // namespace vq
