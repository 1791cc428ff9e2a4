// The audio library's surface as the engine is written against it (version 2.3): handle types, the
// records it fills, its constants, the entry points and a function-pointer type for each, so the engine
// can look them up by name in the built-in module "bass.dll". Our own declarations.
//
// Attribute units: frequency in Hz, volume 0..100, pan -100..100. Attributes are stored exactly as set
// and limited only when mixed. Handle 0 is never valid; a failure returns FALSE, 0 or 0xFFFFFFFF.
#pragma once

#include "win32/types.h"

typedef uint64_t QWORD;

typedef DWORD HSTREAM;   // a file stream
typedef DWORD HSAMPLE;   // a sample held in memory
typedef DWORD HCHANNEL;  // one playback of a sample
typedef DWORD HMUSIC;    // a tracker module

// A sample's defaults and format.
struct BASS_SAMPLE {
  DWORD freq;     // default playback frequency in Hz (the source's own rate)
  DWORD volume;   // default volume, 0..100
  int pan;        // default pan, -100..100
  DWORD flags;    // BASS_SAMPLE_* flags
  DWORD length;   // length of the data in bytes, at the format below
  DWORD max;      // most simultaneous playbacks
  DWORD origres;  // bits per sample of the format (8, 16 or 32 for float)
  DWORD chans;    // 1 mono, 2 stereo
};

// A channel's format.
struct BASS_CHANNELINFO {
  DWORD freq;     // the source's own rate in Hz
  DWORD chans;    // 1 mono, 2 stereo
  DWORD flags;    // BASS_SAMPLE_* and BASS_MUSIC_* flags
  DWORD ctype;    // BASS_CTYPE_*
  DWORD origres;  // bits per sample of the format
  HSAMPLE sample; // the sample of a sample channel, else 0
};

// Sample, stream and music flags.
#define BASS_SAMPLE_8BITS 1
#define BASS_SAMPLE_MONO 2
#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_FLOAT 256
#define BASS_MUSIC_RAMP 0x200   // volume ramping
#define BASS_MUSIC_RAMPS 0x400  // sensitive volume ramping
#define BASS_UNICODE 0x80000000 // the file name is a wide-character string

// Channel types.
#define BASS_CTYPE_SAMPLE 1
#define BASS_CTYPE_STREAM 0x10000
#define BASS_CTYPE_STREAM_OGG 0x10002
#define BASS_CTYPE_MUSIC_MOD 0x20000
#define BASS_CTYPE_MUSIC_MTM 0x20001
#define BASS_CTYPE_MUSIC_S3M 0x20002
#define BASS_CTYPE_MUSIC_XM 0x20003
#define BASS_CTYPE_MUSIC_IT 0x20004

// BASS_ChannelIsActive results.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// BASS_ChannelIsSliding result bits.
#define BASS_SLIDE_FREQ 1
#define BASS_SLIDE_VOL 2
#define BASS_SLIDE_PAN 4

// BASS_ChannelGetData lengths: the spectrum of the most recent 512, 1024 or 2048 frames as 256, 512 or
// 1024 floats. BASS_DATA_FFT_NOWINDOW (or-ed in) skips the Hann window.
#define BASS_DATA_FFT512 0x80000000
#define BASS_DATA_FFT1024 0x80000001
#define BASS_DATA_FFT2048 0x80000002
#define BASS_DATA_FFT_NOWINDOW 0x20

// BASS_SetConfig options.
#define BASS_CONFIG_BUFFER 0        // stream decode-ahead length in ms (100..5000)
#define BASS_CONFIG_UPDATEPERIOD 1  // stream refill period in ms (5..100)

// BASS_MusicSetAttribute / BASS_MusicGetAttribute attributes.
#define BASS_MUSIC_ATTRIB_AMPLIFY 0  // amplification 0..100, default 50 (read and write)
#define BASS_MUSIC_ATTRIB_PANSEP 1   // stereo separation 0..100, default 50 (read and write)
#define BASS_MUSIC_ATTRIB_BPM 3      // current tempo (read only)
#define BASS_MUSIC_ATTRIB_SPEED 4    // current ticks per row (read only)

