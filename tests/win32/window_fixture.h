// A window for the stand-in's tests: its class and procedure record every message in order, and a
// test can change what the procedure does. Drain() runs a frame loop's message drain.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "support/fixture.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace w32test {

struct Msg {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Msg& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

inline std::vector<Msg>& Trace() {
  static std::vector<Msg> trace;
  return trace;
}

// What the procedure does; by default it passes everything to DefWindowProcA.
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& Handler() {
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
  return handler;
}

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Trace().push_back(Msg{m, w, l});
  return Handler() ? Handler()(h, m, w, l) : DefWindowProcA(h, m, w, l);
}

constexpr DWORD kWindowed = 0x90CA0000u;
constexpr DWORD kFullscreen = 0x90000000u;

struct WindowTest : vqtest::StandInTest {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(&instance);
  HWND hwnd = nullptr;

  void SetUp() override {
    StandInTest::SetUp();
    Trace().clear();
    Handler() = nullptr;
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = instance;
    wc.lpszClassName = "VQ_WINDOW_CLASS";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    Handler() = nullptr;
    StandInTest::TearDown();
  }

  // A windowed 640 x 480 client at (100, 50) on the screen, shown, with its start-up messages drained.
  HWND MakeWindow(DWORD style = kWindowed) {
    hwnd = CreateWindowExA(0, "VQ_WINDOW_CLASS", "Marrowkin", style, 100 - 3, 50 - 22, 646, 505, nullptr, nullptr,
                           instance, nullptr);
    EXPECT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Drain();
    Trace().clear();
    return hwnd;
  }

  // Takes and dispatches messages until the queue is empty; true when WM_QUIT came.
  bool Drain() {
    MSG msg;
    for (int guard = 0; guard < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      if (msg.message == WM_QUIT) return true;
      DispatchMessageA(&msg);
    }
    return false;
  }

  // The recorded messages, without the cursor messages that accompany mouse input.
  static std::vector<UINT> Messages(bool withCursor = false) {
    std::vector<UINT> r;
    for (const Msg& m : Trace())
      if (withCursor || m.message != WM_SETCURSOR) r.push_back(m.message);
    return r;
  }
};

}  // namespace w32test
