// The stand-ins' reset and the per-test output folder.
#include "support/standins.h"

#include <gtest/gtest.h>

#include <string>

#include "bass/testing.h"
#include "d3d8/testing.h"
#include "d3dx8/testing.h"
#include "win32/testing.h"

namespace vqtest {

void ResetStandIns() {
  plat::ResetAll();
  plat::d3d8test::ResetAll();
  plat::d3dx8test::ResetAll();
  plat::bass::Reset();
}

std::filesystem::path MakeTestFolder(const std::filesystem::path& root) {
  // Null outside a running test, so call this from a test body or SetUp, not from static set-up.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A parameterised test has slashes in its names, as in "EachFile/DataFault", which makes nested
  // folders; hence create_directories below.
  const std::filesystem::path folder = root / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace vqtest
