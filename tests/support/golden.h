// Golden frames: a crop of a presented frame kept as raw 0xAARRGGBB words (host order, row after
// row) in the suite's data folder. VQ_UPDATE_GOLDEN=1 in the environment writes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "d3d8/testing.h"

namespace vqtest {

// The w x h pixels of `frame` from (x, y); the crop must lie inside the frame.
plat::d3d8test::Frame Crop(const plat::d3d8test::Frame& frame, int x, int y, int w, int h);

// Whether `frame` equals the golden file, byte for byte. The frame is also written as a PNG to
// `png`, to look at; with VQ_UPDATE_GOLDEN set the golden file is (re)written first.
::testing::AssertionResult MatchesGolden(const plat::d3d8test::Frame& frame, const std::filesystem::path& golden,
                                         const std::filesystem::path& png);

}  // namespace vqtest
