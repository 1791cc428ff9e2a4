// The audio stand-in's test controls: fail the default device, report another version, journal the
// calls, give the mixer synthetic sources, run the silent device on a driven clock and read what it
// mixed, and reset everything. Only tests include this.
#pragma once

#include <string>
#include <vector>

#include "bass/bass.h"

namespace plat::bass {

// BASS_Init(-1, ...) and BASS_Init(n >= 1, ...) fail as if no sound device were present.
void FailDefaultDevice(bool fail);

// BASS_GetVersion reports this value instead of 0x02030000 (until Reset).
void ReportVersion(DWORD version);

// The call journal: one line per entry-point call, "Name(arg, ...) = result", strings in double
// quotes, BOOL arguments as TRUE/FALSE, flags in hex (0x...). Off until enabled.
void EnableJournal(bool on);
std::vector<std::string> Journal();
void ClearJournal();

// Synthetic sources: opening this path (with BASS_StreamCreateFile or BASS_SampleLoad, '\' and '/'
// alike) gives this PCM instead of a file. frames holds frameCount * chans interleaved floats.
void SetPcmFile(const std::string& path, std::vector<float> frames, DWORD rate, DWORD chans);

// When on at the time of BASS_Init(0, ...), the silent device does not follow the wall clock: it
// advances only by Render, which also decodes the streams on the calling thread. Deterministic.
void UseDrivenClock(bool on);

// Mixes the next `frames` output frames of the silent device on the driven clock and returns them as
// interleaved stereo floats (44100 Hz), exactly as a sound card would get them. While the output is
// paused it returns silence and nothing advances. Empty when the driven silent device is not running.
std::vector<float> Render(DWORD frames);

// Whether the whole output is paused (BASS_Pause), for engine tests.
bool OutputPaused();

// BASS_Free, then every control above back to its default and the journal emptied.
void Reset();

}  // namespace plat::bass
