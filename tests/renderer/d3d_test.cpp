// The Direct3D device: projection, format ranking and the full-screen mode choice, start-up with its
// log lines and failure paths, the scene calls, lost devices and the reset with its veto.
#include "d3d.h"

#include <cmath>
#include <cstdio>

#include "fixture.h"
#include "win32/modules.h"

using namespace rendertest;
using plat::d3d8test::Fault;

namespace {

// A point (x, y, 0, 1) through a row-vector matrix.
void Transform(const D3DMATRIX& m, float x, float y, float* cx, float* cy) {
  *cx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
  *cy = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
}

// The arguments follow the field order of D3DDISPLAYMODE: the refresh rate is third, before the
// format.
D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz, D3DFORMAT f) { return D3DDISPLAYMODE{w, h, hz, f}; }

}  // namespace

// Vertices are expected half a pixel off the screen edge, which lines texels up with pixels in
// Direct3D 8. For a width of 640 the checks imply a scale of 2/640 and an offset of -1 - 1/640, so
// 0.5 gives 1/640 - 1 - 1/640 = -1 and 640.5 gives 1. The y axis is flipped, so the top edge lands
// on +1.
TEST(Projection, CornersLandOnTheClipEdges) {
  const struct { float w, h; } sizes[] = {{640, 480}, {320, 200}, {1, 1}, {1024, 768}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    D3DMATRIX m;
    vq::MatrixOrtho2D(&m, s.w, s.h);
    float x, y;
    Transform(m, 0.5f, 0.5f, &x, &y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    Transform(m, s.w + 0.5f, s.h + 0.5f, &x, &y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, -1.0f);
    // Every other element is zero, z passes and w stays 1.
    EXPECT_EQ(m.m[2][2], 1.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        // The diagonal holds the scales; row 3, columns 0 and 1, hold the translation that
        // Transform adds. m[3][2] counts among the zeros, so z is not shifted either.
        const bool set = r == c || (r == 3 && c <= 1);
        if (!set) {
          EXPECT_EQ(m.m[r][c], 0.0f) << r << "," << c;
        }
      }
    }
  }
}

// A higher rank is a better format, and the full-screen choice below relies on this order. Values
// without a rank of their own get 0 and the name UNKNOWN, the same as D3DFMT_UNKNOWN, so rank 0
// can stand for "nothing usable".
TEST(Formats, RankAndName) {
  const struct {
    D3DFORMAT format;
    int rank;
    const char* name;
  } cases[] = {
      {D3DFMT_UNKNOWN, 0, "UNKNOWN"},   {D3DFMT_R5G6B5, 1, "R5G6B5"},
      {D3DFMT_X1R5G5B5, 2, "X1R5G5B5"}, {D3DFMT_A1R5G5B5, 3, "A1R5G5B5"},
      {D3DFMT_X8R8G8B8, 4, "X8R8G8B8"}, {D3DFMT_A8R8G8B8, 5, "A8R8G8B8"},
      {D3DFMT_INDEX16, 0, "UNKNOWN"},   {static_cast<D3DFORMAT>(77), 0, "UNKNOWN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vq::FormatRank(c.format), c.rank) << c.format;
    EXPECT_STREQ(vq::FormatName(c.format), c.name) << c.format;
  }
}

// Three things decide the choice: the size must equal the device's, a depth of 16 bits shuts out
// the 32-bit formats, and the highest FormatRank of what is left wins. The last row shows that the
// depth is only an upper limit: with 32 bits asked for and only R5G6B5 on offer, R5G6B5 is taken.
TEST_F(RendererTest, FullScreenFormatIsTheBestOfTheDeviceSize) {
  const D3DFORMAT none = D3DFMT_UNKNOWN;
  const struct {
    int bits;
    std::vector<D3DDISPLAYMODE> modes;
    D3DFORMAT expected;
  } cases[] = {
      // Several refresh rates of both 32-bit formats: the one with alpha wins.
      {32,
       {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 75, D3DFMT_A8R8G8B8), Mode(640, 480, 85, D3DFMT_X8R8G8B8),
        Mode(640, 480, 60, D3DFMT_A8R8G8B8), Mode(800, 600, 60, D3DFMT_A8R8G8B8)},
       D3DFMT_A8R8G8B8},
      // At 16 bits the 32-bit formats are skipped.
      {16,
       {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 75, D3DFMT_A8R8G8B8), Mode(640, 480, 60, D3DFMT_R5G6B5),
        Mode(640, 480, 60, D3DFMT_X1R5G5B5)},
       D3DFMT_X1R5G5B5},
      {16, {Mode(640, 480, 60, D3DFMT_A1R5G5B5), Mode(640, 480, 60, D3DFMT_R5G6B5)}, D3DFMT_A1R5G5B5},
      {16, {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 75, D3DFMT_A8R8G8B8)}, none},
      // Only the device's own size counts.
      {32, {Mode(800, 600, 60, D3DFMT_A8R8G8B8), Mode(640, 400, 60, D3DFMT_X8R8G8B8)}, none},
      {32, {Mode(640, 480, 60, D3DFMT_R5G6B5)}, D3DFMT_R5G6B5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, expecting " << c.expected);
    // The mode list has to be in place before InitD3D, which chooses from it. MakeDevice(false)
    // leaves that call to the test, so bitsPerPixel can still be changed first.
    plat::d3d8test::SetModes(c.modes);
    MakeDevice(false);
    dev->bitsPerPixel = c.bits;
    // Start-up is windowed here, so it succeeds even in the rows where no full-screen format is
    // found.
    EXPECT_TRUE(dev->InitD3D());
    EXPECT_EQ(dev->fullscreenPresent.BackBufferFormat, c.expected);
    // The mode line is logged in the rows without a match too, with UNKNOWN as the format name.
    EXPECT_NE(Log().find(std::string("\tMode: 640 x 480 x ") + vq::FormatName(c.expected) + "\n\n"), std::string::npos);
    DropDevice();
  }
}

