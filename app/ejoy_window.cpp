// The joystick test window: a status line per device, refreshed every 100 ms, Reset and Exit,
// drawn with the debug font into a surface of its own; headless the changed lines also go to
// standard output.
#include "app/ejoy_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dbgdraw.h"
#include "platform/plat_mouse.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_timer.h"
#include "platform/plat_video.h"
#include "platform/plat_window.h"
#include "shell/ejoy.h"
#include "shell/evp.h"

namespace {

constexpr char kClassName[] = "EJOYCLASSNAME";
constexpr char kTitle[] = "Quillmark Joystick Test Dialog Box";
constexpr uint32_t kTimerMs = 100;
constexpr int32_t kButtonReset = 1;
constexpr int32_t kButtonExit = 2;

// The drawn frame: the window's client size in 16-bit pixels (5-6-5).
constexpr int32_t kFrameW = 640, kFrameH = 480;
constexpr PLAT_PIXEL_FORMAT kFrameFormat = {16, 0xF800, 0x07E0, 0x001F, 0};
constexpr uint32_t kBackground = 0xC618;  // light grey
constexpr uint32_t kInk = 0x0000;         // black
constexpr uint32_t kShadow = 0x8410;      // dark grey
constexpr uint32_t kLight = 0xFFFF;       // white
// Status text: from x 5, 8-pixel cells, rows 10 pixels apart, the first device at y 50.
constexpr int32_t kTextX = 5, kTextTop = 50, kRowStep = 10, kLineGap = 10;
constexpr int32_t kColumns = (kFrameW - 2 * kTextX) / 8;

struct Button {
  int32_t id;
  const char* label;
  PLAT_RECT rect;
};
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
  PLAT_SURFACE* frame = nullptr;  // the drawn frame, null when none could be had
  _EVP* viewport = nullptr;       // the debug font's viewport over the frame
  bool shown = false;             // the window shows its frame (not headless)
};
TestWindow g_test;
// Set once the class is registered.
bool g_class_registered = false;

void print_line(StatusLine& line) {
  if (g_test.shown || line.printed == line.text) return;
  std::printf("%s: %s\n", line.title.c_str(), line.text.c_str());
  std::fflush(stdout);
  line.printed = line.text;
}

// The text a window with no device shows.
std::string no_device_text() {
  char text[80];
  std::snprintf(text, sizeof(text), "No joystick: joyGetNumDevs() returned %ld.",
                static_cast<long>(ejoy_State.status_count));
  return text;
}

void fill_rect(uint8_t* pixels, int32_t pitch, const PLAT_RECT& r, uint32_t colour) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    if (y < 0 || y >= kFrameH) continue;
    auto* row = reinterpret_cast<uint16_t*>(pixels + static_cast<int64_t>(y) * pitch);
    for (int32_t x = r.left; x < r.right; ++x)
      if (x >= 0 && x < kFrameW) row[x] = static_cast<uint16_t>(colour);
  }
}

// A raised push button with its label centred.
void draw_button(uint8_t* pixels, int32_t pitch, const Button& b) {
  const PLAT_RECT& r = b.rect;
  fill_rect(pixels, pitch, r, kInk);
  fill_rect(pixels, pitch, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kShadow);
  fill_rect(pixels, pitch, {r.left + 1, r.top + 1, r.right - 2, r.bottom - 2}, kLight);
  fill_rect(pixels, pitch, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, kBackground);
  int32_t width = static_cast<int32_t>(std::strlen(b.label)) * 8;
  draw_DebugText(r.left + (r.right - r.left - width) / 2, r.top + (r.bottom - r.top - 8) / 2, b.label, kInk);
}

// Draws text from row y on, wrapped at a blank where one falls inside the row and cut
// where none does; answers the y below its last row. Rows past the frame are dropped.
int32_t draw_wrapped(const std::string& text, int32_t y) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start + static_cast<size_t>(kColumns);
    size_t next = end;
    if (end >= text.size()) {
      end = next = text.size();
    } else {
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank, next = blank + 1;
    }
    draw_DebugText(kTextX, y, text.substr(start, end - start).c_str(), kInk);
    y += kRowStep;
    start = next;
  }
  return y;
}

// Draws the window's frame (buttons, then every status line) and presents it.
void draw_frame() {
  if (!g_test.frame || !g_test.viewport) return;
  int32_t pitch = 0;
  auto* pixels = static_cast<uint8_t*>(plat_SurfaceLock(g_test.frame, &pitch));
  if (!pixels) return;
  const _EVP saved = evp_Current;
  evp_AttachBuffer(g_test.viewport, pixels);
  for (int32_t y = 0; y < kFrameH; ++y) g_test.viewport->rows[y] = pixels + static_cast<int64_t>(y) * pitch;
  evp_SetCurrent(g_test.viewport);
  fill_rect(pixels, pitch, {0, 0, kFrameW, kFrameH}, kBackground);
  for (const Button& b : kButtons) draw_button(pixels, pitch, b);
  int32_t y = kTextTop;
  if (g_test.lines.empty()) draw_wrapped(no_device_text(), y);
  for (const StatusLine& line : g_test.lines) y = draw_wrapped(line.text, y) + kLineGap;
  evp_Current = saved;
  plat_SurfaceUnlock(g_test.frame);
  plat_VideoPresentSurface(g_test.frame);
}

