// The engine's sound over the audio library: the process-wide table of its entry points (filled by the
// device's InitAudio), the music track and the sound effect.
#pragma once

#include "bass/bass.h"
#include "vq/vq.h"

namespace vq {

// The 39 entry points, in the order InitAudio looks them up, and the one that stops a sample.
extern PFN_BASS_GetVersion pBASS_GetVersion;
extern PFN_BASS_GetDeviceDescription pBASS_GetDeviceDescription;
extern PFN_BASS_Init pBASS_Init;
extern PFN_BASS_Free pBASS_Free;
extern PFN_BASS_Start pBASS_Start;
extern PFN_BASS_Pause pBASS_Pause;
extern PFN_BASS_Update pBASS_Update;
extern PFN_BASS_Stop pBASS_Stop;
extern PFN_BASS_SetConfig pBASS_SetConfig;
extern PFN_BASS_SampleLoad pBASS_SampleLoad;
extern PFN_BASS_SampleCreate pBASS_SampleCreate;
extern PFN_BASS_SampleCreateDone pBASS_SampleCreateDone;
extern PFN_BASS_SampleGetInfo pBASS_SampleGetInfo;
extern PFN_BASS_SampleGetChannel pBASS_SampleGetChannel;
extern PFN_BASS_SampleFree pBASS_SampleFree;
extern PFN_BASS_MusicLoad pBASS_MusicLoad;
extern PFN_BASS_MusicFree pBASS_MusicFree;
extern PFN_BASS_MusicGetOrders pBASS_MusicGetOrders;
extern PFN_BASS_MusicGetOrderPosition pBASS_MusicGetOrderPosition;
extern PFN_BASS_MusicSetAttribute pBASS_MusicSetAttribute;
extern PFN_BASS_MusicGetAttribute pBASS_MusicGetAttribute;
extern PFN_BASS_StreamCreateFile pBASS_StreamCreateFile;
extern PFN_BASS_StreamFree pBASS_StreamFree;
extern PFN_BASS_ChannelGetInfo pBASS_ChannelGetInfo;
extern PFN_BASS_ChannelGetAttributes pBASS_ChannelGetAttributes;
extern PFN_BASS_ChannelSetAttributes pBASS_ChannelSetAttributes;
extern PFN_BASS_ChannelSlideAttributes pBASS_ChannelSlideAttributes;
extern PFN_BASS_ChannelIsSliding pBASS_ChannelIsSliding;
extern PFN_BASS_ChannelSetFlags pBASS_ChannelSetFlags;
extern PFN_BASS_ChannelGetData pBASS_ChannelGetData;
extern PFN_BASS_ChannelPlay pBASS_ChannelPlay;
extern PFN_BASS_ChannelPause pBASS_ChannelPause;
extern PFN_BASS_ChannelStop pBASS_ChannelStop;
extern PFN_BASS_ChannelIsActive pBASS_ChannelIsActive;
extern PFN_BASS_ChannelGetLength pBASS_ChannelGetLength;
extern PFN_BASS_ChannelGetPosition pBASS_ChannelGetPosition;
extern PFN_BASS_ChannelSetPosition pBASS_ChannelSetPosition;
extern PFN_BASS_ChannelSeconds2Bytes pBASS_ChannelSeconds2Bytes;
extern PFN_BASS_ChannelBytes2Seconds pBASS_ChannelBytes2Seconds;
extern PFN_BASS_SampleStop pBASS_SampleStop;

// A looping music track: a file stream or a tracker module. Handle 0 plays nothing.
class cMusic : public iMusic {
 public:
  void Load(const char* path, int kind);  // kind 1: a module, otherwise a stream

  void Release() override;
  bool GetFFT(float* out) override;
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void Stop() override;

  i32 isModule = 0;
  u32 handle = 0;
};

// A sound effect held in memory with up to 16 playbacks; the setters act on the latest playback.
class cSound : public iSound {
 public:
  void Load(const char* path);

  void Release() override;
  void SetLoop(bool loop) override;
  void SetVolume(float volume) override;
  void SetPitch(float ratio) override;
  void SetPan(float pan) override;
  void Play() override;
  void Stop() override;

  u32 sample = 0;
  u32 lastChannel = 0;
  u32 baseFrequency = 0;
};

}  // namespace vq
