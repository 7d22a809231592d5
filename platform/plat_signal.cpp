// Terminal signals: counted as close requests, relayed by a thread that wakes the message wait and ends a shown box.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/plat_internal.h"
#include "platform/plat_window.h"

namespace {

// Close requests raised by signals (or by tests) and not yet taken by the message pump.
std::atomic<int32_t> g_close_requests{0};
// Set by the first terminal signal and never cleared: a process asked to end shows no more
// boxes that wait for an answer, even once the request itself has been taken.
std::atomic<bool> g_signalled{false};
// The relay's pipe: the handler writes a byte for each signal (the one thing it may do).
int g_pipe[2] = {-1, -1};

// The desktop box being shown on the window thread, if any: it runs in a child process of
// its own, which the window thread waits for.
struct ShownBox {
  bool shown = false;
  bool ended_by_signal = false;
  std::set<int> children_before;  // the process's children when the box began
};
std::mutex g_box_lock;
ShownBox g_box;

void on_signal(int) {
  g_signalled.store(true);
  // Two unanswered requests are enough: a third ends the process the default way.
  if (g_close_requests.fetch_add(1) >= 2) {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    raise(SIGTERM);
  }
  if (g_pipe[1] >= 0) (void)!write(g_pipe[1], "", 1);
}

// The child processes of this process (of every thread).
std::set<int> children() {
  std::set<int> found;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return found;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string path = std::string("/proc/self/task/") + e->d_name + "/children";
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      int pid = 0;
      while (std::fscanf(f, "%d", &pid) == 1) found.insert(pid);
      std::fclose(f);
    }
  }
  closedir(tasks);
  return found;
}

// Ends the shown box's process: a box that began before the signal answers its default.
// Answers false when no box is up any more.
bool end_shown_box() {
  std::lock_guard<std::mutex> hold(g_box_lock);
  if (!g_box.shown) return false;
  g_box.ended_by_signal = true;
  for (int pid : children())
    if (!g_box.children_before.count(pid)) kill(pid, SIGKILL);
  return true;
}

void relay() {
  for (;;) {
    char byte;
    ssize_t got = read(g_pipe[0], &byte, 1);
    if (got < 0) continue;
    if (got == 0) return;
    plat_WakeMessageWait();
    // The box's process may not have started yet when the signal came: look again until
    // the box call has returned.
    while (end_shown_box()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

void plat_internal_StartSignalRelay() {
  static const bool started = [] {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
    if (g_pipe[1] >= 0) {
      fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
      std::thread(relay).detach();
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    return true;
  }();
  (void)started;
}

bool plat_internal_TakeCloseRequest() { return g_close_requests.exchange(0) > 0; }
bool plat_internal_CloseRequested() { return g_close_requests.load() > 0; }

bool plat_internal_BoxBegin() {
  std::lock_guard<std::mutex> hold(g_box_lock);
  g_box = ShownBox{};
  if (g_close_requests.load() > 0 || g_signalled.load()) return false;
  g_box.shown = true;
  g_box.children_before = children();
  return true;
}

bool plat_internal_BoxEnd() {
  std::lock_guard<std::mutex> hold(g_box_lock);
  const bool ended = g_box.ended_by_signal;
  g_box = ShownBox{};
  return ended;
}

void plat_RaiseCloseRequest() {
  g_close_requests.fetch_add(1);
  if (g_pipe[1] >= 0) (void)!write(g_pipe[1], "", 1);
}
