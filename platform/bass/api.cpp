// The 39 entry points (and BASS_SampleStop): argument checks, handle lookups and the call journal, over
// the outputs, the mixer's channels, the decoders and the spectrum.
//
// Index of this file:
// [SECTION] Journal
// [SECTION] Shared pieces (lock held)
// [SECTION] Output
// [SECTION] Samples
// [SECTION] Modules
// [SECTION] Streams
// [SECTION] Channel attributes and flags
// [SECTION] Playback
// [SECTION] Lengths and positions
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bass/internal.h"

using namespace plat::bass;

namespace {

using Lock = std::unique_lock<std::mutex>;

// [SECTION] Journal

void Journal(const char* format, ...) {
  // Takes the state lock itself, and std::mutex is not recursive, so each entry point must release
  // the lock before it journals. Results are therefore gathered in locals inside a locked block
  // and logged after it. Lines longer than 511 characters are cut.
  State& st = S();
  std::lock_guard<std::mutex> lock(st.lock);
  if (!st.journalOn) return;
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  st.journal.push_back(line);
}

// Callers evaluate this and FileArg even when the journal is off, since the switch is tested
// inside Journal.
const char* Bool(BOOL b) { return b ? "TRUE" : "FALSE"; }

std::string FileArg(BOOL mem, const void* file, DWORD flags) {
  // With mem set, file points at data rather than a name, so it must not be read as a path.
  if (mem) return "(memory)";
  if (!file) return "NULL";
  return "\"" + PathOf(file, flags, true) + "\"";
}

// [SECTION] Shared pieces (lock held)

bool Ready() { return S().initialized; }

std::unique_ptr<Decoder> OpenPcmFile(BOOL mem, const void* file, DWORD flags) {
  // Looks the path up among the PCM files held in the state. Null means "not one of those", and
  // the callers then try the file as Vorbis. Memory sources skip the lookup as they have no path.
  if (mem || !file) return nullptr;
  State& st = S();
  auto it = st.pcmFiles.find(PathOf(file, flags));
  if (it == st.pcmFiles.end()) return nullptr;
  return OpenPcm(it->second.frames, it->second.rate, it->second.chans);
}

// A slot handed out by BASS_SampleGetChannel but not yet played is stopped and still fresh.
// Counting it as busy keeps the next request from taking it away from its holder while another
// slot can be had.
bool Busy(const Channel& c) { return c.state != PlayState::kStopped || c.fresh; }

void Stop(Channel& c) {
  // Clearing fresh is what makes a sample slot available again. Streams keep their position here;
  // BASS_ChannelPlay rewinds them if asked to restart.
  c.state = PlayState::kStopped;
  c.pending = c.fresh = false;
  if (c.sample) c.pos = 0;  // a stopped sample channel starts again from the beginning
}

DWORD AddSample(std::unique_ptr<Sample> s) {
  State& st = S();
  // The handle refers to the object, not to the unique_ptr, so it stays right when ownership moves
  // into the list. If no handle is to be had, the sample is destroyed on return.
  DWORD h = NewHandle(EntryType::kSample, s.get());
  if (!h) return 0;
  s->handle = h;
  st.samples.push_back(std::move(s));
  return h;
}

// Whole source into memory; empty for a decoding error, nothing at all, or more than the length cap.
std::vector<float> DecodeWhole(Decoder& d) {
  std::vector<float> pcm;
  // The cap counts frames, while pcm holds one value per channel, hence the division below. It is
  // tested after each chunk, so a source that is too long is dropped at most 4096 frames past the
  // cap. A length of exactly the cap passes.
  QWORD cap = (QWORD)(kMaxSampleSeconds * d.rate);
  std::vector<float> chunk(4096 * d.chans);
  for (;;) {
    long got = d.Read(chunk.data(), 4096);
    if (got < 0) return {};
    if (got == 0) break;
    // Read reports frames; the chunk holds chans values for each of them.
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * d.chans);
    if (pcm.size() / d.chans > cap) return {};
  }
  return pcm;
}