// Devices for BASS_Init: -1 the default output, 0 no sound, n >= 1 output device n.
// The entry points, in the order the engine looks them up.
DWORD BASS_GetVersion();
const char* BASS_GetDeviceDescription(DWORD device);  // NULL past the last device
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid);
BOOL BASS_Free();
BOOL BASS_Start();
BOOL BASS_Pause();
BOOL BASS_Update();
BOOL BASS_Stop();
BOOL BASS_SetConfig(DWORD option, DWORD value);
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags);
void* BASS_SampleCreate(DWORD length, DWORD freq, DWORD max, DWORD flags);  // fill, then CreateDone
HSAMPLE BASS_SampleCreateDone();
BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info);
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew);
BOOL BASS_SampleFree(HSAMPLE handle);
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq);
BOOL BASS_MusicFree(HMUSIC handle);
DWORD BASS_MusicGetOrders(HMUSIC handle);         // 0xFFFFFFFF on failure
DWORD BASS_MusicGetOrderPosition(HMUSIC handle);  // low word the order, high word the row
BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value);
DWORD BASS_MusicGetAttribute(HMUSIC handle, DWORD attrib);  // 0xFFFFFFFF on failure
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
// Slides toward the targets over time ms; -1 (freq, volume) or -101 (pan) leaves that one alone.
BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD time);
DWORD BASS_ChannelIsSliding(DWORD handle);  // BASS_SLIDE_* bits
BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags);  // only BASS_SAMPLE_LOOP can change
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);  // 0xFFFFFFFF on failure
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);  // BASS_ACTIVE_*
// Lengths and positions in bytes of the channel's format; (QWORD)-1 on failure.
QWORD BASS_ChannelGetLength(DWORD handle);
QWORD BASS_ChannelGetPosition(DWORD handle);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float pos);
float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);  // negative on failure
// Not among the 39: stops every playback of a sample.
BOOL BASS_SampleStop(HSAMPLE handle);

// Function-pointer types for the lookups.
typedef DWORD (*PFN_BASS_GetVersion)();
typedef const char* (*PFN_BASS_GetDeviceDescription)(DWORD);
typedef BOOL (*PFN_BASS_Init)(int, DWORD, DWORD, HWND, const void*);
typedef BOOL (*PFN_BASS_Free)();
typedef BOOL (*PFN_BASS_Start)();
typedef BOOL (*PFN_BASS_Pause)();
typedef BOOL (*PFN_BASS_Update)();
typedef BOOL (*PFN_BASS_Stop)();
typedef BOOL (*PFN_BASS_SetConfig)(DWORD, DWORD);
typedef HSAMPLE (*PFN_BASS_SampleLoad)(BOOL, const void*, DWORD, DWORD, DWORD, DWORD);
typedef void* (*PFN_BASS_SampleCreate)(DWORD, DWORD, DWORD, DWORD);
typedef HSAMPLE (*PFN_BASS_SampleCreateDone)();
typedef BOOL (*PFN_BASS_SampleGetInfo)(HSAMPLE, BASS_SAMPLE*);
typedef HCHANNEL (*PFN_BASS_SampleGetChannel)(HSAMPLE, BOOL);
typedef BOOL (*PFN_BASS_SampleFree)(HSAMPLE);
typedef HMUSIC (*PFN_BASS_MusicLoad)(BOOL, const void*, DWORD, DWORD, DWORD, DWORD);
typedef BOOL (*PFN_BASS_MusicFree)(HMUSIC);
typedef DWORD (*PFN_BASS_MusicGetOrders)(HMUSIC);
typedef DWORD (*PFN_BASS_MusicGetOrderPosition)(HMUSIC);
typedef BOOL (*PFN_BASS_MusicSetAttribute)(HMUSIC, DWORD, DWORD);
typedef DWORD (*PFN_BASS_MusicGetAttribute)(HMUSIC, DWORD);
typedef HSTREAM (*PFN_BASS_StreamCreateFile)(BOOL, const void*, QWORD, QWORD, DWORD);
typedef BOOL (*PFN_BASS_StreamFree)(HSTREAM);
typedef BOOL (*PFN_BASS_ChannelGetInfo)(DWORD, BASS_CHANNELINFO*);
typedef BOOL (*PFN_BASS_ChannelGetAttributes)(DWORD, DWORD*, DWORD*, int*);
typedef BOOL (*PFN_BASS_ChannelSetAttributes)(DWORD, int, int, int);
typedef BOOL (*PFN_BASS_ChannelSlideAttributes)(DWORD, int, int, int, DWORD);
typedef DWORD (*PFN_BASS_ChannelIsSliding)(DWORD);
typedef BOOL (*PFN_BASS_ChannelSetFlags)(DWORD, DWORD);
typedef DWORD (*PFN_BASS_ChannelGetData)(DWORD, void*, DWORD);
typedef BOOL (*PFN_BASS_ChannelPlay)(DWORD, BOOL);
typedef BOOL (*PFN_BASS_ChannelPause)(DWORD);
typedef BOOL (*PFN_BASS_ChannelStop)(DWORD);
typedef DWORD (*PFN_BASS_ChannelIsActive)(DWORD);
typedef QWORD (*PFN_BASS_ChannelGetLength)(DWORD);
typedef QWORD (*PFN_BASS_ChannelGetPosition)(DWORD);
typedef BOOL (*PFN_BASS_ChannelSetPosition)(DWORD, QWORD);
typedef QWORD (*PFN_BASS_ChannelSeconds2Bytes)(DWORD, float);
typedef float (*PFN_BASS_ChannelBytes2Seconds)(DWORD, QWORD);
typedef BOOL (*PFN_BASS_SampleStop)(HSAMPLE);
