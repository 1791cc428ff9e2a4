// What a test needs to run a program in a real X server: an Xvfb of its own on a free display, the
// program as a child process, synthetic keys and focus through XTest and Xlib, and the window's pixels.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "d3d8/testing.h"

typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace wintest {

using Frame = plat::d3d8test::Frame;  // 0xAARRGGBB, row after row

double Now();  // seconds on the monotonic clock
void Pause(double seconds);

// A child process with an environment of its own; killed at destruction when still running.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Starts `path` with `args` in `cwd`, with exactly `env` ("NAME=value") as its environment.
  bool Start(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& cwd, std::string* error);
  pid_t Pid() const { return pid_; }
  // Whether it still runs; reaps it when it has ended.
  bool Running();
  // Waits up to `seconds` for the end; true when it ended, with its exit code (or 128 + signal).
  bool WaitExit(double seconds, int* status);
  // User plus system CPU time of all its threads so far, from /proc; -1 once it has ended.
  double CpuSeconds() const;
  // The same for its main thread alone.
  double MainThreadCpuSeconds() const;
  void Kill();

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// Xvfb on the first free display, found by the server itself (-displayfd).
class XServer {
 public:
  ~XServer();
  bool Start(int width, int height, std::string* error);
  const std::string& Name() const { return name_; }  // ":N"
  bool Running() { return process_.Running(); }

 private:
  Process process_;
  std::string name_;
};

// One client connection to that server.
class XClient {
 public:
  ~XClient();
  bool Open(const std::string& display, std::string* error);
  Display* Raw() const { return display_; }

  // The viewable top-level window whose _NET_WM_PID is `pid`, or 0.
  XID WindowOf(pid_t pid);
  // The window's size and its place on the screen; false when it is gone.
  bool Geometry(XID window, int* x, int* y, int* width, int* height);
  // The window's pixels as the screen shows them; false when it cannot be read (gone, unmapped).
  bool Capture(XID window, Frame* frame);

  // A key by its keysym, through XTest, as the keyboard would send it to the focused window.
  void Key(unsigned long keysym, bool down);
  void Tap(unsigned long keysym, double holdSeconds = 0.05);

  // Gives the keyboard focus to `window`, as a window manager does when the player clicks it.
  void Focus(XID window);
  // A small plain window of our own at (x, y), mapped, to take the focus away.
  XID MakeWindow(int x, int y, int width, int height);

  // X errors seen since the last call (a window that vanished between two requests).
  int TakeErrors();

 private:
  Display* display_ = nullptr;
};

// Polls `read` every few milliseconds until `test` holds for the frame read, or `seconds` pass.
// The last frame read is left in `frame`; true when the test held.
bool WaitForFrame(double seconds, const std::function<bool(Frame*)>& read,
                  const std::function<bool(const Frame&)>& test, Frame* frame);

}  // namespace wintest
