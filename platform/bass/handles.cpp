// The stand-in's one state object, the generation-tagged handle table, and what every channel shares:
// its reset to defaults and its format.
#include <algorithm>
#include <cstring>

#include <kissfft/kiss_fftr.h>

#include "bass/internal.h"

namespace plat::bass {
namespace {

// Generations run from 1 to 0xFFFF and wrap back to 1, never to 0, so the high half of a handle is
// always nonzero.
void NextGeneration(Entry& e) { e.gen = e.gen == 0xFFFF ? 1 : (WORD)(e.gen + 1); }

// Index 4 at generation 2 gives 0x00020005. The + 1 keeps the low half off 0, which EntryOf
// rejects.
DWORD HandleOf(const Entry& e, size_t index) { return ((DWORD)e.gen << 16) | (DWORD)(index + 1); }

// Null for a stale, freed or made-up handle. The pointer goes into a vector, so it holds only
// until NewHandle next grows the table.
Entry* EntryOf(DWORD handle) {
  State& st = S();
  size_t index = handle & 0xFFFF;
  if (index == 0 || index > st.entries.size()) return nullptr;
  Entry& e = st.entries[index - 1];
  return e.gen == (handle >> 16) && e.type != EntryType::kFree ? &e : nullptr;
}

}  // namespace

void KissDeleter::operator()(kiss_fftr_state* cfg) const { kiss_fftr_free(cfg); }

// Never destroyed: the mixer and decoder threads may still refer to it while the process exits.
State& S() {
  static State* state = new State;
  return *state;
}

// Returns 0 when the table is full. A reused entry keeps the generation its release moved it to,
// so older handles to the same index do not match. The table does not own the object.
DWORD NewHandle(EntryType type, void* object) {
  State& st = S();
  size_t index;
  if (!st.freeEntries.empty()) {
    index = st.freeEntries.back();
    st.freeEntries.pop_back();
  } else {
    // Index + 1 must fit in 16 bits, so the last usable index is 0xFFFE.
    if (st.entries.size() >= 0xFFFF) return 0;
    index = st.entries.size();
    st.entries.emplace_back();
  }
  Entry& e = st.entries[index];
  e.type = type;
  e.object = object;
  return HandleOf(e, index);
}

// Index, type and object stay, so 0x00010003 becomes 0x00020003. The caller has to keep the
// returned value, as the old one no longer resolves.
DWORD RenewHandle(DWORD handle) {
  Entry* e = EntryOf(handle);
  if (!e) return 0;
  NextGeneration(*e);
  return HandleOf(*e, (handle & 0xFFFF) - 1);
}

void FreeHandle(DWORD handle) {
  Entry* e = EntryOf(handle);
  if (!e) return;
  // With the generation moved on, a second free of the same handle finds no entry and cannot put
  // the index on the free list twice.
  NextGeneration(*e);
  e->type = EntryType::kFree;
  e->object = nullptr;
  S().freeEntries.push_back((handle & 0xFFFF) - 1);
}

// The type check is what makes the callers' casts from void* valid: an entry's object must be
// exactly the kind its type says.
void* Lookup(DWORD handle, EntryType type) {
  Entry* e = EntryOf(handle);
  return e && e->type == type ? e->object : nullptr;
}

Channel* LookupChannel(DWORD handle) {
  if (auto* c = static_cast<Channel*>(Lookup(handle, EntryType::kChannel))) return c;
  if (auto* s = static_cast<Stream*>(Lookup(handle, EntryType::kStream))) return &s->channel;
  return nullptr;
}

std::shared_ptr<Stream> LookupStream(DWORD handle) {
  auto* s = static_cast<Stream*>(Lookup(handle, EntryType::kStream));
  if (!s) return nullptr;
  // The table holds a bare pointer, so the owning shared_ptr has to be found in the list to share
  // its count.
  for (const auto& p : S().streams)
    if (p.get() == s) return p;
  return nullptr;
}

// Leaves the handle, the source pointers and startSeq alone.
void ResetChannel(Channel& c, int freq, DWORD flags) {
  c.freq = freq;
  c.volume = 100;
  c.pan = 0;
  c.flags = flags;
  c.state = PlayState::kStopped;
  c.pending = c.fresh = c.ended = c.stalled = false;
  for (Slide& s : c.slides) s = Slide();
  c.pos = 0;
  c.carry[0] = c.carry[1] = 0;
  c.haveCarry = false;
  c.frac = 0;
  // Allocated once and kept through later resets, so the mixer can write to it without allocating.
  if (!c.history) c.history.reset(new float[kHistory]);
  std::fill(c.history.get(), c.history.get() + kHistory, 0.0f);
  c.histWrite = 0;
  c.histRecent = 0;
}

DWORD SourceRate(const Channel& c) { return c.sample ? c.sample->rate : c.stream->decoder->rate; }

DWORD SourceChans(const Channel& c) { return c.sample ? c.sample->chans : c.stream->decoder->chans; }

DWORD BytesPerFrame(const Channel& c) {
  // Float wins when both flags are set, and neither means 16-bit: stereo float is 8 bytes a frame,
  // mono 8-bit is 1.
  DWORD bytes = (c.flags & BASS_SAMPLE_FLOAT) ? 4 : (c.flags & BASS_SAMPLE_8BITS) ? 1 : 2;
  return bytes * SourceChans(c);
}

void FreeAll() {
  // CloseOutput takes the state lock itself and joins the silent thread, which needs it too, so
  // the lock is taken only after both stops.
  CloseOutput();
  StopDecoderThread();
  State& st = S();
  std::lock_guard<std::mutex> lock(st.lock);
  // These are bare pointers to channels that the samples and streams own, so they go before their
  // owners.
  st.live.clear();
  st.samples.clear();
  st.streams.clear();
  // Entries stay, a generation on, so no handle from before stays valid in a later session.
  for (size_t i = 0; i < st.entries.size(); ++i) {
    Entry& e = st.entries[i];
    // Free entries are already on the free list; pushing one again would hand its index out twice.
    if (e.type == EntryType::kFree) continue;
    NextGeneration(e);
    e.type = EntryType::kFree;
    e.object = nullptr;
    st.freeEntries.push_back(i);
  }
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<unsigned char>().swap(st.creating);
  st.isCreating = false;
  st.initialized = false;
  st.paused = false;
  st.driven = false;
}

}  // namespace plat::bass
