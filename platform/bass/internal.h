// The audio stand-in's insides, shared by its source files: decoders, the decode-ahead ring, streams,
// samples, channels, the handle table and the one state object with its lock.
//
// Threads: the API runs on the caller's thread under State::lock. The mixer (the SDL callback or the
// silent device's thread) takes the same lock for each mix and touches only memory made beforehand.
// Streams are decoded ahead by a decoder thread (or by Render on the driven clock) into a
// single-producer, single-consumer ring; a stream's decodeLock guards its decoder and is always taken
// before State::lock, never after.
#pragma once

#ifndef VQPLAT_BUILDING_BASS
#error "bass/internal.h belongs to the bass stand-in's own sources"
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bass/bass.h"

struct kiss_fftr_state;

namespace plat::bass {

using Clock = std::chrono::steady_clock;

constexpr DWORD kVersion = 0x02030000;
constexpr int kBlock = 512;           // the mixer works in blocks of at most this many frames
constexpr DWORD kHistory = 4096;      // frames of each channel's pre-volume mono history (power of two)
constexpr int kMaxFreq = 200000;      // playback frequencies are limited to [1, kMaxFreq] when mixed
constexpr DWORD kMaxSourceRate = 192000;
constexpr double kMaxSampleSeconds = 60.0;  // longer files are refused by BASS_SampleLoad

// Bytes of a source read from memory or from a range of a file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t Read(void* out, size_t bytes) = 0;
  virtual bool Seek(int64_t offset, int whence) = 0;  // SEEK_SET, SEEK_CUR or SEEK_END within the range
  virtual int64_t Tell() const = 0;
  virtual int64_t Size() const = 0;
};

// Float frames of one source, mono or stereo, never outside [-1, 1] and never NaN.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Up to `frames` interleaved frames into out: the count read, 0 at the end, -1 on a decoding error.
  virtual long Read(float* out, long frames) = 0;
  virtual bool Seek(QWORD frame) = 0;
  DWORD rate = 0;
  DWORD chans = 0;   // 1 or 2
  QWORD length = 0;  // frames, as far as known
  DWORD ctype = 0;   // BASS_CTYPE_*
};

// A tracker module's decoder adds what libopenmpt tells of the module.
class ModuleDecoder : public Decoder {
 public:
  virtual DWORD Orders() = 0;
  virtual DWORD OrderPosition() = 0;  // MAKELONG(order, row)
  virtual bool SetAttribute(DWORD attrib, DWORD value) = 0;
  virtual DWORD GetAttribute(DWORD attrib) = 0;  // 0xFFFFFFFF for an attribute it does not have
};

