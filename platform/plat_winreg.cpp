// The window registry: an entry file a window in the user's runtime folder, and a local socket
// a program through which other programs of the same user post their requests.
#include "platform/plat_winreg.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_internal.h"

namespace {

// This program's published windows and its request listener: from the first publication to
// the end of the process.
std::mutex g_lock;
// The published id of each window. g_classes holds the same keys, so the two are filled and erased
// together under g_lock, which the listener thread also takes.
std::map<PLAT_HWND, uint32_t> g_published;
std::map<PLAT_HWND, std::string> g_classes;
int g_listen_fd = -1;
std::thread g_listener;

// Answers the registry folder, or an empty string when it cannot be used; callers test for that
// before building a path from it.
std::string folder() {
  std::string dir = plat_internal_RuntimeDir();
  if (dir.empty()) return dir;
  dir += "/zph-windows";
  // The result is ignored because the folder usually exists already; the stat below decides
  // whether it will do.
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  // Group and other permission bits must all be clear: mode 0700 passes, while 0755 leaves 055
  // after the mask and is refused.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
    return std::string();
  return dir;
}

// Ten digits hold the largest 32-bit id, so every entry name has the same length: id 7 gives
// 0000000007.win.
std::string entry_path(const std::string& dir, uint32_t id) {
  char name[32];
  std::snprintf(name, sizeof(name), "/%010u.win", id);
  return dir + name;
}

std::string socket_path(const std::string& dir, long pid) { return dir + "/" + std::to_string(pid) + ".sock"; }

// The next id, counted in a locked file of the folder.
uint32_t next_id(const std::string& dir) {
  int fd = open((dir + "/next").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  // Blocks until other programs are done, so reading the number and writing the next one is a
  // single step and no two programs get the same id.
  flock(fd, LOCK_EX);
  char text[16] = {};
  ssize_t n = pread(fd, text, sizeof(text) - 1, 0);
  uint32_t id = n > 0 ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 0;
  // A new or unreadable counter starts at 1, since 0 means no id throughout.
  if (id == 0) id = 1;
  // The file holds the id to hand out next: when it reads 7, this call answers 7 and stores 8.
  // After 4294967295 it stores 1, stepping over 0.
  std::snprintf(text, sizeof(text), "%u\n", id + 1 == 0 ? 1u : id + 1);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, text, std::strlen(text), 0) < 0) id = 0;
  flock(fd, LOCK_UN);
  close(fd);
  return id;
}

// Writes the entry whole: a new file renamed over the old.
void write_entry(uint32_t id, const std::string& class_name, const std::string& title) {
  std::string dir = folder();
  if (dir.empty() || !id) return;
  // The temporary name ends in .win.new, so plat_RegistryWindows skips it by its length.
  std::string path = entry_path(dir, id), temp = path + ".new";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return;
  // The title goes last because read_entry splits at the first two newlines only; a title with
  // newlines of its own stays in one piece.
  std::fprintf(f, "%ld\n%s\n%s", static_cast<long>(getpid()), class_name.c_str(), title.c_str());
  std::fclose(f);
  std::rename(temp.c_str(), path.c_str());
}

struct Entry {
  long pid = 0;
  std::string class_name, title;
};

bool read_entry(uint32_t id, Entry* e) {
  std::string dir = folder();
  if (dir.empty()) return false;
  FILE* f = std::fopen(entry_path(dir, id).c_str(), "r");
  if (!f) return false;
  char text[4096];
  size_t n = std::fread(text, 1, sizeof(text) - 1, f);
  std::fclose(f);
  text[n] = 0;
  char* first = std::strchr(text, '\n');
  if (!first) return false;
  char* second = std::strchr(first + 1, '\n');
  if (!second) return false;
  *first = *second = 0;
  e->pid = std::strtol(text, nullptr, 10);
  e->class_name = first + 1;
  e->title = second + 1;
  // A pid of 0 or below would make kill in alive() address a process group instead of one program.
  return e->pid > 0;
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but may
// not be signalled.
bool alive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// A request of another program: "<id> <message> <wParam> <lParam>". Only WM_CLOSE, WM_SIZE and
// the minimise and restore commands are taken; nothing that would run a routine.
struct Request {
  unsigned long id = 0, message = 0;
  unsigned long long wparam = 0;
  long long lparam = 0;
};

bool read_request(const char* text, Request* r) {
  if (std::sscanf(text, "%lu %lu %llu %lld", &r->id, &r->message, &r->wparam, &r->lparam) != 4) return false;
  // The low four bits of a system command are masked off before comparing, so 0xF023 counts as
  // 0xF020.
  return r->message == WM_CLOSE || r->message == WM_SIZE ||
         (r->message == WM_SYSCOMMAND && ((r->wparam & 0xFFF0) == SC_MINIMIZE || (r->wparam & 0xFFF0) == SC_RESTORE));
}

void take_request(const Request& r) {
  // Held while posting, so plat_internal_PublishedGone cannot withdraw a window between the match
  // and the post. An id that matches nothing is dropped silently.
  std::lock_guard<std::mutex> hold(g_lock);
  for (auto& [window, published] : g_published)
    if (published == r.id)
      plat_PostMessage(window, static_cast<uint32_t>(r.message), static_cast<uintptr_t>(r.wparam),
                       static_cast<intptr_t>(r.lparam));
}

void listen_loop(int fd) {
  for (;;) {
    int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      return;
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    // Only the same user's programs are answered.
    if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) {
      char text[128] = {};
      pollfd p{c, POLLIN, 0};
      // Connections are served one at a time; the limit of 500 ms keeps a silent client from
      // holding up the others for longer.
      ssize_t n = poll(&p, 1, 500) > 0 ? read(c, text, sizeof(text) - 1) : 0;
      Request r;
      if (n > 0) {
        text[n] = 0;
        bool taken = read_request(text, &r);
        // The answer goes first: a close may end the owner as soon as it is queued.
        (void)!write(c, "1", 1);
        if (taken) take_request(r);
      }
    }
    close(c);
  }
}

