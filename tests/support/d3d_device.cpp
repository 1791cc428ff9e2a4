// The engine-like Direct3D device of the rasteriser's tests and benchmark.
#include "support/d3d_device.h"

#include <utility>

namespace vqtest {

D3DMATRIX Ortho2D(float w, float h) {
  D3DMATRIX m{};
  m._11 = 2.0f / w;
  m._22 = -2.0f / h;
  m._33 = 1.0f;
  // The extra 1/w moves everything half a pixel left, as Direct3D 8 puts pixel centres on whole
  // coordinates. For w = 640, x = 0 maps to -641/640, which the viewport turns into -0.5, the left
  // edge of the first pixel. The next line does the same upwards for y.
  m._41 = -(w + 1.0f) / w;
  m._42 = (h + 1.0f) / h;
  m._44 = 1.0f;
  return m;
}

bool D3DTestDevice::Create(UINT width, UINT height, D3DFORMAT format) {
  // Releasing first lets Create be called again, for instance with another size. After a failure,
  // whatever was already created stays until the next Release or Create.
  Release();
  error.clear();
  if (!d3d) d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) {
    error = "Direct3DCreate8";
    return false;
  }
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  // The copy swap effect goes with exactly one back buffer.
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.Windowed = TRUE;
  if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK) {
    // Release tests these pointers, so a failed creation leaves null in them.
    device = nullptr;
    error = "CreateDevice";
    return false;
  }
  // The 24 bytes per vertex here must agree with the stride given to SetStreamSource, and the
  // format code with the one given to SetVertexShader.
  if (device->CreateVertexBuffer(kVertices * 24, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb) !=
      D3D_OK) {
    vb = nullptr;
    error = "CreateVertexBuffer";
    return false;
  }
  device->SetVertexShader(0x142);
  device->SetStreamSource(0, vb, 24);
  // Two bytes per index match the 16-bit format, which can address all 65000 vertices since that
  // is below 65536.
  if (device->CreateIndexBuffer(kVertices * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                &ib) != D3D_OK) {
    ib = nullptr;
    error = "CreateIndexBuffer";
    return false;
  }
  device->SetIndices(ib, 0);
  // Culling is off, so mirrored quads, whose winding is reversed, are still drawn. With depth
  // testing disabled the depth function has no effect.
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_LIGHTING, FALSE},     {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_CULLMODE, D3DCULL_NONE},
      {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ZFUNC, D3DCMP_NEVER}, {D3DRS_ZENABLE, FALSE},
      {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_CLIPPING, FALSE},       {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_DITHERENABLE, FALSE}, {D3DRS_LASTPIXEL, TRUE},       {D3DRS_MULTISAMPLEANTIALIAS, FALSE}};
  for (auto& s : states) device->SetRenderState(s.first, s.second);
  // Only the arguments are fixed here; the operations combining them come from SetShader.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_VIEW, &identity);
  D3DMATRIX projection = Ortho2D((float)width, (float)height);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  SetShader();
  // Clears the colour target alone, as the present parameters request no depth buffer.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  return true;
}

void D3DTestDevice::Release() {
  if (device) {
    // Unbinding comes first because the device holds references to bound resources. The null
    // checks let this run after a partial Create or twice in a row.
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 24);
    device->SetTexture(0, nullptr);
  }
  if (ib) ib->Release();
  if (vb) vb->Release();
  if (device) device->Release();
  ib = nullptr;
  vb = nullptr;
  device = nullptr;
}

void D3DTestDevice::SetShader(DWORD blendOp, DWORD src, DWORD dst, DWORD address, DWORD colorOp, DWORD alphaOp,
                              bool blend) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device->SetRenderState(D3DRS_SRCBLEND, src);
  device->SetRenderState(D3DRS_DESTBLEND, dst);
  device->SetRenderState(D3DRS_BLENDOP, blendOp);
  device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  // One address mode serves both texture axes.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

IDirect3DTexture8* D3DTestDevice::MakeTexture(int width, int height, const std::function<DWORD(int, int)>& texel) {
  IDirect3DTexture8* texture = nullptr;
  if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked;
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
    // The caller only gets null on this path, so the texture has to be released here.
    texture->Release();
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    // Pitch is in bytes and may exceed width * 4, so the row start is computed on a byte pointer
    // before the cast.
    DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + (size_t)y * locked.Pitch);
    for (int x = 0; x < width; ++x) row[x] = texel(x, y);
  }
  texture->UnlockRect(0);
  return texture;
}

}  // namespace vqtest
