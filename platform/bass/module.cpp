// The audio-library stand-in's entry points as the built-in module "bass.dll".
#include "win32/modules.h"

namespace plat {
// Filled in as the stand-in's entry points are written.
const BuiltinModule kBassModule = {"bass.dll", nullptr, 0};
}  // namespace plat
