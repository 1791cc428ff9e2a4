// IDirect3DDevice8: the state store and its defaults, the cooperative-level machine (operational,
// lost, not reset), Reset, the scene flag, Clear, draws handed to the rasteriser, and Present.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "d3d8/internal.h"
#include "win32/shared.h"

namespace plat::d3d8impl {
namespace {

// Keeps the state a program sets, queues its draw calls and turns them into frames. Draw checks a
// call against the bound buffers and appends a batch with a snapshot of the state; Flush later
// rasterises the queue in order into a 32-bit target, and Present, Clear and Readback flush before
// they use the pixels. UpdateLevel moves a device between operational, lost and not reset, and new
// draws, clears and presents take effect only while it is operational. A shared list of live
// devices serves FlushPendingDraws, the test functions and the bookkeeping of buffer reads.
enum class Level { kOperational, kLost, kNotReset };

// Sizes of the state arrays and also the limits the setters check against, so a state number
// accepted there always has a slot.
constexpr int kMaxRenderState = 256;
constexpr int kMaxStageState = 32;
// 0x002 | 0x040 | 0x100 = 0x142, the one vertex format the device draws.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// With row vectors the product applies a first and then b, so the order of the arguments matters.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Gives the journal the float's exact bits: 1.0f becomes 0x3F800000. A plain conversion to an
// integer would turn 0.5f into 0.
uint64_t FloatArg(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class Device;
// Shared by all devices, so one created while it is set starts out lost too.
bool gForcedLost = false;
// Live devices in order of creation, so the last is the newest. The list is a local static, built
// on first use, which frees it from the order in which static objects are initialised.
std::vector<Device*>& LiveList() {
  static std::vector<Device*> devices;
  return devices;
}

// The reference count is atomic, but the state, the queue and the shared list are used without a
// lock, so calls that touch them must not overlap.
class Device final : public IDirect3DDevice8 {
 public:
  Device(IDirect3D8* owner, HWND window, const D3DPRESENT_PARAMETERS& params) : owner_(owner), window_(window) {
    // Keeps the Direct3D object alive as long as the device; the destructor gives the reference
    // back.
    owner_->AddRef();
    presenter_ = CreatePresenter();
    // Must come before SetDefaults, which sizes the viewport from params_.
    ApplyParameters(params);
    SetDefaults();
    level_ = gForcedLost ? Level::kLost : Level::kOperational;
    ++gLiveDevices;
    LiveList().push_back(this);
  }

  DWORD AddRef() override { return ++refs_; }

  DWORD Release() override {
    DWORD left = --refs_;
    if (JournalOn()) Record("Device::Release", {Ptr(this)}, (HRESULT)left);
    if (left == 0) delete this;
    return left;
  }

  HRESULT TestCooperativeLevel() override {
    // Nothing tells the device that its window was minimised or restored, so the level is worked
    // out again whenever it is needed.
    UpdateLevel();
    HRESULT hr = level_ == Level::kLost ? D3DERR_DEVICELOST
                 : level_ == Level::kNotReset ? D3DERR_DEVICENOTRESET
                                              : D3D_OK;
    if (JournalOn()) Record("TestCooperativeLevel", {}, hr);
    return hr;
  }

  // Succeeds unless lost or while default-pool buffers still exist; the managed textures are kept.
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
    UpdateLevel();
    HRESULT hr = D3D_OK;
    if (!params || params->BackBufferWidth == 0 || params->BackBufferHeight == 0 ||
        params->BackBufferWidth > (UINT)kMaxTextureSize || params->BackBufferHeight > (UINT)kMaxTextureSize) {
      hr = D3DERR_INVALIDCALL;
    } else if (level_ == Level::kLost) {
      // A lost device cannot be reset directly: the cause must end first, which UpdateLevel turns
      // into the not-reset level.
      hr = D3DERR_DEVICELOST;
    } else if (LiveDefaultPoolBuffers() > 0) {
      // A buffer still bound here counts as existing, since the binding holds a reference, so the
      // program must unbind it as well as release it. After this refusal even a device that was
      // operational draws nothing until a Reset succeeds.
      hr = D3DERR_INVALIDCALL;
      level_ = Level::kNotReset;
    } else {
      ApplyParameters(*params);
      SetDefaults();
      level_ = Level::kOperational;
    }
    if (JournalOn()) Record("Reset", {params ? params->BackBufferWidth : 0, params ? params->BackBufferHeight : 0,
                                      params ? (uint64_t)params->BackBufferFormat : 0, params ? (uint64_t)params->Windowed : 0},
                            hr);
    return hr;
  }

  HRESULT Present(const RECT* source, const RECT* dest, HWND override, const RGNDATA* dirty) override {
    // Comes before the level check, so the queue is emptied even when the frame cannot be shown.
    Flush();
    UpdateLevel();
    // Lost and not reset give the same answer here; TestCooperativeLevel tells them apart.
    HRESULT hr = level_ == Level::kOperational ? D3D_OK : D3DERR_DEVICELOST;
    if (SUCCEEDED(hr) && !PresentsSkipped()) {
      // Asks for the colours a 16-bit back buffer would show. Readback works on a copy, so the
      // target keeps its full 8 bits per channel for later blending.
      d3d8test::Frame frame = Readback(true);
      // Without an override window the frame goes to the one given at creation.
      PresentFrame(presenter_, override ? override : window_, !params_.Windowed, frame);
      NotePresented(frame);
    }
    if (JournalOn()) Record("Present", {Ptr(source), Ptr(dest), Ptr(override), Ptr(dirty)}, hr);
    return hr;
  }

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override {
    HRESULT hr = D3D_OK;
    // Cleared first, so a refused call leaves null behind, and the journal line below can read the
    // pointer whatever the outcome.
    if (texture) *texture = nullptr;
    if (!texture || width == 0 || height == 0 || width > (UINT)kMaxTextureSize || height > (UINT)kMaxTextureSize ||
        format != D3DFMT_A8R8G8B8 || usage != 0 || (pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)) {
      hr = D3DERR_INVALIDCALL;
    } else if (ShouldFail(d3d8test::Fault::kCreateTexture)) {
      hr = D3DERR_OUTOFVIDEOMEMORY;
    } else {
      *texture = new Texture(width, height, levels);
    }
    if (JournalOn())
      Record("CreateTexture", {width, height, levels, usage, format, pool, Ptr(texture ? *texture : nullptr)}, hr);
    return hr;
  }

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override {
    HRESULT hr = D3D_OK;
    if (buffer) *buffer = nullptr;
    // The managed pool is refused for buffers. Those in the default pool are marked as such when
    // created, since they are the ones that hold up a Reset.
    if (!buffer || length == 0 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM)) {
      hr = D3DERR_INVALIDCALL;
    } else if (ShouldFail(d3d8test::Fault::kCreateVertexBuffer)) {
      hr = D3DERR_OUTOFVIDEOMEMORY;
    } else {
      *buffer = new VertexBuffer(length, pool == D3DPOOL_DEFAULT);
    }
    if (JournalOn()) Record("CreateVertexBuffer", {length, usage, fvf, pool, Ptr(buffer ? *buffer : nullptr)}, hr);
    return hr;
  }

  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override {
    HRESULT hr = D3D_OK;
    if (buffer) *buffer = nullptr;
    // A 16-bit index takes two bytes, so anything shorter cannot hold even one.
    if (!buffer || length < 2 || format != D3DFMT_INDEX16 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_SYSTEMMEM)) {
      hr = D3DERR_INVALIDCALL;
    } else if (ShouldFail(d3d8test::Fault::kCreateIndexBuffer)) {
      hr = D3DERR_OUTOFVIDEOMEMORY;
    } else {
      *buffer = new IndexBuffer(length, pool == D3DPOOL_DEFAULT);
    }
    if (JournalOn()) Record("CreateIndexBuffer", {length, usage, format, pool, Ptr(buffer ? *buffer : nullptr)}, hr);
    return hr;
  }

