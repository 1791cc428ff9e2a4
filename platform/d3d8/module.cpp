// The Direct3D 8 stand-in's entry points as the built-in module "d3d8.dll".
#include "win32/modules.h"

namespace plat {
// Filled in as the stand-in's entry points are written.
const BuiltinModule kD3D8Module = {"d3d8.dll", nullptr, 0};
}  // namespace plat
