// The best-score file's byte image and its read and replace.
#include "best_scores.h"

#include <cstring>

#include "win32/kernel.h"

// Converts the score table to and from a packed byte image and moves that image between memory and
// disk. Parsing and building touch only buffers, while the two file functions know nothing of the
// records, so a load reads the file and then parses the returned count, and a save builds the
// image and then writes its length.
int ReadBestScores(const vq::u8* bytes, int count, std::string names[kBestScoreRows],
                   vq::i32 scores[kBestScoreRows]) {
  int pos = 0;
  for (int row = 0; row < kBestScoreRows; ++row) {
    int end = pos;
    while (end < count && bytes[end] != 0) ++end;
    if (end >= count || count - (end + 1) < 4) return row;  // the name's 0 or the score is missing
    const vq::u8* s = bytes + end + 1;
    int length = end - pos < kBestNameMax ? end - pos : kBestNameMax;
    names[row].assign(reinterpret_cast<const char*>(bytes + pos), (size_t)length);
    scores[row] = (vq::i32)((vq::u32)s[0] | (vq::u32)s[1] << 8 | (vq::u32)s[2] << 16 | (vq::u32)s[3] << 24);
    // Skips the whole name, its 0 and four score bytes, even when the name was cut. "ABC" at 0 has
    // its 0 at 3 and its score at 4 to 7, so the next row starts at 8.
    pos = end + 5;
  }
  return kBestScoreRows;
}

int WriteBestScores(const std::string names[kBestScoreRows], const vq::i32 scores[kBestScoreRows], vq::u8* bytes) {
  int pos = 0;
  for (int row = 0; row < kBestScoreRows; ++row) {
    size_t length = strnlen(names[row].c_str(), kBestNameMax);
    memcpy(bytes + pos, names[row].data(), length);
    pos += (int)length;
    bytes[pos++] = 0;
    // Unsigned shifts keep negative scores well defined; 1000 is stored as E8 03 00 00.
    vq::u32 score = (vq::u32)scores[row];
    for (int i = 0; i < 4; ++i) bytes[pos++] = (vq::u8)(score >> (8 * i));
  }
  return pos;
}

int ReadBestScoreFile(const char* name, vq::u8 buffer[kBestScoreFileMax]) {
  memset(buffer, 0, kBestScoreFileMax);
  HANDLE file = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD count = 0;
  BOOL ok = ReadFile(file, buffer, kBestScoreFileMax, &count, nullptr);
  CloseHandle(file);
  if (!ok || count > (DWORD)kBestScoreFileMax) return 0;
  return (int)count;
}

bool WriteBestScoreFile(const char* name, const vq::u8* bytes, int length) {
  const std::string temporary = std::string(name) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes, (DWORD)length, &written, nullptr) && written == (DWORD)length;
  ok = ok && FlushFileBuffers(file);
  // CloseHandle stands first so that the handle is closed even after a failed write, and before
  // the rename, which the open unshared handle would block.
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExA(temporary.c_str(), name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(temporary.c_str());
  return ok;
}
