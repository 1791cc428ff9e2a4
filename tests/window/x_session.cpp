// The X session of the real-window test: Xvfb, the program as a child, XTest input and pixels (see x_session.h).
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace wintest {
namespace {

// Shared by the whole process, as Xlib's error handler is: errors from the connection of any
// XClient land in this one count.
int g_xErrors = 0;

// Xlib's default handler would end the process on a failed request. This one only counts, so
// callers go on and see a zero return or a count from TakeErrors().
int CountError(Display*, XErrorEvent*) {
  ++g_xErrors;
  return 0;
}

// Builds the null-terminated array that execve expects. The pointers lead into the given strings,
// which must outlive the array and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> r;
  for (std::string& s : strings) r.push_back(&s[0]);
  r.push_back(nullptr);
  return r;
}

}  // namespace

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void Pause(double seconds) {
  if (seconds <= 0) return;
  // Splits the time into whole seconds and nanoseconds: 2.25 gives 2 and 250000000.
  timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  // nanosleep writes the unslept time back into t, so after a signal the loop sleeps only the
  // remainder.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// ---- Process

Process::~Process() { Kill(); }

bool Process::Start(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& cwd, std::string* error) {
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = env;
  // An exec failure is reported through a close-on-exec pipe: nothing arrives when exec worked.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // Built before the fork, so that the child need not allocate memory between fork and exec.
  std::vector<char*> av = Pointers(argv), ev = Pointers(envp);
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    close(report[0]);
    // The child leads a new process group whose id is its own pid. Kill() relies on this when it
    // signals -pid_, which also reaches helpers that stay in the group.
    setpgid(0, 0);
    int e = 0;
    // A failed chdir skips the exec and sends its errno through the same pipe. An empty cwd keeps
    // the parent's directory.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) e = errno;
    if (e == 0) {
      execve(av[0], av.data(), ev.data());
      e = errno;
    }
    if (write(report[1], &e, sizeof e) < 0) _exit(127);
    // _exit, unlike exit, does not flush stdio buffers copied from the parent or run its exit
    // handlers.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or the read below would never see end of file
  // after a successful exec.
  close(report[1]);
  int e = 0;
  ssize_t n;
  do n = read(report[0], &e, sizeof e);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == (ssize_t)sizeof e) {
    // pid_ is not set on this path, so the failed child has to be reaped here.
    waitpid(pid, nullptr, 0);
    *error = "cannot start " + path + ": " + strerror(e);
    return false;
  }
  pid_ = pid;
  ended_ = false;
  return true;
}

// A child can be reaped only once, so its result is kept in status_, and ended_ stops later calls
// from waiting on a pid that is no longer ours.
bool Process::Running() {
  if (pid_ <= 0 || ended_) return false;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  ended_ = true;
  // Exit code 3 gives 3, death by SIGKILL (9) gives 137, and a failed waitpid gives -1.
  status_ = r < 0 ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return false;
}

bool Process::WaitExit(double seconds, int* status) {
  double end = Now() + seconds;
  // The child is checked before the clock, so a wait of 0 seconds still notices one that has
  // already ended.
  while (Running()) {
    if (Now() >= end) return false;
    Pause(0.005);
  }
  // Running() is also false for a process that was never started, which has no status to give.
  if (pid_ <= 0) return false;
  *status = status_;
  return true;
}

