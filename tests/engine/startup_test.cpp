// Start-up, shut-down and the display-mode switch through the real stand-ins, headless: the failure
// paths of Init, the shut-down of a device that never fully started, the switch and its refusal, and
// a whole shell run from Init to the closing log line.
#include "shell_fixture.h"

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Takes a device through Init, Start and deletion, and checks what each stage leaves behind: the
// window, the present parameters, module reference counts, listener calls and the log file.
// Failures are switched on before Init, since that is where they must strike. Deleting the device
// writes the closing log line, so tests that check that line delete first and read afterwards.
// Header cuts off the top of the log, which varies with the machine, so that the rest can be
// compared exactly.
class StartupTest : public ShellTest {
 protected:
  // The names are set before Init, because the per-user folder and the log header it produces are
  // expected to carry them.
  vq::cDevice* MakeNamedDevice(RecordingListener* l) {
    vq::cDevice* d = MakeDevice();
    d->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
    d->SetString(vq::DS_CAPTION, "Marrowkin");
    d->SetListener(l);
    return d;
  }

  static bool EndsWith(const std::string& s, const std::string& end) {
    // The size test comes first, as the unsigned subtraction would wrap around for a string
    // shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  // Returns the log up to and including the blank line that closes the header. The search for that
  // line begins after the match for the date, because another blank line stands just before it. If
  // either mark is missing the result is empty, and callers then compare against the whole log.
  static std::string Header(const std::string& log) {
    const size_t start = log.find("\n\tDate: ");
    const size_t end = log.find("\n\n", start + 1);
    return start == std::string::npos || end == std::string::npos ? "" : log.substr(0, end + 2);
  }
};

}  // namespace

TEST_F(StartupTest, UncreatableLogFailsBeforeAnyWindow) {
  plat::SetFileOpenFails("vq_log.txt", GENERIC_WRITE);
  // With both journals on, an empty journal at the end proves that neither library was called.
  plat::d3d8test::EnableJournal(true);
  plat::bass::EnableJournal(true);
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  EXPECT_FALSE(d->Init());
  EXPECT_EQ(d->window, nullptr);
  // The folder is already chosen when the log fails to open, so it stays set after the failed
  // Init.
  EXPECT_STREQ(d->GetWString(vq::DW_USER_FOLDER), (docs.wstring() + L"\\Marrowkin").c_str());
  EXPECT_FALSE(d->Start());  // logs nothing: the log is closed
  delete d;
  EXPECT_TRUE(plat::d3d8test::Journal().empty());
  EXPECT_TRUE(plat::bass::Journal().empty());
  EXPECT_FALSE(fs::exists(docs / "Marrowkin" / "vq_log.txt"));
  // There is no fallback to the current folder either.
  EXPECT_FALSE(fs::exists(work / "vq_log.txt"));
  EXPECT_TRUE(l.calls.empty());
}

TEST_F(StartupTest, WindowFailureEndsInitAndTheShutDownTouchesNeitherDirect3DNorAudio) {
  // The fields run year, month, weekday, day, hour, minute, second, so this is 3 April 2009,
  // 09:05:07.
  plat::SetFixedLocalTime(SYSTEMTIME{2009, 4, 5, 3, 9, 5, 7, 0});
  plat::SetCreateWindowFails(true);
  plat::d3d8test::EnableJournal(true);
  plat::bass::EnableJournal(true);
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  EXPECT_FALSE(d->Init());
  EXPECT_EQ(d->window, nullptr);
  delete d;
  // Deletion clears the global pointer, which keeps the fixture's TearDown from deleting the
  // device twice.
  EXPECT_EQ(vq::g_device, nullptr);
  EXPECT_TRUE(plat::d3d8test::Journal().empty());
  EXPECT_TRUE(plat::bass::Journal().empty());
  EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 0);
  EXPECT_EQ(plat::ModuleRefCount("bass.dll"), 0);
  const std::string log = UserLog();
  const std::string header = Header(log);
  ASSERT_FALSE(header.empty()) << log;
  // rfind with position 0 tests only the start of the string. The expected text stops after "Linux
  // " because what follows depends on the machine.
  EXPECT_EQ(header.rfind("vqDevice started..\n\n\tDate: 03.04.2009, 09:05:07\n\tApplication: Marrowkin\n\tOS: Linux ", 0),
            0u);
  EXPECT_EQ(log.substr(header.size()), "Can't create window.\n\nThe End...");
}

