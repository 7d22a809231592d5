// The joystick test window: a status line per device, refreshed every 100 ms, Reset and Exit.
// Until the window can draw text, each changed line is printed to standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/plat_mouse.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_timer.h"
#include "platform/plat_window.h"
#include "shell/ejoy.h"

namespace {

// Shows a live status text for each joystick in a small window and prints it to standard output
// when it changes. ejoy_RunTestWindow registers the class, creates the window and runs the message
// loop, which also sends the timer message every 100 ms. Each such message polls the devices and
// refreshes the lines. A line is tied to its device by the index in status_line, so lines must be
// dropped before the device list is rebuilt and made again afterwards. The window, timer and lines
// share g_test, which serves one window at a time.
constexpr char kClassName[] = "EJOYCLASSNAME";
constexpr char kTitle[] = "Quillmark Joystick Test Dialog Box";
constexpr uint32_t kTimerMs = 100;
constexpr int32_t kButtonReset = 1;
constexpr int32_t kButtonExit = 2;

struct Button {
  int32_t id;
  const char* label;
  PLAT_RECT rect;
};
// The two rectangles meet at x = 310. The hit test excludes the right edge, so that column belongs
// to Exit.
const Button kButtons[] = {
    {kButtonReset, "Reset", {10, 10, 310, 46}},
    {kButtonExit, "Exit", {310, 10, 610, 46}},
};

struct StatusLine {
  int32_t id;           // 50 + index
  std::string title;    // "Joystick #%ld"
  std::string text;     // the device's status
  std::string printed;  // what was last printed
  PLAT_RECT rect;
};

// The window's state: made on creation, cleared when it closes.
struct TestWindow {
  PLAT_HWND window = nullptr;
  bool timer_running = false;
  uint32_t next_tick_ms = 0;
  int32_t ticks = 0;
  std::vector<StatusLine> lines;
};
TestWindow g_test;
// Set once the class is registered.
bool g_class_registered = false;

void print_line(StatusLine& line) {
  // Compared with the last printed text, so a stick at rest does not repeat its line every 100 ms.
  if (line.printed == line.text) return;
  std::printf("%s: %s\n", line.title.c_str(), line.text.c_str());
  std::fflush(stdout);
  line.printed = line.text;
}

void reset_devices() {
  // Must come first: it walks the current device list, which ejoy_EnumDevices then frees. The new
  // lines start with nothing printed, so each device is printed again after a reset.
  ejoy_DestroyStatusLines();
  ejoy_EnumDevices();
  ejoy_CreateStatusLines();
  ejoy_RefreshStatusLines();
  if (!ejoy_FirstDevice()) {
    std::printf("No joystick: joyGetNumDevs() returned %ld.\n", static_cast<long>(ejoy_State.status_count));
    std::fflush(stdout);
  }
}

void close_window(PLAT_HWND window) {
  // Stopped before the window goes, so the loop sends no further timer message while the quit
  // message is on its way.
  g_test.timer_running = false;
  ejoy_DestroyStatusLines();
  plat_DestroyWindow(window);
}

void on_create(PLAT_HWND window) {
  g_test.window = window;
  PLAT_RECT desk = plat_GetDesktopRect();
  PLAT_RECT r = plat_GetWindowRect(window);
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  // Centres the window: 640 x 480 on a 1920 x 1080 desktop goes to 640, 300.
  plat_MoveWindow(window, (desk.right - desk.left - w) / 2, (desk.bottom - desk.top - h) / 2);
  reset_devices();
  g_test.timer_running = true;
  g_test.next_tick_ms = plat_TimeGetTime() + kTimerMs;
}

void on_button(PLAT_HWND window, int32_t id) {
  if (id == kButtonReset)
    reset_devices();
  else if (id == kButtonExit)
    close_window(window);
}

}  // namespace

bool ejoy_RegisterTestClass() {
  // Registration happens once per run. After a failure the flag stays false, so a later call tries
  // again.
  if (g_class_registered) return true;
  if (!plat_Init()) return false;
  g_class_registered = plat_RegisterClass(kClassName, ejoy_TestWindowProc);
  return g_class_registered;
}

intptr_t ejoy_TestWindowProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE: on_create(window); return 0;
    case WM_TIMER:
      // Polls every listed device, not just the attached one, and before the refresh, so the lines
      // show this tick's values.
      ejoy_PollAll();
      ejoy_RefreshStatusLines();
      return 0;
    case WM_LBUTTONUP: {
      int32_t x = plat_LoWordSigned(lParam), y = plat_HiWordSigned(lParam);
      for (const Button& b : kButtons) {
        if (x >= b.rect.left && x < b.rect.right && y >= b.rect.top && y < b.rect.bottom) {
          on_button(window, b.id);
          // One click triggers one button at most.
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) close_window(window);
      return 0;
    case WM_CLOSE: close_window(window); return 0;
    case WM_DESTROY:
      g_test.window = nullptr;
      // Ends the loop in ejoy_RunTestWindow, which leaves on the quit message.
      plat_PostQuitMessage(0);
      return 0;
    default: return plat_DefWindowProc(window, message, wParam, lParam);
  }
}