DWORD AddStream(std::unique_ptr<Decoder> decoder, ModuleDecoder* module, DWORD flags) {
  State& st = S();
  // Must be called without the state lock, unlike AddSample. Rate and buffer length are copied
  // under the lock, the stream is built without it so that other threads are not held up, and the
  // lock is taken again to register the result.
  DWORD outRate, bufferMs;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    outRate = st.outRate;
    bufferMs = st.bufferMs;
  }
  // Other flags are dropped here, so the channel's flags report just looping, the float format and
  // the ramping modes.
  DWORD kept = flags & (BASS_SAMPLE_LOOP | BASS_SAMPLE_FLOAT | BASS_MUSIC_RAMP | BASS_MUSIC_RAMPS);
  // The raw module pointer aims into the decoder that the stream now owns, and is null for plain
  // streams. RemoveStream and Module tell the two kinds apart by it.
  std::shared_ptr<Stream> s = MakeStream(std::move(decoder), module, kept, outRate, bufferMs);
  std::lock_guard<std::mutex> lock(st.lock);
  if (!Ready()) return 0;  // freed meanwhile
  DWORD h = NewHandle(EntryType::kStream, s.get());
  if (!h) return 0;
  s->channel.handle = h;
  st.streams.push_back(s);
  // The live list holds a bare pointer to a channel inside the stream, so the entry has to go
  // before the stream does; RemoveStream keeps to that order.
  st.live.push_back(&s->channel);
  return h;
}

BOOL RemoveStream(DWORD handle, bool module) {
  State& st = S();
  std::shared_ptr<Stream> s;  // released after the lock, as the last owner may close a file
  std::lock_guard<std::mutex> lock(st.lock);
  s = LookupStream(handle);
  // The kinds must match: BASS_StreamFree refuses a module's handle and BASS_MusicFree a plain
  // stream's, both leaving the stream in place.
  if (!s || (s->module != nullptr) != module) return FALSE;
  st.live.erase(std::remove(st.live.begin(), st.live.end(), &s->channel), st.live.end());
  st.streams.erase(std::remove(st.streams.begin(), st.streams.end(), s), st.streams.end());
  FreeHandle(handle);
  return TRUE;
}

// A module's decoder with its decode lock, for the calls that ask libopenmpt.
struct ModuleAccess {
  // The order of these two members matters. They are destroyed in reverse, so the decode lock is
  // released while the stream that contains the mutex is still held.
  std::shared_ptr<Stream> stream;
  std::unique_lock<std::mutex> decode;
  ModuleDecoder* operator->() const { return stream->module; }
  explicit operator bool() const { return stream != nullptr; }
};

ModuleAccess Module(HMUSIC handle) {
  ModuleAccess a;
  {
    // The state lock covers just the lookup and is released before the decode lock is awaited, so
    // a long decode does not block the other calls. The shared pointer keeps the stream alive if
    // another thread frees its handle meanwhile.
    std::lock_guard<std::mutex> lock(S().lock);
    a.stream = LookupStream(handle);
    // A plain stream's handle is turned into an empty result, so module calls fail on it instead
    // of going through a null module pointer.
    if (a.stream && !a.stream->module) a.stream.reset();
  }
  if (a.stream) a.decode = std::unique_lock<std::mutex>(a.stream->decodeLock);
  return a;
}

}  // namespace

// [SECTION] Output

DWORD BASS_GetVersion() {
  DWORD v;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    v = S().version;
  }
  Journal("BASS_GetVersion() = 0x%08x", v);
  return v;
}

const char* BASS_GetDeviceDescription(DWORD device) {
  // The description may be null. The caller gets that null, while the journal prints a word, since
  // %s needs a real string.
  const char* d = DeviceDescription(device);
  Journal("BASS_GetDeviceDescription(%u) = %s", device, d ? d : "NULL");
  return d;
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid) {
  BOOL ok = FALSE;
  bool allowed;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    // A second call before BASS_Free is refused, as is a rate below 8000 or above kMaxSourceRate.
    // Device numbers start at -1. The window, class id and flags are journaled and otherwise
    // unused here.
    allowed = !S().initialized && device >= -1 && freq >= 8000 && freq <= kMaxSourceRate;
    if (allowed) S().outRate = freq;
  }
  // Runs with the state lock released; the chosen rate is already stored in outRate by then.
  if (allowed) ok = OpenOutput(device) ? TRUE : FALSE;
  Journal("BASS_Init(%d, %u, 0x%x, %p, %p) = %d", device, freq, flags, (void*)win, clsid, ok);
  return ok;
}

BOOL BASS_Free() {
  bool was;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    was = S().initialized;
  }
  // FreeAll is called after the lock is released. A second BASS_Free finds nothing initialised and
  // returns FALSE.
  if (was) FreeAll();
  Journal("BASS_Free() = %d", was);
  return was;
}

