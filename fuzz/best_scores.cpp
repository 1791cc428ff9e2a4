// hs.dat as a hostile file: its bytes in the per-user folder, read by the game's loader into the score
// table, then saved by the game and read back, which must give the same table and the same bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "best_scores.h"
#include "device.h"
#include "game.h"
#include "scratch.h"

namespace {

cGame& Game() {
  static cGame* game = new cGame(vqfuzz::Device());
  return *game;
}

// The user folder's hs.dat as a POSIX path (the scratch folder's name is plain ASCII; the device joins
// the application's folder with a backslash, as the kernel's file calls take it).
const std::string& FilePath() {
  static const std::string path = [] {
    std::string folder;
    for (const wchar_t* w = vqfuzz::Device()->GetWString(vq::DW_USER_FOLDER); *w; ++w) folder += *w == L'\\' ? '/' : static_cast<char>(*w);
    return folder + "/hs.dat";
  }();
  return path;
}

void Write(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) vqfuzz::Fail("cannot write hs.dat");
}

std::string Read() {
  std::string bytes;
  FILE* f = std::fopen(FilePath().c_str(), "rb");
  if (!f) return bytes;
  char buf[256];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

void SetDefaults(cHud& hud) {
  for (int row = 0; row < cHud::kBestRows; ++row) {
    hud.bestNames[row] = "UNKNOWN";
    hud.bestScores[row] = 1000 * (cHud::kBestRows - row);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cGame& game = Game();
  Write(data, size);

  // The reader takes the first 50 bytes as they are and zeroes the rest of its buffer.
  vq::u8 bytes[kBestScoreFileMax];
  const int count = ReadBestScoreFile(FilePath().c_str(), bytes);
  const size_t expected = size < (size_t)kBestScoreFileMax ? size : (size_t)kBestScoreFileMax;
  VQFUZZ_CHECK(count == (int)expected);
  VQFUZZ_CHECK(std::memcmp(bytes, data, expected) == 0);
  for (int i = count; i < kBestScoreFileMax; ++i) VQFUZZ_CHECK(bytes[i] == 0);

  SetDefaults(game.hud);
  game.LoadBestScores();
  std::string names[cHud::kBestRows];
  vq::i32 scores[cHud::kBestRows];
  for (int row = 0; row < cHud::kBestRows; ++row) {
    names[row] = game.hud.bestNames[row];
    scores[row] = game.hud.bestScores[row];
    VQFUZZ_CHECK(names[row].size() <= (size_t)kBestNameMax);
    VQFUZZ_CHECK(names[row].find('\0') == std::string::npos);
  }

  game.SaveBestScores();
  vq::u8 image[kBestScoreFileMax];
  const int length = WriteBestScores(names, scores, image);
  VQFUZZ_CHECK(length >= 15 && length <= 45);
  VQFUZZ_CHECK(Read() == std::string(reinterpret_cast<const char*>(image), (size_t)length));

  // Read back into a table that held something else, it is the same table.
  for (int row = 0; row < cHud::kBestRows; ++row) {
    game.hud.bestNames[row] = "X";
    game.hud.bestScores[row] = -7;
  }
  game.LoadBestScores();
  for (int row = 0; row < cHud::kBestRows; ++row) {
    VQFUZZ_CHECK(game.hud.bestNames[row] == names[row]);
    VQFUZZ_CHECK(game.hud.bestScores[row] == scores[row]);
  }
  return 0;
}
