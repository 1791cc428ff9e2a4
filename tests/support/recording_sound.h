// A sound that plays nothing and records every call with its argument, in order, for tests of what
// the game asks of its sounds (sequences of steps, pans and pitches).
#pragma once

#include <string>
#include <vector>

#include "vq/vq.h"

namespace vqtest {

class RecordingSound : public vq::iSound {
 public:
  struct Call {
    std::string name;  // "Play", "Stop", "SetLoop", "SetVolume", "SetPitch", "SetPan", "Release"
    float value = 0;   // the argument; SetLoop's as 0 or 1; 0 for calls without one
    bool operator==(const Call& o) const { return name == o.name && value == o.value; }
  };

  void Release() override { calls.push_back({"Release", 0}); }
  void SetLoop(bool loop) override { calls.push_back({"SetLoop", loop ? 1.0f : 0.0f}); }
  void SetVolume(float volume) override { calls.push_back({"SetVolume", volume}); }
  void SetPitch(float ratio) override { calls.push_back({"SetPitch", ratio}); }
  void SetPan(float pan) override { calls.push_back({"SetPan", pan}); }
  void Play() override { calls.push_back({"Play", 0}); }
  void Stop() override { calls.push_back({"Stop", 0}); }

  // How many calls have this name.
  int Count(const std::string& name) const;
  // The calls with this name, in order.
  std::vector<Call> Only(const std::string& name) const;
  // "Play, SetPan(-0.5), Stop": the calls as one line, for readable failures and exact comparisons.
  std::string Describe() const;
  void Clear() { calls.clear(); }

  std::vector<Call> calls;
};

// Prints a call as "SetPan(-0.5)" in failure messages.
void PrintTo(const RecordingSound::Call& call, std::ostream* os);

}  // namespace vqtest