BOOL BASS_Start() {
  BOOL ok;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
    // Resumes the output as a whole. The channels' own states are not touched, so whatever was
    // playing at BASS_Pause goes on, and paused channels stay paused.
    if (ok) PauseOutput(false);
  }
  Journal("BASS_Start() = %d", ok);
  return ok;
}

BOOL BASS_Pause() {
  BOOL ok;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
    if (ok) PauseOutput(true);
  }
  Journal("BASS_Pause() = %d", ok);
  return ok;
}

BOOL BASS_Update() {
  BOOL ok;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
  }
  // Called without the state lock, which is needed here just to read whether the library is
  // running.
  if (ok) FillAll();
  Journal("BASS_Update() = %d", ok);
  return ok;
}

BOOL BASS_Stop() {
  BOOL ok;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
    if (ok) {
      // Stopped sample channels go back to the start, streams keep their place. The output is
      // paused as well, and BASS_ChannelPlay does not lift that: BASS_Start has to follow before
      // anything is heard.
      for (Channel* c : S().live) Stop(*c);
      PauseOutput(true);
    }
  }
  Journal("BASS_Stop() = %d", ok);
  return ok;
}

BOOL BASS_SetConfig(DWORD option, DWORD value) {
  BOOL ok = FALSE;
  {
    State& st = S();
    std::lock_guard<std::mutex> lock(st.lock);
    // Both settings are accepted before BASS_Init too. A value out of range leaves the old one in
    // force and returns FALSE.
    if (option == BASS_CONFIG_BUFFER && value >= 100 && value <= 5000) {
      st.bufferMs = value;  // for streams made from now on
      ok = TRUE;
    } else if (option == BASS_CONFIG_UPDATEPERIOD && value >= 5 && value <= 100) {
      st.updatePeriodMs = value;
      ok = TRUE;
    }
  }
  Journal("BASS_SetConfig(%u, %u) = %d", option, value, ok);
  return ok;
}

// [SECTION] Samples

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags) {
  State& st = S();
  HSAMPLE h = 0;
  std::unique_ptr<Decoder> d;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    // Work goes in three stages: checks and the lookup of a PCM file under the lock, opening and
    // decoding without it, then registration under it again. A max outside 1 to 65535 leaves d
    // null, and the call returns 0.
    ok = Ready() && max >= 1 && max <= 65535;
    if (ok) d = OpenPcmFile(mem, file, flags);
  }
  // Offset and length matter on this path alone; a PCM file from the state is used whole.
  if (ok && !d) d = OpenVorbis(OpenBytes(mem, file, offset, length, flags));
  if (d) {
    auto s = std::make_unique<Sample>();
    s->pcm = DecodeWhole(*d);
    s->rate = d->rate;
    s->chans = d->chans;
    if ((flags & BASS_SAMPLE_MONO) && s->chans == 2) {
      // Mixing in place works because the write index does not pass the read index: pair 0 goes to
      // value 0, pair 1 (values 2 and 3) to value 1. The vector is cut to half its size
      // afterwards.
      for (size_t i = 0; i < s->pcm.size() / 2; ++i) s->pcm[i] = 0.5f * (s->pcm[2 * i] + s->pcm[2 * i + 1]);
      s->pcm.resize(s->pcm.size() / 2);
      s->chans = 1;
    }
    s->frames = s->pcm.size() / s->chans;
    // The mono flag follows the data, not the request: a one-channel file reports it even if the
    // caller did not ask for mono.
    s->flags = (flags & (BASS_SAMPLE_LOOP | BASS_SAMPLE_8BITS | BASS_SAMPLE_FLOAT)) |
               (s->chans == 1 ? BASS_SAMPLE_MONO : 0);
    // The data is kept as floats whatever this says. It is the nominal width in bits, used for the
    // byte counts reported to the caller.
    s->origres = (flags & BASS_SAMPLE_FLOAT) ? 32 : (flags & BASS_SAMPLE_8BITS) ? 8 : 16;
    s->max = max;
    std::lock_guard<std::mutex> lock(st.lock);
    // DecodeWhole returns nothing on failure, which shows up here as 0 frames. Ready is asked
    // again because BASS_Free may have run during the decoding.
    if (s->frames > 0 && Ready()) h = AddSample(std::move(s));
  }
  Journal("BASS_SampleLoad(%s, %s, %u, %u, %u, 0x%x) = %u", Bool(mem), FileArg(mem, file, flags).c_str(), offset,
          length, max, flags, h);
  return h;
}

