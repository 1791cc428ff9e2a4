// Drawn frames read back from the Direct3D stand-in: the engine's projection, default states and
// default shader put sprites at whole coordinates onto pixels texel for texel.
#include <functional>

#include "fixture.h"

using namespace rendertest;

namespace {

// A texel pattern that differs at every position and is opaque.
vq::u32 Texel(int x, int y) {
  return 0xFF000000u | static_cast<vq::u32>(x * 2 + 1) << 16 | static_cast<vq::u32>(y * 4 + 3) << 8 |
         static_cast<vq::u32>((x * 7 + y * 13) & 0xFF);
}

// On a mismatch the actual frame is written beside the test's other output.
void ExpectPixels(const plat::d3d8test::Frame& frame, const std::filesystem::path& out,
                  const std::function<vq::u32(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.At(x, y) != expected(x, y) && wrong++ < 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << frame.At(x, y) << ", expected "
                      << expected(x, y);
      }
    }
  }
  if (wrong) {
    plat::d3d8test::WritePng(frame, (out / "actual.png").string());
    ADD_FAILURE() << wrong << " pixels differ; the frame is in " << (out / "actual.png");
  }
}

}  // namespace

TEST_F(RendererTest, SpriteAtWholeCoordinatesMapsTexelsOneToOne) {
  MakeDevice();
  vq::iImage* image = dev->CreateImage(128, 64);
  vq::u32* pixels = image->Lock();
  ASSERT_NE(pixels, nullptr);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) pixels[y * 128 + x] = Texel(x, y);
  }
  image->Unlock();

  const vq::u32 background = 0xFF203040u;
  dev->Clear(background);
  ASSERT_TRUE(dev->BeginScene());
  vq::iLayer* layer = dev->BeginLayer();
  layer->image = image;
  layer->BeginOp();
  vq::sSprite sprite(vq::vec2(22, 22), vq::vec2(23, 42), vq::vec2(0, 0), 0xFFFFFFFFu);
  sprite.Draw(vq::vec2(100, 200));
  // The same frame turned by a full circle lands on the same pixels.
  sprite.DrawRotated(vq::vec2(300, 200), 0.0f, vq::vec2(1, 1));
  layer->EndOp();
  dev->EndLayer();
  dev->EndScene();

  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  ExpectPixels(frame, folder, [&](int x, int y) {
    if (y >= 200 && y < 222 && x >= 100 && x < 122) return Texel(23 + x - 100, 42 + y - 200);
    if (y >= 200 && y < 222 && x >= 300 && x < 322) return Texel(23 + x - 300, 42 + y - 200);
    return background;
  });
  image->Release();
}

TEST_F(RendererTest, MissingImageDrawsAnUntexturedPixel) {
  MakeDevice();
  vq::iImage* missing = dev->LoadImageFromFile("gfx/none.png");
  dev->Clear(0xFF000000u);
  ASSERT_TRUE(dev->BeginScene());
  vq::iLayer* layer = dev->BeginLayer();
  layer->image = missing;
  layer->BeginOp();
  vq::sSprite whole(vq::vec2(0, 0), vq::vec2(0, 0), vq::vec2(0, 0), 0xFFFF8000u);
  whole.Draw(vq::vec2(10, 20));
  vq::sSprite sized(vq::vec2(3, 2), vq::vec2(0, 0), vq::vec2(0, 0), 0xFF0080FFu);
  sized.Draw(vq::vec2(30, 40));
  layer->EndOp();
  dev->EndLayer();
  dev->EndScene();
  ExpectPixels(plat::d3d8test::LastPresented(), folder, [](int x, int y) {
    if (x == 10 && y == 20) return 0xFFFF8000u;
    if (x >= 30 && x < 33 && y >= 40 && y < 42) return 0xFF0080FFu;
    return 0xFF000000u;
  });
  missing->Release();
}

TEST_F(RendererTest, DefaultShaderBlendsByAlphaAndOrderDecidesWhatIsOnTop) {
  MakeDevice();
  dev->Clear(0xFF000000u);
  ASSERT_TRUE(dev->BeginScene());
  vq::iLayer* layer = dev->BeginLayer();
  vq::cLayer* l = static_cast<vq::cLayer*>(layer);
  layer->order = 9;
  Quad(l, 0, 0, 8, 8, 0x00FFFFFFu);  // fully transparent, on top: leaves the pixels alone
  layer->order = 5;
  Quad(l, 0, 0, 8, 8, 0xFF0000FFu);
  layer->order = 7;
  Quad(l, 4, 0, 4, 8, 0x80FF0000u);  // half red over the blue's right half
  dev->EndLayer();
  dev->EndScene();
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(frame.At(1, y), 0xFF0000FFu);
    const vq::u32 mixed = frame.At(6, y);
    EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 128, 1);
    EXPECT_EQ(mixed >> 8 & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 1);
    EXPECT_EQ(frame.At(8, y), 0xFF000000u);
  }
}

TEST_F(RendererTest, ProjectionSpansTheVirtualSize) {
  MakeDevice(false);
  dev->SetInt(vq::DI_VIRTUAL_WIDTH, 320);
  dev->SetInt(vq::DI_VIRTUAL_HEIGHT, 240);
  ASSERT_TRUE(dev->InitD3D());
  dev->Clear(0xFF000000u);
  ASSERT_TRUE(dev->BeginScene());
  Quad(static_cast<vq::cLayer*>(dev->BeginLayer()), 10, 10, 2, 2, 0xFFFFFFFFu);
  dev->EndLayer();
  dev->EndScene();
  // Each virtual pixel is two pixels wide; virtual x lands on 2x - 1, a pixel centre, which the
  // top-left rule keeps on the left and top edges only.
  ExpectPixels(plat::d3d8test::LastPresented(), folder, [](int x, int y) {
    return x >= 19 && x < 23 && y >= 19 && y < 23 ? 0xFFFFFFFFu : 0xFF000000u;
  });
}
