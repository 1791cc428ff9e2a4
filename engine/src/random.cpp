// The global random generator, SFMT-19937, and the four draws the game makes from it.
#include "vq/vq.h"
#include "win32/kernel.h"

namespace vq {

namespace {

// Keeps a block of 156 128-bit words, hands it out as 624 32-bit draws, and rebuilds the whole
// block once it is used up. Both ways of seeding fill the state, correct it for the full period
// and mark the block as spent, so the first draw afterwards generates a new one. The free
// functions share one generator, so a draw by one caller shifts the sequence for the others, and a
// seed repeats its results only if the calls come in the same order.
const int kN = 156;  // 128-bit words
const int kPos1 = 122;
const int kSl1 = 18;
const int kSl2 = 1;  // bytes
const int kSr1 = 11;
const int kSr2 = 1;  // bytes
const u32 kMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
const u32 kParity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

// 128-bit shifts by whole bytes, done on the two 64-bit halves of four 32-bit words.
void ShiftRight128(u32* out, const u32* in, int bytes) {
  const u64 high = (static_cast<u64>(in[3]) << 32) | in[2];
  const u64 low = (static_cast<u64>(in[1]) << 32) | in[0];
  const u64 outHigh = high >> (bytes * 8);
  // The lowest bytes of the upper half move into the top of the lower one. The byte count must be
  // 1 to 7: at 0 the opposite shift would be by 64 bits, which C++ leaves undefined.
  const u64 outLow = (low >> (bytes * 8)) | (high << (64 - bytes * 8));
  out[1] = static_cast<u32>(outLow >> 32);
  out[0] = static_cast<u32>(outLow);
  out[3] = static_cast<u32>(outHigh >> 32);
  out[2] = static_cast<u32>(outHigh);
}

void ShiftLeft128(u32* out, const u32* in, int bytes) {
  const u64 high = (static_cast<u64>(in[3]) << 32) | in[2];
  const u64 low = (static_cast<u64>(in[1]) << 32) | in[0];
  const u64 outHigh = (high << (bytes * 8)) | (low >> (64 - bytes * 8));
  const u64 outLow = low << (bytes * 8);
  out[1] = static_cast<u32>(outLow >> 32);
  out[0] = static_cast<u32>(outLow);
  out[3] = static_cast<u32>(outHigh >> 32);
  out[2] = static_cast<u32>(outHigh);
}

void Recursion(u32* r, const u32* a, const u32* b, const u32* c, const u32* d) {
  u32 x[4];
  u32 y[4];
  ShiftLeft128(x, a, kSl2);
  ShiftRight128(y, c, kSr2);
  // r may be the same array as a, as it is in GenerateAll: both 128-bit shifts are already taken,
  // and a[k] is read before r[k] is written. The shifts of b and d stay inside each 32-bit word.
  for (int k = 0; k < 4; ++k) r[k] = a[k] ^ x[k] ^ ((b[k] >> kSr1) & kMask[k]) ^ y[k] ^ (d[k] << kSl1);
}

}  // namespace

cRandom g_random;

cRandom::cRandom() : state32(state), state64(reinterpret_cast<u64*>(state)), initialized(0) {
  for (int k = 0; k < 4; ++k) parity[k] = kParity[k];
}

void cRandom::Seed(u32 seed) {
  state32[0] = seed;
  for (int i = 1; i < kWords; ++i) {
    // Adding i keeps a seed of 0 from leaving the whole state at zero: word 1 becomes 1.
    state32[i] = 1812433253u * (state32[i - 1] ^ (state32[i - 1] >> 30)) + static_cast<u32>(i);
  }
  index = kWords;
  PeriodCertification();
  initialized = 1;
}

void cRandom::SeedArray(const u32* key, int length) {
  const int size = kWords;
  const int lag = 11;  // the published lag for a state of 624 words
  const int mid = (size - lag) / 2;
  for (int i = 0; i < size; ++i) state32[i] = 0x8b8b8b8bu;
  int count = length + 1 > size ? length + 1 : size;
  auto mix1 = [](u32 x) { return (x ^ (x >> 27)) * 1664525u; };
  auto mix2 = [](u32 x) { return (x ^ (x >> 27)) * 1566083941u; };
  u32 r = mix1(state32[0] ^ state32[mid] ^ state32[size - 1]);
  state32[mid] += r;
  r += static_cast<u32>(length);
  state32[mid + lag] += r;
  state32[0] = r;
  // Word 0 is mixed already, so the next two loops share max(length, 623) steps. A key of 3 words
  // gives 3 steps with a key word and 620 without.
  --count;
  int i = 1;
  int j = 0;
  for (; j < count && j < length; ++j) {
    r = mix1(state32[i] ^ state32[(i + mid) % size] ^ state32[(i + size - 1) % size]);
    state32[(i + mid) % size] += r;
    r += key[j] + static_cast<u32>(i);
    state32[(i + mid + lag) % size] += r;
    state32[i] = r;
    i = (i + 1) % size;
  }
  for (; j < count; ++j) {
    r = mix1(state32[i] ^ state32[(i + mid) % size] ^ state32[(i + size - 1) % size]);
    state32[(i + mid) % size] += r;
    r += static_cast<u32>(i);
    state32[(i + mid + lag) % size] += r;
    state32[i] = r;
    i = (i + 1) % size;
  }
  // i is not reset: this last pass over the 624 words starts where the mixing stopped.
  for (j = 0; j < size; ++j) {
    r = mix2(state32[i] + state32[(i + mid) % size] + state32[(i + size - 1) % size]);
    state32[(i + mid) % size] ^= r;
    r -= static_cast<u32>(i);
    state32[(i + mid + lag) % size] ^= r;
    state32[i] = r;
    i = (i + 1) % size;
  }
  index = kWords;
  PeriodCertification();
  initialized = 1;
}

void cRandom::PeriodCertification() {
  u32 inner = 0;
  for (int i = 0; i < 4; ++i) inner ^= state32[i] & parity[i];
  // Folds the word onto itself until bit 0 holds the parity of all 32 bits.
  for (int shift = 16; shift > 0; shift >>= 1) inner ^= inner >> shift;
  if (inner & 1u) return;
  for (int i = 0; i < 4; ++i) {
    u32 bit = 1u;
    for (int j = 0; j < 32; ++j, bit <<= 1) {
      if (bit & parity[i]) {
        // Flipping one bit that the parity mask selects turns the even result odd. With the mask
        // here that is bit 0 of the first word.
        state32[i] ^= bit;
        return;
      }
    }
  }
}

void cRandom::GenerateAll() {
  const u32* r1 = &state32[4 * (kN - 2)];
  const u32* r2 = &state32[4 * (kN - 1)];
  for (int i = 0; i < kN; ++i) {
    u32* word = &state32[4 * i];
    // The word 122 places on, wrapped: i = 33 takes word 155, i = 34 takes word 0. From 34 on the
    // partner is a word already rewritten in this pass, so the loop must run upwards.
    const int partner = i < kN - kPos1 ? i + kPos1 : i + kPos1 - kN;
    Recursion(word, word, &state32[4 * partner], r1, r2);
    r1 = r2;
    r2 = word;
  }
}

u32 cRandom::Next32() {
  if (index >= kWords) {
    GenerateAll();
    index = 0;
  }
  return state32[index++];
}

u64 cRandom::Next64() {
  // 64-bit words are pairs of 32-bit words, low word first; a pending odd word is skipped.
  if (index % 2 != 0) ++index;
  // The test comes after the skip, since an index of 623 has just become 624. From an even index
  // below that, index + 1 is still inside the block.
  if (index >= kWords) {
    GenerateAll();
    index = 0;
  }
  const u64 value = static_cast<u64>(state32[index]) | (static_cast<u64>(state32[index + 1]) << 32);
  index += 2;
  return value;
}

void cRandom::Fill64(u64* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = Next64();
}

u32 MakeRandomSeed(u32 salt) {
  const u32 a = salt * 10000019u;
  LARGE_INTEGER counter;
  u32 t;
  if (QueryPerformanceCounter(&counter)) {
    t = static_cast<u32>(counter.HighPart) * 1000003u + counter.LowPart;
  } else {
    t = GetTickCount();
  }
  return a ^ t;
}

void SeedRandom(u32 seed) { g_random.Seed(seed); }

u32 Random() { return g_random.Next32(); }

float RandomFloat(float max) {
  const double r = static_cast<double>(Random());
  // A max of 0 divides to infinity, whose reciprocal is 0: the draw is then 0.
  return static_cast<float>(r * (1.0 / (4294967295.0 / static_cast<double>(max))));
}

float RandomRange(float min, float max) {
  // With equal ends the result is min, yet a draw is still used up.
  const float d = max - min;
  return RandomFloat(d) + min;
}

u32 RandomInt(u32 n) {
  u32 mask = n;
  mask |= mask >> 1;
  mask |= mask >> 2;
  mask |= mask >> 4;
  mask |= mask >> 8;
  mask |= mask >> 16;
  u32 v;
  do {
    // The mask is n with every bit below its top one set, and draws above n are thrown away, which
    // keeps 0 to n, both included, equally likely. For n = 5 the mask is 7, and a 6 or 7 is drawn
    // again. The number of draws used therefore varies.
    v = Random() & mask;
  } while (v > n);
  return v;
}

}  // namespace vq
