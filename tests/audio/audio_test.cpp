// The engine's audio: the library's start-up with its silent fallback and its failures, the music and
// sound objects' get-modify-set of volume, pitch and pan, playbacks and their limit, loop, stop,
// pause and resume, spectra, and files that do not load.
//
// Index of this file:
// [SECTION] Start-up and shut-down
// [SECTION] Attributes
// [SECTION] Music, output control and files
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio.h"
#include "bass/testing.h"
#include "device.h"
#include "log.h"
#include "ogg_writer.h"
#include "support/files.h"
#include "support/fixture.h"
#include "win32/modules.h"
#include "win32/testing.h"

namespace audiotest {
namespace {

// Compared as one value, so a test that changes one attribute also shows that the other two were
// left alone.
struct Attributes {
  DWORD freq = 0, volume = 0;
  int pan = 0;
  bool operator==(const Attributes& o) const { return freq == o.freq && volume == o.volume && pan == o.pan; }
};

// GoogleTest finds this operator through the type's namespace and prints both sides of a failed
// EXPECT_EQ with it; otherwise the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Attributes& a) {
  return os << "(" << a.freq << " Hz, volume " << a.volume << ", pan " << a.pan << ")";
}

// What the library holds for a channel, read past the engine.
Attributes Read(DWORD channel) {
  Attributes a;
  // EXPECT and not ASSERT, because GoogleTest's ASSERT macros cannot be used in a function that
  // returns a value. A stale handle is therefore reported with its number and the test goes on.
  EXPECT_TRUE(BASS_ChannelGetAttributes(channel, &a.freq, &a.volume, &a.pan)) << "channel " << channel;
  return a;
}

std::vector<float> Tone(DWORD rate, DWORD chans, float seconds) {
  // The size counts floats, not frames: half a second at 44100 Hz mono gives 22050, and two
  // seconds at 101 Hz give 202.
  std::vector<float> frames(static_cast<size_t>(rate * seconds) * chans);
  // The integer division i / chans gives both sides of a stereo frame the same phase. The step is
  // 0.3 radians a frame, about 21 frames a cycle, whatever the rate.
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = 0.5f * std::sin(static_cast<float>(i / chans) * 0.3f);
  return frames;
}

// SetUp creates the device but leaves the audio off, so a test can arrange faults or switch on the
// journal before InitAudio runs. Objects made through Sound and Stream are noted in the lists and
// released by TearDown.
class AudioTest : public vqtest::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(vq::LogOpen((folder / "vq_log.txt").c_str()));
    // Kept as the concrete class, not the interface, because the tests read audioModule from it.
    device = static_cast<vq::cDevice*>(vq::CreateDevice(reinterpret_cast<HINSTANCE>(&folder)));
    ASSERT_NE(device, nullptr);
    plat::bass::SetPcmFile("sfx/tone.ogg", Tone(44100, 1, 0.5f), 44100, 1);
    // At 101 Hz, half pitch falls exactly between two integers, 50.5, which is the tie that the
    // rounding test needs.
    plat::bass::SetPcmFile("sfx/low.ogg", Tone(101, 1, 2.0f), 101, 1);
    plat::bass::SetPcmFile("sfx/music.ogg", Tone(44100, 2, 1.0f), 44100, 2);
  }

  // Sounds and music go before the device that loaded them, and the log closes after the device is
  // gone. A test that releases an object itself must first take it out of its list, and one that
  // deletes the device must set the pointer to null.
  void TearDown() override {
    for (vq::iSound* s : sounds) s->Release();
    for (vq::iMusic* m : musics) m->Release();
    delete device;
    vq::LogClose();
    StandInTest::TearDown();
  }

  // The silent device on the driven clock: deterministic, and what a machine without sound gets.
  void StartSilent() {
    // Must precede InitAudio, since the failure takes effect during that call: the attempt on
    // device -1 fails and device 0 is tried next.
    plat::bass::FailDefaultDevice(true);
    // Playback advances through Render and not with real time, so a half-second tone is still
    // playing when its state is checked, however slow the machine.
    plat::bass::UseDrivenClock(true);
    ASSERT_TRUE(device->InitAudio());
  }

  vq::cSound* Sound(const char* path) {
    // Noted even when the file did not load, because LoadSound still returns an object then and it
    // has to be released as well.
    sounds.push_back(device->LoadSound(path));
    // The cast gives the tests the fields they check: sample, baseFrequency and lastChannel.
    return static_cast<vq::cSound*>(sounds.back());
  }
  vq::cMusic* Stream(const char* path) {
    musics.push_back(device->LoadStream(path));
    return static_cast<vq::cMusic*>(musics.back());
  }

  // Read while the log is still open, so the expectations rely on written lines having reached the
  // disk by then.
  std::string Log() const { return vqtest::ReadFile(folder / "vq_log.txt"); }

  static int Count(const std::vector<std::string>& journal, const std::string& prefix) {
    return static_cast<int>(std::count_if(journal.begin(), journal.end(),
                                          [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
  }

  vq::cDevice* device = nullptr;
  std::vector<vq::iSound*> sounds;
  std::vector<vq::iMusic*> musics;
};

// [SECTION] Start-up and shut-down

TEST_F(AudioTest, DefaultDeviceStartsWithoutALogLine) {
  // Switched on before InitAudio so that the first library call of the start-up is recorded too.
  plat::bass::EnableJournal(true);
  ASSERT_TRUE(device->InitAudio());
  EXPECT_NE(device->audioModule, nullptr);
  const std::vector<std::string> journal = plat::bass::Journal();
  ASSERT_FALSE(journal.empty());
  // The version is asked for before anything else, which lets a wrong library be turned away
  // before BASS_Init is called.
  EXPECT_EQ(journal.front(), "BASS_GetVersion() = 0x02030000");
  EXPECT_EQ(Count(journal, "BASS_Init(-1, 44100, 0x0,"), 1);
  // With the default device working, the silent device 0 must not be tried.
  EXPECT_EQ(Count(journal, "BASS_Init(0,"), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(AudioTest, FailedDefaultDeviceFallsBackToSilence) {
  plat::bass::EnableJournal(true);
  StartSilent();
  const std::vector<std::string> journal = plat::bass::Journal();
  EXPECT_EQ(Count(journal, "BASS_Init(-1, 44100, 0x0,"), 1);
  EXPECT_EQ(Count(journal, "BASS_Init(0, 44100, 0x0,"), 1);
  EXPECT_EQ(Log(), "BASS init failed, silence mode.\n\n");
  // The silent device plays all the same: a stream moves and has a spectrum.
  vq::cMusic* music = Stream("sfx/music.ogg");
  music->Play();
  // Moves the driven clock by 2048 frames, so the stream has played something for the spectrum to
  // show.
  plat::bass::Render(2048);
  // The -1 filler proves that GetFFT wrote its results: if it returned true without touching the
  // buffer, the largest value would stay at -1 and the next check would fail.
  std::vector<float> fft(512, -1.0f);
  EXPECT_TRUE(music->GetFFT(fft.data()));
  EXPECT_GT(*std::max_element(fft.begin(), fft.begin() + 256), 0.0f);
}

TEST_F(AudioTest, ShutdownStopsAndFreesTheLibrary) {
  StartSilent();
  // Switched on after the start, so the journal holds the shut-down's calls alone.
  plat::bass::EnableJournal(true);
  device->ShutdownAudio();
  EXPECT_EQ(device->audioModule, nullptr);
  // The whole journal is compared, so an extra call, or BASS_Free ahead of BASS_Stop, would fail
  // here.
  EXPECT_EQ(plat::bass::Journal(), (std::vector<std::string>{"BASS_Stop() = 1", "BASS_Free() = 1"}));
  // A count of zero means that the load made by InitAudio was matched by a release.
  EXPECT_EQ(plat::ModuleRefCount("bass.dll"), 0);
  plat::bass::ClearJournal();
  device->ShutdownAudio();  // a second time calls nothing
  EXPECT_TRUE(plat::bass::Journal().empty());
}

// One way for the library to be unusable. The name becomes part of the test's name, so it must be
// unique and made of letters and digits; line is the expected log text without its newline.
struct LibraryFault {
  const char* name;
  enum { kMissingModule, kWrongVersion, kNoVersionEntry } fault;
  const char* line;
};

class AudioLibraryFaultTest : public AudioTest, public ::testing::WithParamInterface<LibraryFault> {};

// The start-up fails with its line; nothing of the library stays loaded, so the device's shut-down
// calls no entry point at all.
TEST_P(AudioLibraryFaultTest, FailsInitAndShutsDownSafely) {
  const LibraryFault& k = GetParam();
  // One of these three conditions holds for a given parameter, and all of them must act before
  // InitAudio looks for the library.
  if (k.fault == LibraryFault::kMissingModule) plat::HideModule("bass.dll", true);
  if (k.fault == LibraryFault::kWrongVersion) plat::bass::ReportVersion(0x02040000);
  // The module itself still loads here and just the one entry is absent, so the start-up has to
  // release the module again; the reference count below checks that.
  if (k.fault == LibraryFault::kNoVersionEntry) plat::HideSymbol("bass.dll", "BASS_GetVersion", true);
  plat::bass::EnableJournal(true);
  EXPECT_FALSE(device->InitAudio());
  EXPECT_EQ(device->audioModule, nullptr);
  EXPECT_EQ(plat::ModuleRefCount("bass.dll"), 0);
  // The log holds this line and nothing else, so a missing or wrong library does not lead to the
  // silence mode that a failed device does.
  EXPECT_EQ(Log(), std::string(k.line) + "\n");
  // Drops what the failed start recorded, so the last check sees the destructor's calls alone.
  plat::bass::ClearJournal();
  // Deleted here and not in TearDown so that the journal can be checked afterwards. The null
  // pointer then makes TearDown's delete do nothing.
  delete device;
  device = nullptr;
  EXPECT_TRUE(plat::bass::Journal().empty());
}

// The lambda names the cases, giving test names that end in /MissingLibrary and so on instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Faults, AudioLibraryFaultTest,
                         ::testing::Values(LibraryFault{"MissingLibrary", LibraryFault::kMissingModule, "Can't load BASS.DLL"},
                                           LibraryFault{"WrongVersion", LibraryFault::kWrongVersion, "Incorrect BASS.DLL version"},
                                           LibraryFault{"NoVersionEntry", LibraryFault::kNoVersionEntry,
                                                        "Incorrect BASS.DLL version"}),
                         [](const ::testing::TestParamInfo<LibraryFault>& info) { return std::string(info.param.name); });

// [SECTION] Attributes

TEST_F(AudioTest, VolumeKeepsFrequencyAndPan) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  sound->Play();
  // Set straight through the library after Play has made the channel. The pan of -30 differs from
  // the default 0, so a setter that wrote defaults back would be noticed.
  ASSERT_TRUE(BASS_ChannelSetAttributes(sound->lastChannel, 44100, 100, -30));
  sound->SetVolume(0.5f);
  EXPECT_EQ(Read(sound->lastChannel), (Attributes{44100, 50, -30}));
  // 0.333 becomes 33 on the fixed scale of 100; scaling the previous 50 would have given about 17.
  sound->SetVolume(0.333f);
  EXPECT_EQ(Read(sound->lastChannel).volume, 33u);
  sound->SetVolume(2.6f);  // not clamped: the library limits it when mixing
  EXPECT_EQ(Read(sound->lastChannel).volume, 260u);

  vq::cMusic* music = Stream("sfx/music.ogg");
  // A stream's handle is itself a channel, so its attributes can be set without a Play first.
  ASSERT_TRUE(BASS_ChannelSetAttributes(music->handle, 44100, 100, 20));
  music->SetVolume(0.5f);
  EXPECT_EQ(Read(music->handle), (Attributes{44100, 50, 20}));
}

TEST_F(AudioTest, PitchIsARatioOfTheSamplesOwnRateRoundedToEven) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/low.ogg");
  EXPECT_EQ(sound->baseFrequency, 101u);
  sound->Play();
  ASSERT_TRUE(BASS_ChannelSetAttributes(sound->lastChannel, 101, 70, 40));
  sound->SetPitch(0.5f);  // 50.5 goes to the even neighbour
  EXPECT_EQ(Read(sound->lastChannel), (Attributes{50, 70, 40}));
  // 101 times 1.1 is 111.1, stored as 111; working from the previous 50 would give 55.
  sound->SetPitch(1.1f);  // from the sample's own rate, not from 50
  EXPECT_EQ(Read(sound->lastChannel).freq, 111u);
  // Coming back to exactly 101 shows that the earlier roundings leave no drift behind.
  sound->SetPitch(1.0f);
  EXPECT_EQ(Read(sound->lastChannel), (Attributes{101, 70, 40}));
}

TEST_F(AudioTest, PanFollowsTheScreenPosition) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  sound->Play();
  // Horizontal positions on a screen 640 wide, with the pan each should give. The last lies left
  // of the edge: (-25.6 - 320) / 320 is -1.08, stored as -108 without clamping.
  const struct {
    float x;
    int pan;
  } cases[] = {{0.0f, -100}, {320.0f, 0}, {640.0f, 100}, {-25.6f, -108}};
  for (const auto& k : cases) {
    sound->SetPan((k.x - 320.0f) / 320.0f);
    EXPECT_EQ(Read(sound->lastChannel), (Attributes{44100, 100, k.pan})) << "x " << k.x;
  }
}

