// Files the fuzzers found: each is refused cleanly, and refusing it loses nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define VQ_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_LEAK_CHECK 1
#endif
#endif
#ifdef VQ_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace basstest {
namespace {

using HostileFileTest = BassTest;

// Two sounds chained, the second link damaged: libvorbisfile refuses such a file too, but loses a
// little memory doing so when the link's headers break after its first page was taken, or when the
// link begins its stream twice. Where the first link alone is a whole sound, it loads.
TEST_F(HostileFileTest, AChainWhoseSecondLinkIsBrokenIsRefusedWithoutALeak) {
  struct File {
    const char* name;
    size_t firstLink;  // bytes of a first link that is a whole sound; 0: none
  };
  const File files[] = {
      {"chained_broken_second_link.ogg", 5024},       // found by the fuzzer: a damaged setup header
      {"chained_second_link_no_channels.ogg", 5024},  // an identification header of no channels
      {"chained_second_link_begun_twice.ogg", 0},  // found by the fuzzer: its stream's first page twice
  };
  for (const auto& [name, firstLink] : files) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VQ_TEST_DATA_DIR) + "/" + name;
    EXPECT_EQ(BASS_SampleLoad(FALSE, path.c_str(), 0, 0, 8, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_SAMPLE_LOOP), 0u);
#ifdef VQ_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif

    if (firstLink == 0) continue;
    const std::vector<unsigned char> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), firstLink);
    const std::string first =
        WriteBytes("first_link.ogg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)firstLink));
    HSAMPLE sample = BASS_SampleLoad(FALSE, first.c_str(), 0, 0, 8, 0);
    EXPECT_NE(sample, 0u);
    HSTREAM stream = BASS_StreamCreateFile(FALSE, first.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    EXPECT_NE(stream, 0u);
    if (sample) BASS_SampleFree(sample);
    if (stream) BASS_StreamFree(stream);
  }
}

}  // namespace
}  // namespace basstest
