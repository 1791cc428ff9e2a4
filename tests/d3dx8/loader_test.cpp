// The PNG texture loader: every colour type and bit depth decodes to straight A8R8G8B8 at the
// file's size with a box-filtered mip chain; broken or hostile files fail cleanly with no texture.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "d3d8/d3d8.h"
#include "d3d8/testing.h"
#include "d3dx8/d3dx8.h"
#include "d3dx8/testing.h"
#include "support/files.h"
#include "support/fixture.h"

// The largest single request made through operator new since it was last set to 0 (largest_new.cpp).
extern std::atomic<size_t> g_largestNew;

namespace {

// With 5 pixels a row, samples of 1, 2 or 4 bits end partway through a byte, and neither side is a
// power of two, so padding in the texture would show up in the pitch.
constexpr int kW = 5, kH = 3;

// One row of the format table. `transparency` adds a tRNS chunk, which means a single see-through
// grey for grey images and alphas for the first three entries for palette images.
struct Case {
  const char* name;
  int colourType;
  int bitDepth;
  bool interlaced;
  bool transparency;
};

// Sample k of the image in the file's terms, and the A8R8G8B8 word it must load as.
struct Pixel {
  std::vector<int> samples;
  uint32_t argb;
};

// Nothing is masked here, so each channel must already lie in 0 to 255 or it spills into its
// neighbour.
uint32_t Argb(int a, int r, int g, int b) { return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }

// Both sides of the test come from here: WriteFixture stores `samples`, and the load test compares
// the texels with `argb`. The two must describe the same pixel, and the result depends only on the
// case and k.
Pixel PixelOf(const Case& c, int k) {
  // Depth 2 gives 3. Depth 16 is capped to 255 because those samples are built from 8-bit values
  // and widened by `wide`.
  int max = (1 << std::min(c.bitDepth, 8)) - 1;
  int r = (k * 29 + 3) & 255, g = (k * 71 + 5) & 255, b = (k * 13 + 11) & 255, a = (k * 53 + 7) & 255;
  // Multiplying by 257 repeats the byte: 0x4C becomes 0x4C4C. Dropping the low byte and rescaling
  // both return 0x4C, so the expected word does not depend on which one the decoder uses.
  int wide = c.bitDepth == 16 ? 257 : 1;  // 16-bit samples that scale back to 8 bits exactly
  switch (c.colourType) {
    case PNG_COLOR_TYPE_GRAY: {
      int v = c.bitDepth < 8 ? k % (max + 1) : g;
      // Stretches the sample to the full 8-bit range. At depth 2 the values 0, 1, 2, 3 become 0,
      // 85, 170, 255; the division is exact because 1, 3 and 15 all divide 255.
      int v8 = c.bitDepth < 8 ? v * 255 / max : v;
      bool clear = c.transparency && k % 4 == 0;  // the tRNS grey is that of pixel 0
      // Replaces the pattern with two greys so that exactly the pixels with k % 4 == 0 match the
      // key grey 0 that WriteFixture stores. The value 200 needs at least 8 bits, so this branch
      // does not suit shallower grey cases.
      if (c.transparency) v = v8 = (k % 4 == 0) ? 0 : 200;
      return {{v * wide}, Argb(clear ? 0 : 255, v8, v8, v8)};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return {{g * wide, a * wide}, Argb(a, g, g, g)};
    case PNG_COLOR_TYPE_RGB:
      return {{r * wide, g * wide, b * wide}, Argb(255, r, g, b)};
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return {{r * wide, g * wide, b * wide, a * wide}, Argb(a, r, g, b)};
    default: {  // palette: entry i is (i * 40, 255 - i * 15, i * 7), the first three partly transparent
      // Keeps the index inside the palette that WriteFixture stores: 2 entries at depth 1, 4 at
      // depth 2 and 16 from depth 4 up.
      int i = k % std::min(max + 1, 16);
      int alpha = c.transparency && i < 3 ? i * 100 : 255;
      // This formula, and the alphas 0, 100, 200 above, must stay equal to the tables in
      // WriteFixture. Red wraps from entry 7 on: 7 * 40 = 280 becomes 24.
      return {{i}, Argb(alpha, i * 40 % 256, 255 - i * 15, i * 7)};
    }
  }
}

// Opens `path`, sets libpng up to write it and lets `write` put the header and the rows; false on any
// libpng error or a failed close.
template <typename Write>
bool WritePng(const std::string& path, Write write) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports an error by jumping back here with a nonzero
  // value, so a failure in any call below, including those inside `write`, ends in this cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  write(png, info);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so its result decides whether the file is
  // complete.
  return std::fclose(f) == 0;
}

bool WriteFixture(const Case& c, const std::string& path) {
  return WritePng(path, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, kW, kH, c.bitDepth, c.colourType, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[3] = {0, 100, 200};
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < 16; ++i) palette[i] = {(png_byte)(i * 40 % 256), (png_byte)(255 - i * 15), (png_byte)(i * 7)};
      // A palette may not have more entries than the bit depth can index, hence 2 at depth 1 and 4
      // at depth 2.
      png_set_PLTE(png, info, palette, std::min(1 << c.bitDepth, 16));
      // Entries beyond these three stay opaque, as PixelOf expects.
      if (c.transparency) png_set_tRNS(png, info, alphas, 3, nullptr);
    } else if (c.transparency) {
      png_color_16 grey{};
      grey.gray = 0;
      png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    // Writes the chunks that precede the image data, so the header, palette and transparency must
    // all be set by now.
    png_write_info(png, info);
    // The rows below hold one sample per byte; this makes libpng pack them to the file's depth.
    // Without it the bytes would be taken as already packed pixels.
    if (c.bitDepth < 8) png_set_packing(png);
    std::vector<std::vector<png_byte>> rows(kH);
    std::vector<png_bytep> pointers(kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x)
        for (int s : PixelOf(c, y * kW + x).samples) {
          // PNG stores 16-bit samples high byte first.
          if (c.bitDepth == 16) rows[y].push_back((png_byte)(s >> 8));
          rows[y].push_back((png_byte)s);
        }
      // Taken only once the row is full, since push_back may move its storage.
      pointers[y] = rows[y].data();
    }
    // Lets whole rows be handed over for interlaced images too, with libpng picking out the pixels
    // of each Adam7 pass.
    png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
  });
}

