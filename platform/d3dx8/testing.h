// Test controls of the texture loader: make loads fail without touching the files. Only tests
// include this.
#pragma once

#include <string>

namespace plat::d3dx8test {

// The next `count` loads fail as if the file were corrupt.
void FailNextLoads(int count);
// Every load of this path (as passed in) fails; an empty path clears it.
void FailLoadsOf(const std::string& path);
// Back to no faults.
void ResetAll();

}  // namespace plat::d3dx8test
