// The test program's operator new, which records the largest single request: the loader's image
// buffers come from it. Kept apart from the tests so the compiler sees new and delete only as calls.
#include <atomic>
#include <cstdlib>
#include <new>

std::atomic<size_t> g_largestNew{0};

void* operator new(size_t size) {
  size_t seen = g_largestNew.load();
  while (size > seen && !g_largestNew.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
