// The device's contract with the engine: adapter and modes, device creation, lost and reset,
// presenting, range checks, reference counts, faults and the call journal.
#include <cstring>

#include <gmock/gmock.h>

#include "fixture.h"
#include "win32/modules.h"

namespace t = plat::d3d8test;

TEST(D3D8Module, ExportsDirect3DCreate8AndChecksTheSdkVersion) {
  t::ResetAll();
  HMODULE module = LoadLibraryA("d3d8.dll");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(GetProcAddress(module, "Direct3DCreate8"));
  ASSERT_NE(create, nullptr);
  // A caller asking for any version but the header's must get null, not an object it would then
  // misuse.
  EXPECT_EQ(create(219), nullptr);
  IDirect3D8* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // A count of zero after one Release shows that create handed out exactly one reference.
  EXPECT_EQ(d3d->Release(), 0u);
  t::FailCreate(true);
  EXPECT_EQ(create(D3D_SDK_VERSION), nullptr);
  t::ResetAll();
  FreeLibrary(module);
}

TEST_F(D3D8Test, AdapterIdentifierAndModes) {
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_STRNE(id.Description, "");
  EXPECT_STRNE(id.Driver, "");
  t::FailIdentifier(true);
  EXPECT_LT(d3d_->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), 0);

  // Headless, the desktop is SDL's or 640 x 480; the list always offers 640 x 480 in 32 and 16 bits.
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_NE(desktop.Format, D3DFMT_UNKNOWN);
  // The flags gather over the whole list, because other sizes and formats may stand between the
  // two wanted entries and their order is not fixed.
  bool x8 = false, r565 = false;
  for (UINT m = 0; m < d3d_->GetAdapterModeCount(0); ++m) {
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d_->EnumAdapterModes(0, m, &mode), D3D_OK);
    if (mode.Width == 640 && mode.Height == 480) {
      x8 = x8 || mode.Format == D3DFMT_X8R8G8B8;
      r565 = r565 || mode.Format == D3DFMT_R5G6B5;
    }
  }
  EXPECT_TRUE(x8 && r565);

  // The two entries differ in refresh rate and format, so entry 1 cannot be mistaken for entry 0;
  // index 2 is the first past the end and must fail. The desktop mode set next is in neither
  // entry, which shows that it is kept apart from the list.
  t::SetModes({{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_A8R8G8B8}});
  t::SetDesktopMode({1024, 768, 60, D3DFMT_R5G6B5});
  ASSERT_EQ(d3d_->GetAdapterModeCount(0), 2u);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d_->EnumAdapterModes(0, 1, &mode), D3D_OK);
  EXPECT_EQ(mode.RefreshRate, 75u);
  EXPECT_EQ(mode.Format, D3DFMT_A8R8G8B8);
  EXPECT_LT(d3d_->EnumAdapterModes(0, 2, &mode), 0);
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.Format, D3DFMT_R5G6B5);
  t::FailDesktopMode(true);
  EXPECT_LT(d3d_->GetAdapterDisplayMode(0, &desktop), 0);
}

TEST_F(D3D8Test, CreateDeviceFailsPerVertexProcessingKind) {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 32;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = TRUE;
  // The argument is a mask of the processing kinds to refuse. Software is left out of it, so a
  // caller that tries hardware, then mixed, then software ends up with a device.
  t::FailCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
  const struct {
    DWORD flag;
    bool succeeds;
  } cases[] = {{D3DCREATE_HARDWARE_VERTEXPROCESSING, false},
               {D3DCREATE_MIXED_VERTEXPROCESSING, false},
               {D3DCREATE_SOFTWARE_VERTEXPROCESSING, true}};
  for (const auto& c : cases) {
    // Set to null afresh each round, so the check below sees only what this CreateDevice call left
    // there.
    IDirect3DDevice8* device = nullptr;
    HRESULT hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, c.flag, &pp, &device);
    EXPECT_EQ(SUCCEEDED(hr), c.succeeds) << c.flag;
    EXPECT_EQ(device != nullptr, c.succeeds);
    if (device) device->Release();
  }
}

