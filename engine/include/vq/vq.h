// vq: the engine's chief header. The value types, the enumerations, the interfaces the game talks to
// (device, listener, layer, image, shader, font, sound, music, timer) and the few free functions it calls.
//
// Index of this file:
// [SECTION] Value types
// [SECTION] Enumerations
// [SECTION] Input
// [SECTION] Frame timer
// [SECTION] Images and shaders
// [SECTION] Render queue
// [SECTION] Fonts
// [SECTION] Audio
// [SECTION] Listener and device
// [SECTION] Random generator
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32/types.h"

struct IDirect3DDevice8;
struct IDirect3DTexture8;

namespace vq {

typedef uint8_t u8;
typedef int8_t i8;
typedef uint16_t u16;
typedef int16_t i16;
typedef uint32_t u32;
typedef int32_t i32;
typedef uint64_t u64;
typedef int64_t i64;

// [SECTION] Value types

struct vec2 {
  float x = 0.0f;
  float y = 0.0f;

  vec2() = default;
  vec2(float x_, float y_) : x(x_), y(y_) {}

  float Length() const;
  vec2& Normalize();
  vec2& Rotate(float angle);  // turned in place by angle radians
  bool operator==(const vec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const vec2& o) const { return !(*this == o); }

  vec2 operator+(const vec2& o) const { return vec2(x + o.x, y + o.y); }
  vec2 operator-(const vec2& o) const { return vec2(x - o.x, y - o.y); }
  vec2 operator*(const vec2& o) const { return vec2(x * o.x, y * o.y); }  // per axis
  vec2 operator*(float s) const { return vec2(x * s, y * s); }
  vec2 operator-() const { return vec2(-x, -y); }

  static const vec2 Zero;  // (0, 0)
  static const vec2 One;   // (1, 1)
};

struct rect {
  float x0 = 0.0f, y0 = 0.0f;  // first corner
  float x1 = 0.0f, y1 = 0.0f;  // second corner

  rect() = default;
  rect(const vec2& a, const vec2& b) : x0(a.x), y0(a.y), x1(b.x), y1(b.y) {}
  rect(float ax, float ay, float bx, float by) : x0(ax), y0(ay), x1(bx), y1(by) {}

  static const rect Unit;  // (0, 0, 1, 1)
};

// Packed ARGB, alpha in the top byte: the vertex colour the device reads unchanged.
struct sColor {
  u32 argb = 0;

  sColor() = default;
  sColor(u32 v) : argb(v) {}
  operator u32() const { return argb; }

  sColor& SetAlpha(float a);  // alpha byte = low 8 bits of FastRound(a * 255)
  sColor& MulAlpha(float f);  // alpha byte = low 8 bits of FastRound(alpha * f)
};

u8 FloatToByte(const float& x);  // floor(256 * x) clamped to 0..255, exact for every byte
i32 FastRound(float x);          // nearest integer, ties to even

// A colour of four floats, alpha first. Arithmetic never clamps; ToColor saturates.
struct sColorF {
  float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;

  sColorF() = default;
  sColorF(float a_, float r_, float g_, float b_) : a(a_), r(r_), g(g_), b(b_) {}
  sColorF(sColor c);

  sColor ToColor() const;
  sColorF operator+(const sColorF& o) const;
  sColorF operator-(const sColorF& o) const;
  sColorF operator*(float s) const;
};

sColorF operator*(float s, const sColorF& c);
sColorF Lerp(float t, const sColorF& a, const sColorF& b);  // ((b - a) * t) + a, t not clamped

// The vertex of every primitive, handed to the device as it is (XYZ | DIFFUSE | TEX1, 24 bytes).
struct sVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  sColor colour;
  float u = 0.0f, v = 0.0f;

  sVertex() = default;
  sVertex(const vec2& pos, const vec2& uv, sColor c) : x(pos.x), y(pos.y), z(0.0f), colour(c), u(uv.x), v(uv.y) {}
};
static_assert(sizeof(sVertex) == 24, "sVertex is a hardware vertex format");

// One sprite frame: frame = (width, height, texel x, texel y); a size of 0 x 0 is the whole image.
struct sSprite {
  rect frame;
  sColor colour = 0xFFFFFFFFu;
  float alpha = 1.0f;
  vec2 pivot;

  sSprite() = default;
  sSprite(const vec2& size, const vec2& texel, const vec2& pivot_, sColor c)
      : frame(size, texel), colour(c), alpha(1.0f), pivot(pivot_) {}

  // Drawn into the current layer's open op, with that layer's image.
  void Draw(const vec2& pos) const;
  void DrawScaled(const vec2& pos, const vec2& scale) const;
  void DrawRotated(const vec2& pos, float angle, const vec2& scale) const;
};

// [SECTION] Enumerations

