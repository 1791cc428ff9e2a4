// hs.dat as a hostile file: its bytes through the game's reader into the score table, then saved and
// read back, which must give the same table and the same bytes.
#include <cstring>
#include <string>

#include "best_scores.h"
#include "hud.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vqfuzz::WriteInput("hs.dat", data, size);
  vq::u8 bytes[kBestScoreFileMax];
  const int count = ReadBestScoreFile(path.c_str(), bytes);
  const size_t expected = size < (size_t)kBestScoreFileMax ? size : (size_t)kBestScoreFileMax;
  VQFUZZ_CHECK(count == (int)expected);
  VQFUZZ_CHECK(std::memcmp(bytes, data, expected) == 0);
  for (int i = count; i < kBestScoreFileMax; ++i) VQFUZZ_CHECK(bytes[i] == 0);

  cHud hud;
  for (int row = 0; row < cHud::kBestRows; ++row) {
    hud.bestNames[row] = "UNKNOWN";
    hud.bestScores[row] = 1000 * (cHud::kBestRows - row);
  }
  const int rows = hud.ReadBestScores(bytes, count);
  VQFUZZ_CHECK(rows >= 0 && rows <= cHud::kBestRows);
  for (int row = 0; row < cHud::kBestRows; ++row) {
    VQFUZZ_CHECK(hud.bestNames[row].size() <= (size_t)kBestNameMax);
    VQFUZZ_CHECK(hud.bestNames[row].find('\0') == std::string::npos);
  }

  vq::u8 image[kBestScoreFileMax];
  std::memset(image, 0xAB, sizeof image);
  const int length = hud.WriteBestScores(image);
  VQFUZZ_CHECK(length >= 15 && length <= 45);
  VQFUZZ_CHECK(WriteBestScoreFile(path.c_str(), image, length));

  vq::u8 reread[kBestScoreFileMax];
  VQFUZZ_CHECK(ReadBestScoreFile(path.c_str(), reread) == length);
  VQFUZZ_CHECK(std::memcmp(reread, image, (size_t)length) == 0);

  cHud again;
  VQFUZZ_CHECK(again.ReadBestScores(reread, length) == cHud::kBestRows);
  for (int row = 0; row < cHud::kBestRows; ++row) {
    VQFUZZ_CHECK(again.bestNames[row] == hud.bestNames[row]);
    VQFUZZ_CHECK(again.bestScores[row] == hud.bestScores[row]);
  }
  vq::u8 second[kBestScoreFileMax];
  VQFUZZ_CHECK(again.WriteBestScores(second) == length);
  VQFUZZ_CHECK(std::memcmp(second, image, (size_t)length) == 0);
  return 0;
}
