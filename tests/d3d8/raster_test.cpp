// The rasteriser against Direct3D's rules: texel-exact sprites, addressing, rotation, blends, the
// top-left fill rule on shared edges, lines and points, mip selection and 8-bit exactness.
#include <cmath>

#include "fixture.h"

using plat::d3d8test::BackBuffer;
using plat::d3d8test::Frame;

namespace {

// A texel that names its own coordinates.
DWORD Coded(int x, int y) { return 0xFF000000u | (DWORD)(x * 2) << 16 | (DWORD)(y * 3) << 8 | (DWORD)((x * 7 + y * 5) & 0xFF); }

}  // namespace

TEST_F(D3D8Test, SpriteAtWholeCoordinatesMapsTexelsOneToOne) {
  IDirect3DTexture8* tex = MakeTexture(128, 64, Coded);
  device_->SetTexture(0, tex);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  // A 22 x 22 frame at texel (23, 42), drawn at (10, 20).
  AddQuad(v, i, 10, 20, 32, 42, 0xFFFFFFFF, 23 / 128.0f, 42 / 64.0f, 45 / 128.0f, 64 / 64.0f);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 10 && x < 32 && y >= 20 && y < 42;
      ASSERT_EQ(f.At(x, y), inside ? Coded(x - 10 + 23, y - 20 + 42) : 0xFF000000u) << x << "," << y;
    }
  tex->Release();
}

TEST_F(D3D8Test, MirrorAddressingRepeatsAndFlipsTheImage) {
  MakeDevice(80, 16);
  IDirect3DTexture8* tex = MakeTexture(16, 16, Coded);
  device_->SetTexture(0, tex);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  // Like the grass strip: u runs 0..5, so five copies, the second and fourth mirrored.
  AddQuad(v, i, 0, 2, 80, 13, 0xFFFFFFFF, 0, 0, 5, 11 / 16.0f);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  for (int y = 2; y < 13; ++y)
    for (int x = 0; x < 80; ++x) {
      int copy = x / 16, tx = copy % 2 ? 15 - x % 16 : x % 16;
      ASSERT_EQ(f.At(x, y), Coded(tx, y - 2)) << x << "," << y;
    }
  ExpectGolden(f, "mirror_strip");
  // Stretched three times with bilinear filtering: mirror never bleeds the opposite edge in.
  MakeDevice(48, 48);
  IDirect3DTexture8* small = MakeTexture(4, 4, [](int x, int y) { return 0xFF000000u | (DWORD)(x * 80) << 16 | (DWORD)(y * 80) << 8; });
  device_->SetTexture(0, small);
  v.clear();
  i.clear();
  AddQuad(v, i, 0, 0, 48, 48, 0xFFFFFFFF, -1, -1, 3, 3);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  ExpectGolden(BackBuffer(), "mirror_stretched");
  small->Release();
  tex->Release();
}

TEST_F(D3D8Test, RotatedSpriteIsSampledBilinearly) {
  IDirect3DTexture8* tex = MakeTexture(16, 16, [](int x, int y) {
    return ((x / 4 + y / 4) % 2) ? 0xFFE03020u : 0xFF2040E0u;
  });
  device_->SetTexture(0, tex);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, -16, -16, 16, 16, 0xFFFFFFFF);
  float c = std::cos(0.5f), s = std::sin(0.5f);
  for (TestVertex& p : v) {
    float x = p.x, y = p.y;
    p.x = 32 + c * x - s * y;
    p.y = 32 + s * x + c * y;
  }
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  ExpectGolden(BackBuffer(), "rotated_sprite");
  tex->Release();
}

