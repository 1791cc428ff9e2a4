// The outputs: an SDL audio device (44100 Hz stereo float, 512-frame buffer) whose callback mixes, the
// silent device that mixes into nothing on the wall clock, the driven clock for tests, and pausing.
#include <SDL.h>

#include <algorithm>

#include "bass/internal.h"

namespace plat::bass {
namespace {

void Callback(void*, Uint8* stream, int len) {
  State& st = S();
  float* out = reinterpret_cast<float*>(stream);
  int frames = len / (int)(2 * sizeof(float));
  std::lock_guard<std::mutex> lock(st.lock);
  if (st.paused) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  BeginMix(st, true);
  for (int at = 0; at < frames; at += kBlock) MixBlock(st, out + 2 * at, std::min(kBlock, frames - at), true);
}

// The silent device: every few milliseconds it mixes the frames the wall clock has moved on by.
void SilentLoop() {
  State& st = S();
  float discard[2 * kBlock];
  std::unique_lock<std::mutex> lock(st.lock);
  st.silentStart = Clock::now();
  st.silentMixed = 0;
  while (!st.silentWake.wait_for(lock, std::chrono::milliseconds(5), [&] { return st.silentStop; })) {
    if (st.paused) continue;
    double elapsed = std::chrono::duration<double>(Clock::now() - st.silentStart).count();
    QWORD target = (QWORD)(elapsed * st.outRate);
    if (target <= st.silentMixed) continue;
    QWORD due = target - st.silentMixed;
    if (due > st.outRate / 4) {  // the process was held up: skip the gap rather than race through it
      st.silentMixed = target - kBlock;
      due = kBlock;
    }
    BeginMix(st, true);
    while (due > 0) {
      int n = (int)std::min<QWORD>(due, kBlock);
      MixBlock(st, discard, n, true);
      due -= (QWORD)n;
      st.silentMixed += (QWORD)n;
    }
  }
}

bool OpenSdl(int device) {
  State& st = S();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  std::string name;
  if (device > 0) {
    int count = SDL_GetNumAudioDevices(0);
    const char* n = device <= count ? SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
    if (!n) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    name = n;
  }
  SDL_AudioSpec want{};
  want.freq = (int)st.outRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBlock;
  want.callback = Callback;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(device > 0 ? name.c_str() : nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(st.lock);
    st.sdlDevice = id;
  }
  SDL_PauseAudioDevice(id, 0);
  return true;
}

}  // namespace

bool OpenOutput(int device) {
  State& st = S();
  bool driven;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    if (device != 0 && st.failDefault) return false;
    st.paused = false;
    driven = device == 0 && st.useDrivenClock;
    st.driven = driven;
    st.lastMix = Clock::now();
    st.initialized = true;
  }
  if (device != 0 && !OpenSdl(device)) {
    std::lock_guard<std::mutex> lock(st.lock);
    st.initialized = false;
    return false;
  }
  if (driven) return true;
  if (device == 0) {
    st.silentStop = false;
    st.silentThread = std::thread(SilentLoop);
  }
  StartDecoderThread();
  return true;
}

void CloseOutput() {
  State& st = S();
  SDL_AudioDeviceID id;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    id = st.sdlDevice;
    st.sdlDevice = 0;
    st.silentStop = true;
  }
  if (id) {
    SDL_CloseAudioDevice(id);  // waits for a callback under way, which needs the lock: never held here
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  st.silentWake.notify_all();
  if (st.silentThread.joinable()) st.silentThread.join();
}

void PauseOutput(bool pause) {
  State& st = S();
  if (pause == st.paused) return;
  Clock::time_point now = Clock::now();
  if (pause) {
    st.pausedAt = now;
  } else {
    // Time spent paused does not count: the silent clock and the spectrum's read position go on.
    st.silentStart += now - st.pausedAt;
    st.lastMix += now - st.pausedAt;
  }
  st.paused = pause;
}

std::vector<float> RenderDriven(DWORD frames) {
  State& st = S();
  {
    std::lock_guard<std::mutex> lock(st.lock);
    if (!st.initialized || !st.driven) return {};
  }
  std::vector<float> out(2 * (size_t)frames, 0.0f);
  for (DWORD at = 0; at < frames; at += kBlock) {
    FillAll();
    std::lock_guard<std::mutex> lock(st.lock);
    if (st.paused) break;
    BeginMix(st, false);
    MixBlock(st, out.data() + 2 * (size_t)at, (int)std::min<DWORD>(kBlock, frames - at), false);
  }
  return out;
}

const char* DeviceDescription(DWORD device) {
  State& st = S();
  if (device == 0) return "No sound";
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  int count = SDL_GetNumAudioDevices(0);
  std::lock_guard<std::mutex> lock(st.lock);
  st.deviceNames.clear();
  for (int i = 0; i < count; ++i) {
    const char* n = SDL_GetAudioDeviceName(i, 0);
    st.deviceNames.push_back(n ? n : "");
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device <= st.deviceNames.size() ? st.deviceNames[device - 1].c_str() : nullptr;
}

}  // namespace plat::bass