TEST_F(D3D8Test, LostDeviceDrawsSilentlyAndPresentsNothing) {
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 64, 64, 0xFFFF0000u);
  // A present before the loss sets the count to 1; it must still be 1 after the refused presents
  // and reach 2 only after the reset.
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(t::PresentCount(), 1);

  t::SetLost();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // The white clear and the red quad over the whole 64 x 64 target both report success, yet pixel
  // (5, 5) must stay black below. Only Present and TestCooperativeLevel tell the caller of the
  // loss.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(t::PresentCount(), 1);
  EXPECT_EQ(t::BackBuffer().At(5, 5), 0xFF000000u);

  D3DPRESENT_PARAMETERS pp = t::LastPresentParameters();
  // Reset is refused for as long as the device is lost. Once it is resettable,
  // TestCooperativeLevel changes its answer, while Present goes on reporting the loss.
  EXPECT_EQ(device_->Reset(&pp), D3DERR_DEVICELOST);
  t::SetResettable();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Default-pool buffers still alive veto the reset.
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
  // The device holds its own references to bound buffers, so both bindings go first; otherwise the
  // releases below would leave the buffers alive and the reset would still be refused.
  device_->SetIndices(nullptr, 0);
  device_->SetStreamSource(0, nullptr, 24);
  ib_->Release();
  vb_->Release();
  // These names are references to the members of shared_, so clearing them keeps the teardown from
  // meeting pointers that are already released.
  ib_ = nullptr;
  vb_ = nullptr;
  // Only the width changes, from 64 to 32, so the back buffer's width shows that the new
  // parameters were used.
  pp.BackBufferWidth = 32;
  ASSERT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(t::BackBuffer().width, 32);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(t::PresentCount(), 2);
}