TEST_F(D3D8Test, AdditiveAndReverseSubtractBlends) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080u, 1.0f, 0);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 32, 64, 0x80FF4020u);  // half-alpha source
  SetShader(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  v.clear();
  i.clear();
  AddQuad(v, i, 32, 0, 64, 64, 0x80FF4020u);
  SetShader(D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  // Additive: d + s a (saturating); reverse subtract: d - s a (floored at 0). a = 128/255.
  EXPECT_EQ(f.At(5, 5) & 0xFFFFFF, 0xC08090u);
  EXPECT_EQ(f.At(40, 5) & 0xFFFFFF, 0x004070u);
  ExpectGolden(f, "blends");
}

TEST_F(D3D8Test, HalfAlphaQuadBlendsNoPixelTwice) {
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 3, 5, 40, 42, 0x80FFFFFFu);           // square: the diagonal runs through pixel centres
  AddQuad(v, i, 41.3f, 2.7f, 60.6f, 61.1f, 0x80FFFFFFu);  // fractional corners
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  int square = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      DWORD p = f.At(x, y) & 0xFFFFFF;
      ASSERT_TRUE(p == 0 || p == 0x808080u) << x << "," << y << " " << std::hex << p;
      if (x < 41 && p) ++square;
    }
  EXPECT_EQ(square, 37 * 37);
  // The fractional quad covers the pixel centres inside it: x 42..60, y 3..61.
  EXPECT_EQ(f.At(42, 3) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(f.At(60, 60) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(f.At(40, 30) & 0xFFFFFF, 0u);
  EXPECT_EQ(f.At(61, 30) & 0xFFFFFF, 0u);
}

// Two triangles written as a quad, (A, B, C) and (C, D, A), drawn in one call and as two calls of
// one triangle each (which nothing can join): convex quads are drawn whole, and whether joined or
// not, the one call must cover exactly what the two do, and no pixel twice where they do not overlap.
TEST_F(D3D8Test, QuadsCoverWhatTheirTwoTrianglesCover) {
  struct Case {
    const char* name;
    float corners[4][2];
    bool simple;  // the two triangles do not overlap
  };
  const Case cases[] = {
      {"rotated square", {{20, 4}, {52, 20}, {36, 52}, {4, 36}}, true},
      {"ring segment", {{30.2f, 10.1f}, {30.7f, 2.3f}, {41.9f, 4.6f}, {37.6f, 11.7f}}, true},
      {"thin sliver", {{2.5f, 60.2f}, {61.3f, 3.1f}, {61.9f, 3.8f}, {3.1f, 60.9f}}, true},
      {"anticlockwise", {{4, 36}, {36, 52}, {52, 20}, {20, 4}}, true},
      {"dart split inside", {{24, 32}, {8, 8}, {56, 32}, {8, 56}}, true},
      {"dart split outside", {{8, 8}, {56, 32}, {8, 56}, {24, 32}}, false},
      {"D on A", {{10, 10}, {50, 12}, {30, 50}, {10, 10}}, true},
      {"three in a line", {{10, 10}, {30, 10}, {50, 10}, {30, 50}}, true},
      {"partly off the target", {{-20.5f, 10}, {40, -15.2f}, {70.3f, 40}, {10, 80}}, true},
      {"bow tie", {{8, 8}, {56, 56}, {56, 8}, {8, 56}}, false},
  };
  for (const Case& c : cases) {
    std::vector<TestVertex> v;
    for (const auto& p : c.corners) v.push_back({p[0], p[1], 0, 0x80FFFFFFu, 0, 0});
    const std::vector<WORD> quad = {0, 1, 2, 2, 3, 0};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, quad), D3D_OK);
    Frame whole = BackBuffer();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, {0, 1, 2}), D3D_OK);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, {2, 3, 0}), D3D_OK);
    Frame halves = BackBuffer();
    EXPECT_EQ(whole.pixels, halves.pixels) << c.name;
    int covered = 0;
    for (DWORD p : whole.pixels) {
      if (c.simple) {
        ASSERT_TRUE((p & 0xFFFFFF) == 0 || (p & 0xFFFFFF) == 0x808080u) << c.name << " " << std::hex << p;
      }
      covered += (p & 0xFFFFFF) != 0;
    }
    EXPECT_GT(covered, 0) << c.name;
  }
}

