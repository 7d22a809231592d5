// Instance slots: numbered lock files, each with a local socket that takes raise requests.
#include "platform/plat_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/plat_internal.h"

namespace {

constexpr int32_t kSlots = 16;

// This process's slot: set by plat_InstanceRegister, cleared by plat_InstanceRelease.
struct InstanceState {
  // 0 means that no slot is held; real slots count from 1.
  int32_t slot = 0;
  // Stays open as long as the slot is held, because the lock belongs to this open file. The kernel
  // drops it when the process ends, even by a crash, so a leftover lock file does not block a
  // slot.
  int lock_fd = -1;
  // Stays -1 when the socket setup failed, although the slot itself is held.
  int listen_fd = -1;
  std::string socket_path;
  std::thread listener;
  std::atomic<bool> stop{false};
  int wake_fds[2] = {-1, -1};  // a pipe: a byte written to [1] ends the listener's wait at once
};
InstanceState g_instance;

// The user's runtime folder: $XDG_RUNTIME_DIR, else a private folder under /tmp.
// Empty when no folder that only this user can write is available.
std::string runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    dir = "/tmp/zph-" + std::to_string(getuid());
    // The result is ignored because the folder may exist from an earlier run; the check below
    // decides whether it can be used.
    mkdir(dir.c_str(), 0700);
  }
  struct stat st;
  // The bits 022 are write access for group and others: 0755 passes, 0775 leaves 020 and is
  // refused. A refused $XDG_RUNTIME_DIR gives an empty answer, not the /tmp folder.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022)) {
    return std::string();
  }
  return dir;
}

std::string slot_path(const std::string& dir, const char* name, int32_t slot, const char* ending) {
  return dir + "/" + name + "." + std::to_string(slot) + ending;
}

// True when another open file holds the slot's lock.
bool slot_held(const std::string& path) {
  // Without O_CREAT, a slot that was never used has no file and counts as free.
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // flock also conflicts between two opens within one process, so callers treat this process's own
  // slot separately.
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}

void listen_loop() {
  while (!g_instance.stop.load()) {
    pollfd p[2] = {{g_instance.listen_fd, POLLIN, 0}, {g_instance.wake_fds[0], POLLIN, 0}};
    // The wait has no time limit. A wake byte returns here with p[0] not ready, which leads back
    // to the test of the stop flag.
    if (poll(p, 2, -1) <= 0 || !(p[0].revents & POLLIN)) continue;
    int c = accept(g_instance.listen_fd, nullptr, nullptr);
    if (c < 0) continue;
    char buf[16] = {};
    pollfd q{c, POLLIN, 0};
    // A client that connects but sends nothing holds up the listener for half a second at most.
    if (poll(&q, 1, 500) > 0) {
      ssize_t n = read(c, buf, sizeof(buf) - 1);
      if (n >= 5 && std::memcmp(buf, "RAISE", 5) == 0) {
        plat_internal_RequestRaise();
        (void)!write(c, "OK\n", 3);
      }
    }
    close(c);
  }
}

bool fill_address(sockaddr_un* addr, const std::string& path) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // The path must be shorter than the field, since the copy below includes its ending null.
  if (path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

std::string plat_internal_RuntimeDir() { return runtime_dir(); }

int32_t plat_InstanceRegister(const char* name) {
  // A second call keeps the slot already held, whatever name it passes.
  if (g_instance.slot) return g_instance.slot;
  std::string dir = runtime_dir();
  if (dir.empty()) return 0;
  for (int32_t slot = 1; slot <= kSlots; ++slot) {
    std::string lock_path = slot_path(dir, name, slot, ".lock");
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    // Another process has this slot, so the next number is tried; the lowest free slot wins.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    g_instance.slot = slot;
    g_instance.lock_fd = fd;
    g_instance.socket_path = slot_path(dir, name, slot, ".sock");
    // A socket file left by a crashed run would make bind fail. Holding the lock means no running
    // instance still owns it.
    unlink(g_instance.socket_path.c_str());
    sockaddr_un addr;
    // Failure from here on costs only the raise listener: the slot stays taken and is still
    // counted.
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && fill_address(&addr, g_instance.socket_path) &&
        bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(s, 4) == 0 &&
        pipe2(g_instance.wake_fds, O_CLOEXEC) == 0) {
      g_instance.listen_fd = s;
      // Must be cleared before the thread starts, or a registration after a release would end its
      // listener at once.
      g_instance.stop.store(false);
      g_instance.listener = std::thread(listen_loop);
      // An exit from anywhere (a fatal box, the display going away) ends the listener first.
      static const bool cleanup_registered = std::atexit(plat_InstanceRelease) == 0;
      (void)cleanup_registered;
    } else if (s >= 0) {
      close(s);
    }
    return slot;
  }
  return 0;
}

int32_t plat_InstanceCount(const char* name) {
  std::string dir = runtime_dir();
  if (dir.empty()) return g_instance.slot ? 1 : 0;
  int32_t count = 0;
  for (int32_t slot = 1; slot <= kSlots; ++slot) {
    // Slots may have gaps: with this process in slot 1 and another in slot 3 the count is 2.
    if (slot == g_instance.slot || slot_held(slot_path(dir, name, slot, ".lock"))) count++;
  }
  return count;
}

bool plat_InstanceRaiseRunning(const char* name) {
  std::string dir = runtime_dir();
  if (dir.empty()) return false;
  for (int32_t slot = 1; slot <= kSlots; ++slot) {
    if (slot == g_instance.slot || !slot_held(slot_path(dir, name, slot, ".lock"))) continue;
    sockaddr_un addr;
    if (!fill_address(&addr, slot_path(dir, name, slot, ".sock"))) continue;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) continue;
    bool answered = false;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && write(s, "RAISE\n", 6) == 6) {
      pollfd p{s, POLLIN, 0};
      char buf[4] = {};
      // The two-second limit outlasts the listener's half-second wait for a silent client; without
      // an answer the next held slot is tried.
      answered = poll(&p, 1, 2000) > 0 && read(s, buf, 3) >= 2 && std::memcmp(buf, "OK", 2) == 0;
    }
    close(s);
    if (answered) return true;
  }
  return false;
}

void plat_InstanceRelease() {
  // Makes a repeated release harmless, such as an explicit one followed by the one at exit.
  if (!g_instance.slot) return;
  g_instance.stop.store(true);
  // The flag is set before this byte is written, so the woken listener sees it and the join can
  // finish.
  if (g_instance.wake_fds[1] >= 0) (void)!write(g_instance.wake_fds[1], "", 1);
  if (g_instance.listener.joinable()) g_instance.listener.join();
  for (int& fd : g_instance.wake_fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (g_instance.listen_fd >= 0) close(g_instance.listen_fd);
  // Removed while the lock is still held; after the lock is dropped, a new owner of the slot could
  // already have its own socket at this path.
  unlink(g_instance.socket_path.c_str());
  if (g_instance.lock_fd >= 0) close(g_instance.lock_fd);
  g_instance.listen_fd = g_instance.lock_fd = -1;
  g_instance.slot = 0;
}
