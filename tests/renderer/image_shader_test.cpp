// Images and shaders: the factories with their failure paths and log lines, sort ids, locking, and
// the shader's mapping onto the device's values, its id and the states it sends.
#include "d3d8/testing.h"
#include "fixture.h"

using namespace rendertest;
using plat::d3d8test::Fault;

// The high byte is the device's blend operation times 64 plus 21 for this pair of factors, cut to
// eight bits. ADD is 1 and gives 64 + 21 = 85, REVSUBTRACT is 3 and gives 213, MAX is 5 and wraps
// from 341 to 85, and MIN is 4 and wraps to 21. The low byte does not depend on blending: 4 * 32 +
// 4 * 4 + 3 = 147 for two MODULATE operations and CLAMP.
TEST(Shader, SortIdsOfTheExamples) {
  const struct {
    vq::eBlendOp op;
    int high;
  } cases[] = {
      {vq::BLEND_ADD, 85}, {vq::BLEND_REVSUBTRACT, 213},
      {vq::BLEND_MAX, 85},  // only the two low bits of the operation survive
      {vq::BLEND_MIN, 21}, {vq::BLEND_OFF, 0},
  };
  for (const auto& c : cases) {
    vq::cShader shader;
    shader.Set(c.op, vq::FACTOR_SRCALPHA, vq::FACTOR_ONE, vq::ADDRESS_CLAMP, vq::TEXOP_MODULATE, vq::TEXOP_MODULATE);
    shader.ComputeId();
    EXPECT_EQ(shader.id >> 8, c.high) << c.op;
    EXPECT_EQ(shader.id & 0xFF, 147) << c.op;
  }
}

