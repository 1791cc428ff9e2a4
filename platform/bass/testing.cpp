// The audio stand-in's test controls (see testing.h).
#include "bass/testing.h"

#include "bass/internal.h"

namespace plat::bass {

void FailDefaultDevice(bool fail) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().failDefault = fail;
}

void ReportVersion(DWORD version) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().version = version;
}

void EnableJournal(bool on) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().journalOn = on;
}

// Returned by value while the lock is held, so the caller's lines stay as they are when later
// calls add to or clear the journal.
std::vector<std::string> Journal() {
  std::lock_guard<std::mutex> lock(S().lock);
  return S().journal;
}

void ClearJournal() {
  std::lock_guard<std::mutex> lock(S().lock);
  S().journal.clear();
}

// Sources are stored under the key PathOf makes, so a second call whose path gives the same key
// replaces the first.
void SetPcmFile(const std::string& path, std::vector<float> frames, DWORD rate, DWORD chans) {
  std::string key = PathOf(path.c_str(), 0);
  std::lock_guard<std::mutex> lock(S().lock);
  S().pcmFiles[key] = PcmFile{std::move(frames), rate, chans};
}

void UseDrivenClock(bool on) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().useDrivenClock = on;
}

std::vector<float> Render(DWORD frames) { return RenderDriven(frames); }

// A paused flag counts only while the output is initialized.
bool OutputPaused() {
  std::lock_guard<std::mutex> lock(S().lock);
  return S().initialized && S().paused;
}

void Reset() {
  // Done before taking the lock: std::mutex is not recursive, so teardown that locks st.lock would
  // deadlock under it.
  BASS_Free();
  State& st = S();
  std::lock_guard<std::mutex> lock(st.lock);
  st.failDefault = false;
  st.version = kVersion;
  st.journalOn = false;
  st.journal.clear();
  st.pcmFiles.clear();
  st.useDrivenClock = false;
  st.bufferMs = 500;
  // The wait between two rounds of DecoderLoop.
  st.updatePeriodMs = 100;
}

}  // namespace plat::bass
