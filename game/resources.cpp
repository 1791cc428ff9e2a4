// The resource registry: the 30 registrations, loading one record per call, lookups and release.
#include "resources.h"

// Null until it is assigned elsewhere: CreateResources only returns the registry. cPillField::Load
// dereferences this pointer unchecked, so it must be set first.
cResourceManager* g_resources = nullptr;

namespace {

// Searches with find, so asking for an unknown name adds no entry. A null name, an unregistered
// name and a record not loaded yet all give null.
template <typename T>
T* Find(const std::map<std::string, T*>& map, const char* name) {
  if (!name) return nullptr;
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

// Null entries are skipped. The released pointers stay in the map, so it must not be searched
// afterwards.
template <typename T>
void ReleaseAll(std::map<std::string, T*>& map) {
  for (auto& entry : map)
    if (entry.second) entry.second->Release();
}

}  // namespace

cResourceManager::cResourceManager(vq::iDevice* dev) : device(dev) {}

cResourceManager::~cResourceManager() {
  ReleaseAll(images);
  ReleaseAll(music);
  ReleaseAll(sounds);
  ReleaseAll(fonts);
  // The maps themselves go in reverse order of declaration: fonts, sounds, music, images.
}

void cResourceManager::AddResource(eResourceType type, const char* name, const char* path) {
  if (count >= kMaxRecords) return;  // the registry holds 100 records; more would run past them
  sResourceInfo& r = records[count];
  r.type = type;
  // The record keeps its own copy of the text; CreateResources depends on this, as its "sfx/"
  // paths are temporaries that die with the call.
  r.name = name ? name : "";
  r.path = path ? path : "";
  ++count;
}

void cResourceManager::AddFont(const char* name, const char* path, int pixelSize, int first, int last) {
  // AddResource returns silently when full; without this check the lines below would then write
  // the font's values into the last existing record.
  if (count >= kMaxRecords) return;
  AddResource(RESOURCE_FONT, name, path);
  sResourceInfo& r = records[count - 1];
  r.pixelSize = pixelSize;
  r.firstChar = first;
  r.lastChar = last;
}

// Loads in order of registration and does nothing once every record is done.
void cResourceManager::LoadNext() {
  if (loaded >= count) return;
  const sResourceInfo& r = records[loaded];
  const char* path = r.path.c_str();
  switch (r.type) {
    case RESOURCE_IMAGE:
      images[r.name] = device->LoadImageFromFile(path);
      break;
    case RESOURCE_FONT: {
      // The range is counted in 8 bits, so 256 characters give an empty list.
      vq::u8 number = (vq::u8)(r.lastChar - r.firstChar + 1);
      vq::u8 chars[256];
      // For the fonts registered below, 33 to 90 gives 58 codes, '!' through 'Z'.
      for (int i = 0; i < number; ++i) chars[i] = (vq::u8)(r.firstChar + i);
      fonts[r.name] = device->CreateTTFFromFile(path, r.pixelSize, chars, number);
      break;
    }
    case RESOURCE_MUSIC:
      music[r.name] = device->LoadStream(path);
      break;
    case RESOURCE_SOUND:
      sounds[r.name] = device->LoadSound(path);
      break;
    default:
      break;
  }
  // Moves on whatever the device returned, so a record is never tried twice.
  ++loaded;
}

vq::iImage* cResourceManager::GetImage(const char* name) const { return Find(images, name); }
vq::iMusic* cResourceManager::GetMusic(const char* name) const { return Find(music, name); }
vq::iSound* cResourceManager::GetSound(const char* name) const { return Find(sounds, name); }
vq::iFont* cResourceManager::GetFont(const char* name) const { return Find(fonts, name); }

// Only registers: 10 images, 15 sounds, 3 music tracks and 2 fonts, so 30 LoadNext calls load
// everything. The caller owns the result.
cResourceManager* CreateResources(vq::iDevice* device) {
  cResourceManager* r = new cResourceManager(device);
  static const char* const kImages[][2] = {
      {"logo", "gfx/logokmw.png"},  {"gubb", "gfx/gubb.png"},   {"clouds", "gfx/clouds.png"},
      {"line", "gfx/line.png"},     {"line2", "gfx/line2.png"}, {"fx", "gfx/fx.png"},
      {"grass", "gfx/grass.png"},   {"stone", "gfx/stone.png"}, {"spire", "gfx/logogame_bg.png"},
      {"title", "gfx/logogame_name.png"},
  };
  static const char* const kSounds[] = {"step1", "step2", "wing1", "wing2",   "jump", "land",  "sleep", "awake",
                                        "p1",    "p2",    "p3",    "toxic", "warning", "born", "attack"};
  static const char* const kMusic[] = {"tex1", "tex2", "tex3"};

  for (const auto& image : kImages) r->AddResource(RESOURCE_IMAGE, image[0], image[1]);
  // The name is both lookup key and file stem: "born" loads "sfx/born.ogg".
  for (const char* name : kSounds) r->AddResource(RESOURCE_SOUND, name, (std::string("sfx/") + name + ".ogg").c_str());
  for (const char* name : kMusic) r->AddResource(RESOURCE_MUSIC, name, (std::string("sfx/") + name + ".ogg").c_str());
  r->AddFont("font", "gfx/font.ttf", 25, 33, 90);
  r->AddFont("mini", "gfx/mini.ttf", 15, 33, 90);
  return r;
}
