// Navigation: URLs resolved against the remembered bases, local files and web pages into the one page buffer.
#include "lobby/nav.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "lobby/brw_exit.h"
#include "lobby/web.h"
#include "platform/plat_file.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"

namespace {

constexpr const char* FILE_PREFIX = "FILE://";
constexpr const char* HTTP_PREFIX = "HTTP://";
constexpr int32_t PREFIX_LENGTH = 7;
// Bytes of the page cleared before a web transfer.
constexpr int32_t CLEARED_HEAD = 256;

// The page buffer: the last page, image or answer loaded; its content stays until the next load.
char page[NAV_PAGE_CAPACITY + 1];
int32_t page_length = 0;

// Where relative URLs point, and where the page came from; set anew by a run (nav_Reset) and by
// every navigation that remembers.
struct BASES {
  char directory[NAV_URL_SIZE] = "FILE://";
  char root[NAV_URL_SIZE] = "FILE://";
  bool from_web = false;
};
BASES bases;

// The windows and the status text; the windows are the program's, set once at its start.
PLAT_HWND frame_window = nullptr;
PLAT_HWND status_window = nullptr;
char status[NAV_URL_SIZE + 16] = "Welcome";
NAV_FETCH fetch = nullptr;

bool has_prefix(const char* url, const char* prefix) { return strncasecmp(url, prefix, PREFIX_LENGTH) == 0; }

void show_status(const char* first, const char* second) {
  std::snprintf(status, sizeof status, "%s%s", first, second);
  if (status_window) plat_SetWindowText(status_window, status);
}

// Copies up to and including the last "/" of url into out (NAV_URL_SIZE bytes).
void folder_of(const char* url, char* out) {
  const char* slash = std::strrchr(url, '/');
  size_t n = slash ? static_cast<size_t>(slash - url) + 1 : std::strlen(url);
  std::memcpy(out, url, n);
  out[n] = 0;
}

// The path as a name of the current directory's tree: leading separators are dropped (the path
// is relative to the current directory); a drive or a ".." component refuses it (null).
const char* local_name(const char* path) {
  while (*path == '/' || *path == '\\') ++path;
  if (std::strchr(path, ':')) return nullptr;
  for (const char* p = path; *p;) {
    size_t n = std::strcspn(p, "/\\");
    if (n == 2 && p[0] == '.' && p[1] == '.') return nullptr;
    p += n;
    if (*p) ++p;
  }
  return path;
}

// Reads the named file whole into the page: 0, or the text of the box that tells why not.
const char* read_file(const char* path) {
  const char* name = local_name(path);
  int32_t handle = name ? plat_FileOpen(name, PLAT_FILE_READ) : -1;
  if (handle < 0) return "Error opening: %s";
  const char* failure = nullptr;
  int32_t length = plat_FileSeek(handle, 0, 2);
  if (length < 0 || plat_FileSeek(handle, 0, 0) != 0) {
    failure = "Read error loading: %s";
  } else if (length > NAV_PAGE_CAPACITY) {
    failure = "Error loading: %s file too large";
  } else {
    int32_t got = 0;
    while (got < length) {
      int32_t n = plat_FileRead(handle, page + got, length - got);
      if (n <= 0) break;
      got += n;
    }
    if (got < length) {
      failure = "Read error loading: %s";
    } else {
      page_length = length;
      page[length] = 0;
    }
  }
  plat_FileClose(handle);
  return failure;
}

void load_local(const char* url, int32_t remember) {
  if (bases.from_web) {
    page_length = 0;  // a page from the web never reaches the player's disk
    return;
  }
  nav_LoadFile(url + PREFIX_LENGTH);
  if (remember) {
    folder_of(url, bases.directory);
    folder_of(url, bases.root);
    bases.from_web = false;
  }
}

void load_web(const char* url, int32_t remember) {
  const char* host_start = url + PREFIX_LENGTH;
  const char* slash = std::strchr(host_start, '/');
  size_t host_length = slash ? static_cast<size_t>(slash - host_start) : std::strlen(host_start);
  char host[NAV_URL_SIZE];
  std::memcpy(host, host_start, host_length);
  host[host_length] = 0;
  const char* path = slash ? slash + 1 : "";
  // The bases it would leave must fit before anything is fetched.
  char directory[NAV_URL_SIZE], root[NAV_URL_SIZE];
  if (*path) folder_of(url, directory);
  if ((!*path && std::snprintf(directory, sizeof directory, "HTTP://%s/", host) >= NAV_URL_SIZE) ||
      std::snprintf(root, sizeof root, "HTTP://%s", host) >= NAV_URL_SIZE) {
    page_length = 0;
    return;
  }

  std::memset(page, 0, CLEARED_HEAD);
  int32_t size = NAV_PAGE_CAPACITY + 1;
  int32_t result = (fetch ? fetch : web_Get)(host, path, page, &size, frame_window);
  if (result == WEB_ERR_QUIT) brw_Exit();
  page_length = result == 0 && size >= 0 && size <= NAV_PAGE_CAPACITY ? size : 0;
  page[page_length] = 0;
  if (remember) {
    std::memcpy(bases.directory, directory, sizeof directory);
    std::memcpy(bases.root, root, sizeof root);
    bases.from_web = true;
  }
}

}  // namespace

