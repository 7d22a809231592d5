// The loading window with its caption, bar and percentage, the splash picture, the two
// start-up dialogs and the loading task's display hooks.
#include "app/loading.h"

#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/app_options.h"
#include "app/app_run.h"
#include "app/wnd.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "platform/plat_dialog.h"
#include "platform/plat_loading.h"
#include "platform/plat_video.h"
#include "platform/plat_window.h"
#include "session/netmsg.h"
#include "shell/app_profile.h"
#include "shell/appstr.h"
#include "shell/eimage.h"
#include "shell/emouse.h"
#include "shell/print.h"

namespace {

// Shows load progress in one shared window, two start-up check-box dialogs and a splash picture.
// The window's state lives in g_loading: a progress call opens it on demand, paints a changed
// percentage and then drains the message queue, so messages are handled while loading runs.
// Closing is a round trip: a posted WM_CLOSE destroys the window, loading_proc clears the record
// and posts a quit, and the closing loop waits for that quit. The dialogs and the splash do not
// touch g_loading.
constexpr char kLoadingClass[] = "AIRCORECLASSLOADING";
constexpr int32_t kLoadingWidth = 646;
constexpr int32_t kLoadingHeight = 32;

// The loading window: opened by app_OpenLoadingWindow, cleared by its WM_DESTROY.
struct LoadingWindow {
  bool class_registered = false;
  PLAT_HWND window = nullptr;
  bool open = false;
  // -1 matches no valid percentage, so the first 0 after opening is painted and not taken for a
  // repeat.
  int32_t last_percent = -1;
  char caption[128] = "";
  int32_t paint_count = 0;
};
LoadingWindow g_loading;

void paint(int32_t percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
  plat_PaintProgress(g_loading.window, g_loading.caption, percent, text);
  g_loading.paint_count++;
}

intptr_t loading_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CLOSE: plat_DestroyWindow(window); return 0;
    case WM_DESTROY:
      plat_PostQuitMessage(0);
      g_loading.open = false;
      g_loading.window = nullptr;
      g_loading.last_percent = -1;
      return 0;
    default: return plat_DefWindowProc(window, message, wParam, lParam);
  }
}

// Left and bottom edges on the main window's left and bottom edges.
void place_under_main_window() {
  if (!g_loading.window || !app_State.main_window) return;
  PLAT_RECT main = plat_GetWindowRect(app_State.main_window);
  // The top is one window height above the main window's bottom: with main.bottom at 600 the
  // loading window starts at 568.
  plat_MoveWindow(g_loading.window, main.left, main.bottom - kLoadingHeight);
}

// A start-up dialog filled from the string table; OK stores the box in key.
int32_t run_check_dialog(int32_t first, int32_t second, int32_t third, int32_t check, int32_t ok, int32_t cancel,
                         int32_t* key) {
  emouse_ShowCursor();
  emouse_ClipToDesktop();
  PLAT_CHECK_DIALOG d{};
  d.caption = app_Title();
  d.lines[0] = app_StringGet(first);
  d.lines[1] = app_StringGet(second);
  d.lines[2] = third ? app_StringGet(third) : nullptr;
  d.check_text = app_StringGet(check);
  d.ok_text = app_StringGet(ok);
  d.cancel_text = app_StringGet(cancel);
  d.checked = *key ? 1 : 0;
  int32_t result = plat_CheckDialog(&d);
  // Only result 0 stores the box. A positive result still answers 1 but leaves key as it was; a
  // negative one answers 0.
  if (result == 0) *key = d.checked;
  return result >= 0 ? 1 : 0;
}

}  // namespace

int32_t app_ShowNot16BitDialog() { return run_check_dialog(56, 57, 58, 60, 61, 62, &app_Ini.skip_16bit_check); }

int32_t app_ShowBad3dDialog() { return run_check_dialog(17, 18, 0, 19, 20, 21, &app_Ini.skip_bad3dfxdlls_check); }

