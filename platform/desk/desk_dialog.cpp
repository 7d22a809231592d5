// Field dialogs: a window of a static prompt, edits and two buttons, run by its own message loop.
#include "platform/desk/desk_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>

#include "platform/desk/desk_widget.h"
#include "platform/plat_win.h"

namespace {

// Runs a small modal dialog on a message loop of its own. desk_FieldDialog builds the controls,
// publishes its local DIALOG through open_dialog, and loops until a window or control procedure
// sets the result; only then are the texts copied out. Texts queued with desk_DialogType are
// played as key events, one for each dialog, so the dialog can run headless. As open_dialog is
// shared, only one dialog can be open at a time.
constexpr int32_t ID_OK = 1;
constexpr int32_t ID_CANCEL = 2;
constexpr int32_t WIDTH = 300;
constexpr int32_t MARGIN = 8;

struct DIALOG {
  PLAT_HWND window;
  // Tab order and text copying rely on this order: the fields start at 1, and the buttons are the
  // last two.
  DESK_WIDGET* controls[PLAT_FIELD_DIALOG_FIELDS + 3];  // prompt, fields, OK, Cancel
  int32_t count;
  int32_t result;  // -1 while open
};
DIALOG* open_dialog = nullptr;
// The keys typed into the next dialogs, one text each.
std::deque<std::string> typed;
DESK_SURFACE* last_picture = nullptr;
bool registered = false;

// The controls Tab moves among: the fields and the buttons.
void tab(DIALOG* d) {
  // Stays 0 when no listed control has the focus. With two fields the count is 5: Tab on Cancel
  // goes from 4 to 5 and wraps to 1, and Shift+Tab on the first field goes to 0 and wraps to 4.
  int32_t at = 0;
  for (int32_t i = 1; i < d->count; ++i) {
    if (d->controls[i] == desk_Focus()) at = i;
  }
  int32_t next = desk_ShiftDown() ? at - 1 : at + 1;
  if (next >= d->count) next = 1;
  if (next < 1) next = d->count - 1;
  desk_SetFocus(d->controls[next]);
}

intptr_t control_proc(DESK_WIDGET* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (open_dialog && message == WM_KEYDOWN) {
    if (wParam == VK_TAB) {
      tab(open_dialog);
      return 0;
    }
    if (wParam == VK_ESCAPE) {
      open_dialog->result = 0;
      return 0;
    }
    if (wParam == VK_RETURN) {
      // Return means OK from every control but the last one, Cancel.
      bool cancel = w == open_dialog->controls[open_dialog->count - 1];
      open_dialog->result = cancel ? 0 : 1;
      return 0;
    }
  }
  return desk_WidgetClassProc(w, message, wParam, lParam);
}

intptr_t dialog_proc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (open_dialog && message == DESK_WM_COMMAND && (wParam >> 16) == DESK_BN_CLICKED) {
    open_dialog->result = (wParam & 0xFFFF) == ID_OK ? 1 : 0;
    return 0;
  }
  if (message == WM_CLOSE) {
    if (open_dialog) open_dialog->result = 0;
    // Returns without the default handling: the window is destroyed by desk_FieldDialog once its
    // loop has ended.
    return 0;
  }
  if (open_dialog && desk_WidgetParentMessage(message, wParam, lParam, 0, 0)) return 0;
  return plat_DefWindowProc(window, message, wParam, lParam);
}

void send_typed(PLAT_HWND window) {
  if (typed.empty()) return;
  std::string keys = typed.front();
  typed.pop_front();
  for (char c : keys) {
    unsigned char u = static_cast<unsigned char>(c);
    // Lower-case letters need their own path, because their character codes are other virtual
    // keys: 'a' is 0x61, the key of numpad 1. Capitals and digits equal their key codes.
    if (std::islower(u)) {
      plat_TestLetterKey(window, c);
      continue;
    }
    uint32_t vk = std::isupper(u) || std::isdigit(u) ? u : 0;
    if (c == '\t') vk = VK_TAB;
    if (c == '\b') vk = VK_BACK;
    if (c == '\n') vk = VK_RETURN;
    if (c == '\x1b') vk = VK_ESCAPE;
    // A character with no key here, such as a space, is skipped.
    if (!vk) continue;
    plat_TestKeyEvent(window, vk, true);
    plat_TestKeyEvent(window, vk, false);
  }
}

void keep_picture(const DIALOG& d, int32_t height) {
  desk_SurfaceFree(last_picture);
  last_picture = desk_SurfaceCreate(WIDTH, height, 24);
  if (!last_picture) return;
  desk_Fill(last_picture, nullptr, 0xC0C0C0);
  for (int32_t i = 0; i < d.count; ++i) desk_WidgetDraw(last_picture, d.controls[i], 0, 0);
}

}  // namespace