// A w x h 1-bit grey image, every pixel black: as small a file as such an image can be.
bool WriteBlack(const std::string& path, int w, int h) {
  return WritePng(path, [&](png_structp png, png_infop info) {
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One bit per pixel rounded up to whole bytes, so 4096 pixels take 512 bytes. Zero bits are
    // black, and the same row serves for every line.
    std::vector<png_byte> row((size_t)(w + 7) / 8, 0);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
  });
}

// The CRC-32 that PNG chunks carry, worked out bit by bit so that a test can patch a header and
// seal it again.
uint32_t Crc(const unsigned char* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in only when a one is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Overwrites four bytes in place, so `b` must reach at least to `at + 4`. The value 4096 is stored
// as 00 00 10 00.
void PutBigEndian(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (char)(v >> (24 - 8 * i));
}

// Gives each test its own device and checks on the way out that no texture is still alive, so a
// test must release every texture it loads.
class LoaderTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_), D3D_OK);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so either pointer may still be null.
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    EXPECT_EQ(plat::d3d8test::LiveTextures(), 0);
    StandInTest::TearDown();
  }

  // Asks for the file's own size, and the 0 after the two sizes asks for the full mip chain. The
  // colour key of 0 turns keying off, so black pixels keep their alpha.
  HRESULT Load(const std::string& path, IDirect3DTexture8** tex, D3DXIMAGE_INFO* info) {
    return D3DXCreateTextureFromFileExA(device_, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, info, nullptr, tex);
  }

  // The load fails with a negative result and leaves no texture.
  void ExpectFails(const std::string& path) {
    // Any non-null address will do: it is never followed, and it proves that the loader itself
    // writes null on failure.
    IDirect3DTexture8* tex = reinterpret_cast<IDirect3DTexture8*>(this);
    D3DXIMAGE_INFO info{};
    EXPECT_LT(Load(path, &tex, &info), 0) << path;
    EXPECT_EQ(tex, nullptr) << path;
  }

  std::string Out(const std::string& name) { return (folder / name).string(); }

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

}  // namespace