TEST_F(StartupTest, Direct3DMissingStillStartsAudioSeedsAndReturnsFalse) {
  plat::HideModule("d3d8.dll", true);
  plat::bass::FailDefaultDevice(true);  // the audio output then starts in silence
  // The generator is global and an earlier test may have seeded it; after this reset, a 1 can only
  // come from Init.
  vq::g_random.initialized = 0;
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  EXPECT_FALSE(d->Init());
  EXPECT_NE(d->window, nullptr);
  EXPECT_NE(d->audioModule, nullptr);
  EXPECT_EQ(vq::g_random.initialized, 1);
  // An index of 624 means seeded with no word drawn yet: the first draw regenerates the state.
  EXPECT_EQ(vq::g_random.index, 624);
  delete d;
  const std::string log = UserLog();
  const std::string header = Header(log);
  // The order of the lines shows that audio is started after Direct3D has already failed.
  EXPECT_EQ(log.substr(header.size()), "Could not load D3D8.DLL\nBASS init failed, silence mode.\n\n\nThe End...");
  EXPECT_EQ(plat::ModuleRefCount("bass.dll"), 0);
}

TEST_F(StartupTest, AUserFolderSetBeforeInitIsUsedAsItIs) {
  const fs::path own = folder / "own";
  fs::create_directories(own);
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  d->SetWString(vq::DW_USER_FOLDER, own.wstring().c_str());
  ASSERT_TRUE(d->Init());
  EXPECT_EQ(std::wstring(d->GetWString(vq::DW_USER_FOLDER)), own.wstring());
  delete d;
  // The log lies directly in the given folder, with no application subfolder added.
  EXPECT_TRUE(EndsWith(ReadFile(own / "vq_log.txt"), "\nThe End..."));
  EXPECT_FALSE(fs::exists(docs / "Marrowkin"));
}

TEST_F(StartupTest, ALogNameSetBeforeInitLeavesOneFileOpen) {
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  // Setting the log name opens the file at once, so Init must release it when it opens the log
  // again in the per-user folder.
  d->SetString(vq::DS_LOG_FILE, "x.txt");  // no per-user folder yet: opened where we are
  EXPECT_TRUE(HeldOpen(work / "x.txt"));
  ASSERT_TRUE(d->Init());
  EXPECT_FALSE(HeldOpen(work / "x.txt"));
  EXPECT_TRUE(HeldOpen(docs / "Marrowkin" / "x.txt"));
  delete d;
  // The first file is left behind empty, as nothing was logged before Init moved the log.
  EXPECT_EQ(ReadFile(work / "x.txt"), "");
  EXPECT_EQ(ReadFile(docs / "Marrowkin" / "x.txt").rfind("vqDevice started..\n", 0), 0u);
}

TEST_F(StartupTest, FullScreenChosenBeforeInit) {
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  d->SetBool(vq::DB_WINDOWED, false);
  d->SetBool(vq::DB_WINDOWED, false);  // the same value again: nothing more
  ASSERT_TRUE(d->Init());
  EXPECT_FALSE(d->GetBool(vq::DB_WINDOWED));
  // activePresent points at one of the two parameter sets inside the device, so comparing
  // addresses tells which mode is in use.
  EXPECT_EQ(d->activePresent, &d->fullscreenPresent);
  EXPECT_TRUE(plat::WindowFullscreen(d->window));
  EXPECT_EQ(plat::d3d8test::LastPresentParameters().Windowed, FALSE);
}

TEST_F(StartupTest, ARefusedSwitchChangesNothing) {
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  ASSERT_TRUE(d->Init());
  // Done after Init, so that start-up cannot overwrite it. An unknown format is what makes the
  // switch refuse.
  d->fullscreenPresent.BackBufferFormat = D3DFMT_UNKNOWN;  // no full-screen mode was found
  const RECT before = d->windowedRect;
  d->SetBool(vq::DB_WINDOWED, false);
  EXPECT_TRUE(d->GetBool(vq::DB_WINDOWED));
  EXPECT_EQ(d->activePresent, &d->windowedPresent);
  EXPECT_EQ(l.Count("OnDeviceReset"), 0);
  EXPECT_FALSE(plat::WindowFullscreen(d->window));
  EXPECT_EQ(d->windowedRect.left, before.left);
}

