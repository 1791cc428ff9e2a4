// The data-file generator's entry. `makedata <folder> [<list>]` writes the game's images and fonts into
// <folder>/gfx and its sound effects and music into <folder>/sfx, running the independent files on
// several threads. Every file depends only on fixed seeds, so each run gives the same bytes. Once all
// are written, <list> receives their paths within <folder>, one a line: the one list of the data files,
// which the build and the tests read.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "makedata.h"

namespace {

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("cannot create " + path);
}

struct Job {
  std::string name;
  std::function<std::vector<std::string>()> run;  // returns the files it wrote
};

std::vector<Job> Jobs(const std::string& gfx, const std::string& sfx) {
  std::vector<Job> jobs;
  // The music layers take longest, so they start first.
  for (int layer = 1; layer <= 3; ++layer) {
    const std::string path = sfx + "/tex" + std::to_string(layer) + ".ogg";
    jobs.push_back({path, [=] {
                      md::WriteOgg(path, md::RenderMusic(layer), 0.4f, 0x4D4B0100u + layer);
                      return std::vector<std::string>{path};
                    }});
  }
  const struct {
    const char* file;
    md::Image (*draw)();
  } images[] = {
      {"logokmw.png", md::DrawLogo}, {"gubb.png", md::DrawGubb},   {"clouds.png", md::DrawClouds},
      {"line.png", md::DrawLine},    {"line2.png", md::DrawLine2}, {"fx.png", md::DrawFx},
      {"grass.png", md::DrawGrass},  {"stone.png", md::DrawStone}, {"logogame_bg.png", md::DrawSpire},
      {"logogame_name.png", md::DrawTitle},
  };
  for (const auto& image : images) {
    const std::string path = gfx + "/" + image.file;
    auto draw = image.draw;
    jobs.push_back({path, [=] {
                      md::WritePng(path, draw());
                      return std::vector<std::string>{path};
                    }});
  }
  std::uint32_t serial = 0x4D4B0000u;
  for (const md::Effect& effect : md::Effects()) {
    const std::string path = sfx + "/" + effect.name + ".ogg";
    auto make = effect.make;
    const std::uint32_t s = ++serial;
    jobs.push_back({path, [=] {
                      md::WriteOgg(path, make(), 0.5f, s);
                      return std::vector<std::string>{path};
                    }});
  }
  jobs.push_back({gfx + " fonts", [=] { return md::InstallFonts(gfx); }});
  return jobs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: makedata <output folder> [<list of the files written>]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::string list = argc == 3 ? argv[2] : "";
  if (!list.empty()) std::remove(list.c_str());  // a list is only there after a run that wrote every file
  const std::string gfx = root + "/gfx", sfx = root + "/sfx";
  try {
    MakeFolder(root);
    MakeFolder(gfx);
    MakeFolder(sfx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "makedata: %s\n", e.what());
    return 1;
  }
  const std::vector<Job> jobs = Jobs(gfx, sfx);
  std::atomic<size_t> next{0};
  std::mutex errorLock;
  std::vector<std::string> errors;
  std::vector<std::vector<std::string>> written(jobs.size());
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      try {
        written[i] = jobs[i].run();
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(errorLock);
        errors.push_back(jobs[i].name + ": " + e.what());
      }
    }
  };
  const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  std::sort(errors.begin(), errors.end());
  for (const std::string& e : errors) std::fprintf(stderr, "makedata: %s\n", e.c_str());
  if (!errors.empty()) return 1;
  if (!list.empty()) {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    for (const std::vector<std::string>& files : written)
      for (const std::string& file : files) out << file.substr(root.size() + 1) << "\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "makedata: cannot write %s\n", list.c_str());
      return 1;
    }
  }
  return 0;
}