TEST_F(D3D8Test, WindowedDesktopChangeNeedsAReset) {
  // Set before the device is made again, so that the device starts on a 32-bit desktop. Later only
  // the format changes, at the same size and rate, and that alone must call for a reset.
  t::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
  MakeDevice(64, 64);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  t::SetDesktopMode({1024, 768, 60, D3DFMT_R5G6B5});
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(D3D8Test, SceneFlagRefusesNestingAndStrayEnds) {
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  // The refused second BeginScene must leave the first scene open, or the EndScene after it would
  // fail.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

TEST_F(D3D8Test, PresentShowsSixteenBitFormatsQuantised) {
  MakeDevice(8, 8, D3DFMT_R5G6B5);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // 0x12 -> 5 bits 2 -> 0x10; 0x34 -> 6 bits 13 -> 0x34; 0x56 -> 5 bits 10 -> 0x52.
  EXPECT_EQ(t::LastPresented().At(3, 3), 0xFF103452u);
  // Quantising applies to the presented copy only; the back buffer keeps its full eight bits per
  // channel, so later blending loses nothing.
  EXPECT_EQ(t::BackBuffer().At(3, 3), 0xFF123456u);
}

TEST_F(D3D8Test, LocksAndIndicesOutsideTheBuffersFail) {
  BYTE* p = nullptr;
  // The buffer holds 65000 vertices of 24 bytes, 1560000 bytes. An offset at the very end fails
  // even with size 0, and 48 bytes from the last vertex run 24 past the end. In the last case
  // 0xFFFFFFF0 + 32 wraps to 16 in 32 bits, so a check that simply adds offset and size would let
  // it through.
  const struct {
    UINT offset, size;
    bool ok;
  } locks[] = {{0, 0, true}, {24 * 64999, 24, true}, {24 * 65000, 0, false}, {24 * 64999, 48, false},
               {0xFFFFFFF0u, 32, false}};
  for (const auto& l : locks) {
    EXPECT_EQ(SUCCEEDED(vb_->Lock(l.offset, l.size, &p, D3DLOCK_NOOVERWRITE)), l.ok) << l.offset << "+" << l.size;
    // The pointer is not cleared between rounds, so the first failing case, which follows a
    // successful one, shows that a refused Lock writes null over the old address.
    EXPECT_EQ(p != nullptr, l.ok);
    vb_->Unlock();
  }
  // Indices take two bytes, so offset 130000 is just past the 65000th.
  EXPECT_LT(ib_->Lock(130000, 2, &p, 0), 0);
  // An index past the vertex buffer, or a range past the index buffer, fails the draw untouched.
  ASSERT_EQ(ib_->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  // Valid vertices are 0 to 64999, so the third index is the first one out of range.
  WORD bad[3] = {0, 1, 65000};
  memcpy(p, bad, sizeof bad);
  ib_->Unlock();
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  // One triangle from index 64998 needs indices 64998, 64999 and 65000, and the last of these lies
  // past the buffer.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 64998, 1), D3DERR_INVALIDCALL);
  // Two points from 64999 reach vertex 65000 and fail; one point stays on the last vertex and
  // draws.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 64999, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 64999, 1), D3D_OK);
}

TEST_F(D3D8Test, BoundTextureOutlivesItsLastRelease) {
  IDirect3DTexture8* tex = MakeTexture(2, 2, [](int, int) { return 0xFF00FF00u; });
  device_->SetTexture(0, tex);
  EXPECT_EQ(tex->Release(), 1u);  // the device's reference remains
  EXPECT_EQ(t::LiveTextures(), 1);
  std::vector<TestVertex> v;
  std::vector<WORD> i;
  AddQuad(v, i, 0, 0, 8, 8, 0xFFFFFFFFu);
  ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
  EXPECT_EQ(t::BackBuffer().At(4, 4), 0xFF00FF00u);
  // Unbinding drops the device's reference, the last one, and only then is the texture destroyed.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(t::LiveTextures(), 0);
  // A texture may also outlive its device.
  IDirect3DTexture8* kept = MakeTexture(4, 4, [](int, int) { return 0u; });
  // The texture has to work with no device behind it. It is released below, since the teardown
  // expects no live textures.
  ReleaseDevice();
  EXPECT_EQ(t::LiveDevices(), 0);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(kept->LockRect(0, &locked, nullptr, 0), D3D_OK);
  kept->Release();
}

// Draw calls wait for the frame to be read or shown; they still draw with the texels of their
// time, a texture released before then draws as it was, and a partial clear covers only what came
// before it. The same on one raster thread and on four.
TEST_F(D3D8Test, WaitingDrawsKeepTheirOrderAndTheirTexels) {
  for (int threads : {1, 4}) {
    t::SetRasterThreads(threads);
    // Each thread count starts from a black target, so nothing drawn in the round before can
    // satisfy the checks.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    IDirect3DTexture8* changed = MakeTexture(2, 2, [](int, int) { return 0xFF00FF00u; });
    IDirect3DTexture8* released = MakeTexture(2, 2, [](int, int) { return 0xFF0000FFu; });
    std::vector<TestVertex> v;
    std::vector<WORD> i;
    AddQuad(v, i, 0, 0, 8, 64, 0xFFFFFFFFu);
    device_->SetTexture(0, changed);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(changed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int k = 0; k < 4; ++k) static_cast<DWORD*>(locked.pBits)[k] = 0xFFFF0000u;
    changed->UnlockRect(0);
    // The same quad moves 8 pixels right before each new draw, so the three draws fill columns 0
    // to 7, 8 to 15 and 16 to 23, and each can be checked by itself.
    for (TestVertex& p : v) p.x += 8;
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    device_->SetTexture(0, released);
    for (TestVertex& p : v) p.x += 8;
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, v, i), D3D_OK);
    device_->SetTexture(0, nullptr);
    // The count reaches zero although a draw with this texture is still waiting, so waiting draws
    // must keep the texels without adding to the count the caller sees.
    EXPECT_EQ(released->Release(), 0u);
    std::vector<TestVertex> across;
    std::vector<WORD> j;
    // Grey covers rows 40 to 63, then the clear takes rows 56 to 63. Row 48 must stay grey and row
    // 60 must show the clear, which fails if the clear is applied before the draw or to the whole
    // target.
    AddQuad(across, j, 0, 40, 64, 64, 0xFF808080u);
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, across, j), D3D_OK);
    D3DRECT lower{0, 56, 64, 64};
    ASSERT_EQ(device_->Clear(1, &lower, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    t::Frame f = t::BackBuffer();
    EXPECT_EQ(f.At(4, 4), 0xFF00FF00u) << threads;   // drawn before the texels changed
    EXPECT_EQ(f.At(12, 4), 0xFFFF0000u) << threads;  // after
    EXPECT_EQ(f.At(20, 4), 0xFF0000FFu) << threads;  // its texture gone before the frame was read
    EXPECT_EQ(f.At(30, 48), 0xFF808080u) << threads;
    EXPECT_EQ(f.At(30, 60), 0xFF102030u) << threads;
    changed->Release();
  }
}

// Waiting draws read their vertices and indices from the buffers when the frame is drawn: whatever
// writes those buffers first (a lock of the bytes they read, with or without discarding, or the
// buffer's last release) must leave them what they were given.
TEST_F(D3D8Test, WaitingDrawsKeepTheirVerticesAndIndices) {
  // Each case disturbs one buffer in one way between the draw and the reading of the frame. When
  // release is set, indexBuffer and flags are not looked at.
  struct Case {
    const char* name;
    bool indexBuffer;  // which buffer is written again: the indices, or else the vertices
    DWORD flags;
    bool release;  // instead: the vertex buffer released with the draw waiting
  };
  const Case cases[] = {
      {"vertices locked", false, 0, false},
      {"vertices locked, no overwrite promised but broken", false, D3DLOCK_NOOVERWRITE, false},
      {"vertices discarded", false, D3DLOCK_DISCARD, false},
      {"indices locked", true, 0, false},
      {"indices discarded", true, D3DLOCK_DISCARD, false},
      {"vertex buffer released", false, 0, true},
  };
  for (int threads : {1, 4})
    for (const Case& c : cases) {
      t::SetRasterThreads(threads);
      device_->SetTexture(0, nullptr);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
      IDirect3DVertexBuffer8* vb = nullptr;
      // A buffer of the test's own, with room for exactly the two quads, so that one case can
      // release it while the fixture's buffer stays alive.
      ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(TestVertex), D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb), D3D_OK);
      std::vector<TestVertex> v;
      std::vector<WORD> i;
      AddQuad(v, i, 0, 0, 8, 8, 0xFF00FF00u);     // vertices 0 .. 3: drawn first
      AddQuad(v, i, 16, 0, 24, 8, 0xFFFF0000u);   // 4 .. 7: drawn second
      // Writes start at offset 0, so they hit the bytes a waiting draw still has to read. A
      // failing ASSERT in here leaves only the lambda; the test itself goes on.
      auto write = [](auto* buffer, const void* from, UINT bytes, DWORD flags) {
        BYTE* p = nullptr;
        ASSERT_EQ(buffer->Lock(0, bytes, &p, flags), D3D_OK);
        std::memcpy(p, from, bytes);
        buffer->Unlock();
      };
      write(vb, v.data(), (UINT)(v.size() * sizeof(TestVertex)), 0);
      // Twelve bytes are the first quad's six indices; the second quad's six stay in i until the
      // index cases need them.
      write(ib_, i.data(), 12, 0);
      device_->SetStreamSource(0, vb, sizeof(TestVertex));
      device_->SetIndices(ib_, 0);
      ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2), D3D_OK);
      if (c.release) {
        device_->SetStreamSource(0, nullptr, sizeof(TestVertex));
        EXPECT_EQ(vb->Release(), 0u) << c.name;
        // Null keeps the release at the end of the loop from running a second time on this buffer.
        vb = nullptr;
      } else if (c.indexBuffer) {
        // The same six indices now name the second quad, drawn by a second call.
        std::vector<WORD> second(i.begin() + 6, i.end());
        write(ib_, second.data(), 12, c.flags);
        ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2), D3D_OK);
      } else {
        // The first quad's vertices now hold the second quad's, drawn by a second call.
        write(vb, v.data() + 4, 4 * sizeof(TestVertex), c.flags);
        ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
      }
      t::Frame f = t::BackBuffer();
      EXPECT_EQ(f.At(4, 4), 0xFF00FF00u) << c.name << ", threads " << threads;
      // The release case makes no second draw, so there this pixel keeps the black of the clear.
      EXPECT_EQ(f.At(20, 4), c.release ? 0xFF000000u : 0xFFFF0000u) << c.name << ", threads " << threads;
      // Binding the fixture's buffer again drops the device's reference to vb, so the release
      // below is the last and the teardown counts no live buffers.
      device_->SetStreamSource(0, vb_, sizeof(TestVertex));
      if (vb) vb->Release();
    }
}