TEST_F(RendererTest, StartUpWritesAdapterAndModeAndPreparesBothPresentSets) {
  plat::d3d8test::SetDesktopMode(Mode(1920, 1080, 60, D3DFMT_X8R8G8B8));
  plat::d3d8test::SetModes({Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 60, D3DFMT_A8R8G8B8)});
  // Switched on before MakeDevice so that the creation calls are recorded as well.
  plat::d3d8test::EnableJournal(true);
  MakeDevice();

  // The expected vendor text is built from what the adapter itself reports, through a second
  // Direct3D object that is released again at once. Its calls do not disturb the comparison
  // further down, because that one picks out device methods by name.
  IDirect3D8* probe = Direct3DCreate8(D3D_SDK_VERSION);
  D3DADAPTER_IDENTIFIER8 id = {};
  ASSERT_EQ(probe->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  probe->Release();
  // The driver version is two 32-bit halves, each printed as two 16-bit numbers: a high part of
  // 0x00040005 would read "4.5".
  const unsigned high = static_cast<unsigned>(id.DriverVersion.HighPart), low = id.DriverVersion.LowPart;
  char vendor[1200];
  std::snprintf(vendor, sizeof vendor, "\tVendor: %s\n\tDriver: %s\n\tVersion: %u.%u.%u.%u\n\n", id.Description,
                id.Driver, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF);
  // The whole log is compared, so an extra line fails the test too. Both listed modes have the
  // right size; A8R8G8B8 wins with rank 5 over rank 4.
  EXPECT_EQ(Log(), std::string(vendor) + "\tMode: 640 x 480 x A8R8G8B8\n\n");

  // The windowed set takes its format from the desktop but its size from the device: 640 x 480,
  // not 1920 x 1080.
  const D3DPRESENT_PARAMETERS& w = dev->windowedPresent;
  EXPECT_EQ(w.BackBufferWidth, 640u);
  EXPECT_EQ(w.BackBufferHeight, 480u);
  EXPECT_EQ(w.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(w.BackBufferCount, 1u);
  EXPECT_EQ(w.SwapEffect, D3DSWAPEFFECT_COPY);
  EXPECT_EQ(w.hDeviceWindow, dev->window);
  EXPECT_EQ(w.Windowed, TRUE);
  // Direct3D 8 accepts only the default interval, 0, for a windowed device; the immediate interval
  // is for the full-screen set alone.
  EXPECT_EQ(w.FullScreen_PresentationInterval, 0u);
  const D3DPRESENT_PARAMETERS& f = dev->fullscreenPresent;
  EXPECT_EQ(f.BackBufferFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(f.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_EQ(f.Windowed, FALSE);
  EXPECT_EQ(f.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(f.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(dev->activePresent, &dev->windowedPresent);
  EXPECT_EQ(dev->bitsPerPixel, 32);

  // Hardware vertex processing first; then buffers, the fixed states, the view and projection
  // transforms and a clear.
  const std::string vb = std::to_string(reinterpret_cast<uintptr_t>(dev->vertexBuffer));
  // The journal writes pointers as decimal numbers, so the buffer addresses are read from the
  // device after start-up and put into the expected calls.
  const std::string ib = std::to_string(reinterpret_cast<uintptr_t>(dev->indexBuffer));
  // The order counts as well as the values. With the stride of 24 from SetStreamSource, 1560000
  // bytes hold 65000 vertices; 130000 bytes hold 65000 indices of two bytes, format 101 being
  // D3DFMT_INDEX16. The last 64 of CreateDevice is 0x40, hardware vertex processing, and
  // 1065353216 is the bit pattern of the float 1.0, the depth to clear to.
  const std::vector<std::string> expected = {
      "CreateDevice(0, 1, " + std::to_string(reinterpret_cast<uintptr_t>(dev->window)) + ", 64)",
      "CreateVertexBuffer(1560000, 520, 322, 0, " + vb + ")",
      "SetVertexShader(322)",
      "SetStreamSource(0, " + vb + ", 24)",
      "CreateIndexBuffer(130000, 520, 101, 0, " + ib + ")",
      "SetIndices(" + ib + ", 0)",
      "SetRenderState(137, 0)",
      "SetRenderState(29, 0)",
      "SetRenderState(22, 1)",
      "SetRenderState(15, 0)",
      "SetRenderState(23, 1)",
      "SetRenderState(7, 0)",
      "SetRenderState(14, 0)",
      "SetRenderState(136, 0)",
      "SetRenderState(52, 0)",
      "SetRenderState(26, 0)",
      "SetRenderState(16, 1)",
      "SetRenderState(161, 0)",
      "SetTextureStageState(0, 2, 0)",
      "SetTextureStageState(0, 3, 2)",
      "SetTextureStageState(0, 5, 0)",
      "SetTextureStageState(0, 6, 2)",
      "SetTextureStageState(0, 18, 1)",
      "SetTextureStageState(0, 16, 2)",
      "SetTextureStageState(0, 17, 2)",
      "SetTransform(2)",
      "SetTransform(3)",
      "Clear(0, 0, 1, 0, 1065353216, 0)",
  };
  // Calls keeps the journal's order but returns only the methods named here, so a call to some
  // other method would not show up in this comparison.
  EXPECT_EQ(Calls({"CreateDevice", "CreateVertexBuffer", "SetVertexShader", "SetStreamSource", "CreateIndexBuffer",
                   "SetIndices", "SetRenderState", "SetTextureStageState", "SetTransform", "Clear"}),
            expected);

  // The default shader: add, source alpha over inverse source alpha, mirror, modulate; sort id 0.
  EXPECT_TRUE(dev->defaultShader.alphaBlend);
  EXPECT_EQ(dev->defaultShader.blendOp, static_cast<vq::u32>(D3DBLENDOP_ADD));
  EXPECT_EQ(dev->defaultShader.srcBlend, static_cast<vq::u32>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(dev->defaultShader.dstBlend, static_cast<vq::u32>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(dev->defaultShader.address, static_cast<vq::u32>(D3DTADDRESS_MIRROR));
  EXPECT_EQ(dev->defaultShader.colourOp, static_cast<vq::u32>(D3DTOP_MODULATE));
  EXPECT_EQ(dev->defaultShader.alphaOp, static_cast<vq::u32>(D3DTOP_MODULATE));
  EXPECT_EQ(dev->defaultShader.id, 0);
}

// The failing value is a mask of behaviour flags whose creation is refused: 0xE0 is 0x20 + 0x40 +
// 0x80, software, hardware and mixed together. Each refusal must lead to the next kind, and only
// when the third is refused does InitD3D fail.
TEST_F(RendererTest, VertexProcessingFallsBackFromHardwareToMixedToSoftware) {
  const struct {
    DWORD failing;
    std::vector<vq::u64> tried;
    bool created;
  } cases[] = {
      {D3DCREATE_HARDWARE_VERTEXPROCESSING, {0x40, 0x80}, true},
      {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING, {0x40, 0x80, 0x20}, true},
      {0xE0, {0x40, 0x80, 0x20}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    plat::d3d8test::ResetAll();
    plat::d3d8test::FailCreateDevice(c.failing);
    plat::d3d8test::EnableJournal(true);
    MakeDevice(false);
    EXPECT_EQ(dev->InitD3D(), c.created);
    std::vector<vq::u64> tried;
    for (const auto& call : plat::d3d8test::Journal()) {
      // The behaviour flags are the fourth argument of CreateDevice, hence index 3.
      if (call.method == "CreateDevice") tried.push_back(call.args[3]);
    }
    EXPECT_EQ(tried, c.tried);
    // The message belongs to the final failure only; a fallback that works in the end must not log
    // it.
    EXPECT_EQ(Log().find("Can't create D3D device.\n") != std::string::npos, !c.created);
    DropDevice();
  }
}

// Each row breaks one step of start-up, in the order the steps are reached. InitD3D must then
// return false, leave no device behind and write its message without ever getting to the mode
// line.
TEST_F(RendererTest, StartUpFailuresLogTheirMessageAndStop) {
  const struct {
    const char* name;
    // Lambdas without a capture convert to plain function pointers, so each row can carry its own
    // set-up.
    void (*arrange)();
    const char* message;
  } cases[] = {
      {"missing module", [] { plat::HideModule("d3d8.dll", true); }, "Could not load D3D8.DLL\n"},
      {"missing export", [] { plat::HideSymbol("d3d8.dll", "Direct3DCreate8", true); },
       "Could not get proc adress of Direct3DCreate8.\n"},
      {"no Direct3D object", [] { plat::d3d8test::FailCreate(true); }, "Error initializing D3D.\n"},
      {"no desktop mode", [] { plat::d3d8test::FailDesktopMode(true); }, "Can't determine desktop video mode.\n"},
      {"desktop format 0", [] { plat::d3d8test::SetDesktopMode(Mode(640, 480, 60, D3DFMT_UNKNOWN)); },
       "Can't determine desktop video mode.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ResetModules();
    plat::d3d8test::ResetAll();
    // The log is emptied for each row; otherwise a message from an earlier row could satisfy the
    // search, and the two desktop mode rows share the same text.
    std::filesystem::resize_file(logPath, 0);
    c.arrange();
    MakeDevice(false);
    EXPECT_FALSE(dev->InitD3D());
    EXPECT_EQ(dev->d3dDevice, nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(log.find("\tMode:"), std::string::npos);
    DropDevice();  // shuts down whatever was started
    // Rows that fail after the library was loaded still hold it when InitD3D returns, so the count
    // is checked only after DropDevice.
    EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 0);
  }
}

TEST_F(RendererTest, WithoutAdapterIdentifierTheVendorBlockIsLeftOut) {
  plat::d3d8test::FailIdentifier(true);
  MakeDevice();
  EXPECT_EQ(Log(), "\tMode: 640 x 480 x X8R8G8B8\n\n");
}

// Only the format of the mode being started is essential. Here full screen is active, so a missing
// desktop format is logged and left UNKNOWN, while a missing full-screen format ends start-up.
TEST_F(RendererTest, FullScreenStartUpGoesOnWithoutDesktopModeButNotWithoutFullScreenMode) {
  plat::d3d8test::FailDesktopMode(true);
  MakeDevice(false);
  // Has to be set before InitD3D, which decides by it which missing format is fatal and which
  // present set becomes active.
  dev->windowed = false;
  EXPECT_TRUE(dev->InitD3D());
  EXPECT_EQ(dev->windowedPresent.BackBufferFormat, D3DFMT_UNKNOWN);
  EXPECT_EQ(dev->activePresent, &dev->fullscreenPresent);
  EXPECT_NE(Log().find("Can't determine desktop video mode.\n"), std::string::npos);
  // A switch to windowed mode is refused: its format is missing.
  dev->SetBool(vq::DB_WINDOWED, true);
  EXPECT_FALSE(dev->GetBool(vq::DB_WINDOWED));
  DropDevice();

  plat::d3d8test::ResetAll();
  plat::d3d8test::SetModes({Mode(800, 600, 60, D3DFMT_X8R8G8B8)});
  MakeDevice(false);
  dev->windowed = false;
  EXPECT_FALSE(dev->InitD3D());
  EXPECT_EQ(dev->d3dDevice, nullptr);
  EXPECT_NE(Log().find("Can't find appropriate full screen video mode.\n"), std::string::npos);
}

// The mirror case of the test above: windowed is active, so the missing full-screen format costs a
// log line and the later switch, not start-up.
TEST_F(RendererTest, WindowedStartUpWithoutFullScreenModeSucceedsAndRefusesTheSwitch) {
  plat::d3d8test::SetModes({Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(1024, 768, 60, D3DFMT_A8R8G8B8)});
  MakeDevice();
  const std::string log = Log();
  EXPECT_NE(log.find("Can't find appropriate full screen video mode.\n"), std::string::npos);
  EXPECT_NE(log.find("\tMode: 640 x 480 x UNKNOWN\n\n"), std::string::npos);
  EXPECT_EQ(dev->fullscreenPresent.BackBufferFormat, D3DFMT_UNKNOWN);

  plat::d3d8test::EnableJournal(true);
  dev->SetBool(vq::DB_WINDOWED, false);
  EXPECT_TRUE(dev->GetBool(vq::DB_WINDOWED));
  EXPECT_EQ(dev->activePresent, &dev->windowedPresent);
  // The switch is turned down before the device is touched; a Reset with an UNKNOWN format must
  // not be tried.
  EXPECT_EQ(CountCalls("Reset"), 0);
}

TEST_F(RendererTest, BitDepthFollowsTheActiveFormat) {
  MakeDevice();
  const struct {
    D3DFORMAT format;
    int bits;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {D3DFMT_A1R5G5B5, 16}, {D3DFMT_R5G6B5, 16}, {D3DFMT_UNKNOWN, 16}};
  for (const auto& c : cases) {
    // Written through activePresent, because UpdateBitDepth is expected to look at the set in use.
    // Only the two 8-bit-per-channel formats give 32; everything else listed, UNKNOWN included,
    // gives 16.
    dev->activePresent->BackBufferFormat = c.format;
    dev->UpdateBitDepth();
    EXPECT_EQ(dev->GetInt(vq::DI_BITS_PER_PIXEL), c.bits) << c.format;
  }
}

TEST_F(RendererTest, SceneClearsBeginsEndsAndPresents) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  dev->Clear(0x00123456u);
  EXPECT_TRUE(dev->BeginScene());
  dev->EndScene();
  // 1193046 is 0x123456 in decimal. The cooperative level is asked in BeginScene, before the
  // device's own BeginScene, and EndScene also presents.
  EXPECT_EQ(Calls({"Clear", "TestCooperativeLevel", "BeginScene", "EndScene", "Present"}),
            (std::vector<std::string>{"Clear(0, 0, 1, 1193046, 1065353216, 0)", "TestCooperativeLevel()",
                                      "BeginScene()", "EndScene()", "Present(0, 0, 0, 0)"}));
  // The top byte is masked off, since the back buffer is X8R8G8B8 and that byte carries no colour.
  EXPECT_EQ(plat::d3d8test::LastPresented().At(5, 5) & 0xFFFFFF, 0x123456u);
}

TEST_F(RendererTest, LostDeviceSkipsFramesSilentlyThenResetsOnce) {
  ResetListener listener;
  MakeDevice();
  dev->SetListener(&listener);
  const std::string logBefore = Log();
  const int presents = plat::d3d8test::PresentCount();

  plat::d3d8test::SetLost();
  plat::d3d8test::EnableJournal(true);
  // The caller goes on drawing although BeginScene returned false, so layers and EndScene have to
  // cope with a frame that was never begun: nothing presented, nothing logged, no reset tried
  // while the device is still lost.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(dev->BeginScene());
    vq::iLayer* layer = dev->BeginLayer();
    Quad(static_cast<vq::cLayer*>(layer), 0, 0, 10, 10, 0xFFFFFFFFu);
    dev->EndLayer();
    dev->EndScene();
  }
  EXPECT_EQ(Log(), logBefore);
  EXPECT_EQ(CountCalls("BeginScene"), 0);
  EXPECT_EQ(CountCalls("Reset"), 0);
  EXPECT_EQ(plat::d3d8test::PresentCount(), presents);
  EXPECT_EQ(listener.resets, 0);

  plat::d3d8test::SetResettable();
  plat::d3d8test::ClearJournal();
  // The listener is asked once everything is rebuilt, projection included.
  static int transformsAtReset;
  // -1 tells "listener never called" apart from "called before any transform was set", which would
  // give 0. The variable is static so that the lambda can use it without a capture.
  transformsAtReset = -1;
  listener.onReset = [] { transformsAtReset = CountCalls("SetTransform"); };
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(transformsAtReset, 2);
  // The buffers go before the reset and come back after it, then the scene begins.
  std::vector<std::string> steps;
  // Reduces the journal to the six methods whose order matters, keeping repeats: the stream source
  // and the indices are each set twice, once to null and once to the new buffer.
  for (const auto& call : plat::d3d8test::Journal()) {
    for (const char* m : {"SetIndices", "SetStreamSource", "Reset", "CreateVertexBuffer", "CreateIndexBuffer",
                          "BeginScene"}) {
      if (call.method == m) steps.push_back(m);
    }
  }
  // Direct3D 8 refuses a Reset while buffers in the default pool are alive, and the device holds a
  // reference to what is bound. So they are unbound before the reset and created and bound again
  // after it.
  EXPECT_EQ(steps, (std::vector<std::string>{"SetIndices", "SetStreamSource", "Reset", "CreateVertexBuffer",
                                             "SetStreamSource", "CreateIndexBuffer", "SetIndices", "BeginScene"}));
  EXPECT_EQ(Calls({"SetIndices", "SetStreamSource"})[0], "SetIndices(0, 0)");
  EXPECT_EQ(Calls({"SetIndices", "SetStreamSource"})[1], "SetStreamSource(0, 0, 24)");
  // A reset loses the render states, so all twelve of the start-up list are sent again.
  EXPECT_EQ(CountCalls("SetRenderState"), 12);
  dev->EndScene();
  EXPECT_EQ(plat::d3d8test::PresentCount(), presents + 1);
  // A second frame shows that the reset was a single event and the device counts as usable again.
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(Log(), logBefore);
}

// The listener's answer becomes the result of BeginScene for that frame only; it does not undo the
// reset.
TEST_F(RendererTest, ListenerVetoesTheReset) {
  ResetListener listener;
  listener.resetResult = false;
  MakeDevice();
  dev->SetListener(&listener);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  EXPECT_FALSE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  // The reset itself went through: the next frame finds the device usable.
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  // Without a listener the reset answers true.
  dev->SetListener(nullptr);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  EXPECT_TRUE(dev->BeginScene());
}

// The desktop format is read again at each windowed reset, because the user may have changed the
// desktop's colour depth while the device was lost. The bit depth follows: 32 for X8R8G8B8, 16
// after the change to R5G6B5.
TEST_F(RendererTest, WindowedResetTakesTheNewDesktopFormat) {
  MakeDevice();
  EXPECT_EQ(dev->GetInt(vq::DI_BITS_PER_PIXEL), 32);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetDesktopMode(Mode(640, 480, 60, D3DFMT_R5G6B5));
  plat::d3d8test::SetResettable();
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(dev->GetInt(vq::DI_BITS_PER_PIXEL), 16);
  EXPECT_EQ(dev->windowedPresent.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(plat::d3d8test::LastPresentParameters().BackBufferFormat, D3DFMT_R5G6B5);

  // A desktop mode that cannot be read leaves the device waiting, with one log line per try.
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  plat::d3d8test::FailDesktopMode(true);
  // Only the text added after this point is compared, so that exactly one new line is proved.
  const size_t before = Log().size();
  EXPECT_FALSE(dev->BeginScene());
  EXPECT_EQ(Log().substr(before), "Can't determine desktop video mode.\n");
  plat::d3d8test::FailDesktopMode(false);
  // The failed try must leave the device in a state from which the next frame can reset it.
  EXPECT_TRUE(dev->BeginScene());
}

namespace {
// Renders a whole frame from inside the reset, as a deactivation during a mode switch would.
void RenderNested() {
  // Runs as a plain callback without access to the fixture, so it reaches the device through the
  // global pointer.
  vq::cDevice* d = vq::g_device;
  // False because a reset is under way; the rest of the frame is still run, as the game loop
  // would, and must do no harm.
  EXPECT_FALSE(d->BeginScene());
  vq::iLayer* layer = d->BeginLayer();
  layer->BeginOp();
  vq::PutQuad(layer, vq::rect(0, 0, 8, 8), vq::rect::Unit, 0xFFFFFFFFu);
  layer->EndOp();
  d->EndLayer();
  d->EndScene();
}
}  // namespace

// A listener may cause a frame to be drawn while the reset is still running. Without the resetting
// flag, the inner BeginScene could start another reset, which would call the listener again, and
// so on.
TEST_F(RendererTest, FrameRenderedInsideResetStartsNoSecondReset) {
  ResetListener listener;
  listener.onReset = RenderNested;
  MakeDevice();
  dev->SetListener(&listener);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  plat::d3d8test::EnableJournal(true);
  EXPECT_TRUE(dev->BeginScene());
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(CountCalls("Reset"), 1);
  // One query, from the outer BeginScene: the inner one turns back before it asks the device.
  EXPECT_EQ(CountCalls("TestCooperativeLevel"), 1);
  // The flag has to be cleared once the reset is over, or every later BeginScene would return
  // false.
  EXPECT_FALSE(dev->resetting);
  // The mode switch resets under the same guard.
  plat::d3d8test::ClearJournal();
  dev->SetBool(vq::DB_WINDOWED, false);
  EXPECT_EQ(listener.resets, 2);
  EXPECT_EQ(CountCalls("Reset"), 1);
  EXPECT_FALSE(dev->GetBool(vq::DB_WINDOWED));
  EXPECT_EQ(plat::d3d8test::LastPresentParameters().Windowed, FALSE);
}

TEST_F(RendererTest, ShutdownReleasesBuffersDeviceObjectAndLibraryInOrder) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  dev->ShutdownD3D();
  std::vector<std::string> methods;
  for (const std::string& call : Calls({"SetIndices", "SetStreamSource", "Device::Release", "Direct3D::Release"})) {
    const std::string method = call.substr(0, call.find('('));
    // Neighbouring repeats are folded into one, so the check is on the order of the stages and not
    // on how many Release calls each takes.
    if (methods.empty() || methods.back() != method) methods.push_back(method);
  }
  EXPECT_EQ(methods,
            (std::vector<std::string>{"SetIndices", "SetStreamSource", "Device::Release", "Direct3D::Release"}));
  EXPECT_EQ(Calls({"SetIndices", "SetStreamSource"}),
            (std::vector<std::string>{"SetIndices(0, 0)", "SetStreamSource(0, 0, 24)"}));
  EXPECT_EQ(dev->d3dDevice, nullptr);
  EXPECT_EQ(dev->d3d, nullptr);
  EXPECT_EQ(dev->d3d8Module, nullptr);
  // Null pointers in the device alone would not show a leak, so the live objects and the library's
  // reference count are checked too.
  EXPECT_EQ(plat::d3d8test::LiveBuffers(), 0);
  EXPECT_EQ(plat::d3d8test::LiveDevices(), 0);
  EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 0);
  plat::d3d8test::ClearJournal();
  // Shutting down twice must be harmless: the pointers were set to null the first time, so not a
  // single call may reach Direct3D.
  dev->ShutdownD3D();  // nothing left to release
  EXPECT_TRUE(Calls().empty());
}