void* BASS_SampleCreate(DWORD length, DWORD freq, DWORD max, DWORD flags) {
  State& st = S();
  void* data = nullptr;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    DWORD chans = (flags & BASS_SAMPLE_MONO) ? 1 : 2;
    DWORD bytes = (flags & BASS_SAMPLE_FLOAT) ? 4 : (flags & BASS_SAMPLE_8BITS) ? 1 : 2;
    // Length is in bytes and must hold at least one frame. For 16-bit stereo a frame is 4 bytes,
    // so one second at 44100 Hz is 176400 bytes.
    if (Ready() && freq >= 1 && freq <= kMaxSourceRate && max >= 1 && max <= 65535 && length >= chans * bytes &&
        length / (chans * bytes) <= (QWORD)(kMaxSampleSeconds * freq)) {
      // The caller writes its data into this buffer and then calls BASS_SampleCreateDone. There is
      // one such buffer: another BASS_SampleCreate before that replaces the contents and may move
      // the memory.
      st.creating.assign(length, 0);
      st.createFreq = freq;
      st.createMax = max;
      st.createFlags = flags;
      st.isCreating = true;
      data = st.creating.data();
    }
  }
  Journal("BASS_SampleCreate(%u, %u, %u, 0x%x) = %s", length, freq, max, flags, data ? "buffer" : "NULL");
  return data;
}

HSAMPLE BASS_SampleCreateDone() {
  State& st = S();
  HSAMPLE h = 0;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    // Without a preceding successful BASS_SampleCreate there is nothing to convert, and the call
    // returns 0.
    if (Ready() && st.isCreating) {
      auto s = std::make_unique<Sample>();
      DWORD flags = st.createFlags;
      s->chans = (flags & BASS_SAMPLE_MONO) ? 1 : 2;
      s->rate = st.createFreq;
      s->max = st.createMax;
      s->flags = flags & (BASS_SAMPLE_LOOP | BASS_SAMPLE_8BITS | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO);
      s->origres = (flags & BASS_SAMPLE_FLOAT) ? 32 : (flags & BASS_SAMPLE_8BITS) ? 8 : 16;
      const unsigned char* raw = st.creating.data();
      size_t bytes = s->origres / 8;
      // Rounds down to whole frames: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, or 4
      // values, and the last 2 bytes are ignored.
      size_t values = st.creating.size() / (bytes * s->chans) * s->chans;
      s->pcm.resize(values);
      for (size_t i = 0; i < values; ++i) {
        if (bytes == 4) {
          // Copied byte by byte through memcpy because the raw buffer is an array of unsigned
          // char, not of floats.
          std::memcpy(&s->pcm[i], raw + 4 * i, 4);
        } else if (bytes == 1) {
          // 0 becomes -1, 128 becomes 0 and 255 just under 1.
          s->pcm[i] = ((float)raw[i] - 128.0f) / 128.0f;  // 8-bit data is unsigned
        } else {
          int16_t v;
          std::memcpy(&v, raw + 2 * i, 2);
          s->pcm[i] = (float)v / 32768.0f;
        }
      }
      // Float input arrives bit for bit as the caller wrote it, with no check before this call.
      Sanitize(s->pcm.data(), values);
      s->frames = values / s->chans;
      // Swapping with an empty vector gives the memory back, which clear() need not do. The
      // pointer from BASS_SampleCreate is dead from here on.
      std::vector<unsigned char>().swap(st.creating);
      st.isCreating = false;
      h = AddSample(std::move(s));
    }
  }
  Journal("BASS_SampleCreateDone() = %u", h);
  return h;
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    auto* s = static_cast<Sample*>(Lookup(handle, EntryType::kSample));
    if (s && info) {
      // The reported length is in the nominal format, not in the stored floats: 44100 stereo
      // frames at 16 bits come out as 176400 bytes.
      DWORD frameBytes = s->origres / 8 * s->chans;
      *info = BASS_SAMPLE{s->rate, 100, 0, s->flags, (DWORD)(s->frames * frameBytes), s->max, s->origres, s->chans};
      ok = TRUE;
    }
  }
  Journal("BASS_SampleGetInfo(%u, info) = %d", handle, ok);
  return ok;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew) {
  State& st = S();
  HCHANNEL h = 0;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    auto* s = static_cast<Sample*>(Lookup(handle, EntryType::kSample));
    Channel* c = nullptr;
    bool made = false;
    // Three tries in order: an idle slot, a new slot while there are fewer than max, and last a
    // busy one taken over. With onlynew the third is skipped and the result may be 0; an idle slot
    // is still reused.
    if (s) {
      for (auto& slot : s->slots)
        if (!Busy(*slot)) {
          c = slot.get();
          break;
        }
      if (!c && s->slots.size() < s->max) {
        auto slot = std::make_unique<Channel>();
        slot->sample = s;
        slot->handle = NewHandle(EntryType::kChannel, slot.get());
        // If no handle is left, the new slot is discarded and the search goes on to the takeover.
        if (slot->handle) {
          c = slot.get();
          made = true;
          st.live.push_back(c);
          // The slots are held by pointer, so the address stored in the live list stays right when
          // this vector grows.
          s->slots.push_back(std::move(slot));
        }
      }
      if (!c && !onlynew) {  // every playback busy: the one that has played longest gives way
        for (auto& slot : s->slots)
          if (!c || slot->startSeq < c->startSeq) c = slot.get();
      }
    }
    if (c) {
      // The slot is the same object, but whoever still holds the old number must not steer the new
      // playback with it. A slot made just now already has a handle of its own.
      if (!made) c->handle = RenewHandle(c->handle);  // the previous playback's handle goes stale
      ResetChannel(*c, (int)s->rate, s->flags);
      c->fresh = true;
      // Numbered at once, even though nothing plays yet, so that a slot just handed out is not the
      // oldest at the next takeover.
      c->startSeq = ++st.playSeq;
      h = c->handle;
    }
  }
  Journal("BASS_SampleGetChannel(%u, %s) = %u", handle, Bool(onlynew), h);
  return h;
}

