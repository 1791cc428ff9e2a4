// For suites that link the game: its registry on a headless engine with all 30 data files loaded.
#pragma once

#include <filesystem>

#include "resources.h"
#include "support/headless.h"

namespace vqtest {

// Sets g_resources to the game's registry on the engine's device and loads every record from the
// generated data files (VQ_GAME_DATA_DIR, which becomes the current directory). The engine deletes
// the registry at Stop, before the device. False unless all 30 loaded.
inline bool LoadGameData(HeadlessEngine& engine, const std::filesystem::path& dataFolder = VQ_GAME_DATA_DIR) {
  std::filesystem::current_path(dataFolder);
  g_resources = CreateResources(engine.Device());
  engine.AtStop([] {
    delete g_resources;
    g_resources = nullptr;
  });
  while (g_resources->GetLoadedCount() < g_resources->GetCount()) g_resources->LoadNext();
  return g_resources->GetLoadedCount() == 30;
}

}  // namespace vqtest
