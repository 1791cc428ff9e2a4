// The shared device fixture of the Direct3D stand-in's tests and the golden-frame comparison.
#include "fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kVertices = 65000;

// Reads an RGBA PNG written by WritePng; false when missing or unreadable.
bool ReadPng(const std::string& path, plat::d3d8test::Frame* frame) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  frame->width = (int)image.width;
  frame->height = (int)image.height;
  frame->pixels.assign((size_t)image.width * image.height, 0);
  bool ok = png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

D3DMATRIX Ortho2D(float w, float h) {
  D3DMATRIX m{};
  m._11 = 2.0f / w;
  m._22 = -2.0f / h;
  m._33 = 1.0f;
  m._41 = -(w + 1.0f) / w;
  m._42 = (h + 1.0f) / h;
  m._44 = 1.0f;
  return m;
}

void D3D8Test::SetUp() {
  StandInTest::SetUp();
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
  MakeDevice(64, 64);
}

void D3D8Test::TearDown() {
  ReleaseDevice();
  if (d3d_) d3d_->Release();
  StandInTest::TearDown();
  EXPECT_EQ(plat::d3d8test::LiveDevices(), 0);
  EXPECT_EQ(plat::d3d8test::LiveBuffers(), 0);
  EXPECT_EQ(plat::d3d8test::LiveTextures(), 0);
}

void D3D8Test::ReleaseDevice() {
  if (device_) {
    device_->SetIndices(nullptr, 0);
    device_->SetStreamSource(0, nullptr, 24);
  }
  if (ib_) ib_->Release();
  if (vb_) vb_->Release();
  if (device_) device_->Release();
  ib_ = nullptr;
  vb_ = nullptr;
  device_ = nullptr;
}

void D3D8Test::MakeDevice(UINT width, UINT height, D3DFORMAT format) {
  ReleaseDevice();
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.Windowed = TRUE;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(kVertices * 24, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb_),
            D3D_OK);
  device_->SetVertexShader(0x142);
  device_->SetStreamSource(0, vb_, 24);
  ASSERT_EQ(device_->CreateIndexBuffer(kVertices * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                                       D3DPOOL_DEFAULT, &ib_),
            D3D_OK);
  device_->SetIndices(ib_, 0);
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_LIGHTING, FALSE},     {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_CULLMODE, D3DCULL_NONE},
      {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ZFUNC, D3DCMP_NEVER}, {D3DRS_ZENABLE, FALSE},
      {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_CLIPPING, FALSE},       {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_DITHERENABLE, FALSE}, {D3DRS_LASTPIXEL, TRUE},       {D3DRS_MULTISAMPLEANTIALIAS, FALSE}};
  for (auto& s : states) device_->SetRenderState(s.first, s.second);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device_->SetTransform(D3DTS_VIEW, &identity);
  D3DMATRIX projection = Ortho2D((float)width, (float)height);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  SetShader();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
}

void D3D8Test::SetShader(DWORD blendOp, DWORD src, DWORD dst, DWORD address, DWORD colorOp, DWORD alphaOp, bool blend) {
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device_->SetRenderState(D3DRS_SRCBLEND, src);
  device_->SetRenderState(D3DRS_DESTBLEND, dst);
  device_->SetRenderState(D3DRS_BLENDOP, blendOp);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

IDirect3DTexture8* D3D8Test::MakeTexture(int width, int height, const std::function<DWORD(int, int)>& texel) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, width * 4);
  DWORD* bits = static_cast<DWORD*>(locked.pBits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits[y * width + x] = texel(x, y);
  texture->UnlockRect(0);
  return texture;
}

HRESULT D3D8Test::Draw(D3DPRIMITIVETYPE type, const std::vector<TestVertex>& vertices, const std::vector<WORD>& indices) {
  BYTE* v = nullptr;
  BYTE* i = nullptr;
  EXPECT_EQ(vb_->Lock(0, 0, &v, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  std::memcpy(v, vertices.data(), vertices.size() * sizeof(TestVertex));
  vb_->Unlock();
  if (type == D3DPT_POINTLIST) return device_->DrawPrimitive(type, 0, (UINT)vertices.size());
  EXPECT_EQ(ib_->Lock(0, 0, &i, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  std::memcpy(i, indices.data(), indices.size() * 2);
  ib_->Unlock();
  UINT per = type == D3DPT_TRIANGLELIST ? 3 : 2;
  return device_->DrawIndexedPrimitive(type, 0, (UINT)vertices.size(), 0, (UINT)indices.size() / per);
}

void D3D8Test::AddQuad(std::vector<TestVertex>& v, std::vector<WORD>& i, float x0, float y0, float x1, float y1,
                       DWORD color, float u0, float v0, float u1, float v1) {
  WORD n = (WORD)v.size();
  v.push_back({x0, y0, 0, color, u0, v0});
  v.push_back({x1, y0, 0, color, u1, v0});
  v.push_back({x1, y1, 0, color, u1, v1});
  v.push_back({x0, y1, 0, color, u0, v1});
  for (WORD k : {0, 1, 2, 2, 3, 0}) i.push_back((WORD)(n + k));
}

void D3D8Test::ExpectGolden(const plat::d3d8test::Frame& frame, const std::string& name, int tolerance) {
  plat::d3d8test::Frame expected;
  bool found = ReadPng(std::string(VQ_TEST_DATA_DIR) + "/" + name + ".png", &expected);
  int worst = 0, bad = 0;
  if (found && expected.width == frame.width && expected.height == frame.height) {
    for (size_t p = 0; p < frame.pixels.size(); ++p)
      for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs((int)((frame.pixels[p] >> shift) & 0xFF) - (int)((expected.pixels[p] >> shift) & 0xFF));
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
      }
  }
  bool match = found && expected.width == frame.width && expected.height == frame.height && bad == 0;
  if (!match) plat::d3d8test::WritePng(frame, (folder / (name + ".png")).string());
  EXPECT_TRUE(found) << "missing reference " << name << ".png";
  EXPECT_TRUE(match) << name << ": " << bad << " channels off by more than " << tolerance << " (worst " << worst
                     << "); actual written to " << folder;
}
