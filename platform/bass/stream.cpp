// Streams and modules decoded ahead of the mixer: the ring each one fills, seamless looping inside the
// decoder, seeking, and the decoder thread that keeps every ring topped up off the audio thread.
#include <algorithm>

#include "bass/internal.h"

namespace plat::bass {

std::shared_ptr<Stream> MakeStream(std::unique_ptr<Decoder> decoder, ModuleDecoder* module, DWORD flags,
                                   DWORD outRate, DWORD bufferMs) {
  auto s = std::make_shared<Stream>();
  DWORD chans = decoder->chans;
  // The most source frames one block can take: kBlock output frames at the highest frequency.
  QWORD blockNeed = (QWORD)kBlock * kMaxFreq / outRate + 4;
  QWORD want = std::max<QWORD>(2 * blockNeed, (QWORD)decoder->rate * bufferMs / 1000);
  QWORD capacity = 1;
  while (capacity < want) capacity <<= 1;
  s->ring.data.assign(capacity * chans, 0.0f);
  s->ring.capacity = capacity;
  s->ring.chans = chans;
  s->scratch.assign((blockNeed + 2) * chans, 0.0f);
  s->origres = (flags & BASS_SAMPLE_FLOAT) ? 32 : 16;
  s->module = module;
  s->loop = (flags & BASS_SAMPLE_LOOP) != 0;
  Channel& c = s->channel;
  c.stream = s.get();
  ResetChannel(c, (int)decoder->rate, flags | (chans == 1 ? BASS_SAMPLE_MONO : 0));
  s->decoder = std::move(decoder);
  std::lock_guard<std::mutex> dl(s->decodeLock);
  Fill(*s);
  return s;
}

void Fill(Stream& s) {
  Ring& r = s.ring;
  if (s.eof.load(std::memory_order_acquire)) {
    // The loop flag was set after the source ended: go on from the start.
    if (s.failed || !s.loop.load() || !s.decoder->Seek(0)) return;
    s.decodePos = 0;
    s.justLooped = true;
    s.eof.store(false, std::memory_order_release);
  }
  for (;;) {
    QWORD head = r.head.load(std::memory_order_relaxed);
    QWORD tail = r.tail.load(std::memory_order_acquire);
    QWORD room = r.capacity - (head - tail);
    if (room == 0) return;
    QWORD at = head & (r.capacity - 1);
    long n = (long)std::min<QWORD>({room, r.capacity - at, 4096});
    long got = s.decoder->Read(&r.data[at * r.chans], n);
    if (got > 0) {
      s.decodePos += (QWORD)got;
      s.justLooped = false;
      r.head.store(head + (QWORD)got, std::memory_order_release);
      continue;
    }
    if (got == 0 && !s.justLooped) {
      s.loopLength.store(s.decodePos);
      // Looping restarts the decoder and carries on in the same ring: no gap at the loop point.
      if (s.loop.load() && s.decoder->Seek(0)) {
        s.decodePos = 0;
        s.justLooped = true;
        continue;
      }
    } else {
      s.failed = true;  // a decoding error, or a restart that gives nothing: stop rather than retry
    }
    s.eof.store(true, std::memory_order_release);
    return;
  }
}

void FillAll() {
  State& st = S();
  std::vector<std::shared_ptr<Stream>> streams;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    streams = st.streams;
  }
  for (const auto& s : streams) {
    std::lock_guard<std::mutex> dl(s->decodeLock);
    Fill(*s);
  }
}

void SetStreamLoop(const std::shared_ptr<Stream>& s, bool loop) {
  std::lock_guard<std::mutex> dl(s->decodeLock);
  std::lock_guard<std::mutex> lock(S().lock);
  s->loop = loop;
  QWORD length = s->loopLength.load();
  if (loop || length == 0) return;
  // The source frame at the ring's tail, and how many frames are left of its pass.
  QWORD at = s->seekBase + s->consumed;
  QWORD left = at == 0 ? length : (length - at % length) % length;
  Ring& r = s->ring;
  QWORD tail = r.tail.load();
  if (left < r.head.load() - tail) {
    r.head.store(tail + left);
    s->eof.store(true);  // the decoder restarts from the beginning if the flag comes back
  }
}

bool SeekStream(const std::shared_ptr<Stream>& s, QWORD frame) {
  State& st = S();
  std::lock_guard<std::mutex> dl(s->decodeLock);
  QWORD length = s->loopLength.load() ? s->loopLength.load() : s->decoder->length;
  if ((length && frame >= length && frame != 0) || !s->decoder->Seek(frame)) return false;
  s->decodePos = frame;
  s->justLooped = false;
  s->failed = false;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    s->ring.head.store(0);
    s->ring.tail.store(0);
    s->eof.store(false);
    s->seekBase = frame;
    s->consumed = 0;
    Channel& c = s->channel;
    c.haveCarry = false;
    c.frac = 0;
    c.ended = c.stalled = false;
  }
  Fill(*s);
  return true;
}

namespace {

void DecoderLoop() {
  State& st = S();
  std::unique_lock<std::mutex> lock(st.lock);
  while (!st.decoderStop) {
    std::vector<std::shared_ptr<Stream>> streams = st.streams;
    lock.unlock();
    for (const auto& s : streams) {
      std::lock_guard<std::mutex> dl(s->decodeLock);
      Fill(*s);
    }
    streams.clear();  // a stream freed meanwhile is destroyed here, never on the audio thread
    lock.lock();
    st.decoderWake.wait_for(lock, std::chrono::milliseconds(st.updatePeriodMs), [&] { return st.decoderStop; });
  }
}

}  // namespace

void StartDecoderThread() {
  State& st = S();
  st.decoderStop = false;
  st.decoderThread = std::thread(DecoderLoop);
}

void StopDecoderThread() {
  State& st = S();
  if (!st.decoderThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(st.lock);
    st.decoderStop = true;
  }
  st.decoderWake.notify_all();
  st.decoderThread.join();
}

}  // namespace plat::bass
