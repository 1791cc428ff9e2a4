// Tracker modules through libopenmpt: the whole file is read into memory and rendered as stereo float
// frames at the requested rate; its order count, position and amplification are reachable as well.
#include <libopenmpt/libopenmpt.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "bass/internal.h"

namespace plat::bass {
namespace {

// A missing or unrecognised type string falls back to MOD. The library allocates the string, so it
// goes back through openmpt_free_string.
DWORD CtypeOf(openmpt_module* mod) {
  const char* type = openmpt_module_get_metadata(mod, "type");
  DWORD ctype = BASS_CTYPE_MUSIC_MOD;
  if (type) {
    if (strcmp(type, "mtm") == 0) ctype = BASS_CTYPE_MUSIC_MTM;
    else if (strcmp(type, "s3m") == 0) ctype = BASS_CTYPE_MUSIC_S3M;
    else if (strcmp(type, "xm") == 0) ctype = BASS_CTYPE_MUSIC_XM;
    else if (strcmp(type, "it") == 0) ctype = BASS_CTYPE_MUSIC_IT;
    openmpt_free_string(type);
  }
  return ctype;
}

// Owns the module handle. A libopenmpt module must not be used from two threads at once, so calls
// need serialising; stream.cpp holds decodeLock around Read and Seek.
class OpenmptDecoder : public ModuleDecoder {
 public:
  OpenmptDecoder(openmpt_module* mod, DWORD r, DWORD flags) : mod_(mod) {
    rate = r;
    chans = 2;
    ctype = CtypeOf(mod);
    // Truncated to whole frames: 12.5 s at 44100 Hz gives 551250. SeekStream takes this as its
    // bound until a full pass has set loopLength.
    length = (QWORD)(openmpt_module_get_duration_seconds(mod) * r);
    openmpt_module_set_repeat_count(mod, 0);  // the stream loops by seeking back to the start
    // Without ramping flags the module plays with hard volume changes.
    int ramping = (flags & (BASS_MUSIC_RAMP | BASS_MUSIC_RAMPS)) ? -1 : 0;
    // -1 selects the library's own ramping, 0 turns it off.
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, ramping);
  }
  ~OpenmptDecoder() override { openmpt_module_destroy(mod_); }

  // Counts are in frames of two floats, hence got * 2. The end of the song gives 0, which Fill
  // answers by looping or setting eof; no negative value is returned.
  long Read(float* out, long frames) override {
    size_t got = openmpt_module_read_interleaved_float_stereo(mod_, (int32_t)rate, (size_t)frames, out);
    Sanitize(out, got * 2);
    return (long)got;
  }
  // Frames become seconds, so 66150 at 44100 Hz is 1.5. Range checking is left to the caller, as
  // this reports success for any frame.
  bool Seek(QWORD frame) override {
    openmpt_module_set_position_seconds(mod_, (double)frame / rate);
    return true;
  }

  DWORD Orders() override { return (DWORD)openmpt_module_get_num_orders(mod_); }
  // Order in the low word, row in the high word: order 3, row 16 gives 0x00100003. It follows the
  // decoding position, which runs ahead of the mixer.
  DWORD OrderPosition() override {
    DWORD order = (DWORD)openmpt_module_get_current_order(mod_);
    DWORD row = (DWORD)openmpt_module_get_current_row(mod_);
    return (order & 0xFFFF) | (row << 16);
  }
  // Values run from 0 to 100, and a field changes only once the library has accepted the setting,
  // so GetAttribute reports what is in effect.
  bool SetAttribute(DWORD attrib, DWORD value) override {
    if (value > 100) return false;
    if (attrib == BASS_MUSIC_ATTRIB_AMPLIFY) {
      // 50 is unity gain; the library works in millibel.
      int mb = value == 0 ? -10000 : (int)std::lround(2000.0 * std::log10(value / 50.0));
      if (!openmpt_module_set_render_param(mod_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, mb)) return false;
      amplify_ = value;
      return true;
    }
    if (attrib == BASS_MUSIC_ATTRIB_PANSEP) {
      // Doubled to percent: 50 becomes 100, the library's normal separation.
      if (!openmpt_module_set_render_param(mod_, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, (int32_t)value * 2))
        return false;
      pansep_ = value;
      return true;
    }
    return false;
  }
  DWORD GetAttribute(DWORD attrib) override {
    switch (attrib) {
      case BASS_MUSIC_ATTRIB_AMPLIFY: return amplify_;
      case BASS_MUSIC_ATTRIB_PANSEP: return pansep_;
      case BASS_MUSIC_ATTRIB_BPM: return (DWORD)std::lround(openmpt_module_get_current_tempo(mod_));
      case BASS_MUSIC_ATTRIB_SPEED: return (DWORD)openmpt_module_get_current_speed(mod_);
      default: return 0xFFFFFFFF;
    }
  }

 private:
  openmpt_module* mod_;
  // Both match the library's defaults, so the constructor need not set them.
  DWORD amplify_ = 50, pansep_ = 50;
};

}  // namespace

std::unique_ptr<ModuleDecoder> OpenModule(std::unique_ptr<ByteSource> bytes, DWORD rate, DWORD flags) {
  if (!bytes || rate < 1 || rate > kMaxSourceRate) return nullptr;
  int64_t size = bytes->Size();
  if (size <= 0 || size > INT_MAX) return nullptr;
  std::vector<unsigned char> data((size_t)size);
  if (bytes->Read(data.data(), data.size()) != data.size()) return nullptr;
  // The library keeps no reference to the input once the module exists, so data may go out of
  // scope on return.
  openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent,
                                                           nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                           nullptr, nullptr);
  if (!mod) return nullptr;
  return std::make_unique<OpenmptDecoder>(mod, rate, flags);
}

}  // namespace plat::bass
