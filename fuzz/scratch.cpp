// The fuzz targets' scratch folder and headless device (see scratch.h).
#include "scratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "device.h"
#include "log.h"
#include "win32/testing.h"

namespace vqfuzz {

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path f = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("vq-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    // Removed at a normal exit; a crash leaves it, so scripts/fuzz points TMPDIR at a folder it removes.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return f;
  }();
  return folder;
}

}  // namespace

std::string ScratchPath(const char* name) { return (Folder() / name).string(); }

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = ScratchPath(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot write the input file");
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Fail("cannot write the input file");
  if (std::fclose(f) != 0) Fail("cannot write the input file");
  return path;
}

vq::cDevice* Device() {
  static vq::cDevice* device = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path docs = Folder() / "docs";
    std::filesystem::create_directories(docs);
    plat::SetDocumentsFolder(docs.wstring().c_str());
    static int anchor;
    auto* d = static_cast<vq::cDevice*>(vq::CreateDevice(reinterpret_cast<HINSTANCE>(&anchor)));
    if (!d) Fail("no device");
    d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
    if (!d->Init()) Fail("the device does not start");
    vq::LogClose();  // every refused file adds a line: millions of runs would fill the disk
    return d;
  }();
  return device;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vqfuzz
