// The stand-ins' test state and each test's own output folder, for fixtures that cannot derive
// from vqtest::StandInTest.
#pragma once

#include <filesystem>

namespace vqtest {

// Every stand-in back to a fresh process: the Win32 services, Direct3D, the texture loader, audio.
void ResetStandIns();

// `root`/<suite>.<test> for the running test, emptied and created.
std::filesystem::path MakeTestFolder(const std::filesystem::path& root);

}  // namespace vqtest