// Shading across a quad drawn whole comes from one triangle's planes: with a colour and texture
// gradient on a ring segment (the attributes lie in one plane), no pixel moves by more than one unit.
TEST_F(D3D8Test, QuadDrawnWholeShadesLikeItsTwoTriangles) {
  IDirect3DTexture8* tex = MakeTexture(32, 32, Coded);
  device_->SetTexture(0, tex);
  // A segment of a ring of radii 14 and 30 round (32, 32), transparent inside, as the game draws them.
  auto at = [](float r, float angle, DWORD color, float v) {
    return TestVertex{32 + r * std::cos(angle), 32 + r * std::sin(angle), 0, color, 0.5f, v};
  };
  std::vector<TestVertex> v = {at(14, 0.2f, 0x00FF8040u, 0.25f), at(30, 0.2f, 0xFFFF8040u, 0.75f),
                               at(14, 1.1f, 0x00FF8040u, 0.25f), at(30, 1.1f, 0xFFFF8040u, 0.75f)};
  const std::vector<WORD> quad = {0, 1, 3, 3, 2, 0};  // the ring writer's order
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, quad), D3D_OK);
  Frame whole = BackBuffer();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, {0, 1, 3}), D3D_OK);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, {3, 2, 0}), D3D_OK);
  Frame halves = BackBuffer();
  int worst = 0, drawn = 0;
  for (size_t p = 0; p < whole.pixels.size(); ++p) {
    drawn += halves.pixels[p] != 0xFF102030u;
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs((int)((whole.pixels[p] >> shift) & 0xFF) - (int)((halves.pixels[p] >> shift) & 0xFF)));
  }
  EXPECT_GT(drawn, 100);
  EXPECT_LE(worst, 1);
  tex->Release();
}

TEST_F(D3D8Test, FullScreenQuadCoversEveryPixelOnce) {
  SetShader(D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 64, 64, 0xFF010203u);
  AddQuad(v, i, 0, 0, 64, 64, 0xFF010203u);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  for (DWORD p : f.pixels) ASSERT_EQ(p & 0xFFFFFF, 0x020406u);
}

TEST_F(D3D8Test, GeometryOffTheTargetIsClipped) {
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, -50, 40, 150, 90, 0xFF00FF00u);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  EXPECT_EQ(f.At(0, 40), 0xFF00FF00u);
  EXPECT_EQ(f.At(63, 63), 0xFF00FF00u);
  EXPECT_EQ(f.At(63, 39), 0xFF000000u);
}

TEST_F(D3D8Test, LinesAndPoints) {
  SetShader(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTADDRESS_CLAMP, D3DTOP_MODULATE,
            D3DTOP_MODULATE, false);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 10, 10, 30, 20, 0xFFFF0000u);  // outline under the line list
  i = {0, 1, 1, 2, 2, 3, 3, 0};
  v.push_back({40.5f, 5.5f, 0, 0xFF00FF00u, 0, 0});  // a steep line with a colour ramp
  v.push_back({50.5f, 60.5f, 0, 0xFF0000FFu, 0, 0});
  i.push_back(4);
  i.push_back(5);
  ASSERT_EQ(Draw(D3DPT_LINELIST, v, i), D3D_OK);
  std::vector<TestVertex> points = {{5.5f, 50.5f, 0, 0xFFFFFF00u, 0, 0}, {7.5f, 52.5f, 0, 0xFF00FFFFu, 0, 0}};
  ASSERT_EQ(Draw(D3DPT_POINTLIST, points, {}), D3D_OK);
  Frame f = BackBuffer();
  EXPECT_EQ(f.At(5, 50), 0xFFFFFF00u);
  EXPECT_EQ(f.At(7, 52), 0xFF00FFFFu);
  EXPECT_EQ(f.At(40, 5), 0xFF00FF00u);
  EXPECT_EQ(f.At(50, 60), 0xFF0000FFu);  // the last pixel is drawn
  ExpectGolden(f, "lines_points");

  // Without LASTPIXEL a horizontal line stops one pixel short.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_LASTPIXEL, FALSE);
  std::vector<TestVertex> line = {{2.0f, 3.0f, 0, 0xFFFFFFFFu, 0, 0}, {12.0f, 3.0f, 0, 0xFFFFFFFFu, 0, 0}};
  ASSERT_EQ(Draw(D3DPT_LINELIST, line, {0, 1}), D3D_OK);
  f = BackBuffer();
  int lit = 0;
  for (DWORD p : f.pixels) lit += (p & 0xFFFFFF) != 0;
  EXPECT_EQ(lit, 10);
}

