// The fixture most suites start from: fresh stand-ins before and after each test, the test's own
// output folder (emptied), and the current directory put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/standins.h"

namespace vqtest {

// Kept in the header: VQ_TEST_OUT_DIR is the including suite's own output folder.
class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStandIns();
    savedDirectory = std::filesystem::current_path();
    folder = MakeTestFolder(VQ_TEST_OUT_DIR);
  }

  void TearDown() override {
    std::filesystem::current_path(savedDirectory);
    ResetStandIns();
  }

  std::filesystem::path folder;  // VQ_TEST_OUT_DIR/<suite>.<test>
  std::filesystem::path savedDirectory;
};

}  // namespace vqtest