void ejoy_CreateStatusLines() {
  g_test.lines.clear();
  int32_t index = 0;
  for (_EJOY_INFO* d = ejoy_FirstDevice(); d; d = d->next, ++index) {
    char title[32];
    std::snprintf(title, sizeof(title), "Joystick #%ld", static_cast<long>(index));
    StatusLine line;
    line.id = 50 + index;
    line.title = title;
    line.rect = {5, 50 + 20 * index, 5 + 1024, 70 + 20 * index};
    g_test.lines.push_back(line);
    d->status_line = index;
  }
}

void ejoy_DestroyStatusLines() {
  // The indices are cleared along with the lines, so no device refers to a line that is gone.
  for (_EJOY_INFO* d = ejoy_FirstDevice(); d; d = d->next) d->status_line = -1;
  g_test.lines.clear();
}

void ejoy_RefreshStatusLines() {
  for (_EJOY_INFO* d = ejoy_FirstDevice(); d; d = d->next) {
    // Skips devices without a line, such as after a new enumeration, when the index is -1.
    if (d->status_line < 0 || d->status_line >= static_cast<int32_t>(g_test.lines.size())) continue;
    char text[256];
    ejoy_FormatStatus(d, text, sizeof(text));
    StatusLine& line = g_test.lines[static_cast<size_t>(d->status_line)];
    line.text = text;
    print_line(line);
  }
}

int32_t ejoy_StatusLineCount() { return static_cast<int32_t>(g_test.lines.size()); }

// An index out of range gives an empty text. The pointer belongs to the line and holds only until
// the next refresh or until the lines are dropped.
const char* ejoy_StatusLineText(int32_t index) {
  if (index < 0 || index >= ejoy_StatusLineCount()) return "";
  return g_test.lines[static_cast<size_t>(index)].text.c_str();
}

// A negative max_ticks runs until the user closes the window; 0 and 1 both close it after the
// first tick. The result is 0 on every path, errors included.
int32_t ejoy_RunTestWindow(int32_t max_ticks) {
  if (!ejoy_RegisterTestClass()) {
    plat_MessageBox(nullptr, "Error!  Unable to register joystick window class!", "ejoy_DialogBox ()", MB_OK);
    return 0;
  }
  // Cleared before the window is created, because on_create fills it with the lines and the timer;
  // clearing later could wipe them.
  g_test = TestWindow{};
  PLAT_HWND window = plat_CreateWindow(kClassName, kTitle, 0, 0, 640, 480);
  if (!window) {
    plat_MessageBox(nullptr, "Error!  Unable to create joystick window!", "ejoy_DialogBox ()", MB_OK);
    return 0;
  }
  // An interrupt from the terminal closes the window as its close box does.
  plat_SetCloseTarget(window);
  plat_ShowWindow(window, SW_SHOW);
  for (;;) {
    PLAT_MSG msg;
    // Waiting messages are handled before the timer is looked at, so a tick can come late but
    // input is not held up by it.
    if (plat_PeekMessage(&msg, 0, 0, true)) {
      if (msg.message == WM_QUIT) break;
      plat_TranslateMessage(&msg);
      plat_DispatchMessage(&msg);
      continue;
    }
    uint32_t now = plat_TimeGetTime();
    // The signed difference stays right when the millisecond counter wraps: due at 0xFFFFFFF0 and
    // now 0x10 gives 32, so the tick is due.
    if (g_test.timer_running && static_cast<int32_t>(now - g_test.next_tick_ms) >= 0) {
      // Counted from now rather than from the due time, so ticks missed during a delay are not
      // made up in a burst.
      g_test.next_tick_ms = now + kTimerMs;
      plat_SendMessage(window, WM_TIMER, 1, 0);
      // The window is checked first because it may have been closed while the timer message was
      // handled.
      if (max_ticks >= 0 && ++g_test.ticks >= max_ticks && plat_IsWindow(window)) close_window(window);
      continue;
    }
    // Sleeps just until the next tick, or 50 ms at a time once the timer has stopped.
    int32_t wait = g_test.timer_running ? static_cast<int32_t>(g_test.next_tick_ms - now) : 50;
    plat_WaitMessage(wait > 0 ? wait : 0);
  }
  // Covers a quit message that arrives while the window still exists.
  if (plat_IsWindow(window)) plat_DestroyWindow(window);
  return 0;
}

int32_t ejoy_DialogBox() { return ejoy_RunTestWindow(-1); }
