// The shared device fixture of the Direct3D stand-in's tests and the golden-frame comparison.
#include "fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads an RGBA PNG written by WritePng; false when missing or unreadable.
bool ReadPng(const std::string& path, plat::d3d8test::Frame* frame) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Bytes in the order B, G, R, A read as 0xAARRGGBB in a little-endian DWORD, the layout of the
  // frame's pixels.
  image.format = PNG_FORMAT_BGRA;
  frame->width = (int)image.width;
  frame->height = (int)image.height;
  frame->pixels.assign((size_t)image.width * image.height, 0);
  // A row stride of 0 asks libpng for tightly packed rows, which matches the width * height pixels
  // reserved above.
  bool ok = png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace

void D3D8Test::SetUp() {
  StandInTest::SetUp();
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  // Stops the set-up here, since making a device needs the Direct3D object.
  ASSERT_NE(d3d_, nullptr);
  MakeDevice(64, 64);
}

void D3D8Test::TearDown() {
  // The device goes before the object that created it, and the live counts are read last, so a
  // texture or buffer a test forgot to release fails that test here.
  ReleaseDevice();
  if (d3d_) d3d_->Release();
  d3d_ = nullptr;
  StandInTest::TearDown();
  EXPECT_EQ(plat::d3d8test::LiveDevices(), 0);
  EXPECT_EQ(plat::d3d8test::LiveBuffers(), 0);
  EXPECT_EQ(plat::d3d8test::LiveTextures(), 0);
}

void D3D8Test::ReleaseDevice() { shared_.Release(); }

void D3D8Test::MakeDevice(UINT width, UINT height, D3DFORMAT format) {
  // A failed assertion returns from this method only; the calling test carries on.
  ASSERT_TRUE(shared_.Create(width, height, format)) << shared_.error << " failed";
}

IDirect3DTexture8* D3D8Test::MakeTexture(int width, int height, const std::function<DWORD(int, int)>& texel) {
  IDirect3DTexture8* texture = shared_.MakeTexture(width, height, texel);
  EXPECT_NE(texture, nullptr);
  D3DLOCKED_RECT locked;
  // The lock only checks that rows are packed, which tests rely on when they write texels as one
  // array.
  if (texture && texture->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
    EXPECT_EQ(locked.Pitch, width * 4);
    texture->UnlockRect(0);
  }
  return texture;
}

HRESULT D3D8Test::Draw(D3DPRIMITIVETYPE type, const std::vector<TestVertex>& vertices, const std::vector<WORD>& indices) {
  BYTE* v = nullptr;
  BYTE* i = nullptr;
  EXPECT_EQ(vb_->Lock(0, 0, &v, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  std::memcpy(v, vertices.data(), vertices.size() * sizeof(TestVertex));
  vb_->Unlock();
  // Points are drawn straight from the vertices, so the indices are ignored and the index buffer
  // is left untouched.
  if (type == D3DPT_POINTLIST) return device_->DrawPrimitive(type, 0, (UINT)vertices.size());
  EXPECT_EQ(ib_->Lock(0, 0, &i, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  std::memcpy(i, indices.data(), indices.size() * 2);
  ib_->Unlock();
  // Six indices make two triangles at 3 each, or three lines at 2 each.
  UINT per = type == D3DPT_TRIANGLELIST ? 3 : 2;
  return device_->DrawIndexedPrimitive(type, 0, (UINT)vertices.size(), 0, (UINT)indices.size() / per);
}

void D3D8Test::AddQuad(std::vector<TestVertex>& v, std::vector<WORD>& i, float x0, float y0, float x1, float y1,
                       DWORD color, float u0, float v0, float u1, float v1) {
  // The count before adding is the new quad's first index: with four vertices present, the quad
  // gets 4, 5, 6, 6, 7, 4. Several quads can thus share one draw.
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
        // The channels become int before subtracting, so 0x10 - 0x12 gives -2 and a difference of
        // 2 instead of wrapping.
        int d = std::abs((int)((frame.pixels[p] >> shift) & 0xFF) - (int)((expected.pixels[p] >> shift) & 0xFF));
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
      }
  }
  // The sizes are tested again because a mismatch skips the loop and leaves bad at 0.
  bool match = found && expected.width == frame.width && expected.height == frame.height && bad == 0;
  if (!match) plat::d3d8test::WritePng(frame, (folder / (name + ".png")).string());
  EXPECT_TRUE(found) << "missing reference " << name << ".png";
  EXPECT_TRUE(match) << name << ": " << bad << " channels off by more than " << tolerance << " (worst " << worst
                     << "); actual written to " << folder;
}