TEST_F(D3D8Test, EightBitArithmeticIsExactAtTheEnds) {
  // Opaque texels times opaque white are the texels; blending at alpha 255 writes them unchanged.
  IDirect3DTexture8* opaque = MakeTexture(16, 16, [](int x, int y) { return 0xFF000000u | (((DWORD)(x * 97 + y * 31) * 2654435761u >> 8) & 0xFFFFFF); });
  IDirect3DTexture8* clear = MakeTexture(16, 16, [](int x, int y) { return ((DWORD)(x * 13 + y * 7) * 2654435761u >> 8) & 0xFFFFFF; });
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
  device_->SetTexture(0, opaque);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 16, 16, 0xFFFFFFFFu, 0, 0, 1, 1);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  // A fully transparent texture, and a transparent untextured quad, leave the target alone.
  device_->SetTexture(0, clear);
  v.clear();
  i.clear();
  AddQuad(v, i, 0, 0, 64, 64, 0xFFFFFFFFu, 0, 0, 4, 4);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  device_->SetTexture(0, nullptr);
  v.clear();
  i.clear();
  AddQuad(v, i, 0, 0, 64, 64, 0x00FFFFFFu);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  Frame f = BackBuffer();
  D3DLOCKED_RECT locked;
  opaque->LockRect(0, &locked, nullptr, 0);
  const DWORD* texels = static_cast<const DWORD*>(locked.pBits);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(f.At(x, y), x < 16 && y < 16 ? texels[y * 16 + x] : 0xFF123456u);
  opaque->UnlockRect(0);
  opaque->Release();
  clear->Release();
}

TEST_F(D3D8Test, StageOperationsAndNoTextureReadsWhite) {
  IDirect3DTexture8* tex = MakeTexture(1, 1, [](int, int) { return 0x80204060u; });
  struct Case {
    DWORD colorOp, alphaOp;
    bool textured;
    DWORD expected;
  } cases[] = {
      {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, true, 0xC0808080u},
      {D3DTOP_SELECTARG2, D3DTOP_SELECTARG2, true, 0x80204060u},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, true, 0x60102030u},
      {D3DTOP_ADD, D3DTOP_ADD, true, 0xFFA0C0E0u},
      {D3DTOP_SELECTARG2, D3DTOP_SELECTARG2, false, 0xFFFFFFFFu},
      {D3DTOP_MODULATE, D3DTOP_MODULATE, false, 0xC0808080u},
  };
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SetShader(D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO, D3DTADDRESS_CLAMP, c.colorOp, c.alphaOp, false);
    device_->SetTexture(0, c.textured ? tex : nullptr);
    std::vector<TestVertex> v;
    std::vector<WORD> i;
    AddQuad(v, i, 0, 0, 4, 4, 0xC0808080u);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    // The X8 back buffer reads alpha as opaque; check the stage's alpha through a destination-free blend.
    EXPECT_EQ(BackBuffer().At(1, 1) & 0xFFFFFF, c.expected & 0xFFFFFF) << c.colorOp << " " << c.textured;
  }
  // Alpha of the stage reaches the target through SRCALPHA blending over black.
  SetShader(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ZERO, D3DTADDRESS_CLAMP, D3DTOP_SELECTARG1, D3DTOP_MODULATE);
  device_->SetTexture(0, tex);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 4, 4, 0xC0FFFFFFu);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  EXPECT_EQ(BackBuffer().At(1, 1) & 0xFFFFFF, 0x606060u);  // 255 x (0xC0 x 0x80 / 255 = 0x60) / 255
  tex->Release();
}