BOOL BASS_SampleFree(HSAMPLE handle) {
  State& st = S();
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    auto* s = static_cast<Sample*>(Lookup(handle, EntryType::kSample));
    if (s) {
      // The sample owns its channels, so their pointers leave the live list and their handles are
      // freed before the erase below destroys them all. The handle table must not be left pointing
      // at them.
      st.live.erase(std::remove_if(st.live.begin(), st.live.end(), [s](Channel* c) { return c->sample == s; }),
                    st.live.end());
      for (auto& slot : s->slots) FreeHandle(slot->handle);
      FreeHandle(handle);
      st.samples.erase(std::find_if(st.samples.begin(), st.samples.end(), [s](auto& p) { return p.get() == s; }));
      ok = TRUE;
    }
  }
  Journal("BASS_SampleFree(%u) = %d", handle, ok);
  return ok;
}

BOOL BASS_SampleStop(HSAMPLE handle) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    auto* s = static_cast<Sample*>(Lookup(handle, EntryType::kSample));
    if (s) {
      // Slots that were handed out and not played are released too. The channel handles stay valid
      // until the slots are reused or the sample is freed.
      for (auto& slot : s->slots) Stop(*slot);
      ok = TRUE;
    }
  }
  Journal("BASS_SampleStop(%u) = %d", handle, ok);
  return ok;
}

// [SECTION] Modules

HMUSIC BASS_MusicLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq) {
  HMUSIC h = 0;
  bool ok;
  DWORD rate;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
    // A freq of 0 means the output's own rate.
    rate = freq ? freq : S().outRate;
  }
  if (ok) {
    std::unique_ptr<ModuleDecoder> d = OpenModule(OpenBytes(mem, file, offset, length, flags), rate, flags);
    // Taken before the move, after which d is null. AddStream needs both the decoder to own and
    // the module to call.
    ModuleDecoder* module = d.get();
    if (d) h = AddStream(std::move(d), module, flags);
  }
  Journal("BASS_MusicLoad(%s, %s, %u, %u, 0x%x, %u) = %u", Bool(mem), FileArg(mem, file, flags).c_str(), offset,
          length, flags, freq, h);
  return h;
}

BOOL BASS_MusicFree(HMUSIC handle) {
  BOOL ok = RemoveStream(handle, true);
  Journal("BASS_MusicFree(%u) = %d", handle, ok);
  return ok;
}

DWORD BASS_MusicGetOrders(HMUSIC handle) {
  DWORD r = 0xFFFFFFFF;
  // The accessor lives as long as this if statement, so the decode lock is gone before Journal
  // takes the state lock. All four calls on a module follow this pattern; the two that return a
  // number give 0xFFFFFFFF for a handle that is not a module's.
  if (ModuleAccess m = Module(handle)) r = m->Orders();
  Journal("BASS_MusicGetOrders(%u) = %u", handle, r);
  return r;
}