// The last row passes values on both sides of the valid ranges, such as 6 and -1 for the factors.
// Each of them has to end in a usable device value (ADD, ONE, CLAMP, MODULATE) and not in a read
// outside a table.
TEST(Shader, MapsEngineValuesAndOutOfRangeLikeTheLastRow) {
  const struct {
    vq::eBlendOp op;
    vq::eBlendFactor src, dst;
    vq::eTextureAddress address;
    vq::eTextureOp colour, alpha;
    DWORD blendOp, srcBlend, dstBlend, d3dAddress, colourOp, alphaOp;
  } cases[] = {
      {vq::BLEND_ADD, vq::FACTOR_SRCALPHA, vq::FACTOR_INVSRCALPHA, vq::ADDRESS_MIRROR, vq::TEXOP_MODULATE,
       vq::TEXOP_MODULATE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTADDRESS_MIRROR, D3DTOP_MODULATE,
       D3DTOP_MODULATE},
      {vq::BLEND_REVSUBTRACT, vq::FACTOR_ONE, vq::FACTOR_ZERO, vq::ADDRESS_WRAP, vq::TEXOP_DIFFUSE, vq::TEXOP_TEXTURE,
       D3DBLENDOP_REVSUBTRACT, D3DBLEND_ONE, D3DBLEND_ZERO, D3DTADDRESS_WRAP, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2},
      {vq::BLEND_MAX, vq::FACTOR_SRCCOLOR, vq::FACTOR_INVSRCCOLOR, vq::ADDRESS_CLAMP, vq::TEXOP_ADD, vq::TEXOP_ADD,
       D3DBLENDOP_MAX, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DTADDRESS_CLAMP, D3DTOP_ADD, D3DTOP_ADD},
      {vq::BLEND_MIN, vq::FACTOR_SRCALPHA, vq::FACTOR_SRCALPHA, vq::ADDRESS_CLAMP, vq::TEXOP_MODULATE,
       vq::TEXOP_MODULATE, D3DBLENDOP_MIN, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA, D3DTADDRESS_CLAMP, D3DTOP_MODULATE,
       D3DTOP_MODULATE},
      {static_cast<vq::eBlendOp>(9), static_cast<vq::eBlendFactor>(6), static_cast<vq::eBlendFactor>(-1),
       static_cast<vq::eTextureAddress>(3), static_cast<vq::eTextureOp>(4), static_cast<vq::eTextureOp>(-2),
       D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE, D3DTADDRESS_CLAMP, D3DTOP_MODULATE, D3DTOP_MODULATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // A fresh shader for each row, because Set with blending off leaves fields as they were and a
    // reused object could carry values from one row to the next.
    vq::cShader shader;
    shader.Set(c.op, c.src, c.dst, c.address, c.colour, c.alpha);
    EXPECT_TRUE(shader.alphaBlend);
    EXPECT_EQ(shader.blendOp, c.blendOp);
    EXPECT_EQ(shader.srcBlend, c.srcBlend);
    EXPECT_EQ(shader.dstBlend, c.dstBlend);
    EXPECT_EQ(shader.address, c.d3dAddress);
    EXPECT_EQ(shader.colourOp, c.colourOp);
    EXPECT_EQ(shader.alphaOp, c.alphaOp);
    EXPECT_EQ(shader.id, 0);  // Set alone computes no id
  }
}

TEST(Shader, BlendingOffKeepsTheBlendFieldsAndZeroesTheHighByte) {
  vq::cShader shader;
  shader.Set(vq::BLEND_REVSUBTRACT, vq::FACTOR_SRCCOLOR, vq::FACTOR_ZERO, vq::ADDRESS_CLAMP, vq::TEXOP_MODULATE,
             vq::TEXOP_MODULATE);
  // The factors passed here differ from those of the first call, so the checks below can tell kept
  // blend fields from overwritten ones. The address and the texture operations are taken over even
  // with blending off.
  shader.Set(vq::BLEND_OFF, vq::FACTOR_ONE, vq::FACTOR_ONE, vq::ADDRESS_WRAP, vq::TEXOP_TEXTURE, vq::TEXOP_DIFFUSE);
  EXPECT_FALSE(shader.alphaBlend);
  EXPECT_EQ(shader.blendOp, static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  EXPECT_EQ(shader.srcBlend, static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(shader.dstBlend, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(shader.address, static_cast<DWORD>(D3DTADDRESS_WRAP));
  shader.ComputeId();
  // The alpha operation counts 32, the colour operation 4 and the address 1. Here that is 2 * 32 +
  // 3 * 4 + 1 = 77, and since this fits in the low byte, the comparison also proves the high byte
  // to be zero although the blend fields still hold values.
  EXPECT_EQ(shader.id, D3DTOP_SELECTARG1 * 32 + D3DTOP_SELECTARG2 * 4 + D3DTADDRESS_WRAP);
}

TEST_F(RendererTest, ShaderAppliesItsEightStatesAndAFreshOneSendsTheDefaults) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  vq::iShader* off = dev->CreateShader(vq::BLEND_OFF, vq::FACTOR_SRCALPHA, vq::FACTOR_ONE, vq::ADDRESS_CLAMP,
                                       vq::TEXOP_MODULATE, vq::TEXOP_MODULATE);
  // CreateShader has computed the id already, unlike a bare Set. With blending off it is the low
  // byte alone.
  EXPECT_EQ(static_cast<vq::cShader*>(off)->id, 147);
  static_cast<vq::cShader*>(off)->Apply(dev->d3dDevice);
  // The factors given to CreateShader do not show up here: with blending off, source and
  // destination keep a new shader's ONE (2) and ZERO (1). States 27, 19, 20 and 171 are blend
  // enable, source, destination and operation; stage states 1, 4, 13 and 14 are colour operation,
  // alpha operation and the two address modes.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRenderState(27, 0)", "SetRenderState(19, 2)",
                                               "SetRenderState(20, 1)", "SetRenderState(171, 1)",
                                               "SetTextureStageState(0, 1, 4)", "SetTextureStageState(0, 4, 4)",
                                               "SetTextureStageState(0, 13, 3)", "SetTextureStageState(0, 14, 3)"}));
  off->Release();

  vq::iShader* additive = dev->CreateShader(vq::BLEND_ADD, vq::FACTOR_SRCALPHA, vq::FACTOR_ONE, vq::ADDRESS_CLAMP,
                                            vq::TEXOP_MODULATE, vq::TEXOP_MODULATE);
  EXPECT_EQ(static_cast<vq::cShader*>(additive)->id, 85 * 256 + 147);
  // The journal still holds the calls of the first shader, which would otherwise be counted with
  // these.
  plat::d3d8test::ClearJournal();
  static_cast<vq::cShader*>(additive)->Apply(dev->d3dDevice);
  EXPECT_EQ(Calls({"SetRenderState"}), (std::vector<std::string>{"SetRenderState(27, 1)", "SetRenderState(19, 5)",
                                                                 "SetRenderState(20, 2)", "SetRenderState(171, 1)"}));
  plat::d3d8test::ClearJournal();
  static_cast<vq::cShader*>(additive)->Apply(nullptr);  // no device: nothing
  EXPECT_TRUE(Calls().empty());
  additive->Release();
}

