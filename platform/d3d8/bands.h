// The rasteriser's band workers (bands.cpp): a pool of threads, started on first use, that runs the
// bands of one job at a time, the calling thread taking part.
#pragma once

#include <functional>

namespace plat::d3d8impl {

// Runs job(0 .. bands - 1) on up to `threads` threads, the calling one included, and returns when
// every band is done. Each band is run exactly once.
void RunBands(int threads, int bands, const std::function<void(int)>& job);

}  // namespace plat::d3d8impl