DWORD BASS_MusicGetOrderPosition(HMUSIC handle) {
  DWORD r = 0xFFFFFFFF;
  if (ModuleAccess m = Module(handle)) r = m->OrderPosition();
  Journal("BASS_MusicGetOrderPosition(%u) = 0x%x", handle, r);
  return r;
}

BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value) {
  BOOL ok = FALSE;
  // FALSE stands for an unknown handle as well as for an attribute or value the decoder turned
  // down.
  if (ModuleAccess m = Module(handle)) ok = m->SetAttribute(attrib, value) ? TRUE : FALSE;
  Journal("BASS_MusicSetAttribute(%u, %u, %u) = %d", handle, attrib, value, ok);
  return ok;
}

DWORD BASS_MusicGetAttribute(HMUSIC handle, DWORD attrib) {
  DWORD r = 0xFFFFFFFF;
  if (ModuleAccess m = Module(handle)) r = m->GetAttribute(attrib);
  Journal("BASS_MusicGetAttribute(%u, %u) = %u", handle, attrib, r);
  return r;
}

// [SECTION] Streams

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
  HSTREAM h = 0;
  std::unique_ptr<Decoder> d;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    ok = Ready();
    // Sources are tried in the same order as in BASS_SampleLoad, but the decoder is handed to the
    // stream instead of being read to its end.
    if (ok) d = OpenPcmFile(mem, file, flags);
  }
  if (ok && !d) d = OpenVorbis(OpenBytes(mem, file, offset, length, flags));
  // The null module marks this as a plain stream.
  if (d) h = AddStream(std::move(d), nullptr, flags);
  Journal("BASS_StreamCreateFile(%s, %s, %llu, %llu, 0x%x) = %u", Bool(mem), FileArg(mem, file, flags).c_str(),
          (unsigned long long)offset, (unsigned long long)length, flags, h);
  return h;
}

BOOL BASS_StreamFree(HSTREAM handle) {
  BOOL ok = RemoveStream(handle, false);
  Journal("BASS_StreamFree(%u) = %d", handle, ok);
  return ok;
}

// [SECTION] Channel attributes and flags

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    Channel* c = LookupChannel(handle);
    if (c && info) {
      info->freq = SourceRate(*c);
      info->chans = SourceChans(*c);
      info->flags = c->flags;
      // A channel belongs either to a sample or to a stream, so the stream may be followed only
      // when sample is null.
      info->ctype = c->sample ? BASS_CTYPE_SAMPLE : c->stream->decoder->ctype;
      info->origres = c->sample ? c->sample->origres : c->stream->origres;
      info->sample = c->sample ? c->sample->handle : 0;
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelGetInfo(%u, info) = %d", handle, ok);
  return ok;
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan) {
  BOOL ok = FALSE;
  int f = 0, v = 0, p = 0;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      f = c->freq;
      v = c->volume;
      p = c->pan;
      // Each output pointer may be null if the caller does not want that value.
      if (freq) *freq = (DWORD)f;
      if (volume) *volume = (DWORD)v;
      if (pan) *pan = p;
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelGetAttributes(%u) = %d (%d, %d, %d)", handle, ok, f, v, p);
  return ok;
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      c->freq = freq;  // exactly as given; limited only when mixed
      c->volume = volume;
      c->pan = pan;
      // A direct setting ends all three slides; otherwise the next slide step would overwrite it.
      for (Slide& s : c->slides) s.active = false;
      // For a channel whose start is still pending, the waiting time is counted afresh from now.
      if (c->pending) c->pendingSince = Clock::now();
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelSetAttributes(%u, %d, %d, %d) = %d", handle, freq, volume, pan, ok);
  return ok;
}

BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD time) {
  BOOL ok = FALSE;
  {
    State& st = S();
    std::lock_guard<std::mutex> lock(st.lock);
    if (Channel* c = LookupChannel(handle)) {
      const int targets[3] = {freq, volume, pan};
      // These values mean "leave this attribute alone". Pan uses -101 because -1 is an ordinary
      // pan position.
      const bool leave[3] = {freq == -1, volume == -1, pan == -101};
      int* values[3] = {&c->freq, &c->volume, &c->pan};
      // Milliseconds to output frames: 500 ms at 44100 Hz is 22050. The widening comes before the
      // product, which passes 32 bits from about 97 seconds at that rate.
      QWORD frames = (QWORD)time * st.outRate / 1000;
      for (int k = 0; k < 3; ++k) {
        if (leave[k]) continue;
        if (frames == 0) {
          *values[k] = targets[k];
          c->slides[k].active = false;
        } else {
          // Starts from the present value, so a new slide takes over from a running one without a
          // jump. Slides of attributes left alone run on.
          c->slides[k] = Slide{true, (double)*values[k], (double)targets[k], frames, 0};
        }
      }
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelSlideAttributes(%u, %d, %d, %d, %u) = %d", handle, freq, volume, pan, time, ok);
  return ok;
}

DWORD BASS_ChannelIsSliding(DWORD handle) {
  DWORD r = 0;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      // The slots are in the order BASS_ChannelSlideAttributes fills them: frequency, volume, pan.
      if (c->slides[0].active) r |= BASS_SLIDE_FREQ;
      if (c->slides[1].active) r |= BASS_SLIDE_VOL;
      if (c->slides[2].active) r |= BASS_SLIDE_PAN;
    }
  }
  Journal("BASS_ChannelIsSliding(%u) = %u", handle, r);
  return r;
}

BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags) {
  BOOL ok = FALSE;
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      // The loop bit is the one thing that can change after creation; other bits passed in are
      // ignored.
      c->flags = (c->flags & ~(DWORD)BASS_SAMPLE_LOOP) | (flags & BASS_SAMPLE_LOOP);  // the format stays
      stream = LookupStream(handle);
      ok = TRUE;
    }
  }
  // Done after the state lock is released, with the shared pointer keeping the stream alive.
  // Sample channels need just the flag above.
  if (stream) SetStreamLoop(stream, (flags & BASS_SAMPLE_LOOP) != 0);
  Journal("BASS_ChannelSetFlags(%u, 0x%x) = %d", handle, flags, ok);
  return ok;
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  DWORD bytes = 0;
  // Length is passed on as it came, and journaled in hex. The result is the byte count Spectrum
  // reports, or 0xFFFFFFFF if it fails.
  DWORD r = Spectrum(handle, length, static_cast<float*>(buffer), &bytes) ? bytes : 0xFFFFFFFF;
  Journal("BASS_ChannelGetData(%u, buffer, 0x%x) = %u", handle, length, r);
  return r;
}

// [SECTION] Playback

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  State& st = S();
  BOOL ok = FALSE;
  Lock lock(st.lock);
  Channel* c = LookupChannel(handle);
  // A channel that has run to its end starts over even when restart is FALSE.
  if (c && c->stream && (restart || c->ended)) {
    // A stream starts again from its beginning: seek its decoder without holding the state lock.
    std::shared_ptr<Stream> s = LookupStream(handle);
    lock.unlock();
    bool seeked = SeekStream(s, 0);
    lock.lock();
    // Looked up again because the handle may have been freed while the lock was open, which would
    // leave the old pointer dangling. A failed seek also ends in null, and the call returns FALSE.
    c = seeked ? LookupChannel(handle) : nullptr;
  } else if (c && c->sample && (restart || c->ended)) {
    c->pos = 0;
  }
  if (c) {
    // Playing a channel that already plays, without restart, changes nothing and still returns
    // TRUE.
    if (c->state != PlayState::kPlaying || restart) {
      // Resuming after a pause keeps the old number, so the channel keeps its age when
      // BASS_SampleGetChannel looks for the one to take over.
      if (c->state == PlayState::kStopped) c->startSeq = ++st.playSeq;
      c->state = PlayState::kPlaying;
      c->pending = true;
      c->pendingSince = Clock::now();
      c->fresh = c->ended = false;
    }
    ok = TRUE;
  }
  lock.unlock();
  Journal("BASS_ChannelPlay(%u, %s) = %d", handle, Bool(restart), ok);
  return ok;
}

BOOL BASS_ChannelPause(DWORD handle) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    Channel* c = LookupChannel(handle);
    // Pausing a stopped or already paused channel returns FALSE. The position is kept, so
    // BASS_ChannelPlay without restart goes on from there.
    if (c && c->state == PlayState::kPlaying) {
      c->state = PlayState::kPaused;
      c->pending = false;
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelPause(%u) = %d", handle, ok);
  return ok;
}