  // A nested BeginScene or an EndScene outside a scene is refused; while lost both succeed silently.
  HRESULT BeginScene() override {
    HRESULT hr = D3D_OK;
    // While the device is unusable the flag is left as it is; the Reset that brings the device
    // back clears it through ApplyParameters.
    if (Usable()) {
      if (inScene_) hr = D3DERR_INVALIDCALL;
      else inScene_ = true;
    }
    if (JournalOn()) Record("BeginScene", {}, hr);
    return hr;
  }

  HRESULT EndScene() override {
    HRESULT hr = D3D_OK;
    if (Usable()) {
      if (!inScene_) hr = D3DERR_INVALIDCALL;
      else inScene_ = false;
    }
    if (JournalOn()) Record("EndScene", {}, hr);
    return hr;
  }

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
    HRESULT hr = (count != 0 && !rects) ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr) && Usable() && (flags & D3DCLEAR_TARGET)) {
      // Draws queued before the clear must reach the target first; left waiting, they would appear
      // on top of the new colour instead of under it.
      Flush();
      ClearTarget(count, rects, color);
    }
    if (JournalOn()) Record("Clear", {count, Ptr(rects), flags, color, FloatArg(z), stencil}, hr);
    return hr;
  }

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    HRESULT hr = D3D_OK;
    // Calls already queued are not affected, as each batch carries its own combined matrix.
    if (!matrix) hr = D3DERR_INVALIDCALL;
    else if (state == D3DTS_VIEW) view_ = *matrix;
    else if (state == D3DTS_PROJECTION) projection_ = *matrix;
    else if (state == D3DTS_WORLD) world_ = *matrix;
    else hr = D3DERR_INVALIDCALL;
    if (JournalOn()) Record("SetTransform", {state}, hr);
    return hr;
  }

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    HRESULT hr = state < kMaxRenderState ? D3D_OK : D3DERR_INVALIDCALL;
    // Values are stored unchecked, even for states the rasteriser is not given; CurrentState picks
    // out the ones it needs.
    if (SUCCEEDED(hr)) renderStates_[state] = value;
    if (JournalOn()) Record("SetRenderState", {state, value}, hr);
    return hr;
  }

  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    HRESULT hr = stage == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    // The cast relies on the texture having come from this implementation's CreateTexture.
    if (SUCCEEDED(hr)) Bind(texture_, static_cast<Texture*>(texture));
    if (JournalOn()) Record("SetTexture", {stage, Ptr(texture)}, hr);
    return hr;
  }

  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    HRESULT hr = (stage < 8 && type < kMaxStageState) ? D3D_OK : D3DERR_INVALIDCALL;
    // One texture stage is kept. Settings for stages 1 to 7 are accepted and dropped, so a program
    // that disables the later stages gets no error.
    if (SUCCEEDED(hr) && stage == 0) stageStates_[type] = value;
    if (JournalOn()) Record("SetTextureStageState", {stage, type, value}, hr);
    return hr;
  }

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override {
    HRESULT hr = Draw(type, startVertex, 0, false, count);
    if (JournalOn()) Record("DrawPrimitive", {type, startVertex, count}, hr);
    return hr;
  }

  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT count) override {
    // The first vertex is passed as 0 because an indexed draw starts from the base vertex given to
    // SetIndices.
    HRESULT hr = Draw(type, 0, startIndex, true, count);
    if (JournalOn()) Record("DrawIndexedPrimitive", {type, minIndex, numVertices, startIndex, count}, hr);
    return hr;
  }

  HRESULT SetVertexShader(DWORD handle) override {
    HRESULT hr = handle == kFvf ? D3D_OK : D3DERR_INVALIDCALL;
    // Starts at 0, so draws are refused until this call has been made once; SetDefaults leaves it
    // alone, so it outlasts a Reset.
    if (SUCCEEDED(hr)) fvf_ = handle;
    if (JournalOn()) Record("SetVertexShader", {handle}, hr);
    return hr;
  }

  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    // A null buffer unbinds the stream, and then the stride does not matter.
    HRESULT hr = stream == 0 && (!buffer || stride == kVertexStride) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) Bind(stream_, static_cast<VertexBuffer*>(buffer));
    if (JournalOn()) Record("SetStreamSource", {stream, Ptr(buffer), stride}, hr);
    return hr;
  }

  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) override {
    Bind(indices_, static_cast<IndexBuffer*>(buffer));
    baseVertex_ = baseVertex;
    if (JournalOn()) Record("SetIndices", {Ptr(buffer), baseVertex}, D3D_OK);
    return D3D_OK;
  }

  // ---- for the test surface ----
  d3d8test::Frame Readback(bool quantise) {
    // The waiting draws belong to the frame being read, so they are drawn before the pixels are
    // copied.
    Flush();
    d3d8test::Frame frame;
    frame.width = target_.width;
    frame.height = target_.height;
    frame.pixels = target_.pixels;
    D3DFORMAT format = params_.BackBufferFormat;
    for (uint32_t& p : frame.pixels) {
      // For every back-buffer format but A8R8G8B8 the alpha is forced to 255, whatever blending
      // left in that byte.
      if (format != D3DFMT_A8R8G8B8) p |= 0xFF000000u;
      if (quantise && (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5))
        p = Quantise(p, format == D3DFMT_R5G6B5 ? 6 : 5);
    }
    return frame;
  }

  void ForceLost() { level_ = Level::kLost; }
  // Moves on from lost only; the device still needs a Reset before it draws again.
  void AllowReset() {
    if (level_ == Level::kLost) level_ = Level::kNotReset;
  }

 private:
  ~Device() {
    // Done first, while the buffers that the batches point into are still bound.
    DropPending();
    Bind(texture_, (Texture*)nullptr);
    Bind(stream_, (VertexBuffer*)nullptr);
    Bind(indices_, (IndexBuffer*)nullptr);
    DestroyPresenter(presenter_);
    auto& live = LiveList();
    // The search cannot miss, as the constructor puts each device in the list once and nothing but
    // this line takes it out.
    live.erase(std::find(live.begin(), live.end(), this));
    --gLiveDevices;
    // Last, as this may destroy the Direct3D object that made the device.
    owner_->Release();
  }

  // A 16-bit format keeps only the top bits of each channel, widened back by repeating them.
  static uint32_t Quantise(uint32_t p, int greenBits) {
    // For 200 in 5 bits: 200 >> 3 = 25, then (25 << 3) | (25 >> 2) = 200 | 6 = 206. In 6 bits it
    // becomes 50, then 200 | 3 = 203. Repeating the top bits keeps 255 at 255, where a bare shift
    // back from 5 bits would give 248.
    auto channel = [](uint32_t v, int bits) {
      v >>= 8 - bits;
      return (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    uint32_t r = channel((p >> 16) & 0xFF, 5), g = channel((p >> 8) & 0xFF, greenBits), b = channel(p & 0xFF, 5);
    return (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
  }

  template <class T>
  static void Bind(T*& slot, T* object) {
    // The new object gains its reference before the old one loses it. If both are the same object
    // and the slot holds its last reference, the other order would destroy it before it was bound
    // again.
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
  }

  bool Usable() {
    UpdateLevel();
    return level_ == Level::kOperational;
  }

  // Full screen loses the device when its window is minimised (which SDL does to a full-screen
  // window that loses focus); a windowed device when the desktop's mode changes. Once the cause is
  // over the device waits for a Reset.
  void UpdateLevel() {
    // A forced loss overrides everything else until SetResettable clears it.
    if (gForcedLost) {
      level_ = Level::kLost;
      return;
    }
    bool causeNow = false;
    // With no SDL window behind the handle there is nothing to be minimised, and the device counts
    // as not lost.
    SDL_Window* window = SdlWindowOf(window_);
    if (!params_.Windowed && window) causeNow = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    if (causeNow) {
      level_ = Level::kLost;
      return;
    }
    // The cause has ended, but the device does not recover by itself; only Reset makes it
    // operational.
    if (level_ == Level::kLost) level_ = Level::kNotReset;
    if (params_.Windowed && level_ == Level::kOperational) {
      bool overridden = false;
      D3DDISPLAYMODE now = DesktopModeOverride(&overridden);
      // The mode is compared with the one noted in ApplyParameters, and only while an override is
      // set. A change of refresh rate alone does not count.
      if (overridden && (now.Format != desktop_.Format || now.Width != desktop_.Width || now.Height != desktop_.Height))
        level_ = Level::kNotReset;
    }
  }

  // A new back buffer: what was waiting for the old one is dropped with it.
  void ApplyParameters(const D3DPRESENT_PARAMETERS& params) {
    DropPending();
    params_ = params;
    target_.width = (int)params.BackBufferWidth;
    target_.height = (int)params.BackBufferHeight;
    // Every pixel becomes 0, so the old picture does not survive a Reset even at the same size.
    // The cast makes the product a size_t before it is multiplied.
    target_.pixels.assign((size_t)target_.width * target_.height, 0);
    bool overridden = false;
    // Noted as the mode that UpdateLevel later compares against.
    desktop_ = DesktopModeOverride(&overridden);
    inScene_ = false;
    NotePresentParameters(params);
  }

  void SetDefaults() {
    // States without a default below read as 0 rather than as leftovers from before the Reset.
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0);
    std::fill(std::begin(stageStates_), std::end(stageStates_), 0);
    renderStates_[D3DRS_ZENABLE] = FALSE;
    renderStates_[D3DRS_LASTPIXEL] = TRUE;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRS_ALPHABLENDENABLE] = FALSE;
    renderStates_[D3DRS_CLIPPING] = TRUE;
    renderStates_[D3DRS_LIGHTING] = TRUE;
    renderStates_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    // By default the colour is texture times diffuse, as the first stage's current colour is the
    // diffuse one, while alpha comes from the texture alone.
    stageStates_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stageStates_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stageStates_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stageStates_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stageStates_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stageStates_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    stageStates_[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    stageStates_[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    stageStates_[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    stageStates_[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    stageStates_[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    world_ = view_ = projection_ = Identity();
    // The viewport is set nowhere else: it covers the whole back buffer with depths from 0 to 1.
    viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    Bind(texture_, (Texture*)nullptr);
    Bind(stream_, (VertexBuffer*)nullptr);
    Bind(indices_, (IndexBuffer*)nullptr);
    baseVertex_ = 0;
  }

  void ClearTarget(DWORD count, const D3DRECT* rects, D3DCOLOR color) {
    D3DRECT whole{0, 0, target_.width, target_.height};
    // No rectangles means the whole target, even if a pointer was passed.
    if (count == 0) {
      rects = &whole;
      count = 1;
    }
    for (DWORD i = 0; i < count; ++i) {
      // Each rectangle is clipped to the target. On a 640-wide one, x from 600 to 700 becomes 600
      // to 640, 40 pixels a row; x from 700 to 800 becomes 700 to 640, and the negative width
      // counts as 0.
      int x0 = std::max<LONG>(rects[i].x1, 0), y0 = std::max<LONG>(rects[i].y1, 0);
      int x1 = std::min<LONG>(rects[i].x2, target_.width), y1 = std::min<LONG>(rects[i].y2, target_.height);
      for (int y = y0; y < y1; ++y)
        std::fill_n(target_.pixels.data() + (size_t)y * target_.width + x0, std::max(0, x1 - x0), color);
    }
  }

  // Copies the state into the batch, so a program may change it right after a draw without
  // altering the calls that wait.
  DrawState CurrentState() const {
    DrawState s;
    s.texture = texture_;
    s.colorOp = stageStates_[D3DTSS_COLOROP];
    s.colorArg1 = stageStates_[D3DTSS_COLORARG1];
    s.colorArg2 = stageStates_[D3DTSS_COLORARG2];
    s.alphaOp = stageStates_[D3DTSS_ALPHAOP];
    s.alphaArg1 = stageStates_[D3DTSS_ALPHAARG1];
    s.alphaArg2 = stageStates_[D3DTSS_ALPHAARG2];
    s.addressU = stageStates_[D3DTSS_ADDRESSU];
    s.addressV = stageStates_[D3DTSS_ADDRESSV];
    s.magFilter = stageStates_[D3DTSS_MAGFILTER];
    s.minFilter = stageStates_[D3DTSS_MINFILTER];
    s.mipFilter = stageStates_[D3DTSS_MIPFILTER];
    s.blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
    s.srcBlend = renderStates_[D3DRS_SRCBLEND];
    s.dstBlend = renderStates_[D3DRS_DESTBLEND];
    s.blendOp = renderStates_[D3DRS_BLENDOP];
    s.cull = renderStates_[D3DRS_CULLMODE];
    s.lastPixel = renderStates_[D3DRS_LASTPIXEL] != 0;
    // World first, then view, then projection, as row vectors multiply from the left.
    s.transform = Multiply(Multiply(world_, view_), projection_);
    s.viewport = viewport_;
    return s;
  }

  // Checks the whole call before touching anything: every vertex and index it reads must lie inside
  // its buffer (the minimum index and vertex count the caller passes are only hints). A lost device
  // accepts the call and draws nothing.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT startVertex, UINT startIndex, bool indexed, UINT count) {
    // Strips and fans get 0, which the next line refuses.
    UINT perPrimitive = type == D3DPT_TRIANGLELIST ? 3 : type == D3DPT_LINELIST ? 2 : type == D3DPT_POINTLIST ? 1 : 0;
    if (perPrimitive == 0 || fvf_ != kFvf || !stream_ || (indexed && !indices_)) return D3DERR_INVALIDCALL;
    if (ShouldFail(d3d8test::Fault::kDraw)) return D3DERR_INVALIDCALL;
    // In 64 bits the product cannot wrap. In 32 bits 0x60000000 triangles would come to 0x20000000
    // vertices and could slip past the range checks.
    uint64_t elements = (uint64_t)count * perPrimitive;
    // The division rounds down, so an incomplete vertex at the end of the buffer does not count.
    uint64_t vertexCount = stream_->Length() / kVertexStride;
    const uint16_t* indices = nullptr;
    uint64_t lowest = startVertex, highest = startVertex + elements;  // the vertices read, [lowest, highest)
    if (indexed) {
      uint64_t indexCount = indices_->Length() / 2;
      // With 30 indices and a start of 24, two triangles end at 30 and pass; three would end at 33
      // and are refused.
      if (startIndex + elements > indexCount) return D3DERR_INVALIDCALL;
      indices = reinterpret_cast<const uint16_t*>(indices_->Data()) + startIndex;
      // Starting at the opposite extremes lets the first index replace both. With no elements they
      // keep these values, which is why the check below applies only when there are some.
      uint16_t least = 0xFFFF, most = 0;
      for (uint64_t i = 0; i < elements; ++i) {
        least = std::min(least, indices[i]);
        most = std::max(most, indices[i]);
      }
      // With a base vertex of 100 and indices 0 to 3 the range is [100, 104), so the buffer must
      // hold at least 104 vertices.
      lowest = baseVertex_ + (uint64_t)least;
      highest = baseVertex_ + (uint64_t)most + 1;
      if (elements > 0 && highest > vertexCount) return D3DERR_INVALIDCALL;
    } else if (highest > vertexCount) {
      return D3DERR_INVALIDCALL;
    }
    // Comes after the checks, so a lost device or an empty draw still reports a bad call.
    if (!Usable() || count == 0) return D3D_OK;
    // The call waits until the frame is read, cleared or shown; the rasteriser's threads fetch and
    // transform its vertices then, from the buffers, which keep what it reads until it is drawn.
    stream_->NoteRead(lowest * kVertexStride, highest * kVertexStride);
    // Points at the vertex that index 0 stands for, so the indices can be used as they are,
    // without adding the base again.
    const BYTE* vertices = stream_->Data() + (indexed ? baseVertex_ : startVertex) * (size_t)kVertexStride;
    if (indexed) indices_->NoteRead((size_t)startIndex * 2, ((size_t)startIndex + elements) * 2);
    // stored_ is the batch's first slot in the shared vertex store: calls of 6 and 9 vertices
    // start at 0 and 6 and leave the total at 15. The batch points at the buffers' data rather
    // than copying it.
    pending_.push_back({CurrentState(), type, stored_, count, vertices, indices});
    stored_ += elements;
    // Tested after the call is added, so the queue can pass the limit by the size of one call.
    if (stored_ >= kMaxPendingVertices) Flush();
    return D3D_OK;
  }

 public:
  // Rasterises the waiting draw calls, in order.
  void Flush() {
    if (pending_.empty()) return;
    // The store must cover all the batches before its address is handed over. It never shrinks, so
    // frames of similar size need no new memory.
    if (store_.size() < stored_) store_.resize(stored_);
    DrawBatches(target_, pending_.data(), pending_.size(), stored_, store_.data());
    // The queue is dropped only after the drawing, which reads both the batches and the buffers
    // they point into.
    DropPending();
  }

 private:
  // Forgets the waiting draw calls; once no device has any, the buffers forget what they read.
  void DropPending() {
    pending_.clear();
    stored_ = 0;
    // The record of what was read is shared by all devices, so it has to stay while any other
    // device still has calls waiting on it. This device's own queue is already empty by now.
    for (Device* device : LiveList())
      if (!device->pending_.empty()) return;
    ForgetBufferReads();
  }

  // Draw calls wait for the frame to be read or shown, so that its rasteriser bands are handed over
  // once; a frame that is never shown is drawn once it holds this many vertices.
  static constexpr size_t kMaxPendingVertices = 1 << 20;

  std::atomic<DWORD> refs_{1};
  IDirect3D8* owner_;
  HWND window_;
  Presenter* presenter_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
  D3DDISPLAYMODE desktop_{};
  Level level_ = Level::kOperational;
  bool inScene_ = false;
  Target target_;
  DWORD renderStates_[kMaxRenderState];
  DWORD stageStates_[kMaxStageState];
  D3DMATRIX world_, view_, projection_;
  D3DVIEWPORT8 viewport_{};
  // Stays 0 until SetVertexShader succeeds.
  DWORD fvf_ = 0;
  // This and the two buffers below hold counted references; change them through Bind alone, or the
  // counts go wrong.
  Texture* texture_ = nullptr;
  VertexBuffer* stream_ = nullptr;
  IndexBuffer* indices_ = nullptr;
  UINT baseVertex_ = 0;
  std::vector<Batch> pending_;
  std::vector<ScreenVertex> store_;  // their vertices in screen space, made by the rasteriser; grown only
  size_t stored_ = 0;
};

}  // namespace

// The caller receives the device's first reference and ends it with Release.
IDirect3DDevice8* CreateDeviceObject(IDirect3D8* owner, HWND window, const D3DPRESENT_PARAMETERS& params) {
  return new Device(owner, window, params);
}

// The queues point into textures and buffers, so this must run before anything the waiting calls
// read is changed or freed.
void FlushPendingDraws() {
  for (Device* device : LiveList()) device->Flush();
}

}  // namespace plat::d3d8impl

namespace plat::d3d8test {

using d3d8impl::Device;
using d3d8impl::LiveList;

// The newest device, without a reference added, so the caller must not release it.
IDirect3DDevice8* CurrentDevice() { return LiveList().empty() ? nullptr : LiveList().back(); }

// Without quantising, so the channels keep their 8 bits whatever the back-buffer format; an empty
// frame when there is no device.
Frame BackBuffer() { return LiveList().empty() ? Frame() : LiveList().back()->Readback(false); }

void SetLost() {
  // Without the flag the next UpdateLevel would find no cause and move the devices on to not
  // reset.
  d3d8impl::gForcedLost = true;
  for (Device* device : LiveList()) device->ForceLost();
}

void SetResettable() {
  // Cleared first, or the next level check would mark the devices lost again. One whose
  // full-screen window is minimised still returns to lost at that check.
  d3d8impl::gForcedLost = false;
  for (Device* device : LiveList()) device->AllowReset();
}

}  // namespace plat::d3d8test
