// The Direct3D 8 stand-in's entry points as the built-in module "d3d8.dll".
#include "d3d8/d3d8.h"
#include "win32/modules.h"

namespace plat {
namespace {
const ModuleExport kD3D8Exports[] = {
    {"Direct3DCreate8", ExportOf(&Direct3DCreate8)},
};
}  // namespace

extern const BuiltinModule kD3D8Module = {"d3d8.dll", kD3D8Exports, sizeof kD3D8Exports / sizeof kD3D8Exports[0]};
}  // namespace plat