TEST_F(D3D8Test, NewTexturesAreZeroedWithPitchFourTimesWidth) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(48, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // A pitch of 192 bytes means rows without padding, which lets the check below walk all 768
  // texels as one run.
  EXPECT_EQ(locked.Pitch, 48 * 4);
  const DWORD* bits = static_cast<const DWORD*>(locked.pBits);
  EXPECT_TRUE(std::all_of(bits, bits + 48 * 16, [](DWORD d) { return d == 0; }));
  tex->UnlockRect(0);
  tex->Release();
}

TEST_F(D3D8Test, InjectedFaultsFailTheirCalls) {
  IDirect3DTexture8* tex = nullptr;
  // The numbers are how many calls to let through and how many to fail after that: 0, 1 fails the
  // next creation, and the one after it succeeds.
  t::FailCalls(t::Fault::kCreateTexture, 0, 1);
  EXPECT_LT(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), 0);
  EXPECT_EQ(tex, nullptr);
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  t::FailCalls(t::Fault::kLockTexture, 0, -1);
  D3DLOCKED_RECT locked;
  EXPECT_LT(tex->LockRect(0, &locked, nullptr, 0), 0);
  EXPECT_EQ(locked.pBits, nullptr);
  tex->Release();

  // The second vertex buffer (the one after a reset) fails; the first succeeds.
  t::FailCalls(t::Fault::kCreateVertexBuffer, 1, 1);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(240, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb), D3D_OK);
  vb->Release();
  // vb still holds the address released above, so the null check after this shows that a failed
  // creation clears the caller's pointer.
  EXPECT_LT(device_->CreateVertexBuffer(240, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &vb), 0);
  EXPECT_EQ(vb, nullptr);

  t::FailCalls(t::Fault::kLockIndexBuffer, 0, 1);
  BYTE* p = nullptr;
  EXPECT_LT(ib_->Lock(0, 0, &p, D3DLOCK_DISCARD), 0);
  t::FailCalls(t::Fault::kDraw, 0, 1);
  EXPECT_LT(device_->DrawPrimitive(D3DPT_POINTLIST, 0, 1), 0);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
}

TEST_F(D3D8Test, JournalRecordsCallsWithTheirArguments) {
  t::EnableJournal(true);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  BYTE* p = nullptr;
  // The offset is 240 and the size 24 * 64990 = 1559760, which reaches exactly to the buffer's
  // end. The two flags, 4096 and 2048, are recorded as their sum, 6144.
  vb_->Lock(24 * 10, 24 * 64990, &p, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
  vb_->Unlock();
  device_->SetTexture(0, nullptr);
  t::EnableJournal(false);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  std::vector<std::string> calls;
  for (const t::Call& c : t::Journal()) calls.push_back(t::Describe(c));
  // The journal names a buffer by its address, so the expected text can only be put together at
  // run time.
  const uint64_t vb = (uint64_t)(uintptr_t)vb_;
  EXPECT_THAT(calls, ::testing::ElementsAre("SetRenderState(27, 1)",
                                            "VertexBuffer::Lock(" + std::to_string(vb) + ", 240, 1559760, 6144)",
                                            "VertexBuffer::Unlock(" + std::to_string(vb) + ")", "SetTexture(0, 0)"));
}
