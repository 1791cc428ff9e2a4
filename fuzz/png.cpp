// A PNG file as the texture loader meets it: it loads at the file's own size with its whole mip
// chain, every level readable, or it fails with no texture.
#include <cstring>
#include <string>

#include "d3d8/d3d8.h"
#include "d3dx8/d3dx8.h"
#include "scratch.h"

namespace {

IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = [] {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) vqfuzz::Fail("no Direct3D");
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    IDirect3DDevice8* d = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d) != D3D_OK || !d) {
      vqfuzz::Fail("no Direct3D device");
    }
    return d;
  }();
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vqfuzz::WriteInput("image.png", data, size);
  static int anchor;
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(&anchor);  // the loader must overwrite it
  D3DXIMAGE_INFO info{};
  const HRESULT result = D3DXCreateTextureFromFileExA(Device(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT,
                                                      0, &info, nullptr, &texture);
  if (FAILED(result)) {
    VQFUZZ_CHECK(texture == nullptr);
    return 0;
  }
  VQFUZZ_CHECK(texture != nullptr);
  VQFUZZ_CHECK(info.Width >= 1 && info.Width <= 4096 && info.Height >= 1 && info.Height <= 4096);
  VQFUZZ_CHECK(info.ImageFileFormat == D3DXIFF_PNG);
  // The chain goes down to 1 x 1, each level half the one above, and each level's first and last texels
  // lie inside the memory it locks.
  UINT levels = 1;
  for (UINT w = info.Width, h = info.Height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++levels;
  VQFUZZ_CHECK(info.MipLevels == levels);
  UINT w = info.Width, h = info.Height;
  volatile uint32_t sum = 0;
  for (UINT level = 0; level < levels; ++level) {
    D3DLOCKED_RECT locked{};
    VQFUZZ_CHECK(texture->LockRect(level, &locked, nullptr, 0) == D3D_OK && locked.pBits);
    VQFUZZ_CHECK(locked.Pitch == (INT)(w * 4));
    const uint32_t* texels = static_cast<const uint32_t*>(locked.pBits);
    sum = sum + texels[0] + texels[(size_t)w * h - 1];
    texture->UnlockRect(level);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  D3DLOCKED_RECT past{};
  VQFUZZ_CHECK(texture->LockRect(levels, &past, nullptr, 0) != D3D_OK);
  texture->Release();
  return 0;
}