int32_t app_PaintSplash() {
  char path[600];
  std::snprintf(path, sizeof path, "%s\\INIT.BMP", app_Directories.program);
  _EIMAGE2* image = eimage_LoadBmp(path);
  if (!image) return 0;
  int32_t painted = 0;
  // Any other depth skips the conversion, is still freed below and answers 0.
  if (image->bits == 24 && app_State.main_window && plat_VideoOpen(app_State.main_window)) {
    // The picture's rows as true-colour pixels, stretched over the client area by the layer.
    std::vector<uint32_t> pixels(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int32_t y = 0; y < image->height; ++y) {
      const uint8_t* row = image->rows[y];
      for (int32_t x = 0; x < image->width; ++x) {
        const uint8_t* p = row + x * 3;  // blue, green, red
        // Packs to 0x00RRGGBB to match the masks below: bytes 0x10, 0x20, 0x30 become 0x302010.
        pixels[static_cast<size_t>(y) * image->width + x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
    }
    const PLAT_PIXEL_FORMAT format{32, 0xFF0000, 0xFF00, 0xFF, 0};
    plat_VideoPresentImage(pixels.data(), image->width, image->height, image->width * 4, &format);
    painted = 1;
  }
  eimage_Free(image);
  return painted;
}

int32_t app_OpenLoadingWindow() {
  if (g_loading.open) return 0;
  // The flag outlives the window, since loading_proc does not clear it, so a reopened window
  // reuses the class.
  if (!g_loading.class_registered) {
    plat_RegisterClass(kLoadingClass, loading_proc);
    g_loading.class_registered = true;
  }
  g_loading.window = plat_CreateWindow(kLoadingClass, "", 0, 0, kLoadingWidth, kLoadingHeight);
  if (!g_loading.window) return -1;
  // Must be set before app_SetLoadingProgress(0) below, which would otherwise see a closed window
  // and call back into this function.
  g_loading.open = true;
  g_loading.last_percent = -1;
  place_under_main_window();
  app_SetLoadingCaption(app_StringGet(65));
  app_SetLoadingProgress(0);
  plat_ShowWindow(g_loading.window, SW_SHOW);
  if (app_State.main_window) plat_SetForegroundWindow(app_State.main_window);
  return 0;
}

void app_CloseLoadingWindow() {
  if (!g_loading.open || !g_loading.window) return;
  plat_ShowWindow(g_loading.window, SW_HIDE);
  plat_PostMessage(g_loading.window, WM_CLOSE, 0, 0);
  // The window's WM_DESTROY posts the WM_QUIT that ends this loop.
  PLAT_MSG msg;
  for (;;) {
    if (!plat_PeekMessage(&msg, 0, 0, true)) {
      if (!g_loading.open) break;  // destroyed and its quit already taken elsewhere
      // The wait is bounded so that g_loading.open is tested again even if no further message
      // arrives.
      plat_WaitMessage(50);
      continue;
    }
    if (msg.message == WM_QUIT) break;
    plat_TranslateMessage(&msg);
    plat_DispatchMessage(&msg);
  }
  // Any WM_QUIT ends the loop, so the record is reset here as well as in loading_proc.
  g_loading.open = false;
  g_loading.window = nullptr;
  g_loading.last_percent = -1;
}

void app_SetLoadingCaption(const char* text) {
  // Null becomes an empty caption and text past 127 characters is cut. A caption set before
  // opening is replaced by string 65 when the window opens.
  std::snprintf(g_loading.caption, sizeof g_loading.caption, "%s", text ? text : "");
  if (g_loading.window) plat_SetWindowText(g_loading.window, g_loading.caption);
}

int32_t app_SetLoadingProgress(int32_t percent) {
  if (percent < 0 || percent > 100) {
    if (g_loading.open) app_CloseLoadingWindow();
    return 0;
  }
  // Opening paints 0 itself, so a first call with 40 paints twice, 0 and then 40.
  if (!g_loading.open && app_OpenLoadingWindow() != 0) return -1;
  // A repeated percentage returns before the message loop too, so it neither paints nor pumps.
  if (percent == g_loading.last_percent) return 0;
  g_loading.last_percent = percent;
  paint(percent);
  PLAT_MSG msg;
  while (plat_PeekMessage(&msg, 0, 0, true)) {
    if (msg.message == WM_QUIT) {
      // The quit has been taken off the queue, so the flag passes it on to the state loop, which
      // tests it.
      wnd_QuitFlag = 1;
      return -1;
    }
    plat_TranslateMessage(&msg);
    plat_DispatchMessage(&msg);
  }
  return 0;
}

void app_MoveLoadingWindow() { place_under_main_window(); }

bool app_LoadingWindowOpen() { return g_loading.open; }
int32_t app_LoadingLastPercent() { return g_loading.last_percent; }
int32_t app_LoadingPaintCount() { return g_loading.paint_count; }

// The logos and the received-message list are drawn in loading_draw.cpp.

void app_RestoreScreenView() { draw_SetCurrentView(&disp_ScreenView); }