void open_frame(PLAT_HWND window) {
  g_test.shown = plat_VideoOpen(window) && !plat_IsHeadless();
  g_test.frame = plat_SurfaceCreate(kFrameW, kFrameH, &kFrameFormat);
  g_test.viewport = g_test.frame ? evp_Create(kFrameW, kFrameH, 2, kFrameW * 2) : nullptr;
  // Without a frame to draw, the lines go to standard output.
  if (!g_test.viewport) g_test.shown = false;
}

void close_frame() {
  if (g_test.viewport) {
    // Forget the viewport without touching a current viewport that is not ours.
    const _EVP saved = evp_Current;
    evp_Destroy(g_test.viewport);
    evp_Current = saved;
  }
  plat_SurfaceRelease(g_test.frame);
  g_test.viewport = nullptr;
  g_test.frame = nullptr;
}

void reset_devices() {
  ejoy_DestroyStatusLines();
  ejoy_EnumDevices();
  ejoy_CreateStatusLines();
  ejoy_RefreshStatusLines();
  if (!ejoy_FirstDevice() && !g_test.shown) {
    std::printf("No joystick: joyGetNumDevs() returned %ld.\n", static_cast<long>(ejoy_State.status_count));
    std::fflush(stdout);
  }
  draw_frame();
}

void close_window(PLAT_HWND window) {
  g_test.timer_running = false;
  ejoy_DestroyStatusLines();
  close_frame();
  plat_DestroyWindow(window);
}

void on_create(PLAT_HWND window) {
  g_test.window = window;
  PLAT_RECT desk = plat_GetDesktopRect();
  PLAT_RECT r = plat_GetWindowRect(window);
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  plat_MoveWindow(window, (desk.right - desk.left - w) / 2, (desk.bottom - desk.top - h) / 2);
  open_frame(window);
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
  if (g_class_registered) return true;
  if (!plat_Init()) return false;
  g_class_registered = plat_RegisterClass(kClassName, ejoy_TestWindowProc);
  return g_class_registered;
}

intptr_t ejoy_TestWindowProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE: on_create(window); return 0;
    case WM_TIMER:
      ejoy_PollAll();
      ejoy_RefreshStatusLines();
      draw_frame();
      return 0;
    case WM_PAINT: draw_frame(); return 0;
    case WM_LBUTTONUP: {
      int32_t x = plat_LoWordSigned(lParam), y = plat_HiWordSigned(lParam);
      for (const Button& b : kButtons) {
        if (x >= b.rect.left && x < b.rect.right && y >= b.rect.top && y < b.rect.bottom) {
          on_button(window, b.id);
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
  for (_EJOY_INFO* d = ejoy_FirstDevice(); d; d = d->next) d->status_line = -1;
  g_test.lines.clear();
}

void ejoy_RefreshStatusLines() {
  for (_EJOY_INFO* d = ejoy_FirstDevice(); d; d = d->next) {
    if (d->status_line < 0 || d->status_line >= static_cast<int32_t>(g_test.lines.size())) continue;
    char text[256];
    ejoy_FormatStatus(d, text, sizeof(text));
    StatusLine& line = g_test.lines[static_cast<size_t>(d->status_line)];
    line.text = text;
    print_line(line);
  }
}

int32_t ejoy_StatusLineCount() { return static_cast<int32_t>(g_test.lines.size()); }

const char* ejoy_StatusLineText(int32_t index) {
  if (index < 0 || index >= ejoy_StatusLineCount()) return "";
  return g_test.lines[static_cast<size_t>(index)].text.c_str();
}

int32_t ejoy_RunTestWindow(int32_t max_ticks) {
  if (!ejoy_RegisterTestClass()) {
    plat_MessageBox(nullptr, "Error!  Unable to register joystick window class!", "ejoy_DialogBox ()", MB_OK);
    return 0;
  }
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
    if (plat_PeekMessage(&msg, 0, 0, true)) {
      if (msg.message == WM_QUIT) break;
      plat_TranslateMessage(&msg);
      plat_DispatchMessage(&msg);
      continue;
    }
    uint32_t now = plat_TimeGetTime();
    if (g_test.timer_running && static_cast<int32_t>(now - g_test.next_tick_ms) >= 0) {
      g_test.next_tick_ms = now + kTimerMs;
      plat_SendMessage(window, WM_TIMER, 1, 0);
      if (max_ticks >= 0 && ++g_test.ticks >= max_ticks && plat_IsWindow(window)) close_window(window);
      continue;
    }
    int32_t wait = g_test.timer_running ? static_cast<int32_t>(g_test.next_tick_ms - now) : 50;
    plat_WaitMessage(wait > 0 ? wait : 0);
  }
  if (plat_IsWindow(window)) plat_DestroyWindow(window);
  close_frame();
  return 0;
}

int32_t ejoy_DialogBox() { return ejoy_RunTestWindow(-1); }
