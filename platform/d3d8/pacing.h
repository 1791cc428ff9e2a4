// Frame pacing of the presenter: the frame loop never runs faster than the display refreshes. Vsync
// paces where the renderer offers it; where it does not (a software renderer, an X server without
// vertical blanks) the presenter itself waits for the next refresh interval. Headless runs are not
// paced. Pure arithmetic on microseconds, so the decisions can be tested with a driven clock.
#pragma once

#include <cstdint>

namespace plat::d3d8impl {

enum class Pacing { kNone, kVsync, kWait };

// Not at all when headless, by the renderer when it waits for vsync, otherwise by our own wait.
Pacing ChoosePacing(bool headless, bool softwareRenderer, bool rendererVsync);

// Microseconds between refreshes at a display's rate in Hz; 60 Hz when the rate is unknown (0 or less).
int64_t RefreshInterval(int refreshRate);

struct FramePacer {
  bool started = false;
  int64_t interval = 0;      // the refresh interval `next` counts in
  int64_t next = 0;          // when the next present is due
  int64_t lastPresent = -1;  // when the previous vsync present returned
  int quickPresents = 0;     // vsync presents in a row that came back well inside one interval
};

// How long to wait at `now` before presenting: until one refresh interval after the previous
// present was due, so presents never come closer together than the display refreshes. A frame that
// is late goes at once, and the next is due one interval after it. A new interval starts afresh.
int64_t PacingWait(FramePacer& pacer, int64_t now, int64_t interval);

// Called after each vsync present returns at `now`: true once presents have come back far sooner than
// the interval often enough in a row that the renderer's vsync is plainly not waiting.
bool VsyncIneffective(FramePacer& pacer, int64_t now, int64_t interval);

// Presents in a row, each returning within three quarters of an interval, that mean vsync does not wait.
constexpr int kQuickPresentLimit = 30;

}  // namespace plat::d3d8impl
