// The lobby browser's navigation: the page buffer, local files and web pages, relative URLs and the status text.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

// Bytes of content the page buffer holds (one more holds a terminating zero).
constexpr int32_t NAV_PAGE_CAPACITY = 131072;
// The directory and root bases, and every URL navigated to, with the terminator.
constexpr int32_t NAV_URL_SIZE = 260;

// The last page, image or form answer loaded, and its length in bytes.
char* nav_Page();
int32_t nav_PageLength();

// The frame window (the notify window of web transfers) and the status bar that shows the
// status text (either may be null).
void nav_SetWindows(PLAT_HWND frame, PLAT_HWND status);
// "Welcome" at start, "Loading: " and the URL during a navigation, "Ready" after it.
const char* nav_StatusText();
// The prefixes of relative URLs that do not begin with "/" and of those that do.
const char* nav_DirectoryBase();
const char* nav_RootBase();
// 1 while the page remembered last came from the web: no URL it leads to may be a local file.
int32_t nav_PageIsFromWeb();

// Loads the URL ("FILE://" path, "HTTP://" host/path, or relative to the bases) into the page
// buffer; remember non-zero makes the URL's folder the bases. A web page that cannot be had is
// an empty page; a local file that cannot be read shows a box and posts the quit message; a
// quit message during a transfer ends the program. Always 0.
int32_t nav_Navigate(const char* url, int32_t remember);
// The absolute URL the given one names against the bases into out (NAV_URL_SIZE bytes): false
// when it does not fit.
bool nav_Resolve(const char* url, char* out);
// Reads the local file (relative to the current directory) whole into the page buffer: 1, or
// 0 after the box captioned "Fatal Error" and the quit message.
int32_t nav_LoadFile(const char* path);
// The same without any message: 1 loaded, 0 missing, unreadable or too large.
int32_t nav_TryLoadFile(const char* path);

// The web transfer of a navigation (web_Get unless a test puts its own in place; null puts it back).
typedef int32_t (*NAV_FETCH)(const char* host, const char* path, char* buffer, int32_t* size, PLAT_HWND window);
void nav_SetFetch(NAV_FETCH fetch);
// Shows first and second joined as the status text.
void nav_SetStatus(const char* first, const char* second);
PLAT_HWND nav_FrameWindow();
// The page buffer's length after a transfer filled it (outside 0..capacity, an empty page).
void nav_SetPageLength(int32_t length);
// After a form's answer: the directory base is the absolute URL up to its last "/", the root
// base "HTTP://" and the host.
void nav_SetWebBases(const char* url, const char* host);
// A new run: the bases "FILE://", the status "Welcome", an empty page.
void nav_Reset();