int32_t desk_FieldDialog(PLAT_HWND owner, PLAT_FIELD_DIALOG* dialog) {
  (void)owner;
  // Headless with no typed text, nobody could answer, so the dialog is refused instead of opened.
  if (!dialog || open_dialog || (plat_IsHeadless() && typed.empty())) return -1;
  if (!registered) registered = plat_RegisterClass("DESKFIELDDIALOG", dialog_proc);
  DIALOG d{};
  d.result = -1;
  int32_t fields = std::clamp(dialog->fields, 0, PLAT_FIELD_DIALOG_FIELDS);
  d.controls[d.count++] = desk_WidgetCreate(DESK_STATIC_TEXT, dialog->prompt ? dialog->prompt : "", MARGIN, MARGIN,
                                            WIDTH - 2 * MARGIN, 16, nullptr, 0);
  int32_t y = MARGIN + 24;
  for (int32_t i = 0; i < fields; ++i) {
    // Only the second of exactly two fields hides its text.
    DESK_WIDGET_KIND kind = i == 1 && fields == 2 ? DESK_PASSWORD_EDIT : DESK_EDIT;
    // Ids from 10 up stay clear of the button ids 1 and 2.
    DESK_WIDGET* edit = desk_WidgetCreate(kind, "", MARGIN, y, WIDTH - 2 * MARGIN, 20, nullptr, 10 + i);
    // Leaves room for the terminator: a size of 128 admits 127 characters.
    if (dialog->size[i] > 1) desk_EditSetLimit(edit, dialog->size[i] - 1);
    d.controls[d.count++] = edit;
    y += 28;
  }
  d.window = plat_CreateWindow("DESKFIELDDIALOG", dialog->caption ? dialog->caption : "", 0, 0, WIDTH, y + 40);
  if (!d.window) {
    // Only the prompt and the fields exist yet, and count covers just those.
    for (int32_t i = 0; i < d.count; ++i) desk_WidgetDestroy(d.controls[i]);
    return -1;
  }
  d.controls[d.count++] =
      desk_WidgetCreate(DESK_PUSH_BUTTON, "OK", WIDTH - 2 * (MARGIN + 72), y, 72, 22, d.window, ID_OK);
  d.controls[d.count++] =
      desk_WidgetCreate(DESK_PUSH_BUTTON, "Cancel", WIDTH - MARGIN - 72, y, 72, 22, d.window, ID_CANCEL);
  DESK_WIDGET* old_focus = desk_Focus();
  for (int32_t i = 0; i < d.count; ++i) {
    desk_WidgetShow(d.controls[i], true);
    desk_WidgetSetProc(d.controls[i], control_proc);
  }
  // Set before any key is sent, since both procedures ignore dialog input while it is null.
  open_dialog = &d;
  desk_SetFocus(d.controls[fields ? 1 : d.count - 2]);
  send_typed(d.window);
  while (d.result < 0) {
    PLAT_MSG m;
    bool any = false;
    while (d.result < 0 && plat_PeekMessage(&m, 0, 0, true)) {
      any = true;
      if (m.message == WM_QUIT) {
        // The quit belongs to the caller's loop, so it is posted again, and this dialog ends as
        // cancelled.
        plat_PostQuitMessage(static_cast<int32_t>(m.wParam));
        d.result = 0;
        break;
      }
      plat_TranslateMessage(&m);
      plat_DispatchMessage(&m);
    }
    // Headless, nothing more can come once the typed keys are spent.
    if (d.result < 0 && !any && plat_IsHeadless()) d.result = 0;
    if (d.result < 0 && !any) plat_WaitMessage(50);
  }
  // Drawn while the controls still exist, whichever button ended the dialog.
  keep_picture(d, y + 40);
  // After Cancel the caller's buffers are left as they were.
  if (d.result == 1) {
    for (int32_t i = 0; i < fields; ++i) {
      if (dialog->text[i] && dialog->size[i] > 0)
        desk_WidgetGetText(d.controls[1 + i], dialog->text[i], dialog->size[i]);
    }
  }
  // Cleared first, so that messages sent during the teardown no longer touch the local DIALOG.
  open_dialog = nullptr;
  for (int32_t i = 0; i < d.count; ++i) desk_WidgetDestroy(d.controls[i]);
  plat_DestroyWindow(d.window);
  desk_SetFocus(old_focus);
  return d.result;
}

void desk_DialogType(const char* keys) {
  if (keys) {
    typed.emplace_back(keys);
  } else {
    typed.clear();
  }
}

// The picture stays owned here and is freed when the next dialog closes, so callers must not keep
// the pointer past that.
const DESK_SURFACE* desk_DialogLastPicture() { return last_picture; }