TEST_F(D3D8Test, ShrunkTextureReadsTheNearestMipLevel) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  const DWORD colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu};
  for (UINT level = 0; level < 7; ++level) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(level, &locked, nullptr, 0), D3D_OK);
    int side = 64 >> level;
    EXPECT_EQ(locked.Pitch, side * 4);
    std::fill_n(static_cast<DWORD*>(locked.pBits), side * side, colours[level]);
    tex->UnlockRect(level);
  }
  D3DLOCKED_RECT none;
  EXPECT_EQ(tex->LockRect(7, &none, nullptr, 0), D3DERR_INVALIDCALL);
  device_->SetTexture(0, tex);
  struct Case {
    float size;
    DWORD expected;
  } cases[] = {{64, colours[0]}, {32, colours[1]}, {16, colours[2]}, {8, colours[3]}, {5, colours[4]}};
  for (const Case& c : cases) {
    std::vector<TestVertex> v;
    std::vector<WORD> i;
    AddQuad(v, i, 0, 0, c.size, c.size, 0xFFFFFFFFu);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    EXPECT_EQ(BackBuffer().At(2, 2), c.expected) << c.size;
  }
  tex->Release();
}

TEST_F(D3D8Test, BandedRasterisingDrawsTheSameFrame) {
  MakeDevice(96, 80);
  IDirect3DTexture8* tex = MakeTexture(16, 16, Coded);
  device_->SetTexture(0, tex);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  for (int k = 0; k < 12; ++k)
    AddQuad(v, i, 3.0f * k - 5, 5.5f * k - 7, 3.0f * k + 40, 5.5f * k + 20.3f, 0x90FFFFFFu - 0x10203u * k, -0.5f, 0, 2.5f, 1.5f);
  // And a frame's worth of small sprites, enough vertices for the threads to share their transform.
  std::vector<TestVertex> sprites;
  std::vector<WORD> spriteIndices;
  for (int k = 0; k < 1200; ++k)
    AddQuad(sprites, spriteIndices, (float)(k * 7 % 93) - 2.5f, (float)(k * 13 % 81) - 3.25f, (float)(k * 7 % 93) + 3.5f,
            (float)(k * 13 % 81) + 2.75f, 0x30FFFFFFu + 0x01000000u * (DWORD)(k % 64), 0, 0, 1, 1);
  // Lines across every band and points on band edges, half transparent, so that a pixel drawn by two
  // bands would show.
  std::vector<TestVertex> lines, points;
  for (int k = 0; k < 6; ++k) {
    lines.push_back({1.5f + 15 * k, 0.5f, 0, 0x80FF8000u + 0x20 * (DWORD)k, 0, 0});
    lines.push_back({90.5f - 9 * k, 79.5f, 0, 0x8000FF00u, 0, 0});
  }
  std::vector<WORD> lineIndices(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) lineIndices[k] = (WORD)k;
  for (int y = 0; y < 80; ++y) points.push_back({(float)(y % 96), (float)y, 0, 0x80FFFFFFu, 0, 0});
  // Several draw calls in a row, so that the bands' helpers are reused (and some start late), and
  // a frame drawn in two goes (it is read in between).
  auto drawAll = [&] {
    for (int k = 0; k < 3; ++k) {
      device_->SetTexture(0, tex);
      ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
      ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, sprites, spriteIndices), D3D_OK);
      device_->SetTexture(0, nullptr);
      ASSERT_EQ(Draw(D3DPT_LINELIST, lines, lineIndices), D3D_OK);
      ASSERT_EQ(Draw(D3DPT_POINTLIST, points, {}), D3D_OK);
      if (k == 1) BackBuffer();
    }
  };
  drawAll();
  Frame single = BackBuffer();
  // A new device, so that nothing of the first frame's vertices is left to stand in for the second's.
  MakeDevice(96, 80);
  plat::d3d8test::SetRasterThreads(4);
  drawAll();
  EXPECT_EQ(BackBuffer().pixels, single.pixels);
  tex->Release();
}