char* nav_Page() { return page; }
int32_t nav_PageLength() { return page_length; }
void nav_SetWindows(PLAT_HWND frame, PLAT_HWND status_bar) {
  frame_window = frame;
  status_window = status_bar;
}
const char* nav_StatusText() { return status; }
const char* nav_DirectoryBase() { return bases.directory; }
const char* nav_RootBase() { return bases.root; }
int32_t nav_PageIsFromWeb() { return bases.from_web ? 1 : 0; }
void nav_SetFetch(NAV_FETCH routine) { fetch = routine; }
void nav_SetStatus(const char* first, const char* second) { show_status(first, second); }
PLAT_HWND nav_FrameWindow() { return frame_window; }

void nav_SetPageLength(int32_t length) {
  page_length = length >= 0 && length <= NAV_PAGE_CAPACITY ? length : 0;
  page[page_length] = 0;
}

void nav_SetWebBases(const char* url, const char* host) {
  folder_of(url, bases.directory);
  std::snprintf(bases.root, sizeof bases.root, "HTTP://%s", host);
  bases.from_web = true;
}

void nav_Reset() {
  bases = BASES{};
  page_length = 0;
  page[0] = 0;
  std::snprintf(status, sizeof status, "Welcome");
}

bool nav_Resolve(const char* url, char* out) {
  if (!url) url = "";
  const char* base = "";
  if (!has_prefix(url, FILE_PREFIX) && !has_prefix(url, HTTP_PREFIX)) base = *url == '/' ? bases.root : bases.directory;
  int n = std::snprintf(out, NAV_URL_SIZE, "%s%s", base, url);
  if (n < NAV_URL_SIZE) return true;
  out[0] = 0;
  return false;
}

int32_t nav_Navigate(const char* url, int32_t remember) {
  show_status("Loading: ", url ? url : "");
  char full[NAV_URL_SIZE];
  if (!nav_Resolve(url, full))
    page_length = 0;  // longer than the bases can hold: nothing is loaded
  else if (has_prefix(full, FILE_PREFIX))
    load_local(full, remember);
  else
    load_web(full, remember);
  show_status("Ready", "");
  return 0;
}

int32_t nav_LoadFile(const char* path) {
  const char* failure = read_file(path);
  if (!failure) return 1;
  char text[NAV_URL_SIZE + 64];
  std::snprintf(text, sizeof text, failure, path);
  plat_MessageBox(nullptr, text, "Fatal Error", MB_OK);
  plat_PostQuitMessage(0);
  return 0;
}

int32_t nav_TryLoadFile(const char* path) { return read_file(path) ? 0 : 1; }