// Plain values: the game and the settings pass them as numbers.
enum ePrimitive : i32 { PRIM_TRIANGLE_LIST = 0, PRIM_LINE_LIST = 1, PRIM_POINT_LIST = 2 };

enum eBlendOp : i32 { BLEND_OFF = 0, BLEND_ADD = 1, BLEND_REVSUBTRACT = 2, BLEND_MAX = 3, BLEND_MIN = 4 };

enum eBlendFactor : i32 {
  FACTOR_SRCALPHA = 0,
  FACTOR_INVSRCALPHA = 1,
  FACTOR_ONE = 2,
  FACTOR_ZERO = 3,
  FACTOR_SRCCOLOR = 4,
  FACTOR_INVSRCCOLOR = 5
};

enum eTextureAddress : i32 { ADDRESS_CLAMP = 0, ADDRESS_MIRROR = 1, ADDRESS_WRAP = 2 };

// Argument 1 is the vertex colour, argument 2 the texture.
enum eTextureOp : i32 { TEXOP_DIFFUSE = 0, TEXOP_TEXTURE = 1, TEXOP_MODULATE = 2, TEXOP_ADD = 3 };

enum eAlign : i32 { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

enum eDeviceInt : i32 { DI_WIDTH = 3, DI_HEIGHT = 4, DI_BITS_PER_PIXEL = 5, DI_VIRTUAL_WIDTH = 6, DI_VIRTUAL_HEIGHT = 7 };
enum eDeviceBool : i32 { DB_WINDOWED = 0, DB_PAUSED = 1 };
enum eDeviceString : i32 { DS_APPLICATION_NAME = 0, DS_CAPTION = 1, DS_LOG_FILE = 2 };
enum eDeviceWString : i32 { DW_USER_FOLDER = 0, DW_CURRENT_DIRECTORY = 1 };

// [SECTION] Input

enum eInputEvent : i32 {
  EVENT_KEY_DOWN = 0,
  EVENT_KEY_UP = 1,
  EVENT_BUTTON_DOWN = 2,  // also a double click
  EVENT_BUTTON_UP = 3,
  EVENT_MOUSE_MOVE = 4,
  EVENT_WHEEL = 5
};

enum eInputModifier : u32 {
  MOD_SHIFT = 1,
  MOD_CTRL = 2,
  MOD_ALT = 4,
  MOD_CAPS_LOCK = 8,
  MOD_SCROLL_LOCK = 16,
  MOD_NUM_LOCK = 32,
  MOD_REPEAT = 0x40  // auto-repeat of a key down, or a double click
};

struct sInputEvent {
  i32 type = 0;        // eInputEvent
  i32 code = 0;        // virtual key, or button 1 left, 2 right, 4 middle
  u32 modifiers = 0;   // eInputModifier bits
  u32 character = 0;   // from the keyboard layout, 0 when none
  i32 wheel = 0;       // notches, positive away from the user
  float x = 0.0f;      // client pixels
  float y = 0.0f;
  i32 lastDownCode = 0;
  u32 lastDownCharacter = 0;
};

// Key flags: 1 went down this frame (not by auto-repeat), 2 went up this frame.
enum eKeyFlag : u8 { KEY_WENT_DOWN = 1, KEY_WENT_UP = 2 };

struct sInputState {
  float cursorX = 0.0f;
  float cursorY = 0.0f;
  bool mouseInWindow = false;
  bool captured = false;
  u8 keyFlags[256] = {};
};

// [SECTION] Frame timer

class iTimingImpl {
 public:
  virtual u64 Now() = 0;
  virtual i64 Diff(u64 from, u64 to) = 0;  // microseconds
};

class cQPCTiming final : public iTimingImpl {
 public:
  u64 Now() override;
  i64 Diff(u64 from, u64 to) override;
};

class cGTCTiming final : public iTimingImpl {
 public:
  u64 Now() override;
  i64 Diff(u64 from, u64 to) override;
};

bool HasPerformanceCounter();

class iTimer {
 public:
  virtual ~iTimer() {}
  virtual void Reset() = 0;
  virtual void Update() = 0;
};

class cTimer : public iTimer {
 public:
  cTimer();
  ~cTimer() override;
  void Reset() override;
  void Update() override;

  u64 lastTick = 0;
  float seconds = 0.0f;
  i32 milliseconds = 0;
  i64 microseconds = 0;
  iTimingImpl* source = nullptr;

 private:
  cTimer(const cTimer&) = delete;
  cTimer& operator=(const cTimer&) = delete;
};

// [SECTION] Images and shaders

class iImage {
 public:
  virtual ~iImage() {}
  virtual void Release() = 0;
  virtual u32* Lock() = 0;  // first pixel of width x height ARGB pixels, or null
  virtual void Unlock() = 0;
};

class cImage : public iImage {
 public:
  cImage() = default;
  ~cImage() override;
  void Release() override;
  u32* Lock() override;
  void Unlock() override;