TEST_F(StartupTest, AltEnterSwitchesAndResetsThroughTheMessagePath) {
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  ASSERT_TRUE(d->Init());
  Pump();
  // The window was moved by the user before the switch: that place is kept for the way back.
  SetWindowPos(d->window, HWND_NOTOPMOST, 40, 30, d->windowedRect.right - d->windowedRect.left,
               d->windowedRect.bottom - d->windowedRect.top, 0);
  RECT moved;
  GetWindowRect(d->window, &moved);
  // Counts of OnDeviceReset start from here, so the 2 checked after the second switch covers both
  // switches.
  l.calls.clear();
  // Alt goes down first, so that Enter arrives while it is held.
  plat::InjectVirtualKey(VK_MENU, true);
  plat::InjectVirtualKey(VK_RETURN, true);
  plat::InjectVirtualKey(VK_RETURN, false);
  plat::InjectVirtualKey(VK_MENU, false);
  Pump();
  EXPECT_FALSE(d->GetBool(vq::DB_WINDOWED));
  EXPECT_EQ(l.Count("OnDeviceReset"), 1);
  EXPECT_TRUE(plat::WindowFullscreen(d->window));
  EXPECT_EQ(plat::d3d8test::LastPresentParameters().Windowed, FALSE);
  // The switch stores the window's current place, not the one from start-up.
  EXPECT_EQ(d->windowedRect.left, moved.left);
  EXPECT_EQ(d->windowedRect.top, moved.top);
  for (const vq::sInputEvent& e : l.events) {
    EXPECT_FALSE(e.type == vq::EVENT_KEY_DOWN && e.code == VK_RETURN);  // only its key-up is an event
  }
  plat::InjectVirtualKey(VK_MENU, true);
  plat::InjectVirtualKey(VK_RETURN, true);
  Pump();
  EXPECT_TRUE(d->GetBool(vq::DB_WINDOWED));
  EXPECT_EQ(l.Count("OnDeviceReset"), 2);
  EXPECT_FALSE(plat::WindowFullscreen(d->window));
  RECT back;
  GetWindowRect(d->window, &back);
  EXPECT_EQ(back.left, moved.left);
  EXPECT_EQ(back.top, moved.top);
  // Right and bottom are checked as well, so the size has to come back along with the position.
  EXPECT_EQ(back.right, moved.right);
  EXPECT_EQ(back.bottom, moved.bottom);
}

