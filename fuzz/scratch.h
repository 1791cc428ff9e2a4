// What the fuzz targets share: a scratch folder of the process's own, where each input is written as
// the file the game would open, and a headless engine device for the targets that need one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vq {
class cDevice;
}

namespace vqfuzz {

// Writes the input to `name` in the process's scratch folder and returns its full path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

// The full path of `name` in the scratch folder.
std::string ScratchPath(const char* name);

// A started device (window, Direct3D and audio headless, the log in the scratch folder), made once.
vq::cDevice* Device();

// Stops the target on a broken promise: the message to stderr, then an abort libFuzzer reports.
[[noreturn]] void Fail(const char* what);

}  // namespace vqfuzz

#define VQFUZZ_CHECK(cond) \
  do {                     \
    if (!(cond)) ::vqfuzz::Fail(#cond); \
  } while (0)