// Opens the bytes named by the loaders' (mem, file, offset, length, flags) arguments; null when missing.
std::unique_ptr<ByteSource> OpenBytes(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
// The path a (mem = FALSE) file argument names: wide when BASS_UNICODE; '\' turned into '/' unless raw.
std::string PathOf(const void* file, DWORD flags, bool raw = false);
std::unique_ptr<Decoder> OpenVorbis(std::unique_ptr<ByteSource> bytes);  // null when not a whole Ogg Vorbis file
std::unique_ptr<ModuleDecoder> OpenModule(std::unique_ptr<ByteSource> bytes, DWORD rate, DWORD flags);
std::unique_ptr<Decoder> OpenPcm(const std::vector<float>& frames, DWORD rate, DWORD chans);
// Limits decoded values to finite [-1, 1].
void Sanitize(float* v, size_t count);

// Decoded frames waiting to be mixed. The producer writes at head, the mixer reads at tail.
struct Ring {
  std::vector<float> data;  // capacity * chans floats
  QWORD capacity = 0;       // frames, a power of two
  DWORD chans = 1;
  std::atomic<QWORD> head{0};
  std::atomic<QWORD> tail{0};
};

enum class PlayState { kStopped, kPlaying, kPaused };

struct Slide {
  bool active = false;
  double from = 0, to = 0;
  QWORD total = 0, done = 0;  // output frames
};

struct Sample;
struct Stream;

// One playback: a sample channel (sample set), or the channel of a stream or module (stream set).
struct Channel {
  DWORD handle = 0;
  int freq = 0, volume = 100, pan = 0;  // stored exactly as set
  DWORD flags = 0;
  PlayState state = PlayState::kStopped;
  bool pending = false;  // played, waiting for the next mix so that settings made right after apply
  Clock::time_point pendingSince;
  bool fresh = false;    // a sample channel handed out and not yet played
  bool ended = false;    // reached its end; the next play starts from the beginning
  bool stalled = false;  // a stream whose decoder fell behind
  QWORD startSeq = 0;    // order of the playbacks, to replace the longest-playing one
  Slide slides[3];       // freq, volume, pan

  Sample* sample = nullptr;  // a sample channel's source
  QWORD pos = 0;             // sample channels: 32.32 fixed-point frame position

  Stream* stream = nullptr;  // a stream's source
  float carry[2] = {0, 0};   // the stream frame at the integer part of the position
  bool haveCarry = false;
  QWORD frac = 0;            // the fraction, 32.32

  std::unique_ptr<float[]> history;  // kHistory frames, the channel's own sound before volume and pan
  QWORD histWrite = 0;               // frames written to it so far
  DWORD histRecent = 0;              // of which in the latest mix call
};

struct Sample {
  DWORD handle = 0;
  std::vector<float> pcm;  // frames * chans
  QWORD frames = 0;
  DWORD rate = 0, chans = 1, origres = 16, flags = 0, max = 1;
  std::vector<std::unique_ptr<Channel>> slots;  // at most max, made as needed
};

struct Stream {
  std::mutex decodeLock;  // the decoder and the producer side of the ring; taken before State::lock
  std::unique_ptr<Decoder> decoder;
  ModuleDecoder* module = nullptr;  // decoder, when it is a module
  Ring ring;
  QWORD decodePos = 0;             // the decoder's next frame (decodeLock)
  bool justLooped = false;         // decodeLock: the decoder restarted and read nothing since
  bool failed = false;             // decodeLock: a decoding error, or nothing to read after a restart
  std::atomic<bool> loop{false};   // the channel's loop flag, for the decoder
  std::atomic<bool> eof{false};    // no more frames will come into the ring
  std::atomic<QWORD> loopLength{0};  // the true length, once the decoder met the end
  QWORD seekBase = 0;              // the source frame of the first frame after the last flush
  QWORD consumed = 0;              // frames taken from the ring since then
  std::vector<float> scratch;      // the mixer's contiguous view of the ring
  DWORD origres = 16;
  Channel channel;
};

// Handle values: the low 16 bits are an entry index + 1, the high 16 bits its generation.
enum class EntryType { kFree, kSample, kStream, kChannel };
struct Entry {
  WORD gen = 1;
  EntryType type = EntryType::kFree;
  void* object = nullptr;
};

struct PcmFile {
  std::vector<float> frames;
  DWORD rate = 0, chans = 0;
};

struct KissDeleter {
  void operator()(kiss_fftr_state* cfg) const;
};

struct State {
  std::mutex lock;

  // Output.
  bool initialized = false;
  DWORD outRate = 44100;
  bool paused = false;
  uint32_t sdlDevice = 0;
  bool driven = false;  // the silent device on the driven clock
  std::thread silentThread;
  bool silentStop = false;
  std::condition_variable silentWake;
  QWORD silentMixed = 0;            // frames mixed by the silent thread since silentStart
  Clock::time_point silentStart;
  Clock::time_point lastMix;        // when the latest mix call began (for the spectrum's read position)
  Clock::time_point pausedAt;
  std::vector<std::string> deviceNames;

  // Decoding ahead.
  std::thread decoderThread;
  bool decoderStop = false;
  std::condition_variable decoderWake;
  DWORD bufferMs = 500;
  DWORD updatePeriodMs = 100;

  // Objects.
  std::vector<Entry> entries;
  std::vector<size_t> freeEntries;
  std::vector<std::unique_ptr<Sample>> samples;
  std::vector<std::shared_ptr<Stream>> streams;  // shared with the decoder thread
  std::vector<Channel*> live;                    // every channel, for the mixer
  QWORD playSeq = 0;
  std::vector<unsigned char> creating;  // BASS_SampleCreate's buffer until CreateDone
  DWORD createFreq = 0, createMax = 0, createFlags = 0;
  bool isCreating = false;

  // Spectrum.
  std::unique_ptr<kiss_fftr_state, KissDeleter> fft[3];  // 512, 1024, 2048

  // Test controls.
  bool failDefault = false;
  DWORD version = kVersion;
  bool journalOn = false;
  std::vector<std::string> journal;
  std::map<std::string, PcmFile> pcmFiles;
  bool useDrivenClock = false;
};

State& S();  // the stand-in's one state

// Handles (State::lock held).
DWORD NewHandle(EntryType type, void* object);
DWORD RenewHandle(DWORD handle);  // the same entry under a new generation; the old value goes stale
void FreeHandle(DWORD handle);
void* Lookup(DWORD handle, EntryType type);
Channel* LookupChannel(DWORD handle);  // a sample channel, or a stream's or module's channel
std::shared_ptr<Stream> LookupStream(DWORD handle);  // a stream's or module's shared object

// Channels (State::lock held).
void ResetChannel(Channel& c, int freq, DWORD flags);  // stopped, volume 100, pan 0, empty history
DWORD BytesPerFrame(const Channel& c);
DWORD SourceRate(const Channel& c);
DWORD SourceChans(const Channel& c);

// The mixer (State::lock held). Begin starts one mix call of the output; Mix adds `frames` (at most
// kBlock) interleaved stereo frames of every playing channel to zeroed out.
void BeginMix(State& st, bool threaded);
void MixBlock(State& st, float* out, int frames, bool threaded);

// Streams. MakeStream decodes the first part of the source before it returns.
std::shared_ptr<Stream> MakeStream(std::unique_ptr<Decoder> decoder, ModuleDecoder* module, DWORD flags,
                                   DWORD outRate, DWORD bufferMs);
void Fill(Stream& s);  // decodeLock held: decodes until the ring is full or the source ends
void FillAll();        // every stream, on the calling thread (no lock held)
// Sets a stream's loop flag (no lock held). Turned off, frames already decoded past the loop point are
// dropped, so the stream ends at the end of the pass being heard.
void SetStreamLoop(const std::shared_ptr<Stream>& s, bool loop);
// Moves a stream to a source frame (no lock held); false past its end.
bool SeekStream(const std::shared_ptr<Stream>& s, QWORD frame);
void StartDecoderThread();
void StopDecoderThread();  // no lock held

// Output (no lock held).
bool OpenOutput(int device);
void CloseOutput();
void PauseOutput(bool pause);  // State::lock held
std::vector<float> RenderDriven(DWORD frames);
const char* DeviceDescription(DWORD device);

// Spectrum (no lock held): the FFT of the channel's most recent frames into out; false for a bad handle.
bool Spectrum(DWORD handle, DWORD length, float* out, DWORD* bytes);

// Frees every object and closes the output (no lock held).
void FreeAll();

}  // namespace plat::bass
