// The Direct3D stand-in's test controls: adapter overrides, fault counters, the call journal, the
// captured frame and PNG dumps. The device-state hooks (lost, current device, back buffer) live with
// the device in device.cpp.
#include "d3d8/testing.h"

#include <png.h>

#include <cstdio>

#include "d3d8/internal.h"

namespace plat::d3d8test {
namespace {

// A planned failure, used up one call at a time by ShouldFail. With {2, 1} two calls succeed, the
// third fails and later ones succeed again. A negative count never runs down, so it fails every
// call after the skipped ones until it is replaced.
struct FaultCounter {
  int skip = 0;
  int count = 0;
};

// ResetAll assigns a fresh Controls, so these initialisers are the defaults tests return to. A new
// field needs its default here.
struct Controls {
  bool createFails = false;
  bool identifierFails = false;
  DWORD createDeviceFailMask = 0;
  bool desktopModeFails = false;
  bool desktopOverridden = false;
  D3DDISPLAYMODE desktop{};
  bool modesOverridden = false;
  std::vector<D3DDISPLAYMODE> modes;
  // Indexed by the enum value and sized from kDraw, which must stay the last enumerator: one added
  // after it would index past the end.
  FaultCounter faults[(int)Fault::kDraw + 1];
  int rasterThreads = 1;
  bool simd = true;
  bool presentsSkipped = false;
  bool journalOn = false;
  std::vector<Call> journal;
  Frame presented;
  int presentCount = 0;
  D3DPRESENT_PARAMETERS presentParameters{};
};

Controls& State() {
  static Controls controls;
  return controls;
}

}  // namespace

Frame LastPresented() { return State().presented; }
int PresentCount() { return State().presentCount; }
D3DPRESENT_PARAMETERS LastPresentParameters() { return State().presentParameters; }

void SetDesktopMode(const D3DDISPLAYMODE& mode) {
  State().desktopOverridden = true;
  State().desktop = mode;
}
void FailDesktopMode(bool fail) { State().desktopModeFails = fail; }
void SetModes(const std::vector<D3DDISPLAYMODE>& modes) {
  State().modesOverridden = true;
  State().modes = modes;
}
void FailCreate(bool fail) { State().createFails = fail; }
void FailIdentifier(bool fail) { State().identifierFails = fail; }
void FailCreateDevice(DWORD behaviourMask) { State().createDeviceFailMask = behaviourMask; }
// Replaces both numbers, dropping what was left of an earlier plan for the same fault; a count of
// 0 cancels it.
void FailCalls(Fault fault, int skip, int count) { State().faults[(int)fault] = {skip, count}; }
void SetRasterThreads(int threads) { State().rasterThreads = threads < 1 ? 1 : threads; }
void UseSimd(bool on) { State().simd = on; }
void SkipPresents(bool skip) { State().presentsSkipped = skip; }

int LiveTextures() { return d3d8impl::gLiveTextures.load(); }
int LiveBuffers() { return d3d8impl::gLiveBuffers.load(); }
int LiveDevices() { return d3d8impl::gLiveDevices.load(); }

void EnableJournal(bool on) { State().journalOn = on; }
// A reference to the live list, not a snapshot: later records and ClearJournal change it and can
// invalidate iterators into it.
const std::vector<Call>& Journal() { return State().journal; }
void ClearJournal() { State().journal.clear(); }

std::string Describe(const Call& call) {
  std::string text = call.method + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(call.args[i]);
  }
  return text + ")";
}

// The lost state is not part of Controls, so it needs its own call.
void ResetAll() {
  State() = Controls();
  SetResettable();
}

bool WritePng(const Frame& frame, const std::string& path) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Allocated before setjmp, so a libpng error jumping back does not skip the vector's destructor.
  std::vector<png_byte> row((size_t)frame.width * 4);
  bool ok = png && info;
  // With no error handler given, libpng reports an error by jumping back here with a non-zero
  // value, which skips the writing and goes on to the clean-up below.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  else if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        uint32_t p = frame.At(x, y);
        // PNG wants R, G, B, A bytes: 0x80FF4020 becomes FF 40 20 80.
        row[x * 4 + 0] = (png_byte)(p >> 16);
        row[x * 4 + 1] = (png_byte)(p >> 8);
        row[x * 4 + 2] = (png_byte)p;
        row[x * 4 + 3] = (png_byte)(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so that the file is closed even after an error, and a failed final flush
  // also returns false.
  return std::fclose(file) == 0 && ok;
}

}  // namespace plat::d3d8test

namespace plat::d3d8impl {

using d3d8test::State;

// Each call uses up one step of the plan, so ask exactly once per attempted operation.
bool ShouldFail(d3d8test::Fault fault) {
  auto& f = State().faults[(int)fault];
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  if (f.count == 0) return false;
  if (f.count > 0) --f.count;
  return true;
}

bool CreateFails() { return State().createFails; }
bool IdentifierFails() { return State().identifierFails; }
bool CreateDeviceFails(DWORD behaviourFlag) { return (State().createDeviceFailMask & behaviourFlag) != 0; }
bool DesktopModeFails() { return State().desktopModeFails; }
int RasterThreads() { return State().rasterThreads; }
bool SimdAllowed() { return State().simd; }
bool PresentsSkipped() { return State().presentsSkipped; }

// Without an override the returned mode is all zeros, so check the flag before using it.
D3DDISPLAYMODE DesktopModeOverride(bool* overridden) {
  *overridden = State().desktopOverridden;
  return State().desktop;
}

// Leaves the caller's list alone without an override; an empty override list still counts and
// empties it.
bool ModesOverride(std::vector<D3DDISPLAYMODE>* modes) {
  if (State().modesOverridden) *modes = State().modes;
  return State().modesOverridden;
}

void NotePresented(const d3d8test::Frame& frame) {
  State().presented = frame;
  ++State().presentCount;
}

void NotePresentParameters(const D3DPRESENT_PARAMETERS& params) { State().presentParameters = params; }

bool JournalOn() { return State().journalOn; }

// Appends whatever the journal switch says; JournalOn is the check for that. The arguments are
// copied because an initializer_list's array does not outlive the call.
void Record(const char* method, std::initializer_list<uint64_t> args, HRESULT result) {
  State().journal.push_back(d3d8test::Call{method, std::vector<uint64_t>(args), result});
}

}  // namespace plat::d3d8impl
