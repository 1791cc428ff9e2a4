// Audio: loading the audio library and resolving its entry points, the output with its silent
// fallback, the device's music and sound factories, pause, resume and update, and the music and sound
// objects with their get-modify-set of volume, pitch and pan.
//
// Index of this file:
// [SECTION] The device's audio output
// [SECTION] Music
// [SECTION] Sound
#include "audio.h"

#include "device.h"
#include "log.h"
#include "win32/kernel.h"

namespace vq {

// Binds the BASS library at run time and puts the engine's music and sounds on top of it.
// InitAudio loads the DLL and fills the pointers below, and the rest of the code calls the library
// through them, so it has to succeed before audio is loaded, paused or updated. The factories
// create an object and store the library handle in it; a failed load shows as handle 0, not as a
// null object. Volume, pitch and pan share one helper that rewrites a channel's attributes.
// Objects must be released before ShutdownAudio, because their Release still calls into the DLL.
PFN_BASS_GetVersion pBASS_GetVersion = nullptr;
PFN_BASS_GetDeviceDescription pBASS_GetDeviceDescription = nullptr;
PFN_BASS_Init pBASS_Init = nullptr;
PFN_BASS_Free pBASS_Free = nullptr;
PFN_BASS_Start pBASS_Start = nullptr;
PFN_BASS_Pause pBASS_Pause = nullptr;
PFN_BASS_Update pBASS_Update = nullptr;
PFN_BASS_Stop pBASS_Stop = nullptr;
PFN_BASS_SetConfig pBASS_SetConfig = nullptr;
PFN_BASS_SampleLoad pBASS_SampleLoad = nullptr;
PFN_BASS_SampleCreate pBASS_SampleCreate = nullptr;
PFN_BASS_SampleCreateDone pBASS_SampleCreateDone = nullptr;
PFN_BASS_SampleGetInfo pBASS_SampleGetInfo = nullptr;
PFN_BASS_SampleGetChannel pBASS_SampleGetChannel = nullptr;
PFN_BASS_SampleFree pBASS_SampleFree = nullptr;
PFN_BASS_MusicLoad pBASS_MusicLoad = nullptr;
PFN_BASS_MusicFree pBASS_MusicFree = nullptr;
PFN_BASS_MusicGetOrders pBASS_MusicGetOrders = nullptr;
PFN_BASS_MusicGetOrderPosition pBASS_MusicGetOrderPosition = nullptr;
PFN_BASS_MusicSetAttribute pBASS_MusicSetAttribute = nullptr;
PFN_BASS_MusicGetAttribute pBASS_MusicGetAttribute = nullptr;
PFN_BASS_StreamCreateFile pBASS_StreamCreateFile = nullptr;
PFN_BASS_StreamFree pBASS_StreamFree = nullptr;
PFN_BASS_ChannelGetInfo pBASS_ChannelGetInfo = nullptr;
PFN_BASS_ChannelGetAttributes pBASS_ChannelGetAttributes = nullptr;
PFN_BASS_ChannelSetAttributes pBASS_ChannelSetAttributes = nullptr;
PFN_BASS_ChannelSlideAttributes pBASS_ChannelSlideAttributes = nullptr;
PFN_BASS_ChannelIsSliding pBASS_ChannelIsSliding = nullptr;
PFN_BASS_ChannelSetFlags pBASS_ChannelSetFlags = nullptr;
PFN_BASS_ChannelGetData pBASS_ChannelGetData = nullptr;
PFN_BASS_ChannelPlay pBASS_ChannelPlay = nullptr;
PFN_BASS_ChannelPause pBASS_ChannelPause = nullptr;
PFN_BASS_ChannelStop pBASS_ChannelStop = nullptr;
PFN_BASS_ChannelIsActive pBASS_ChannelIsActive = nullptr;
PFN_BASS_ChannelGetLength pBASS_ChannelGetLength = nullptr;
PFN_BASS_ChannelGetPosition pBASS_ChannelGetPosition = nullptr;
PFN_BASS_ChannelSetPosition pBASS_ChannelSetPosition = nullptr;
PFN_BASS_ChannelSeconds2Bytes pBASS_ChannelSeconds2Bytes = nullptr;
PFN_BASS_ChannelBytes2Seconds pBASS_ChannelBytes2Seconds = nullptr;
PFN_BASS_SampleStop pBASS_SampleStop = nullptr;

namespace {

const DWORD kLoop = BASS_SAMPLE_LOOP;
const DWORD kModuleFlags = BASS_SAMPLE_LOOP | BASS_MUSIC_RAMPS;
const DWORD kMaxPlaybacks = 16;
const int kFrequency = 44100;

// Deduces the pointer type from the variable, so a lookup only has to name the export and its
// target. An export that is not found leaves the target null.
template <typename F>
void Resolve(HMODULE module, const char* name, F& entry) {
  // The step through a plain void function pointer keeps compilers from warning about a cast
  // between unrelated function types.
  entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Which of the three attributes a get-modify-set replaces.
enum eAttribute { ATTR_FREQUENCY, ATTR_VOLUME, ATTR_PAN };

// Reads the channel's three attributes and writes them back with one replaced.
void SetAttribute(u32 channel, eAttribute which, i32 value) {
  // Channel 0 means that the load failed or nothing is playing yet, so the setters turn into
  // no-ops.
  if (channel == 0) return;
  DWORD freq = 0;
  DWORD volume = 0;
  int pan = 0;
  // The library sets all three attributes in one call, so the two that stay must be read first. If
  // the read fails, nothing is written.
  if (!pBASS_ChannelGetAttributes(channel, &freq, &volume, &pan)) return;
  int f = static_cast<int>(freq);
  int v = static_cast<int>(volume);
  int p = pan;
  switch (which) {
    case ATTR_FREQUENCY: f = value; break;
    case ATTR_VOLUME: v = value; break;
    case ATTR_PAN: p = value; break;
  }
  pBASS_ChannelSetAttributes(channel, f, v, p);
}

// The one volume body of both objects: the library's 0..100 scale, unclamped.
void SetChannelVolume(u32 channel, float volume) {
  // 0.5 becomes 50 and 1.0 becomes 100; 1.5 is passed on as 150.
  const float scaled = volume * 100.0f;
  SetAttribute(channel, ATTR_VOLUME, FastRound(scaled));
}

}  // namespace

// [SECTION] The device's audio output

bool cDevice::InitAudio() {
  // The module handle also tells ShutdownAudio whether there is anything to shut down.
  audioModule = LoadLibraryA("bass.dll");
  if (!audioModule) {
    LogError("Can't load BASS.DLL");
    return false;
  }
  // Resolved ahead of the others because the check needs it. The high word holds the main version:
  // 0x02030000 >> 16 is 0x0203 and passes, while 0x02040000 gives 0x0204 and is refused.
  Resolve(audioModule, "BASS_GetVersion", pBASS_GetVersion);
  // A library of another version (or without a version) is released at once, so the shut-down never
  // reaches entry points that were never resolved.
  if (!pBASS_GetVersion || (pBASS_GetVersion() >> 16) != 0x0203) {
    LogError("Incorrect BASS.DLL version");
    FreeLibrary(audioModule);
    audioModule = nullptr;
    return false;
  }
  Resolve(audioModule, "BASS_GetDeviceDescription", pBASS_GetDeviceDescription);
  Resolve(audioModule, "BASS_Init", pBASS_Init);
  Resolve(audioModule, "BASS_Free", pBASS_Free);
  Resolve(audioModule, "BASS_Start", pBASS_Start);
  Resolve(audioModule, "BASS_Pause", pBASS_Pause);
  Resolve(audioModule, "BASS_Update", pBASS_Update);
  Resolve(audioModule, "BASS_Stop", pBASS_Stop);
  Resolve(audioModule, "BASS_SetConfig", pBASS_SetConfig);
  Resolve(audioModule, "BASS_SampleLoad", pBASS_SampleLoad);
  Resolve(audioModule, "BASS_SampleCreate", pBASS_SampleCreate);
  Resolve(audioModule, "BASS_SampleCreateDone", pBASS_SampleCreateDone);
  Resolve(audioModule, "BASS_SampleGetInfo", pBASS_SampleGetInfo);
  Resolve(audioModule, "BASS_SampleGetChannel", pBASS_SampleGetChannel);
  Resolve(audioModule, "BASS_SampleFree", pBASS_SampleFree);
  Resolve(audioModule, "BASS_MusicLoad", pBASS_MusicLoad);
  Resolve(audioModule, "BASS_MusicFree", pBASS_MusicFree);
  Resolve(audioModule, "BASS_MusicGetOrders", pBASS_MusicGetOrders);
  Resolve(audioModule, "BASS_MusicGetOrderPosition", pBASS_MusicGetOrderPosition);
  Resolve(audioModule, "BASS_MusicSetAttribute", pBASS_MusicSetAttribute);
  Resolve(audioModule, "BASS_MusicGetAttribute", pBASS_MusicGetAttribute);
  Resolve(audioModule, "BASS_StreamCreateFile", pBASS_StreamCreateFile);
  Resolve(audioModule, "BASS_StreamFree", pBASS_StreamFree);
  Resolve(audioModule, "BASS_ChannelGetInfo", pBASS_ChannelGetInfo);
  Resolve(audioModule, "BASS_ChannelGetAttributes", pBASS_ChannelGetAttributes);
  Resolve(audioModule, "BASS_ChannelSetAttributes", pBASS_ChannelSetAttributes);
  Resolve(audioModule, "BASS_ChannelSlideAttributes", pBASS_ChannelSlideAttributes);
  Resolve(audioModule, "BASS_ChannelIsSliding", pBASS_ChannelIsSliding);
  Resolve(audioModule, "BASS_ChannelSetFlags", pBASS_ChannelSetFlags);
  Resolve(audioModule, "BASS_ChannelGetData", pBASS_ChannelGetData);
  Resolve(audioModule, "BASS_ChannelPlay", pBASS_ChannelPlay);
  Resolve(audioModule, "BASS_ChannelPause", pBASS_ChannelPause);
  Resolve(audioModule, "BASS_ChannelStop", pBASS_ChannelStop);
  Resolve(audioModule, "BASS_ChannelIsActive", pBASS_ChannelIsActive);
  Resolve(audioModule, "BASS_ChannelGetLength", pBASS_ChannelGetLength);
  Resolve(audioModule, "BASS_ChannelGetPosition", pBASS_ChannelGetPosition);
  Resolve(audioModule, "BASS_ChannelSetPosition", pBASS_ChannelSetPosition);
  Resolve(audioModule, "BASS_ChannelSeconds2Bytes", pBASS_ChannelSeconds2Bytes);
  Resolve(audioModule, "BASS_ChannelBytes2Seconds", pBASS_ChannelBytes2Seconds);
  // Outside the 39: what cSound::Stop uses to stop every playback of a sample.
  Resolve(audioModule, "BASS_SampleStop", pBASS_SampleStop);

  // Device -1 asks for the default output.
  if (pBASS_Init(-1, kFrequency, 0, window, nullptr)) return true;
  // No sound device: the library's silent device, on which everything behaves the same in time.
  LogError("BASS init failed, silence mode.\n");
  // The result is not looked at: from here on InitAudio reports success, so only a missing or
  // unsuitable library makes it return false.
  pBASS_Init(0, kFrequency, 0, window, nullptr);
  return true;
}

void cDevice::ShutdownAudio() {
  // Makes the call harmless after a failed InitAudio and when repeated.
  if (!audioModule) return;
  // Playback stops and the library frees its resources while its code is still mapped; the DLL is
  // unloaded last.
  pBASS_Stop();
  pBASS_Free();
  FreeLibrary(audioModule);
  audioModule = nullptr;
}

// Returns an object even when the file can't be opened. Its handle is then 0, and Play, Pause and
// Stop do nothing.
iMusic* cDevice::LoadStream(const char* path) {
  cMusic* music = new cMusic;
  // Makes Release free the handle as a stream.
  music->isModule = 0;
  // FALSE means that path is a file name and not a memory block; offset 0 and length 0 take the
  // whole file.
  music->handle = pBASS_StreamCreateFile(FALSE, path, 0, 0, kLoop);
  return music;
}

iMusic* cDevice::LoadModule(const char* path) {
  cMusic* music = new cMusic;
  music->Load(path, 1);
  return music;
}

iSound* cDevice::LoadSound(const char* path) {
  cSound* sound = new cSound;
  sound->Load(path);
  return sound;
}

// Halts the whole output, so every channel keeps its position until ResumeAudio; cMusic::Pause
// acts on one track only.
void cDevice::PauseAudio() { pBASS_Pause(); }

void cDevice::ResumeAudio() { pBASS_Start(); }

void cDevice::UpdateAudio() { pBASS_Update(); }

// [SECTION] Music

void cMusic::Load(const char* path, int kind) {
  if (kind == 1) {
    // Modules need their own loader and later their own free call, which is why the kind is
    // remembered in isModule.
    handle = pBASS_MusicLoad(FALSE, path, 0, 0, kModuleFlags, 0);
    isModule = 1;
  } else {
    // Leaves isModule at its initial 0. Load also overwrites the handle without freeing an earlier
    // one, so call it once per object.
    handle = pBASS_StreamCreateFile(FALSE, path, 0, 0, kLoop);
  }
}

// Frees the handle with the call that matches its kind, then deletes the object. The object must
// come from new, and the caller's pointer is dead afterwards.
void cMusic::Release() {
  if (handle != 0) {
    if (isModule) {
      pBASS_MusicFree(handle);
    } else {
      pBASS_StreamFree(handle);
    }
  }
  delete this;
}

// A 512-sample FFT yields 256 floats, so out must have room for that many. The library reports an
// error as 0xFFFFFFFF, which becomes false.
bool cMusic::GetFFT(float* out) { return pBASS_ChannelGetData(handle, out, BASS_DATA_FFT512) != 0xFFFFFFFFu; }

void cMusic::SetVolume(float volume) { SetChannelVolume(handle, volume); }

void cMusic::Play() {
  // FALSE means no restart, so a paused track goes on from where it was.
  if (handle != 0) pBASS_ChannelPlay(handle, FALSE);
}

void cMusic::Pause() {
  if (handle != 0) pBASS_ChannelPause(handle);
}

void cMusic::Stop() {
  if (handle != 0) pBASS_ChannelStop(handle);
}

// [SECTION] Sound

void cSound::Load(const char* path) {
  // Cleared first, so that a failed load leaves 0 and SetPitch can tell that there is no base to
  // scale.
  baseFrequency = 0;
  // No override flag is given, so with 16 playbacks running a further request for a channel gets
  // 0. Looping is off until SetLoop turns it on.
  sample = pBASS_SampleLoad(FALSE, path, 0, 0, kMaxPlaybacks, 0);
  BASS_SAMPLE info;
  if (sample != 0 && pBASS_SampleGetInfo(sample, &info)) baseFrequency = info.freq;
}

void cSound::Release() {
  if (sample != 0) pBASS_SampleFree(sample);
  // As with music, the object owns itself and must have been created with new.
  delete this;
}

// Acts on the playback that the last Play started, so it has to be called after Play, as do the
// volume, pitch and pan setters.
void cSound::SetLoop(bool loop) {
  BASS_CHANNELINFO info;
  if (lastChannel == 0 || !pBASS_ChannelGetInfo(lastChannel, &info)) return;
  // Switching on keeps the channel's other flags; switching off passes 0 for the whole set.
  pBASS_ChannelSetFlags(lastChannel, loop ? (info.flags | kLoop) : 0);
}

void cSound::SetVolume(float volume) { SetChannelVolume(lastChannel, volume); }

void cSound::SetPitch(float ratio) {
  if (baseFrequency == 0) return;
  // Scales the frequency read at load time, not the current one, so repeated calls don't add up:
  // 22050 Hz at ratio 1.5 gives 33075 Hz each time.
  const float frequency = static_cast<float>(baseFrequency) * ratio;
  SetAttribute(lastChannel, ATTR_FREQUENCY, FastRound(frequency));
}

void cSound::SetPan(float pan) {
  // -1 to 1 maps to the library's -100 (left) to 100 (right); 0 is the centre.
  const float scaled = pan * 100.0f;
  SetAttribute(lastChannel, ATTR_PAN, FastRound(scaled));
}

void cSound::Play() {
  if (sample == 0) return;
  // Each call may give another channel, which lets playbacks of one sample overlap. Earlier ones
  // keep running but are out of the setters' reach. A result of 0 makes the setters no-ops until
  // the next Play.
  lastChannel = pBASS_SampleGetChannel(sample, FALSE);
  pBASS_ChannelPlay(lastChannel, FALSE);  // also when no channel was free
}

void cSound::Stop() {
  if (sample == 0) return;
  if (pBASS_SampleStop) pBASS_SampleStop(sample);
  // The stopped channel is forgotten, so later setter calls do nothing until Play is called again.
  lastChannel = 0;
}

}  // namespace vq
