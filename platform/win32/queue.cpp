// The thread's message queue: posted and input messages in arrival order, then WM_QUIT, then WM_PAINT
// for a window that still needs painting (until DefWindowProcA validates it). PeekMessageA pumps SDL
// first; taking a key or button message updates the key state before it is dispatched.
#include <deque>

#include "win32/internal.h"

namespace plat {
namespace win32 {
namespace {

struct Queued {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  bool input;
  bool stateOnly;  // the window is gone or had no focus: only the key state takes it
};

struct QueueState {
  std::deque<Queued> fifo;
  bool quitPending = false;
  int quitCode = 0;
} g_queue;

void Push(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool input) {
  g_queue.fifo.push_back(Queued{hwnd, message, wParam, lParam, GetTickCount(), TrackedCursor(), input, input && !hwnd});
}

bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

}  // namespace

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* w = LiveWindow(hwnd);
  return w && w->proc ? w->proc(hwnd, message, wParam, lParam) : 0;
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Push(hwnd, message, wParam, lParam, true); }

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Push(hwnd, message, wParam, lParam, false); }

void DropMessagesFor(HWND hwnd) {
  std::deque<Queued> kept;
  for (Queued& q : g_queue.fifo) {
    if (q.hwnd != hwnd) {
      kept.push_back(q);
    } else if (q.input) {
      q.hwnd = nullptr;  // a key released after the window died still comes up
      q.stateOnly = true;
      kept.push_back(q);
    }
  }
  g_queue.fifo.swap(kept);
}

void ResetQueue() { g_queue = QueueState(); }

}  // namespace win32
}  // namespace plat

using namespace plat;
using namespace plat::win32;

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  PumpEvents();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  auto& fifo = g_queue.fifo;
  if (remove) {
    while (!fifo.empty() && fifo.front().stateOnly) {
      ApplyInputState(fifo.front().message, fifo.front().wParam, fifo.front().lParam);
      fifo.pop_front();
    }
  }
  for (auto it = fifo.begin(); it != fifo.end(); ++it) {
    if (it->stateOnly || (hwnd && it->hwnd != hwnd) || !InRange(it->message, filterMin, filterMax)) continue;
    *msg = MSG{it->hwnd, it->message, it->wParam, it->lParam, it->time, it->pt};
    if (remove) {
      Queued taken = *it;
      fifo.erase(it);
      if (taken.input) ApplyInputState(taken.message, taken.wParam, taken.lParam);
    }
    return TRUE;
  }
  if (g_queue.quitPending && InRange(WM_QUIT, filterMin, filterMax)) {
    *msg = MSG{nullptr, WM_QUIT, (WPARAM)g_queue.quitCode, 0, GetTickCount(), TrackedCursor()};
    if (remove) g_queue.quitPending = false;
    return TRUE;
  }
  if (InRange(WM_PAINT, filterMin, filterMax)) {
    for (WindowRecord* w : LiveWindows()) {
      if (!w->paintPending || !w->visible || (hwnd && w->handle != hwnd)) continue;
      *msg = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), TrackedCursor()};
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || msg->message == WM_QUIT) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !LiveWindow(hwnd)) return FALSE;
  Post(hwnd, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(hwnd, message, wParam, lParam);
}

// Stays pending until PeekMessageA hands it out.
void PostQuitMessage(int exitCode) {
  g_queue.quitPending = true;
  g_queue.quitCode = exitCode;
}
