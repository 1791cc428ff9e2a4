// Golden frames: crops of a presented frame compared byte for byte with the suite's files.
#include "support/golden.h"

#include <cstdlib>
#include <string>

#include "support/files.h"

namespace vqtest {

plat::d3d8test::Frame Crop(const plat::d3d8test::Frame& frame, int x, int y, int w, int h) {
  plat::d3d8test::Frame crop;
  crop.width = w;
  crop.height = h;
  crop.pixels.reserve(static_cast<size_t>(w) * h);
  // Row after row, so pixel (col, row) lands at index (row - y) * w + (col - x), the order golden
  // files are kept in.
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) crop.pixels.push_back(frame.At(col, row));
  return crop;
}

::testing::AssertionResult MatchesGolden(const plat::d3d8test::Frame& frame, const std::filesystem::path& golden,
                                         const std::filesystem::path& png) {
  const std::string bytes(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * 4);
  // Written before any return, so that the picture is there to look at whichever way the
  // comparison ends.
  plat::d3d8test::WritePng(frame, png.string());
  // Any value of the variable counts, even 0. A file just written is read back and compared below
  // like any other.
  if (std::getenv("VQ_UPDATE_GOLDEN") && !WriteFile(golden, bytes))
    return ::testing::AssertionFailure() << "cannot write " << golden;
  if (!std::filesystem::exists(golden))
    return ::testing::AssertionFailure() << "no golden frame " << golden << "; run once with VQ_UPDATE_GOLDEN=1";
  if (ReadFile(golden) != bytes) return ::testing::AssertionFailure() << "frame differs from " << golden << "; see " << png;
  return ::testing::AssertionSuccess();
}

}  // namespace vqtest
