// The game's registry of its 30 data files: registered by name up front, loaded one record per call,
// then looked up by name. It owns every object it loaded.
#pragma once

#include <map>
#include <string>

#include "vq/vq.h"

enum eResourceType : int {
  RESOURCE_IMAGE = 0,
  RESOURCE_FONT = 1,
  RESOURCE_MUSIC = 2,
  RESOURCE_NONE = 3,  // counted as loaded, nothing is made
  RESOURCE_SOUND = 4
};

struct sResourceInfo {
  eResourceType type = RESOURCE_NONE;
  std::string name;
  std::string path;
  int pixelSize = 0;
  int firstChar = 0;
  int lastChar = 0;
};

class cResourceManager {
 public:
  static constexpr int kMaxRecords = 100;

  explicit cResourceManager(vq::iDevice* device);
  ~cResourceManager();

  void AddResource(eResourceType type, const char* name, const char* path);
  void AddFont(const char* name, const char* path, int pixelSize, int first, int last);
  int GetCount() const { return count; }
  int GetLoadedCount() const { return loaded; }
  void LoadNext();

  vq::iImage* GetImage(const char* name) const;
  vq::iMusic* GetMusic(const char* name) const;
  vq::iSound* GetSound(const char* name) const;
  vq::iFont* GetFont(const char* name) const;

  vq::iDevice* device;
  sResourceInfo records[kMaxRecords];
  int count = 0;
  int loaded = 0;
  std::map<std::string, vq::iImage*> images;
  std::map<std::string, vq::iMusic*> music;
  std::map<std::string, vq::iSound*> sounds;
  std::map<std::string, vq::iFont*> fonts;

 private:
  cResourceManager(const cResourceManager&) = delete;
  cResourceManager& operator=(const cResourceManager&) = delete;
};

// Makes the registry and registers the game's 30 files; nothing is loaded yet.
cResourceManager* CreateResources(vq::iDevice* device);

// The one registry of the program, set by the program entry.
extern cResourceManager* g_resources;