  bool LoadFromFile(IDirect3DDevice8* device, const char* path);
  bool Create(IDirect3DDevice8* device, int w, int h);
  void ComputeId();
  void Apply(IDirect3DDevice8* device) const;

  float width = 1.0f;
  float height = 1.0f;
  IDirect3DTexture8* texture = nullptr;
  u16 id = 0;
};

class iShader {
 public:
  virtual void Release() = 0;
  virtual ~iShader() {}
};

// Blending and texture-stage-0 settings, held as the device's own state values.
class cShader : public iShader {
 public:
  cShader() = default;
  void Release() override;

  void Set(eBlendOp op, eBlendFactor src, eBlendFactor dst, eTextureAddress address, eTextureOp colour,
           eTextureOp alpha);
  void ComputeId();
  void Apply(IDirect3DDevice8* device) const;

  u32 colourOp = 0;
  u32 alphaOp = 0;
  u32 address = 0;
  u32 srcBlend = 2;  // Direct3D's defaults (one, zero, add), sent as they are while blending is off
  u32 dstBlend = 1;
  u32 blendOp = 1;
  bool alphaBlend = false;
  u16 id = 0;
};

// [SECTION] Render queue

class iOp {
 public:
  virtual ~iOp() {}
};

// One run of vertices and op-relative 16-bit indices with one draw state.
class cOp : public iOp {
 public:
  void PushVertex(const sVertex& v) { *vertexEnd++ = v; }

  sVertex* vertexEnd = nullptr;
  u16* indexEnd = nullptr;
  sVertex* vertexBegin = nullptr;
  u16* indexBegin = nullptr;
  u8 order = 0;
  ePrimitive primitive = PRIM_TRIANGLE_LIST;
  iImage* image = nullptr;
  iShader* shader = nullptr;
  u64 key = 0;
};

// The draw state is public: callers set it before BeginOp, writers read and advance it.
class iLayer {
 public:
  virtual void BeginOp() = 0;
  virtual void EndOp() = 0;
  virtual ~iLayer() {}

  u8 order = 0;  // 0 drawn first, 255 last
  ePrimitive primitive = PRIM_TRIANGLE_LIST;
  iImage* image = nullptr;
  iShader* shader = nullptr;
  cOp* currentOp = nullptr;
  u16 opVertexCount = 0;  // op-relative index of the next vertex an index-writing writer adds
};

class cLayer : public iLayer {
 public:
  static constexpr int kMaxOps = 100;
  static constexpr int kMaxVertices = 65000;
  static constexpr int kMaxIndices = 65000;

  cLayer(sVertex* vertexStaging, u16* indexStaging);
  void BeginOp() override;
  void EndOp() override;

  void Begin();  // BeginLayer
  void End();    // EndLayer: the stable sort by key

  void AddVertex(const vec2& pos, const vec2& uv, sColor colour) { currentOp->PushVertex(sVertex(pos, uv, colour)); }
  void AddRect(const rect& r, sColor colour, const rect& uv);

  // Whether the open op can take this many more vertices and indices inside the staging arrays.
  // Every writer asks before it writes a primitive and writes nothing when the answer is no.
  bool HasRoom(int vertices, int indices) const {
    return (vertexStaging + kMaxVertices) - currentOp->vertexEnd >= vertices &&
           (indexStaging + kMaxIndices) - currentOp->indexEnd >= indices;
  }

  cOp slots[kMaxOps];
  std::vector<cOp*> committed;
  cOp* nextSlot = nullptr;
  bool inOp = false;
  bool full = false;
  sVertex* vertexStaging = nullptr;
  u16* indexStaging = nullptr;
  sVertex* vertexWrite = nullptr;
  u16* indexWrite = nullptr;
  bool sortEnabled = true;
  cOp spare;  // opened on a full layer: never committed, so nothing written into it is drawn
};

bool CalcSpriteUV(const iImage* image, const vec2& texel, vec2& size, rect& uv);
void PutQuad(iLayer* layer, const rect& pos, const rect& uv, sColor colour);
void PutRotatedQuad(iLayer* layer, const vec2& cosSin, const vec2& centre, const rect& corners, const rect& uv,
                    sColor colour);

// [SECTION] Fonts

struct sGlyph {
  float uMin, vMin, uMax, vMax;
  u8 width;  // 0: not drawn
  u8 height;
  i16 left;
  i16 top;  // baseline to the bitmap's top, downward positive
  u8 advance;
  i8 kerning[256];  // indexed by the character that follows
};

class iFont {
 public:
  virtual ~iFont() {}
  virtual void Release() = 0;
};

class iDevice;

class cFont : public iFont {
 public:
  cFont();
  ~cFont() override;
  void Release() override;

