// The outputs: version, the module's exports, initialising and freeing, the failed default device, the
// silent device on the wall clock and on the driven clock, and pausing the whole output.
#include <chrono>
#include <thread>

#include "fixture.h"
#include "win32/modules.h"

namespace basstest {
namespace {

using namespace std::chrono_literals;

struct OutputTest : ::testing::Test {
  void TearDown() override {
    plat::bass::Reset();
    plat::ResetModules();
  }
};

TEST_F(OutputTest, VersionIsTwoPointThreeUnlessATestSaysOtherwise) {
  EXPECT_EQ(BASS_GetVersion() >> 16, 0x0203u);
  plat::bass::ReportVersion(0x02040000);
  EXPECT_EQ(BASS_GetVersion(), 0x02040000u);
  plat::bass::Reset();
  EXPECT_EQ(BASS_GetVersion() >> 16, 0x0203u);
}

TEST_F(OutputTest, ModuleExportsEveryEntryPointTheEngineLooksUp) {
  const char* names[] = {
      "BASS_GetVersion", "BASS_GetDeviceDescription", "BASS_Init", "BASS_Free", "BASS_Start", "BASS_Pause",
      "BASS_Update", "BASS_Stop", "BASS_SetConfig", "BASS_SampleLoad", "BASS_SampleCreate",
      "BASS_SampleCreateDone", "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleFree",
      "BASS_MusicLoad", "BASS_MusicFree", "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition",
      "BASS_MusicSetAttribute", "BASS_MusicGetAttribute", "BASS_StreamCreateFile", "BASS_StreamFree",
      "BASS_ChannelGetInfo", "BASS_ChannelGetAttributes", "BASS_ChannelSetAttributes",
      "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelSetFlags", "BASS_ChannelGetData",
      "BASS_ChannelPlay", "BASS_ChannelPause", "BASS_ChannelStop", "BASS_ChannelIsActive",
      "BASS_ChannelGetLength", "BASS_ChannelGetPosition", "BASS_ChannelSetPosition",
      "BASS_ChannelSeconds2Bytes", "BASS_ChannelBytes2Seconds", "BASS_SampleStop"};
  HMODULE m = LoadLibraryA("BASS.DLL");
  ASSERT_NE(m, nullptr);
  for (const char* n : names) EXPECT_NE(GetProcAddress(m, n), nullptr) << n;
  auto version = reinterpret_cast<PFN_BASS_GetVersion>(GetProcAddress(m, "BASS_GetVersion"));
  EXPECT_EQ(version(), BASS_GetVersion());
  FreeLibrary(m);
}

TEST_F(OutputTest, InitOnceUntilFreedAndEveryCallNeedsIt) {
  EXPECT_FALSE(BASS_Start());
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, "x.ogg", 0, 0, 0), 0u);
  plat::bass::UseDrivenClock(true);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));  // a second session in one process
}

TEST_F(OutputTest, DefaultDeviceOpensOnTheDummyDriverAndFailsOnRequest) {
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
  plat::bass::FailDefaultDevice(true);
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));  // the silence fallback still works
  EXPECT_STREQ(BASS_GetDeviceDescription(0), "No sound");
}

TEST_F(OutputTest, SoundCardOutputMixesInRealTime) {
  plat::bass::SetPcmFile("tone", Tone(441, kRate), kRate, 1);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  HSTREAM s = BASS_StreamCreateFile(FALSE, "tone", 0, 0, 0);
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  std::this_thread::sleep_for(150ms);
  EXPECT_GT(BASS_ChannelGetPosition(s), 0u);
}

TEST_F(OutputTest, JournalRecordsCallsWithTheirArguments) {
  plat::bass::EnableJournal(true);
  plat::bass::UseDrivenClock(true);
  BASS_Init(0, 44100, 0, nullptr, nullptr);
  BASS_StreamCreateFile(FALSE, "sfx\\none.ogg", 0, 0, BASS_SAMPLE_LOOP);
  BASS_ChannelSetAttributes(0, 44100, 260, -108);
  std::vector<std::string> j = plat::bass::Journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0], "BASS_Init(0, 44100, 0x0, (nil), (nil)) = 1");
  EXPECT_EQ(j[1], "BASS_StreamCreateFile(FALSE, \"sfx\\none.ogg\", 0, 0, 0x4) = 0");
  EXPECT_EQ(j[2], "BASS_ChannelSetAttributes(0, 44100, 260, -108) = 0");
  plat::bass::ClearJournal();
  EXPECT_TRUE(plat::bass::Journal().empty());
}