TEST_F(AudioTest, SettersBeforeTheFirstPlayDoNothing) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  // Proves that the sample loaded, so the silence checked below comes from having no channel and
  // not from a failed load.
  ASSERT_NE(sound->sample, 0u);
  plat::bass::EnableJournal(true);
  sound->SetVolume(0.5f);
  sound->SetPitch(2.0f);
  sound->SetPan(-1.0f);
  sound->SetLoop(true);
  // The setters return before reaching the library, so they neither make a channel nor call it
  // with a zero handle.
  EXPECT_TRUE(plat::bass::Journal().empty());
  EXPECT_EQ(sound->lastChannel, 0u);
}

TEST_F(AudioTest, EachPlayOpensAPlaybackAndSettersMoveOnlyTheLatest) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  sound->Play();
  // Copied at once, because the next Play overwrites lastChannel and the sound object keeps no
  // older handle there.
  const DWORD first = sound->lastChannel;
  sound->Play();
  const DWORD second = sound->lastChannel;
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, first);
  sound->SetPan(0.5f);
  EXPECT_EQ(Read(first).pan, 0);
  EXPECT_EQ(Read(second).pan, 50);
  EXPECT_EQ(BASS_ChannelIsActive(first), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(BASS_ChannelIsActive(second), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
}

TEST_F(AudioTest, SixteenPlaybacksAtMost) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  std::vector<DWORD> channels;
  // One play more than the limit, with the handles kept in starting order: index 0 is the oldest
  // and index 16 the newest.
  for (int i = 0; i < 17; ++i) {
    sound->Play();
    channels.push_back(sound->lastChannel);
  }
  int playing = 0;
  // The comparison adds 1 for a playing channel and 0 for any other, the replaced handle included.
  for (DWORD c : channels) playing += BASS_ChannelIsActive(c) == BASS_ACTIVE_PLAYING;
  EXPECT_EQ(playing, 16);
  // The 17th playback took the place of the one that had played longest; the old handle is stale.
  EXPECT_NE(channels[16], 0u);
  EXPECT_EQ(BASS_ChannelIsActive(channels[16]), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  DWORD freq, volume;
  int pan;
  // The read has to fail, which says more than that the playback ended: a channel that merely
  // stopped can still be read.
  EXPECT_FALSE(BASS_ChannelGetAttributes(channels[0], &freq, &volume, &pan));
  sound->SetPan(-1.0f);
  EXPECT_EQ(Read(channels[16]).pan, -100);
  EXPECT_EQ(Read(channels[1]).pan, 0);
}

TEST_F(AudioTest, StopEndsEveryPlaybackOfTheSample) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  // The same file loaded a second time gives a separate sample, so stopping the first must leave
  // this one playing.
  vq::cSound* other = Sound("sfx/tone.ogg");
  sound->Play();
  const DWORD first = sound->lastChannel;
  sound->Play();
  const DWORD second = sound->lastChannel;
  other->Play();
  plat::bass::EnableJournal(true);
  sound->Stop();
  // A single call on the sample ends both playbacks; the engine does not go through the channels
  // one by one.
  EXPECT_EQ(plat::bass::Journal(), (std::vector<std::string>{"BASS_SampleStop(" + std::to_string(sound->sample) + ") = 1"}));
  // Back to zero, the same state as before the first Play, in which the setters do nothing.
  EXPECT_EQ(sound->lastChannel, 0u);
  EXPECT_NE(BASS_ChannelIsActive(first), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_NE(BASS_ChannelIsActive(second), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_EQ(BASS_ChannelIsActive(other->lastChannel), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
}

TEST_F(AudioTest, LoopSetsOrClearsTheChannelFlags) {
  StartSilent();
  vq::cSound* sound = Sound("sfx/tone.ogg");
  sound->Play();
  BASS_CHANNELINFO info;
  sound->SetLoop(true);
  ASSERT_TRUE(BASS_ChannelGetInfo(sound->lastChannel, &info));
  // Masked down to the loop bit so that other flags on the channel cannot affect the result.
  EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, static_cast<DWORD>(BASS_SAMPLE_LOOP));
  sound->SetLoop(false);
  ASSERT_TRUE(BASS_ChannelGetInfo(sound->lastChannel, &info));
  EXPECT_EQ(info.flags & BASS_SAMPLE_LOOP, 0u);
}

// [SECTION] Music, output control and files

TEST_F(AudioTest, MusicPlaysPausesAndStops) {
  StartSilent();
  // On before the load, because the stream's creation call is itself checked below.
  plat::bass::EnableJournal(true);
  vq::cMusic* music = Stream("sfx/music.ogg");
  ASSERT_NE(music->handle, 0u);
  EXPECT_EQ(music->isModule, 0);
  EXPECT_EQ(plat::bass::Journal().front(),
            "BASS_StreamCreateFile(FALSE, \"sfx/music.ogg\", 0, 0, 0x4) = " + std::to_string(music->handle));
  music->Play();
  EXPECT_EQ(BASS_ChannelIsActive(music->handle), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  music->Pause();
  EXPECT_EQ(BASS_ChannelIsActive(music->handle), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  // Play after Pause goes on with the same handle, so no new stream is needed.
  music->Play();
  EXPECT_EQ(BASS_ChannelIsActive(music->handle), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  music->Stop();
  EXPECT_EQ(BASS_ChannelIsActive(music->handle), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  // Copied because the object must not be read once it has been released.
  const DWORD handle = music->handle;
  // Drops the pointer without releasing it, so that TearDown does not release the music a second
  // time after the explicit Release below.
  musics.clear();
  plat::bass::ClearJournal();
  music->Release();
  EXPECT_EQ(plat::bass::Journal(), (std::vector<std::string>{"BASS_StreamFree(" + std::to_string(handle) + ") = 1"}));
}

TEST_F(AudioTest, PauseResumeAndUpdateActOnTheWholeOutput) {
  StartSilent();
  vq::cMusic* music = Stream("sfx/music.ogg");
  music->Play();
  device->PauseAudio();
  EXPECT_TRUE(plat::bass::OutputPaused());
  device->ResumeAudio();
  EXPECT_FALSE(plat::bass::OutputPaused());
  // Switched on after the pause and resume, leaving UpdateAudio's single call in the journal.
  plat::bass::EnableJournal(true);
  device->UpdateAudio();
  EXPECT_EQ(plat::bass::Journal(), (std::vector<std::string>{"BASS_Update() = 1"}));
}

TEST_F(AudioTest, RealOggFilesLoadWithTheirOwnRate) {
  StartSilent();
  const std::string path = (folder / "tone22k.ogg").string();
  // 22050 Hz differs from the 44100 Hz of the output, so a base frequency of 22050 can only have
  // come from the file.
  ASSERT_TRUE(WriteOggTone(path, 22050, 1, 440.0f, 0.3f));
  vq::cSound* sound = Sound(path.c_str());
  ASSERT_NE(sound->sample, 0u);
  EXPECT_EQ(sound->baseFrequency, 22050u);
  sound->Play();
  // Twice 22050 is 44100, counted from the rate read out of the file.
  sound->SetPitch(2.0f);
  EXPECT_EQ(Read(sound->lastChannel).freq, 44100u);

  vq::cMusic* music = Stream(path.c_str());
  ASSERT_NE(music->handle, 0u);
  music->Play();
  plat::bass::Render(4096);
  std::vector<float> fft(512, 0.0f);
  EXPECT_TRUE(music->GetFFT(fft.data()));
}

TEST_F(AudioTest, FilesThatDoNotLoadGiveSilentObjects) {
  StartSilent();
  const std::string corrupt = (folder / "corrupt.ogg").string();
  // Begins with the marker of a real Ogg page and goes on with filler, so looking at the first
  // four bytes is not enough to refuse it.
  ASSERT_TRUE(vqtest::WriteFile(corrupt, "OggS" + std::string(3000, '\x11')));
  const std::string good = (folder / "good.ogg").string();
  ASSERT_TRUE(WriteOggTone(good, 44100, 2, 220.0f, 0.5f));
  const std::string truncated = (folder / "truncated.ogg").string();
  // The first page of a Vorbis stream takes 58 bytes: 27 of page header, 1 of segment table and 30
  // of packet. Sixty bytes thus keep that page whole but cut off the other two headers.
  ASSERT_TRUE(vqtest::WriteFile(truncated, vqtest::ReadFile(good).substr(0, 60)));
  for (const std::string& path : {std::string("sfx/missing.ogg"), corrupt, truncated}) {
    SCOPED_TRACE(path);
    vq::cSound* sound = Sound(path.c_str());
    vq::cMusic* music = Stream(path.c_str());
    // The loaders return an object even on failure; a zero handle is what marks it as unusable.
    EXPECT_EQ(sound->sample, 0u);
    EXPECT_EQ(sound->baseFrequency, 0u);
    EXPECT_EQ(music->handle, 0u);
    plat::bass::EnableJournal(true);
    // From the second path on, the journal is already running during the loads, so their calls
    // must be dropped before the silent object is tried.
    plat::bass::ClearJournal();
    sound->Play();
    sound->SetVolume(1.0f);
    sound->SetPitch(1.0f);
    sound->SetPan(0.0f);
    sound->Stop();
    music->Play();
    music->SetVolume(1.0f);
    music->Pause();
    music->Stop();
    EXPECT_TRUE(plat::bass::Journal().empty());
    // Left unset on purpose: GetFFT must return false, and the contents are not read.
    float fft[512];
    EXPECT_FALSE(music->GetFFT(fft));
  }
  EXPECT_EQ(Log(), "BASS init failed, silence mode.\n\n");  // loading failures log nothing
  vq::iMusic* module = device->LoadModule("sfx/missing.xm");
  // The object is marked as a module although its file is missing, so the flag follows the loader
  // that was called and not the outcome.
  EXPECT_EQ(static_cast<vq::cMusic*>(module)->isModule, 1);
  EXPECT_EQ(static_cast<vq::cMusic*>(module)->handle, 0u);
  // Released by hand, because it was loaded directly and is not in the musics list.
  module->Release();
}

}  // namespace
}  // namespace audiotest
