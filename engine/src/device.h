// The device: the one engine object. Its fields stand in one declared order; its operations are
// spread over one source file per concern:
//   device.cpp       construction, settings, input state, the frame loop
//   window.cpp       window class, styles, the window procedure
//   input.cpp        input events
//   user_folder.cpp  per-user folder, the log opened in it and its header
//   d3d.cpp          the Direct3D device: start-up, scene, reset, states, projection
//   render_queue.cpp the layer's drawing through the dynamic buffers
//   image.cpp        image and shader factories
//   font.cpp         the font factory
//   audio.cpp        the audio output and the music and sound factories
//   startup.cpp      Init, the shut-down and the display-mode switch
#pragma once

#include <string>

#include "d3d8/d3d8.h"
#include "vq/vq.h"
#include "win32/types.h"

namespace vq {

class cDevice : public iDevice {
 public:
  explicit cDevice(HINSTANCE instance);
  ~cDevice() override;

  // iDevice
  bool Init() override;
  bool Start() override;
  iTimer* GetTimer() override { return &timer; }
  void SetListener(iDeviceListener* l) override { listener = l; }
  iDeviceListener* GetListener() override { return listener; }
  const sInputState* GetInput() override { return &inputState; }
  void WarpCursor(const vec2* position) override;
  void Clear(sColor colour) override;
  bool BeginScene() override;
  iLayer* BeginLayer() override;
  void EndLayer() override;
  void EndScene() override;
  iImage* LoadImageFromFile(const char* path) override;
  iImage* CreateImage(int width, int height) override;
  iFont* CreateTTFFromFile(const char* path, int pixelSize, const u8* chars, u8 count) override;
  iShader* CreateShader(eBlendOp op, eBlendFactor src, eBlendFactor dst, eTextureAddress address,
                        eTextureOp colourOp, eTextureOp alphaOp) override;
  iMusic* LoadStream(const char* path) override;
  iMusic* LoadModule(const char* path) override;
  iSound* LoadSound(const char* path) override;
  void PauseAudio() override;
  void ResumeAudio() override;
  void UpdateAudio() override;
  void SetString(eDeviceString id, const char* text) override;
  const char* GetString(eDeviceString id) override;
  void SetWString(eDeviceWString id, const wchar_t* text) override;
  const wchar_t* GetWString(eDeviceWString id) override;
  void SetInt(eDeviceInt id, int value) override;
  int GetInt(eDeviceInt id) override;
  void SetBool(eDeviceBool id, bool value) override;
  bool GetBool(eDeviceBool id) override;

  // Input state (device.cpp)
  void UpdateMouseInWindow();
  void InitInput();
  void ClearKeyFlags();

  // Window (window.cpp)
  bool CreateMainWindow();
  void ApplyWindowMode();
  void DestroyWindow();
  void SetActive(bool active);

  // Input events (input.cpp)
  void OnInputEvent(int type, int code, int scanCode, int flags, int x, int y);

  // Per-user folder and log (user_folder.cpp)
  void MakeUserFolder();
  bool OpenLog(const char* name);
  void LogHeader();

  // Direct3D (d3d.cpp)
  bool InitD3D();
  bool ResetDevice();
  bool RestoreResources();
  void SetDefaultStates();
  void SetProjection();
  void UpdateBitDepth();
  void ShutdownD3D();

  // Render queue (render_queue.cpp)
  bool CreateBuffers();
  void ReleaseBuffers();
  void LockBuffers();
  void UnlockBuffers();
  bool BuffersWritable() const;
  void FlushBatch(bool last);
  void RenderLayer();

  // Audio (audio.cpp)
  bool InitAudio();
  void ShutdownAudio();

  // Start-up and shut-down (startup.cpp)
  void Shutdown();
  void SwitchDisplayMode(bool windowed);  // SetBool(0, value)

  // Fields, in their declared order.
  iDeviceListener* listener = nullptr;
  HINSTANCE instance = nullptr;
  std::string logFileName = "vq_log.txt";
  std::wstring userFolder;
  std::string applicationName = "vqApplication";
  cTimer timer;
  bool paused = false;
  sInputEvent inputEvent;
  sInputState inputState;
  HWND window = nullptr;
  i32 width = 640;
  i32 height = 480;
  i32 bitsPerPixel = 32;
  RECT fullscreenRect = {0, 0, 0, 0};
  RECT windowedRect = {0, 0, 0, 0};
  u32 fullscreenStyle = 0;
  u32 windowedStyle = 0;
  bool windowed = true;
  std::string caption = "vqApplication";
  bool active = false;
  HMODULE audioModule = nullptr;
  i32 virtualWidth = 640;
  i32 virtualHeight = 480;
  cLayer layer;
  cShader defaultShader;
  i32 pendingVertices = 0;
  i32 pendingIndices = 0;
  u8 batchOrder = 0;
  ePrimitive batchPrimitive = PRIM_TRIANGLE_LIST;
  iImage* batchImage = nullptr;
  iShader* batchShader = nullptr;
  sVertex stagingVertices[cLayer::kMaxVertices];
  u16 stagingIndices[cLayer::kMaxIndices];
  HMODULE d3d8Module = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* d3dDevice = nullptr;
  D3DPRESENT_PARAMETERS* activePresent = nullptr;
  D3DPRESENT_PARAMETERS windowedPresent = {};
  D3DPRESENT_PARAMETERS fullscreenPresent = {};
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  sVertex* vertexLock = nullptr;
  i32 vertexBase = 0;
  u16* indexLock = nullptr;
  i32 indexBase = 0;
  bool resetting = false;  // inside ResetDevice: a frame rendered meanwhile draws nothing

 private:
  cDevice(const cDevice&) = delete;
  cDevice& operator=(const cDevice&) = delete;
};

// The device singleton: set exactly while a device exists. The window procedure works on it.
extern cDevice* g_device;

// Receives the current directory for the wide-string setting 1 and the log opening.
extern wchar_t g_currentDirectory[1024];

// The layer between BeginLayer and EndLayer, else null; the sprite writers draw into it.
extern cLayer* g_currentLayer;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vq
