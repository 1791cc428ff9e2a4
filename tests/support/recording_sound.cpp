// The recording sound's queries and its one-line description.
#include "support/recording_sound.h"

#include <ostream>
#include <sstream>

namespace vqtest {

namespace {
// Searching back from position 0 tests the prefix alone: "SetPan" has an argument, "Stop" has
// none.
bool HasArgument(const std::string& name) { return name.rfind("Set", 0) == 0; }
}  // namespace

int RecordingSound::Count(const std::string& name) const {
  int n = 0;
  for (const Call& c : calls) n += c.name == name;
  return n;
}

std::vector<RecordingSound::Call> RecordingSound::Only(const std::string& name) const {
  std::vector<Call> only;
  for (const Call& c : calls)
    if (c.name == name) only.push_back(c);
  return only;
}

// It has to stay in the namespace of `Call`, where googletest finds it by argument-dependent
// lookup.
void PrintTo(const RecordingSound::Call& call, std::ostream* os) {
  *os << call.name;
  if (HasArgument(call.name)) *os << "(" << call.value << ")";
}

std::string RecordingSound::Describe() const {
  std::ostringstream s;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (i) s << ", ";
    // Default stream formatting keeps six significant digits, so closer differences between values
    // do not show. SetLoop(true) reads "SetLoop(1)".
    PrintTo(calls[i], &s);
  }
  return s.str();
}

}  // namespace vqtest