TEST_F(LoaderTest, EveryColourTypeAndBitDepthLoadsAsA8R8G8B8) {
  // `palette1` goes without transparency because its two entries could not take the three alphas.
  const Case cases[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},  {"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},      {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}, {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
      {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false}, {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, true},
      {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, true},  {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"rgba8_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"palette4_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
  };
  for (const Case& c : cases) {
    std::string path = Out(std::string(c.name) + ".png");
    ASSERT_TRUE(WriteFixture(c, path)) << c.name;
    IDirect3DTexture8* tex = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(Load(path, &tex, &info), D3D_OK) << c.name;
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(info.Width, (UINT)kW);
    EXPECT_EQ(info.Height, (UINT)kH);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The loop below also relies on this: it indexes texels by k = y * kW + x, which holds only
    // with a pitch of exactly 20 bytes.
    EXPECT_EQ(locked.Pitch, kW * 4) << "no padding to a power of two";
    const uint32_t* texels = static_cast<const uint32_t*>(locked.pBits);
    for (int k = 0; k < kW * kH; ++k) EXPECT_EQ(texels[k], PixelOf(c, k).argb) << c.name << " pixel " << k;
    tex->UnlockRect(0);
    tex->Release();
  }
}

TEST_F(LoaderTest, MipChainIsBoxFiltered) {
  // A 4 x 2 image: the chain is 4 x 2, 2 x 1, 1 x 1.
  std::string path = Out("mips.png");
  IDirect3DTexture8* tex = nullptr;
  D3DXIMAGE_INFO info{};
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop pinfo = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, pinfo, 4, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, pinfo);
  // Grey and alpha alternate. The left 2 x 2 block has greys 0, 100, 50, 51, all opaque; the right
  // one has 10, 20, 30, 40 with alphas 0, 0, 100, 100.
  png_byte rows[2][8] = {{0, 255, 100, 255, 10, 0, 20, 0}, {50, 255, 51, 255, 30, 100, 40, 100}};
  png_write_row(png, rows[0]);
  png_write_row(png, rows[1]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &pinfo);
  std::fclose(f);
  ASSERT_EQ(Load(path, &tex, &info), D3D_OK);
  EXPECT_EQ(info.MipLevels, 3u);
  D3DLOCKED_RECT l1, l2;
  ASSERT_EQ(tex->LockRect(1, &l1, nullptr, 0), D3D_OK);
  EXPECT_EQ(l1.Pitch, 8);
  const uint32_t* p1 = static_cast<const uint32_t*>(l1.pBits);
  // (0 + 100 + 50 + 51) / 4 = 50.25 -> 50; alpha 255. (10 + 20 + 30 + 40) / 4 = 25; alpha 50.
  EXPECT_EQ(p1[0], Argb(255, 50, 50, 50));
  // Colour is averaged without regard to alpha: weighting by alpha would give 35 here instead of
  // 25.
  EXPECT_EQ(p1[1], Argb(50, 25, 25, 25));
  ASSERT_EQ(tex->LockRect(2, &l2, nullptr, 0), D3D_OK);
  // Level 1 is one texel high, so only two texels are averaged. Halves round up; truncation would
  // give 37 and 152.
  EXPECT_EQ(static_cast<const uint32_t*>(l2.pBits)[0], Argb(153, 38, 38, 38));  // (50+25+1)/2, (255+50+1)/2
  tex->Release();
}

TEST_F(LoaderTest, BrokenAndHostileFilesFailCleanly) {
  const Case c{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false};
  std::string good = Out("good.png");
  ASSERT_TRUE(WriteFixture(c, good));
  const std::string bytes = vqtest::ReadFile(good);
  // The edits below write up to byte 32 and count 20 bytes back from the end, so the file must be
  // long enough for both.
  ASSERT_GT(bytes.size(), 60u);

  ASSERT_TRUE(vqtest::WriteFile(Out("truncated.png"), bytes.substr(0, bytes.size() / 2)));
  std::string badCrc = bytes;
  // The last 16 bytes are the IEND chunk (12) and the CRC of the image data (4), so 20 back lands
  // on the fourth-last data byte and the stored CRC no longer matches.
  badCrc[bytes.size() - 20] ^= 0x55;  // inside the image data
  ASSERT_TRUE(vqtest::WriteFile(Out("badcrc.png"), badCrc));
  ASSERT_TRUE(vqtest::WriteFile(Out("text.png"), "not a png"));
  ASSERT_TRUE(vqtest::WriteFile(Out("empty.png"), ""));
  // IHDR starts at byte 8: length, "IHDR", width, height, ...; its CRC covers type and data.
  auto withSize = [&](uint32_t w, uint32_t h) {
    std::string b = bytes;
    PutBigEndian(b, 16, w);
    PutBigEndian(b, 20, h);
    // The 17 bytes from byte 12 are the 4 of the type and the 13 of the data, which end where the
    // CRC starts. Without a fresh CRC the file could be refused for that rather than for its size.
    PutBigEndian(b, 29, Crc(reinterpret_cast<const unsigned char*>(b.data()) + 12, 17));
    return b;
  };
  // At 4 bytes a texel this would be 40,000,000,000 bytes, more than 32 bits can count.
  ASSERT_TRUE(vqtest::WriteFile(Out("huge.png"), withSize(100000, 100000)));
  // One past the largest accepted side of 4096, tried on each axis.
  ASSERT_TRUE(vqtest::WriteFile(Out("wide.png"), withSize(4097, 1)));
  ASSERT_TRUE(vqtest::WriteFile(Out("tall.png"), withSize(1, 4097)));
  ASSERT_TRUE(vqtest::WriteFile(Out("zero.png"), withSize(0, 3)));

  // `missing.png` is never written, so it covers a file that cannot be opened.
  for (const char* name : {"truncated.png", "badcrc.png", "text.png", "empty.png", "huge.png", "wide.png", "tall.png",
                           "zero.png", "missing.png"})
    ExpectFails(Out(name));
  // A 4096-wide header is within bounds: it fails only because its data is short.
  IDirect3DTexture8* tex = nullptr;
  // The header promises a row of 12288 colour bytes, while the data unpacks to just three rows of
  // 15 plus their filter bytes.
  ASSERT_TRUE(vqtest::WriteFile(Out("limit.png"), withSize(4096, 1)));
  EXPECT_LT(Load(Out("limit.png"), &tex, nullptr), 0);
}