TEST_F(RendererTest, CreatedImageHasItsSizeAnIdAndLocksToZeroedPixels) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  vq::iImage* image = dev->CreateImage(64, 32);
  vq::cImage* c = static_cast<vq::cImage*>(image);
  ASSERT_NE(c->texture, nullptr);
  // The journal writes the texture as a decimal address, so the expected strings are put together
  // at run time.
  const std::string texture = std::to_string(reinterpret_cast<uintptr_t>(c->texture));
  // One level of managed A8R8G8B8, locked whole at level 0 without flags.
  EXPECT_EQ(Calls({"CreateTexture"}), (std::vector<std::string>{"CreateTexture(64, 32, 1, 0, 21, 1, " + texture + ")"}));
  EXPECT_EQ(c->width, 64.0f);
  EXPECT_EQ(c->height, 32.0f);
  // The id is the low 16 bits of the texture's address, so it changes from run to run and two
  // textures can share one. Tests that depend on different ids have to assert that first.
  EXPECT_EQ(c->id, static_cast<vq::u16>(reinterpret_cast<uintptr_t>(c->texture)));
  vq::u32* pixels = image->Lock();
  ASSERT_NE(pixels, nullptr);
  for (int i = 0; i < 64 * 32; ++i) ASSERT_EQ(pixels[i], 0u);
  pixels[64 * 32 - 1] = 0x80FF0000u;  // rows are the width apart: the last pixel is the last word
  image->Unlock();
  EXPECT_EQ(Calls({"Texture::LockRect", "Texture::UnlockRect"}),
            (std::vector<std::string>{"Texture::LockRect(" + texture + ", 0, 0, 0)",
                                      "Texture::UnlockRect(" + texture + ", 0)"}));
  // A second lock must show what was written under the first one, so locking does not clear the
  // pixels again.
  EXPECT_EQ(image->Lock()[64 * 32 - 1], 0x80FF0000u);
  image->Unlock();
  // The count is taken just before the release, so the test does not depend on how many textures
  // the device itself keeps.
  const int live = plat::d3d8test::LiveTextures();
  image->Release();
  EXPECT_EQ(plat::d3d8test::LiveTextures(), live - 1);
  EXPECT_EQ(Log().find("failed"), std::string::npos);
}

