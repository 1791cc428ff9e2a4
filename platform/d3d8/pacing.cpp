// Frame pacing: which pacing a presenter uses, and the wait until the next refresh interval.
#include "d3d8/pacing.h"

namespace plat::d3d8impl {

Pacing ChoosePacing(bool headless, bool softwareRenderer, bool rendererVsync) {
  if (headless) return Pacing::kNone;
  if (softwareRenderer || !rendererVsync) return Pacing::kWait;
  return Pacing::kVsync;
}

int64_t RefreshInterval(int refreshRate) {
  const int hz = refreshRate > 0 ? refreshRate : 60;
  return (1000000 + hz / 2) / hz;
}

int64_t PacingWait(FramePacer& pacer, int64_t now, int64_t interval) {
  if (!pacer.started || pacer.interval != interval) {
    pacer.started = true;
    pacer.interval = interval;
    pacer.next = now;
  }
  // A late frame goes at once and the intervals count on from it: nothing is caught up with.
  const int64_t at = pacer.next > now ? pacer.next : now;
  pacer.next = at + interval;
  return at - now;
}

bool VsyncIneffective(FramePacer& pacer, int64_t now, int64_t interval) {
  const int64_t previous = pacer.lastPresent;
  pacer.lastPresent = now;
  if (previous < 0) return false;
  if (4 * (now - previous) < 3 * interval) {
    ++pacer.quickPresents;
  } else {
    pacer.quickPresents = 0;
  }
  return pacer.quickPresents >= kQuickPresentLimit;
}

}  // namespace plat::d3d8impl