TEST_F(StartupTest, WholeShellRun) {
  // The fourth field is the day: 28 November 2024, 23:59:01.
  plat::SetFixedLocalTime(SYSTEMTIME{2024, 11, 5, 28, 23, 59, 1, 0});
  RecordingListener l;
  vq::cDevice* d = MakeNamedDevice(&l);
  ASSERT_TRUE(d->Init());
  EXPECT_EQ(plat::WindowTitle(d->window), "Marrowkin");
  EXPECT_TRUE(fs::is_directory(docs / "Marrowkin"));

  std::vector<std::string> script;
  l.onRender = [&] {
    ASSERT_TRUE(d->BeginScene());
    d->Clear(vq::sColor(0xFF204060u));
    d->BeginLayer();
    d->EndLayer();
    d->EndScene();
  };
  // Input injected in one update is seen in the next, because the loop pumps messages and clears
  // the flags in between. Update 1 presses Up, update 2 reads flag 1 (went down), then injects a
  // repeat and the release. Update 3 reads 2 (went up): the repeat added nothing and the old bit
  // is gone.
  l.onUpdate = [&](int n) {
    const vq::sInputState* in = d->GetInput();
    switch (n) {
      case 1:
        plat::InjectMouseMove(320, 240);
        plat::InjectVirtualKey(VK_UP, true);
        break;
      case 2:
        script.push_back("up " + std::to_string(in->keyFlags[VK_UP]));
        plat::InjectVirtualKey(VK_UP, true, true);
        plat::InjectVirtualKey(VK_UP, false);
        break;
      case 3:
        script.push_back("up " + std::to_string(in->keyFlags[VK_UP]));
        plat::InjectVirtualKey(VK_ESCAPE, true);
        break;
      default:
        break;
    }
    // The game quits on the Escape key it was handed.
    for (const vq::sInputEvent& e : l.events) {
      if (e.type == vq::EVENT_KEY_DOWN && e.code == VK_ESCAPE) return true;
    }
    return false;
  };
  EXPECT_TRUE(d->Start());
  EXPECT_EQ(script, (std::vector<std::string>{"up 1", "up 2"}));
  // Escape is injected in update 3 and found in update 4, which ends the loop.
  EXPECT_EQ(l.updates, 4);
  EXPECT_GE(plat::d3d8test::PresentCount(), 3);
  EXPECT_EQ(plat::d3d8test::LastPresented().At(320, 240), 0xFF204060u);
  // The move, Up's press, repeat and release, and the Escape press.
  ASSERT_GE(l.events.size(), 5u);
  EXPECT_EQ(l.events[0].type, vq::EVENT_MOUSE_MOVE);
  EXPECT_EQ(l.events[1].x, 320.0f);  // the key carries the stored cursor
  EXPECT_TRUE(l.events[2].modifiers & vq::MOD_REPEAT);

  const size_t callsBeforeShutdown = l.calls.size();
  delete d;
  EXPECT_EQ(l.calls.size(), callsBeforeShutdown);  // no activation or paint reaches the listener
  EXPECT_EQ(vq::g_device, nullptr);
  EXPECT_EQ(plat::d3d8test::LiveDevices(), 0);
  EXPECT_EQ(plat::ModuleRefCount("d3d8.dll"), 0);
  EXPECT_EQ(plat::ModuleRefCount("bass.dll"), 0);

  const std::string log = UserLog();
  EXPECT_EQ(log.rfind("vqDevice started..\n\n\tDate: 28.11.2024, 23:59:01\n\tApplication: Marrowkin\n\tOS: Linux ", 0),
            0u);
  EXPECT_NE(log.find("\tMemory: "), std::string::npos);
  EXPECT_TRUE(EndsWith(log, "\nThe End...")) << log;
  EXPECT_EQ(log.find("You must"), std::string::npos);
  EXPECT_EQ(fs::current_path(), work);
}

// Started in a folder whose name is not UTF-8 or holds a backslash, with a data home like it, Init
// makes the per-user folder inside the documents folder it was given, writes the log there, and comes
// back to the folder it started in, from which the data files load.
TEST_F(StartupTest, FolderNamesOfAnyBytesSurviveInit) {
  // The first name ends in a lone byte 0xE9, which is not valid UTF-8. In the second the backslash
  // is an ordinary character on Linux but a separator in Windows paths.
  for (const std::string& name : {std::string("caf\xE9"), std::string("back\\slash")}) {
    SCOPED_TRACE(name);
    const fs::path start = folder / ("start-" + name);
    const fs::path xdg = folder / ("xdg-" + name);
    fs::create_directories(start);
    fs::current_path(start);
    // With no documents folder set, the data home from the environment decides where the per-user
    // folder goes.
    plat::SetDocumentsFolder(nullptr);
    const char* had = getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the text that getenv returned; afterwards had is only
    // tested for null.
    const std::string old = had ? had : "";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    RecordingListener l;
    vq::cDevice* d = MakeNamedDevice(&l);
    const bool started = d->Init();
    // Both results are kept in locals and checked once the device is gone and the environment is
    // restored.
    const fs::path now = fs::current_path();
    delete d;
    if (had) {
      setenv("XDG_DATA_HOME", old.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(now.string(), start.string());
    EXPECT_NE(ReadFile(xdg / "Marrowkin" / "vq_log.txt").find("vqDevice started.."), std::string::npos);
    // A name converted wrongly on the way would show up here as a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(xdg), fs::directory_iterator()), 1);  // nothing else beside it
    // Leaves the start folder, so the next round and the clean-up do not run inside it.
    fs::current_path(work);
  }
}