TEST_F(RendererTest, FailedImagesAreOneByOneWithoutTextureAndLogOnce) {
  MakeDevice();
  const struct {
    const char* name;
    vq::iImage* (*make)(vq::cDevice*);
    const char* message;
  } cases[] = {
      {"missing file", [](vq::cDevice* d) { return d->LoadImageFromFile("no/such/file.png"); },
       "'LoadImageFromFile' failed.\n"},
      {"not a picture", [](vq::cDevice* d) { return d->LoadImageFromFile(VQ_TEST_DATA_DIR "/../CMakeLists.txt"); },
       "'LoadImageFromFile' failed.\n"},
      {"texture refused",
       [](vq::cDevice* d) {
         // The fault skips no call and fails one, so it is used up by this image and does not
         // reach the next case.
         plat::d3d8test::FailCalls(Fault::kCreateTexture, 0, 1);
         return d->CreateImage(16, 16);
       },
       "'CreateImage' failed.\n"},
      {"no size", [](vq::cDevice* d) { return d->CreateImage(0, 16); }, "'CreateImage' failed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Log texts are compared from this length on, so each case sees its own line and not those of
    // the cases before it.
    const size_t before = Log().size();
    vq::iImage* image = c.make(dev);
    // A failed image is still an object, so callers can draw with it, lock it and release it
    // without a null check. Its id of 0 sorts it together with the ops that have no image at all.
    ASSERT_NE(image, nullptr);
    const vq::cImage* img = static_cast<vq::cImage*>(image);
    EXPECT_EQ(img->width, 1.0f);
    EXPECT_EQ(img->height, 1.0f);
    EXPECT_EQ(img->texture, nullptr);
    EXPECT_EQ(img->id, 0);
    EXPECT_EQ(Log().substr(before), c.message);
    // Locking finds nothing and says nothing; unlocking does nothing.
    EXPECT_EQ(image->Lock(), nullptr);
    image->Unlock();
    EXPECT_EQ(Log().substr(before), c.message);
    image->Release();
  }
}

TEST_F(RendererTest, LoadedImageReportsTheFilesOwnSize) {
  MakeDevice();
  plat::d3d8test::Frame picture;
  picture.width = 48;
  picture.height = 20;
  // The multiplication wraps and scatters the colours; the shift leaves 24 bits, so the alpha byte
  // stays FF. Pixel 0 is FF000000 and pixel 1 is FF9E3779.
  for (int i = 0; i < 48 * 20; ++i) picture.pixels.push_back(0xFF000000u | static_cast<vq::u32>(i * 2654435761u >> 8));
  const std::string path = (folder / "picture.png").string();
  ASSERT_TRUE(plat::d3d8test::WritePng(picture, path));
  vq::iImage* image = dev->LoadImageFromFile(path.c_str());
  const vq::cImage* img = static_cast<vq::cImage*>(image);
  ASSERT_NE(img->texture, nullptr);
  // Neither side is a power of two, so a size rounded up to 64 x 32 would show here.
  EXPECT_EQ(img->width, 48.0f);
  EXPECT_EQ(img->height, 20.0f);
  EXPECT_EQ(img->id, static_cast<vq::u16>(reinterpret_cast<uintptr_t>(img->texture)));
  const vq::u32* pixels = image->Lock();
  ASSERT_NE(pixels, nullptr);
  // The copy runs straight through 960 pixels, which works because the locked rows follow each
  // other without a gap.
  EXPECT_EQ(std::vector<vq::u32>(pixels, pixels + 48 * 20), picture.pixels);
  image->Unlock();
  image->Release();
  EXPECT_EQ(Log().find("failed"), std::string::npos);
}

TEST_F(RendererTest, FailedLockIsLogged) {
  MakeDevice();
  vq::iImage* image = dev->CreateImage(8, 8);
  // One failure is armed: the first Lock returns null and logs, and needs no Unlock, while the
  // second one succeeds on the same image.
  plat::d3d8test::FailCalls(Fault::kLockTexture, 0, 1);
  const size_t before = Log().size();
  EXPECT_EQ(image->Lock(), nullptr);
  EXPECT_EQ(Log().substr(before), "Can't lock image.\n");
  EXPECT_NE(image->Lock(), nullptr);
  image->Unlock();
  image->Release();
}

TEST_F(RendererTest, ImagesSurviveAResetAndOutliveTheirBinding) {
  ResetListener listener;
  MakeDevice();
  dev->SetListener(&listener);
  vq::iImage* image = dev->CreateImage(4, 4);
  vq::u32* pixels = image->Lock();
  for (int i = 0; i < 16; ++i) pixels[i] = 0xFF00FF00u;
  image->Unlock();
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  // BeginScene finds the device ready to be reset, resets it and goes on in the same call, so the
  // frame is not lost. The image is not created again: its texture is in the managed pool, which
  // keeps the contents over a reset.
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(image->Lock()[15], 0xFF00FF00u);
  image->Unlock();
  vq::iLayer* layer = dev->BeginLayer();
  layer->image = image;
  Quad(static_cast<vq::cLayer*>(layer), 0, 0, 4, 4, 0xFFFFFFFFu);
  dev->EndLayer();
  dev->EndScene();
  image->Release();  // still bound to stage 0
  EXPECT_EQ(plat::d3d8test::LastPresented().At(2, 2), 0xFF00FF00u);
}
