// Whole-file reads and writes for tests.
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vqtest {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that failed to open inserts no characters, just like an empty one; that sets only the
  // failbit of `s`, so str() still returns an empty string.
  s << in.rdbuf();
  return s.str();
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // After a failed open this write does nothing, and the stream state returned below covers both
  // steps.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace vqtest