  bool CreateFromTTF(iDevice* device, const char* path, int pixelSize, const u8* chars, u8 count);
  float GetTextWidth(const char* text) const;
  float GetAlignOffset(eAlign align, const char* text) const;
  float GetVAlignOffset(eAlign align, float height) const;
  void DrawChar(cLayer* layer, u8 c, const vec2& pos, sColor colour) const;
  void DrawText(cLayer* layer, const char* text, const vec2& pos, sColor colour, eAlign align) const;

  iImage* atlas = nullptr;
  sGlyph glyphs[256];
};

// [SECTION] Audio

class iMusic {
 public:
  virtual ~iMusic() {}
  virtual void Release() = 0;
  virtual bool GetFFT(float* out) = 0;  // 256 magnitudes of a 512-sample FFT
  virtual void SetVolume(float volume) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
};

class iSound {
 public:
  virtual ~iSound() {}
  virtual void Release() = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual void SetVolume(float volume) = 0;  // these four act on the latest playback
  virtual void SetPitch(float ratio) = 0;    // a ratio of the sample's own frequency
  virtual void SetPan(float pan) = 0;        // -1 left .. 1 right
  virtual void Play() = 0;                   // a new playback each time
  virtual void Stop() = 0;
};

// [SECTION] Listener and device

class iDeviceListener {
 public:
  virtual bool Update(float dt) = 0;  // true ends the frame loop
  virtual void Render() = 0;
  virtual bool QueryClose() { return true; }
  virtual bool OnDeviceReset() { return true; }
  virtual void OnDeactivate() {}
  virtual void OnActivate() {}
  virtual void OnInput(const sInputEvent* event) { (void)event; }
  virtual ~iDeviceListener() {}
};

class iDevice {
 public:
  virtual ~iDevice() {}
  virtual bool Init() = 0;
  virtual bool Start() = 0;
  virtual iTimer* GetTimer() = 0;
  virtual void SetListener(iDeviceListener* listener) = 0;
  virtual iDeviceListener* GetListener() = 0;
  virtual const sInputState* GetInput() = 0;
  virtual void WarpCursor(const vec2* position) = 0;
  virtual void Clear(sColor colour) = 0;
  virtual bool BeginScene() = 0;
  virtual iLayer* BeginLayer() = 0;
  virtual void EndLayer() = 0;
  virtual void EndScene() = 0;
  virtual iImage* LoadImageFromFile(const char* path) = 0;
  virtual iImage* CreateImage(int width, int height) = 0;
  virtual iFont* CreateTTFFromFile(const char* path, int pixelSize, const u8* chars, u8 count) = 0;
  virtual iShader* CreateShader(eBlendOp op, eBlendFactor src, eBlendFactor dst, eTextureAddress address,
                                eTextureOp colourOp, eTextureOp alphaOp) = 0;
  virtual iMusic* LoadStream(const char* path) = 0;
  virtual iMusic* LoadModule(const char* path) = 0;
  virtual iSound* LoadSound(const char* path) = 0;
  virtual void PauseAudio() = 0;
  virtual void ResumeAudio() = 0;
  virtual void UpdateAudio() = 0;
  virtual void SetString(eDeviceString id, const char* text) = 0;
  virtual const char* GetString(eDeviceString id) = 0;
  virtual void SetWString(eDeviceWString id, const wchar_t* text) = 0;
  virtual const wchar_t* GetWString(eDeviceWString id) = 0;
  virtual void SetInt(eDeviceInt id, int value) = 0;
  virtual int GetInt(eDeviceInt id) = 0;
  virtual void SetBool(eDeviceBool id, bool value) = 0;
  virtual bool GetBool(eDeviceBool id) = 0;
};

// The one device of the process; null while one exists already.
iDevice* CreateDevice(HINSTANCE instance);

// [SECTION] Random generator

// SFMT-19937, one global instance seeded once at start-up.
class cRandom {
 public:
  static constexpr int kWords = 624;

  cRandom();
  void Seed(u32 seed);
  void SeedArray(const u32* key, int length);
  u32 Next32();
  u64 Next64();
  void Fill64(u64* out, int count);
  void GenerateAll();
  void PeriodCertification();

  alignas(16) u32 state[kWords];
  u32* state32;
  u64* state64;
  i32 index;
  i32 initialized;
  u32 parity[4];
};

extern cRandom g_random;

u32 MakeRandomSeed(u32 salt);
void SeedRandom(u32 seed);
u32 Random();
float RandomFloat(float max);              // uniform in [0, max]
float RandomRange(float min, float max);   // uniform in [min, max]
u32 RandomInt(u32 n);                      // uniform in [0, n]

}  // namespace vq
