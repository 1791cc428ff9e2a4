// The rasteriser's band workers: a pool of threads, started on first use, that draws the bands of
// rows of one draw call at a time.
#include <emmintrin.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "d3d8/internal.h"

namespace plat::d3d8impl {
namespace {

// Worker threads for banded rasterising, started on first use. Each band draws the whole call in
// order within its own rows, so bands never touch the same pixel and draw order holds in each.
// Thread t takes bands t, t + T, ... first, so the same rows stay in the same core's cache from
// one draw call to the next, then any band still free: a thread the system runs slowly holds up
// no more than a band, and helpers that wake late find nothing left and take no part.
class BandWorkers {
 public:
  ~BandWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Runs job(0 .. bands - 1) on up to `threads` threads, the calling one included, and returns when
  // all bands are done.
  void Run(int threads, int bands, const std::function<void(int)>& job) {
    while ((int)threads_.size() < threads - 1) {
      int index = (int)threads_.size() + 1;
      threads_.emplace_back([this, index] { Loop(index); });
    }
    bool sleeping;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if ((int)claims_.size() < bands) std::vector<std::atomic<uint64_t>>(bands).swap(claims_);
      job_ = &job;
      bands_ = bands;
      threads_used_ = threads;
      claimed_ = 0;
      generation_.store(generation_.load() + 1, std::memory_order_release);
      sleeping = sleepers_ > 0;
    }
    if (sleeping) wake_.notify_all();
    Work(0, job, bands, threads, generation_.load());
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return active_ == 0; });
    job_ = nullptr;
    bands_ = 0;
  }

 private:
  bool Claim(int band, uint64_t generation) {
    if (claims_[band].exchange(generation) == generation) return false;
    ++claimed_;
    return true;
  }

  void Work(int self, const std::function<void(int)>& job, int bands, int threads, uint64_t generation) {
    for (int k = self; k < bands; k += threads)
      if (Claim(k, generation)) job(k);
    for (int k = 0; k < bands && claimed_ < bands; ++k)
      if (Claim(k, generation)) job(k);
  }

  void Loop(int index) {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job;
      int bands, threads;
      // Draw calls come in quick succession within a frame: look out for the next one for a couple
      // of milliseconds before sleeping, since waking a sleeping thread costs more than a band.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
      for (int spin = 1; generation_.load(std::memory_order_acquire) == seen; ++spin) {
        _mm_pause();
        if (spin % 256 == 0 && std::chrono::steady_clock::now() > until) break;
      }
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        wake_.wait(lock, [&] { return stop_ || generation_.load() != seen; });
        --sleepers_;
        if (stop_) return;
        seen = generation_.load();
        if (!job_ || claimed_ >= bands_ || index >= threads_used_) continue;
        ++active_;
        job = job_;
        bands = bands_;
        threads = threads_used_;
      }
      Work(index, *job, bands, threads, seen);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--active_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  std::vector<std::atomic<uint64_t>> claims_;  // the generation each band was last claimed in
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<int> claimed_{0};
  int bands_ = 0, threads_used_ = 0, active_ = 0, sleepers_ = 0;
  std::atomic<uint64_t> generation_{0};
  bool stop_ = false;
};

}  // namespace

void RunBands(int threads, int bands, const std::function<void(int)>& job) {
  static BandWorkers workers;
  workers.Run(threads, bands, job);
}

}  // namespace plat::d3d8impl