BOOL BASS_ChannelStop(DWORD handle) {
  BOOL ok = FALSE;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      // Succeeds for a channel that is already stopped too. For a sample channel the slot becomes
      // free for reuse.
      Stop(*c);
      ok = TRUE;
    }
  }
  Journal("BASS_ChannelStop(%u) = %d", handle, ok);
  return ok;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
  // An unknown or stale handle reads as stopped, not as an error. Stalled is reported for a
  // playing channel alone, since paused is tested first.
  DWORD r = BASS_ACTIVE_STOPPED;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      if (c->state == PlayState::kPaused) r = BASS_ACTIVE_PAUSED;
      else if (c->state == PlayState::kPlaying) r = c->stalled ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
    }
  }
  Journal("BASS_ChannelIsActive(%u) = %u", handle, r);
  return r;
}

// [SECTION] Lengths and positions

QWORD BASS_ChannelGetLength(DWORD handle) {
  QWORD r = (QWORD)-1;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      // For a stream, a loop length other than 0 takes precedence over the decoder's own length.
      QWORD frames = c->sample ? c->sample->frames
                               : (c->stream->loopLength.load() ? c->stream->loopLength.load() : c->stream->decoder->length);
      // The result counts bytes in the channel's format. An unknown handle gives the largest
      // QWORD, which the journal prints as -1.
      r = frames * BytesPerFrame(*c);
    }
  }
  Journal("BASS_ChannelGetLength(%u) = %lld", handle, (long long)r);
  return r;
}

QWORD BASS_ChannelGetPosition(DWORD handle) {
  QWORD r = (QWORD)-1;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (Channel* c = LookupChannel(handle)) {
      QWORD frame;
      if (c->sample) {
        // A sample position keeps whole frames in its upper 32 bits and the fraction in the lower
        // 32.
        frame = c->pos >> 32;
      } else {
        Stream& s = *c->stream;
        // Frames consumed since the last seek, on top of the frame sought to, less one while a
        // carried frame is held.
        frame = s.seekBase + s.consumed - (c->haveCarry ? 1 : 0);
        QWORD length = s.loopLength.load();
        // With a loop of 1000 frames, frame 2500 is reported as 500.
        if (length) frame %= length;  // looped streams count from the start again
      }
      r = frame * BytesPerFrame(*c);
    }
  }
  Journal("BASS_ChannelGetPosition(%u) = %lld", handle, (long long)r);
  return r;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos) {
  State& st = S();
  BOOL ok = FALSE;
  Lock lock(st.lock);
  if (Channel* c = LookupChannel(handle)) {
    // Rounds down to a whole frame: byte 10 at 4 bytes a frame is frame 2.
    QWORD frame = pos / BytesPerFrame(*c);
    if (c->sample) {
      // A position at or past the end is refused and the channel stays where it was.
      if (frame < c->sample->frames) {
        c->pos = frame << 32;
        c->ended = false;
        ok = TRUE;
      }
    } else {
      // The shared pointer is taken before the lock is opened for the seek, so the stream outlives
      // a concurrent free. The channel pointer c is not used again after that.
      std::shared_ptr<Stream> s = LookupStream(handle);
      lock.unlock();
      ok = SeekStream(s, frame) ? TRUE : FALSE;
      lock.lock();
    }
  }
  lock.unlock();
  Journal("BASS_ChannelSetPosition(%u, %llu) = %d", handle, (unsigned long long)pos, ok);
  return ok;
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, float pos) {
  QWORD r = (QWORD)-1;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    Channel* c = LookupChannel(handle);
    // Frames are cut to a whole number before the multiplication, so the result falls on a frame
    // boundary: 0.5 seconds at 44100 Hz and 4 bytes a frame is 22050 frames, or 88200 bytes. A
    // negative time gives -1, and so does NaN, which fails the comparison.
    if (c && pos >= 0) r = (QWORD)((double)pos * SourceRate(*c)) * BytesPerFrame(*c);
  }
  Journal("BASS_ChannelSeconds2Bytes(%u, %g) = %lld", handle, pos, (long long)r);
  return r;
}

float BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  float r = -1.0f;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    // The integer division drops a partial frame first: 176401 bytes at 4 a frame are 44100
    // frames, exactly one second at 44100 Hz. An unknown handle gives -1.
    if (Channel* c = LookupChannel(handle)) r = (float)((double)(pos / BytesPerFrame(*c)) / SourceRate(*c));
  }
  Journal("BASS_ChannelBytes2Seconds(%u, %llu) = %g", handle, (unsigned long long)pos, r);
  return r;
}
