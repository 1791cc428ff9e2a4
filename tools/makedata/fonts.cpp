// Installs the game's two fonts, free DejaVu faces found at build time, with their licence.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "makedata.h"

namespace md {

namespace {

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + from);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + from);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + to);
}

}  // namespace

std::vector<std::string> InstallFonts(const std::string& gfxDir) {
  // The 25-pixel font must be narrow enough for the game's widest line; the 15-pixel one reads best bold.
  const std::vector<std::string> files = {gfxDir + "/font.ttf", gfxDir + "/mini.ttf", gfxDir + "/DejaVu-LICENSE.txt"};
  CopyFile(VQ_FONT_FILE, files[0]);
  CopyFile(VQ_MINI_FILE, files[1]);
  CopyFile(VQ_FONT_LICENCE, files[2]);
  return files;
}

}  // namespace md