bool start_listener(const std::string& dir) {
  if (g_listen_fd >= 0) return true;
  std::string path = socket_path(dir, getpid());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must fit with its terminator.
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // A socket file left by an earlier process with the same pid would make bind fail.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  g_listen_fd = fd;
  g_listener = std::thread(listen_loop, fd);
  // Detached because the loop has no stop request, and destroying a joinable std::thread at exit
  // would terminate the program.
  g_listener.detach();
  return true;
}

bool send_request(uint32_t id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Entry e;
  // A dead program can leave its entry behind, so the owner is checked before connecting.
  if (!read_entry(id, &e) || !alive(e.pid)) return false;
  std::string path = socket_path(folder(), e.pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    // Large enough for the longest request: two numbers of 10 digits, two of 20 characters and
    // three spaces make 63, which also fits the listener's buffer.
    char text[128];
    int n = std::snprintf(text, sizeof(text), "%u %u %llu %lld", id, message, static_cast<unsigned long long>(wParam),
                          static_cast<long long>(lParam));
    char answer = 0;
    pollfd p{fd, POLLIN, 0};
    // The owner answers before it queues the message, so true does not mean that the window has
    // handled it yet.
    taken = write(fd, text, static_cast<size_t>(n)) == n && poll(&p, 1, 1000) > 0 && read(fd, &answer, 1) == 1;
  }
  close(fd);
  return taken;
}

}  // namespace

uint32_t plat_WindowPublish(PLAT_HWND window, const char* class_name) {
  if (!plat_IsWindow(window)) return 0;
  std::string dir = folder();
  // The listener runs before the entry is written, so a program that finds the entry can already
  // connect.
  if (dir.empty() || !start_listener(dir)) return 0;
  uint32_t id = next_id(dir);
  if (!id) return 0;
  {
    // Recorded before write_entry makes the id visible, so an early request finds its window.
    std::lock_guard<std::mutex> hold(g_lock);
    g_published[window] = id;
    g_classes[window] = class_name ? class_name : "";
  }
  char title[1024];
  plat_GetWindowText(window, title, sizeof(title));
  write_entry(id, class_name ? class_name : "", title);
  return id;
}

uint32_t plat_WindowPublishedId(PLAT_HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_published.find(window);
  return it == g_published.end() ? 0 : it->second;
}

// Rewrites the entry under the same id when a title changes; windows that were not published are
// ignored. The values are copied under the lock and the file is written after it is released.
void plat_internal_PublishedTitle(PLAT_HWND window, const char* title) {
  uint32_t id;
  std::string class_name;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_published.find(window);
    if (it == g_published.end()) return;
    id = it->second;
    class_name = g_classes[window];
  }
  write_entry(id, class_name, title ? title : "");
}

void plat_internal_PublishedGone(PLAT_HWND window) {
  uint32_t id;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_published.find(window);
    if (it == g_published.end()) return;
    id = it->second;
    // Forgotten here before the file goes, so a request arriving in between matches no window.
    g_published.erase(it);
    g_classes.erase(window);
  }
  std::string dir = folder();
  if (!dir.empty()) unlink(entry_path(dir, id).c_str());
}

int32_t plat_RegistryWindows(uint32_t* ids, int32_t capacity) {
  std::string dir = folder();
  if (dir.empty()) return 0;
  std::vector<uint32_t> found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      size_t n = std::strlen(e->d_name);
      // Ten digits and .win make 14 characters; the counter, sockets and temporary files fall out
      // here.
      if (n != 14 || std::strcmp(e->d_name + 10, ".win") != 0) continue;
      found.push_back(static_cast<uint32_t>(std::strtoul(e->d_name, nullptr, 10)));
    }
    closedir(d);
  }
  // readdir gives no useful order; ids count upwards, so sorting them restores the order of
  // publication.
  std::sort(found.begin(), found.end());
  int32_t count = 0;
  for (uint32_t id : found) {
    Entry e;
    if (!read_entry(id, &e)) continue;
    if (!alive(e.pid)) {
      unlink(entry_path(dir, id).c_str());  // a dead program's window
      continue;
    }
    // The loop goes on when ids is full, so entries of dead programs are still removed.
    if (count < capacity && ids) ids[count++] = id;
  }
  return count;
}

int32_t plat_RegistryGetText(uint32_t id, char* text, int32_t capacity) {
  if (capacity <= 0) return 0;
  text[0] = 0;
  Entry e;
  if (!read_entry(id, &e) || !alive(e.pid)) return 0;
  // Cuts by bytes, leaving room for the terminator: capacity 4 takes at most 3 bytes of the title.
  size_t n = std::min(e.title.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(text, e.title.data(), n);
  text[n] = 0;
  return static_cast<int32_t>(n);
}

bool plat_RegistryIsWindow(uint32_t id) {
  Entry e;
  return id && read_entry(id, &e) && alive(e.pid);
}

bool plat_RegistryPost(uint32_t id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // System commands are refused here and go through plat_RegistryShow, which sends only minimise
  // and restore.
  if (message != WM_CLOSE && message != WM_SIZE) return false;
  return send_request(id, message, wParam, lParam);
}

bool plat_RegistryShow(uint32_t id, int32_t show_command) {
  if (show_command == SW_MINIMIZE) return send_request(id, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (show_command == SW_RESTORE) return send_request(id, WM_SYSCOMMAND, SC_RESTORE, 0);
  return false;
}