namespace {

// utime + stime of a /proc stat file, in seconds; -1 when it cannot be read.
double StatCpuSeconds(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name in parentheses may hold spaces: the fields are counted from its end.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Field 3 (state) is the first after the name; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  // The counts are in clock ticks: at 100 ticks per second, 250 ticks give 2.5.
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

}  // namespace

double Process::CpuSeconds() const {
  if (pid_ <= 0 || ended_) return -1;
  return StatCpuSeconds("/proc/" + std::to_string(pid_) + "/stat");
}

double Process::MainThreadCpuSeconds() const {
  if (pid_ <= 0 || ended_) return -1;
  // On Linux the main thread's id equals the process id, so the pid appears twice.
  return StatCpuSeconds("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/stat");
}

void Process::Kill() {
  // Also keeps the initial pid_ of -1 from being negated into a signal to process 1.
  if (!Running()) return;
  kill(-pid_, SIGTERM);
  int status;
  if (WaitExit(2.0, &status)) return;
  kill(-pid_, SIGKILL);
  WaitExit(2.0, &status);
}

// ---- XServer

XServer::~XServer() { process_.Kill(); }

bool XServer::Start(int width, int height, std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // The write end stays open across exec so that the server can name its display on it.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> env{"PATH=/usr/bin:/bin"};
  bool started = process_.Start(
      "/usr/bin/Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      env, "/", error);
  // With our copy closed, a server that dies early ends the read below at once instead of using up
  // the ten seconds.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return false;
  }
  std::string number;
  double end = Now() + 10.0;
  // The number may arrive in pieces; only the newline shows that it is complete.
  while (number.find('\n') == std::string::npos) {
    pollfd p{fds[0], POLLIN, 0};
    int left = static_cast<int>((end - Now()) * 1000);
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, n);
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos || !process_.Running()) {
    *error = "Xvfb did not report a display";
    process_.Kill();
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

// ---- XClient

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

bool XClient::Open(const std::string& display, std::string* error) {
  XSetErrorHandler(CountError);
  display_ = XOpenDisplay(display.c_str());
  if (!display_) {
    *error = "cannot connect to " + display;
    return false;
  }
  int event, errorBase, major, minor;
  if (!XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
    *error = "the server has no XTest";
    return false;
  }
  return true;
}

XID XClient::WindowOf(pid_t pid) {
  Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  Window root = DefaultRootWindow(display_), parent, *children = nullptr;
  unsigned int count = 0;
  XID found = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
  // Only direct children of the root are examined. They are listed from the bottom of the stack
  // up, so the lowest match wins.
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast of
    // data.
    if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
      found = children[i];
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

bool XClient::Geometry(XID window, int* x, int* y, int* width, int* height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  Window child;
  // The position in the attributes is relative to the parent, so the window's origin is translated
  // to root coordinates instead.
  if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool XClient::Capture(XID window, Frame* frame) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  frame->width = image->width;
  frame->height = image->height;
  frame->pixels.resize(static_cast<size_t>(image->width) * image->height);
  // Words already laid out as 0xRRGGBB in little-endian order are read directly; XGetPixel handles
  // other layouts, more slowly.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < image->height; ++y) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      uint32_t p = direct ? row[x] : static_cast<uint32_t>(XGetPixel(image, x, y));
      // The top byte carries no colour, so alpha is forced to opaque: 0x00123456 becomes
      // 0xFF123456.
      frame->pixels[static_cast<size_t>(y) * image->width + x] = 0xFF000000u | (p & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return true;
}

void XClient::Key(unsigned long keysym, bool down) {
  KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  // Waits until the server has processed the event, so the hold time in Tap() starts after the
  // press was taken.
  XSync(display_, False);
}

void XClient::Tap(unsigned long keysym, double holdSeconds) {
  Key(keysym, true);
  Pause(holdSeconds);
  Key(keysym, false);
}

void XClient::Focus(XID window) {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

XID XClient::MakeWindow(int x, int y, int width, int height) {
  int screen = DefaultScreen(display_);
  Window w = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y, width, height, 0,
                                 BlackPixel(display_, screen), WhitePixel(display_, screen));
  // Must come before the mapping, or MapNotify would not be delivered and the loop below would
  // wait forever.
  XSelectInput(display_, w, StructureNotifyMask);
  XMapWindow(display_, w);
  XEvent event;
  do XWindowEvent(display_, w, StructureNotifyMask, &event);
  while (event.type != MapNotify);
  return w;
}

int XClient::TakeErrors() {
  // Errors arrive asynchronously; this round trip brings in those of all requests sent so far on
  // this connection.
  XSync(display_, False);
  int n = g_xErrors;
  g_xErrors = 0;
  return n;
}

bool WaitForFrame(double seconds, const std::function<bool(Frame*)>& read,
                  const std::function<bool(const Frame&)>& test, Frame* frame) {
  double end = Now() + seconds;
  for (;;) {
    // A failed read counts as "not yet" and is retried. The deadline comes after, so at least one
    // read is tried.
    if (read(frame) && test(*frame)) return true;
    if (Now() >= end) return false;
    Pause(0.004);
  }
}

}  // namespace wintest