// A header whose pixels the file could not hold even at deflate's best ratio is refused before the
// image is allocated: 69 bytes claiming 8192 x 8192, and a 4096 x 4096 header on a 5 x 3 image.
TEST_F(LoaderTest, HeadersTheFileCannotHoldAllocateNothing) {
  const Case c{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false};
  ASSERT_TRUE(WriteFixture(c, Out("small.png")));
  std::string b = vqtest::ReadFile(Out("small.png"));
  PutBigEndian(b, 16, 4096);
  PutBigEndian(b, 20, 4096);
  PutBigEndian(b, 29, Crc(reinterpret_cast<const unsigned char*>(b.data()) + 12, 17));
  ASSERT_TRUE(vqtest::WriteFile(Out("claims-4096.png"), b));
  for (const std::string& path :
       {std::string(VQ_TEST_DATA_DIR) + "/png-8192-header-only.png", Out("claims-4096.png")}) {
    // Reset right before the load so that the fixture's own buffers do not count.
    g_largestNew = 0;
    ExpectFails(path);
    // A decoded 4096 x 4096 image needs 64 MiB, so a limit of 1 MiB catches the image buffer yet
    // leaves room for small requests.
    EXPECT_LT(g_largestNew.load(), (size_t)1 << 20) << path;
  }
}

// The densest image the largest size allows, a black 1-bit square, passes the size rule and loads.
TEST_F(LoaderTest, LargestSideLoadsEvenFromTheSmallestFile) {
  ASSERT_TRUE(WriteBlack(Out("black.png"), 4096, 4096));
  // The packed pixels take 2,097,152 bytes, so the file must be under 2330. This keeps the image a
  // demanding case for the size rule.
  ASSERT_LT(vqtest::ReadFile(Out("black.png")).size(), 4096u * 4096 / 8 / 900);  // over 900 to 1
  IDirect3DTexture8* tex = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(Load(Out("black.png"), &tex, &info), D3D_OK);
  EXPECT_EQ(info.Width, 4096u);
  EXPECT_EQ(info.Height, 4096u);
  // 4096 is 2 to the 12th: twelve halvings down to 1 x 1, plus the full-size level.
  EXPECT_EQ(info.MipLevels, 13u);
  D3DLOCKED_RECT l;
  ASSERT_EQ(tex->LockRect(0, &l, nullptr, 0), D3D_OK);
  const uint32_t* p = static_cast<const uint32_t*>(l.pBits);
  EXPECT_EQ(p[0], Argb(255, 0, 0, 0));
  // The pitch is in bytes, so it is divided by 4 to step in texels. This is the last texel of the
  // last row, which shows that the decode reached the end.
  EXPECT_EQ(p[(size_t)4095 * l.Pitch / 4 + 4095], Argb(255, 0, 0, 0));
  tex->UnlockRect(0);
  tex->Release();
}

TEST_F(LoaderTest, BackslashPathsAndInjectedFaults) {
  const Case c{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false};
  ASSERT_TRUE(WriteFixture(c, Out("fault.png")));
  std::string windowsPath = Out("fault.png");
  // Only the last separator is changed, so the path mixes both kinds and must still find the file.
  windowsPath[windowsPath.rfind('/')] = '\\';
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(Load(windowsPath, &tex, nullptr), D3D_OK);
  tex->Release();

  plat::d3dx8test::FailNextLoads(1);
  ExpectFails(Out("fault.png"));
  // The same file loads again, so the injected fault was used up by one load and the failure did
  // not come from the file.
  ASSERT_EQ(Load(Out("fault.png"), &tex, nullptr), D3D_OK);
  tex->Release();
  plat::d3dx8test::FailLoadsOf(Out("fault.png"));
  ExpectFails(Out("fault.png"));
  // This fault is armed in the device's texture creation, not in the loader's own hooks.
  plat::d3d8test::FailCalls(plat::d3d8test::Fault::kCreateTexture, 0, 1);
  plat::d3dx8test::FailLoadsOf("");
  ExpectFails(Out("fault.png"));
}
