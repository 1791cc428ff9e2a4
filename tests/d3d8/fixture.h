// A small device for the Direct3D stand-in's tests, set up the way the engine sets it up (2D
// projection, stage arguments, blending; the benchmark's device), with helpers to make textures,
// draw and compare frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "d3d8/d3d8.h"
#include "d3d8/testing.h"
#include "support/d3d_device.h"
#include "support/fixture.h"

struct TestVertex {
  float x, y, z;
  DWORD color;
  float u, v;
};

using vqtest::Ortho2D;

class D3D8Test : public vqtest::StandInTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)creates the device with a back buffer of this size and format.
  void MakeDevice(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);
  void ReleaseDevice();

  // The engine's default shader: add, source alpha, inverse source alpha; mirror; modulate.
  void SetShader(DWORD blendOp = D3DBLENDOP_ADD, DWORD src = D3DBLEND_SRCALPHA, DWORD dst = D3DBLEND_INVSRCALPHA,
                 DWORD address = D3DTADDRESS_MIRROR, DWORD colorOp = D3DTOP_MODULATE, DWORD alphaOp = D3DTOP_MODULATE,
                 bool blend = true) {
    shared_.SetShader(blendOp, src, dst, address, colorOp, alphaOp, blend);
  }

  // A managed texture filled by texel(x, y); the caller releases it.
  IDirect3DTexture8* MakeTexture(int width, int height, const std::function<DWORD(int, int)>& texel);

  // Draws through the dynamic buffers as the engine does (indexed for triangles and lines).
  HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<TestVertex>& vertices, const std::vector<WORD>& indices);
  // A quad (x0, y0)-(x1, y1) as the engine writes it, split (0, 1, 2) (2, 3, 0).
  static void AddQuad(std::vector<TestVertex>& v, std::vector<WORD>& i, float x0, float y0, float x1, float y1,
                      DWORD color, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

  // Compares with tests/d3d8/data/<name>.png within `tolerance` per channel; on a mismatch (or a
  // missing reference) the actual frame is written to the output folder as <name>.png.
  void ExpectGolden(const plat::d3d8test::Frame& frame, const std::string& name, int tolerance = 2);

  vqtest::D3DTestDevice shared_;  // the benchmark's device too
  IDirect3D8*& d3d_ = shared_.d3d;
  IDirect3DDevice8*& device_ = shared_.device;
  IDirect3DVertexBuffer8*& vb_ = shared_.vb;
  IDirect3DIndexBuffer8*& ib_ = shared_.ib;
};