TEST_F(D3D8Test, VectorAndPortableSpansAgree) {
  IDirect3DTexture8* tex = MakeTexture(32, 16, Coded);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 64, 64, 0xFF808080u, -0.3f, -0.2f, 2.7f, 3.1f);       // stretched, mirrored
  AddQuad(v, i, 5, 7, 27, 29, 0xC0FFE0D0u, 0.25f, 0.5f, 0.9375f, 1.875f);  // one to one
  AddQuad(v, i, 30, 2, 61, 20, 0x80FFFFFFu, 1, 0, 0, 1);                   // flipped
  AddQuad(v, i, 0, 30, 64, 50, 0xA0FFFFFFu, 0.13f, 0.13f, 1.73f, 0.58f);   // magnified rows, under the rotated quad
  size_t n = v.size();
  AddQuad(v, i, -10, -10, 10, 10, 0xFFFFFFFFu, 0, 0, 1, 1);
  float c = std::cos(0.7f), s = std::sin(0.7f);
  for (size_t k = n; k < v.size(); ++k) {
    float x = v[k].x, y = v[k].y;
    v[k].x = 40 + c * x - s * y;
    v[k].y = 40 + s * x + c * y;
  }
  v[n].color = 0x40FF0000u;  // Gouraud across the rotated quad
  v[n + 2].color = 0xFF00FF80u;
  // Strips of one texture column (u the same at every corner), turned so that v changes along the
  // rows: flat, and Gouraud from transparent to opaque as the rings are drawn.
  for (int k = 0; k < 2; ++k) {
    size_t m = v.size();
    AddQuad(v, i, -6, -20, 6, 20, 0xC0FFFFFFu, 0.53f, -0.6f, 0.53f, 1.7f);
    float ck = std::cos(0.4f + k), sk = std::sin(0.4f + k);
    for (size_t q = m; q < v.size(); ++q) {
      float x = v[q].x, y = v[q].y;
      v[q].x = 20 + 25 * k + ck * x - sk * y;
      v[q].y = 30 + sk * x + ck * y;
    }
    if (k == 1) v[m].color = v[m + 3].color = 0x00FF8040u;
  }
  const DWORD addressing[] = {D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
  // Twice, the texels changed in between: what the vector routines keep of a texture must follow it.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
      for (int k = 0; k < 32 * 16; ++k) static_cast<DWORD*>(locked.pBits)[k] = ~Coded(k % 32, k / 32) | 0x30000000u;
      tex->UnlockRect(0);
    }
    for (int a = 0; a < 3; ++a)
      for (bool textured : {true, false}) {
        const DWORD address = addressing[pass == 0 ? a : 2 - a];  // the second pass starts as the first ended
        Frame frames[2];
        for (int simd = 0; simd < 2; ++simd) {
          plat::d3d8test::UseSimd(simd == 1);
          device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
          SetShader(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, address);
          device_->SetTexture(0, textured ? tex : nullptr);
          ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
          frames[simd] = BackBuffer();
        }
        EXPECT_EQ(frames[0].pixels, frames[1].pixels) << "pass " << pass << ", " << address << " " << textured;
      }
  }
  tex->Release();
}

TEST_F(D3D8Test, ExtremeCoordinatesDrawSafely) {
  IDirect3DTexture8* tex = MakeTexture(16, 16, Coded);
  device_->SetTexture(0, tex);
  const float nan = std::nanf("");
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 64, 64, 0xFFFFFFFFu, 1e7f, -3e6f, 1e7f + 4, -3e6f + 4);  // far-out texture coordinates
  AddQuad(v, i, 0, 0, 64, 64, 0xFFFFFFFFu, 0, 0, 1e9f, 1);                     // absurd minification
  AddQuad(v, i, -1e9f, -1e9f, 1e9f, 1e9f, 0xFFFFFFFFu);                         // beyond fixed point: skipped
  AddQuad(v, i, nan, 0, 10, nan, 0xFFFFFFFFu);
  const DWORD addressing[] = {D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP};
  for (DWORD address : addressing) {
    SetShader(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, address);
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    EXPECT_EQ(Draw(D3DPT_LINELIST, v, {0, 1, 8, 9, 12, 13}), D3D_OK);
    EXPECT_EQ(Draw(D3DPT_POINTLIST, v, {}), D3D_OK);
  }
  // The first quads still cover the target with texels of the texture.
  Frame f = BackBuffer();
  EXPECT_EQ(f.At(32, 32) >> 24, 0xFFu);
  tex->Release();
}