// The silent device follows the wall clock: streams move, samples end and free their slot, spectra
// change between reads 33 ms apart, and a paused output holds still.
// The silent device runs on its own thread and the wall clock, and the test machine may be busy: what
// must happen is waited for (within a generous limit), what must not happen is watched for a while.
template <typename Pred>
bool WaitFor(Pred pred) {
  for (auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

TEST_F(OutputTest, SilentDeviceAdvancesOnTheWallClockAndPauses) {
  std::vector<float> noise(4 * kRate);  // never repeats, so any move of the window shows
  uint32_t seed = 1;
  for (float& v : noise) v = (float)((seed = seed * 1664525u + 1013904223u) >> 8) / 8388608.0f - 1.0f;
  plat::bass::SetPcmFile("noise", noise, kRate, 1);
  plat::bass::SetPcmFile("blip", Tone(441, 441), kRate, 1);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  HSTREAM s = BASS_StreamCreateFile(FALSE, "noise", 0, 0, 0);
  HSAMPLE blip = BASS_SampleLoad(FALSE, "blip", 0, 0, 1, 0);
  HCHANNEL ch = BASS_SampleGetChannel(blip, TRUE);
  ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
  ASSERT_TRUE(BASS_ChannelPlay(ch, FALSE));
  EXPECT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(s) > 2u * 4410; }));  // 0.1 s of 16-bit mono
  EXPECT_TRUE(WaitFor([&] { return BASS_ChannelIsActive(ch) == (DWORD)BASS_ACTIVE_STOPPED; }));
  EXPECT_NE(BASS_SampleGetChannel(blip, TRUE), 0u);  // the ended playback freed its slot

  float a[256], b[256];
  ASSERT_NE(BASS_ChannelGetData(s, a, BASS_DATA_FFT512), 0xFFFFFFFFu);
  EXPECT_TRUE(WaitFor([&] {
    return BASS_ChannelGetData(s, b, BASS_DATA_FFT512) != 0xFFFFFFFFu &&
           std::vector<float>(a, a + 256) != std::vector<float>(b, b + 256);
  }));

  ASSERT_TRUE(BASS_Pause());
  EXPECT_TRUE(plat::bass::OutputPaused());
  QWORD held = BASS_ChannelGetPosition(s);
  BASS_ChannelGetData(s, a, BASS_DATA_FFT512);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(BASS_ChannelGetPosition(s), held);
  BASS_ChannelGetData(s, b, BASS_DATA_FFT512);
  EXPECT_EQ(std::vector<float>(a, a + 256), std::vector<float>(b, b + 256));
  ASSERT_TRUE(BASS_Start());
  EXPECT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(s) > held; }));
}

TEST(DrivenClockTest, RenderAdvancesExactlyAndNotWhilePaused) {
  plat::bass::UseDrivenClock(true);
  plat::bass::SetPcmFile("tone", Tone(441, kRate), kRate, 1);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  HSTREAM s = BASS_StreamCreateFile(FALSE, "tone", 0, 0, 0);
  BASS_ChannelPlay(s, FALSE);
  plat::bass::Render(1000);
  EXPECT_EQ(BASS_ChannelGetPosition(s), 2u * 1000);
  BASS_Pause();
  EXPECT_EQ(Peak(plat::bass::Render(1000)), 0.0f);
  EXPECT_EQ(BASS_ChannelGetPosition(s), 2u * 1000);
  BASS_Start();
  plat::bass::Render(500);
  EXPECT_EQ(BASS_ChannelGetPosition(s), 2u * 1500);
  BASS_Stop();
  EXPECT_EQ(BASS_ChannelIsActive(s), (DWORD)BASS_ACTIVE_STOPPED);
  plat::bass::Reset();
}

}  // namespace
}  // namespace basstest
