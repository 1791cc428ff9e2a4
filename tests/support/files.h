// Whole-file reads and writes for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vqtest {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);

// Replaces the file with these bytes; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

}  // namespace vqtest
