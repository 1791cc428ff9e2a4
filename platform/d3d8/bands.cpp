// The rasteriser's band workers: a pool of threads, started on first use, that runs one job's bands
// at a time (a frame's vertices in chunks, then its bands of rows).
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "d3d8/bands.h"

namespace plat::d3d8impl {
namespace {

// Worker threads for banded rasterising, started on first use. Each band of rows draws the frame's
// calls in order within its own rows, so bands never touch the same pixel and draw order holds in
// each. Thread t takes bands t, t + T, ... first, so the same rows stay in the same core's cache from
// one frame to the next, then any band still free: a thread the system runs slowly holds up no more
// than a band, and helpers that wake late find nothing left and take no part.
//
// Handing a job over takes no lock: the job is written, then published with its generation; helpers
// spinning between jobs see it at once. Only helpers that have gone to sleep need the mutex and a
// wake-up.
class BandWorkers {
 public:
  static constexpr int kMaxBands = 1024;

  ~BandWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Runs job(0 .. bands - 1) on up to `threads` threads, the calling one included, and returns when
  // all bands are done.
  void Run(int threads, int bands, const std::function<void(int)>& job) {
    bands = std::min(bands, kMaxBands);
    while ((int)threads_.size() < threads - 1) {
      int index = (int)threads_.size() + 1;
      threads_.emplace_back([this, index] { Loop(index); });
    }
    // Generations are even; odd while the job is written, so that a helper can tell a job read whole
    // from one read while the next was written over it.
    const uint64_t generation = generation_.load() + 2;
    generation_.store(generation - 1);
    job_.store(&job, std::memory_order_relaxed);
    bands_.store(bands, std::memory_order_relaxed);
    threads_used_.store(threads, std::memory_order_relaxed);
    claimed_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    generation_.store(generation);
    if (sleepers_.load() > 0) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      wake_.notify_all();
    }
    Work(0, job, bands, threads, generation);
    WaitUntil([this, bands] { return done_.load(std::memory_order_acquire) == bands; });
  }

 private:
  // Spins briefly, then yields: the bands left are short.
  template <typename Done>
  static void WaitUntil(Done done) {
    for (int spin = 0; !done(); ++spin) {
      if (spin < 4096) _mm_pause();
      else std::this_thread::yield();
    }
  }

  // Generations only grow, so a helper that read an earlier call's generation (it woke late, and
  // the call may since have been replaced) can claim nothing.
  bool Claim(int band, uint64_t generation) {
    uint64_t last = claims_[band].load();
    while (last < generation)
      if (claims_[band].compare_exchange_weak(last, generation)) {
        claimed_.fetch_add(1);
        return true;
      }
    return false;
  }

  void Work(int self, const std::function<void(int)>& job, int bands, int threads, uint64_t generation) {
    auto run = [&](int k) {
      job(k);
      done_.fetch_add(1, std::memory_order_release);
    };
    for (int k = self; k < bands; k += threads)
      if (Claim(k, generation)) run(k);
    for (int k = 0; k < bands && claimed_.load() < bands; ++k)
      if (Claim(k, generation)) run(k);
  }

  void Loop(int index) {
    uint64_t seen = 0;
    for (;;) {
      // Hand-overs come twice a frame (the transform, then the bands), or in quick succession when a
      // frame is read while drawn: look out for the next one for a millisecond, longer than a busy
      // frame's work between them, then sleep. Waking sleepers costs the calling thread a system
      // call and a cross-core interrupt each (tens of microseconds for all of them on a virtual
      // machine), and they start late.
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1000);
      for (int spin = 1; generation_.load() == seen && !stop_.load(); ++spin) {
        _mm_pause();
        if (spin % 256 == 0 && std::chrono::steady_clock::now() > until) break;
      }
      if (generation_.load() == seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return stop_.load() || generation_.load() != seen; });
        sleepers_.fetch_sub(1);
      }
      if (stop_.load()) return;
      // The job as published with this generation, read whole: a job read while the next one was
      // written (its generation moved meanwhile) is read again, as its bands and its count could
      // belong to different jobs. Once read whole, a job that has since finished has all its bands
      // claimed, so the helper claims none.
      const uint64_t generation = generation_.load();
      if (generation & 1) continue;
      const std::function<void(int)>* job = job_.load(std::memory_order_relaxed);
      int bands = bands_.load(std::memory_order_relaxed), threads = threads_used_.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (generation_.load(std::memory_order_relaxed) != generation) continue;
      seen = generation;
      if (job && index < threads && claimed_.load() < bands) Work(index, *job, bands, threads, generation);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::thread> threads_;
  std::atomic<uint64_t> claims_[kMaxBands] = {};  // the generation each band was last claimed in
  std::atomic<const std::function<void(int)>*> job_{nullptr};
  std::atomic<int> bands_{0}, threads_used_{0}, claimed_{0}, done_{0}, sleepers_{0};
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace

void RunBands(int threads, int bands, const std::function<void(int)>& job) {
  static BandWorkers workers;
  workers.Run(threads, bands, job);
}

}  // namespace plat::d3d8impl
