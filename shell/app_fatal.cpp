// The fatal boxes: the cursor freed, the text over the main window, the end with -1.
#include "shell/app_fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/plat_msgbox.h"
#include "platform/plat_window.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/emouse.h"
#include "shell/print.h"
#include "shell/winput.h"

// Turns a failure into one message box and ends the process. The Box routines build their text in
// a local buffer, two of them through the matching Text routine, and hand it to app_FatalBox,
// which finishes in app_FatalExit, so control never comes back to the caller. The Text routines
// only format, and can be called without ending the program.
char app_String[256];

void app_FatalBox(const char* text, const char* caption, uint32_t style) {
  winput_ReleaseCapture();
  emouse_ShowCursor();
  emouse_ClipToDesktop();
  plat_MessageBox(app_State.main_window, text, caption, style);
  app_FatalExit();
}

void app_FatalExit() {
  // A failure can come before the main window exists, so a null handle is skipped.
  if (app_State.main_window) plat_DestroyWindow(app_State.main_window);
  std::fflush(nullptr);
  std::exit(-1);
}

// Either name may be null, and the wording follows which are given. A caller alone is copied as it
// stands: "abc" with no item gives just "abc".
void app_CantLoadText(const char* caller, const char* item, char* text, int32_t size) {
  size_t n = static_cast<size_t>(size);
  if (caller && item)
    print_Format(app_StringGet(4), text, n, caller, item);
  else if (caller)
    print_Format("%s", text, n, caller);
  else if (item)
    print_Format(app_StringGet(5), text, n, item);
  else
    print_Format("app_XXXCantLoadXXX : %s", text, n, app_StringGet(6));
}

// Unlike app_CantLoadText, a caller alone gets its own format, string 14.
void app_CantAllocateText(const char* caller, const char* item, char* text, int32_t size) {
  size_t n = static_cast<size_t>(size);
  if (caller && item)
    print_Format(app_StringGet(13), text, n, caller, item);
  else if (caller)
    print_Format(app_StringGet(14), text, n, caller);
  else if (item)
    print_Format(app_StringGet(15), text, n, item);
  else
    print_Format("app_XXXCantAllocateXXX : %s", text, n, app_StringGet(6));
}

void app_CantLoadBox(const char* caller, const char* item) {
  char text[512];
  app_CantLoadText(caller, item, text, sizeof text);
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

void app_CantAllocateBox(const char* caller, const char* item) {
  char text[512];
  app_CantAllocateText(caller, item, text, sizeof text);
  app_FatalBox(text, app_Title(), MB_OK | MB_ICONERROR);
}

void app_FatalMessageBox(const char* text) { app_FatalBox(text ? text : "", app_Title(), MB_OK); }

// The caption is fixed here, not the application title.
void app_SendOverflowBox(int32_t length) {
  char text[256];
  print_Format(app_StringGet(22), text, sizeof text, length);
  app_FatalBox(text, "Server_SendToPLayer", MB_OK);
}
