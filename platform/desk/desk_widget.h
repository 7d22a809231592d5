// The companions' controls: push button, edit, password edit, drop-down list, static text and status bar, drawn into
// surfaces.
#pragma once
#include <cstdint>

#include "platform/desk/desk_font.h"
#include "platform/desk/desk_surface.h"
#include "platform/plat_window.h"

enum DESK_WIDGET_KIND : int32_t {
  DESK_PUSH_BUTTON,
  DESK_EDIT,
  DESK_PASSWORD_EDIT,
  DESK_DROP_DOWN,
  DESK_STATIC_TEXT,
  DESK_STATUS_BAR,
};

// The command message a button's click sends its parent: wParam holds the notification (0,
// clicked) in the high word and the child id in the low one, lParam the control.
constexpr uint32_t DESK_WM_COMMAND = 0x0111;
constexpr uint32_t DESK_BN_CLICKED = 0;
// The drop-down's selection changed (in the high word of the command's wParam).
constexpr uint32_t DESK_CBN_SELCHANGE = 1;

struct DESK_WIDGET;
typedef intptr_t (*DESK_WIDGET_PROC)(DESK_WIDGET* widget, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A hidden control of the kind at (x, y) of its parent's page, its size and text; parent gets
// its commands (may be null).
DESK_WIDGET* desk_WidgetCreate(DESK_WIDGET_KIND kind, const char* text, int32_t x, int32_t y, int32_t width,
                               int32_t height, PLAT_HWND parent, int32_t id);
void desk_WidgetDestroy(DESK_WIDGET* widget);
DESK_WIDGET_KIND desk_WidgetKind(const DESK_WIDGET* widget);
void desk_WidgetMove(DESK_WIDGET* widget, int32_t x, int32_t y, int32_t width, int32_t height);
PLAT_RECT desk_WidgetRect(const DESK_WIDGET* widget);
void desk_WidgetShow(DESK_WIDGET* widget, bool visible);
bool desk_WidgetVisible(const DESK_WIDGET* widget);
// The font the control draws and measures with ("MS Sans Serif", 8 points).
const DESK_FONT* desk_WidgetFont(const DESK_WIDGET* widget);

// The text (an edit's line 0), bounded by capacity; its length.
void desk_WidgetSetText(DESK_WIDGET* widget, const char* text);
int32_t desk_WidgetGetText(const DESK_WIDGET* widget, char* text, int32_t capacity);
// An edit's limit of characters.
void desk_EditSetLimit(DESK_WIDGET* widget, int32_t limit);
// A drop-down's items, its selection (-1 none) and whether its list is open.
int32_t desk_ListAdd(DESK_WIDGET* widget, const char* text);
void desk_ListSetSelection(DESK_WIDGET* widget, int32_t index);
int32_t desk_ListSelection(const DESK_WIDGET* widget);
bool desk_ListIsOpen(const DESK_WIDGET* widget);

// The keyboard focus (null when no control has it).
void desk_SetFocus(DESK_WIDGET* widget);
DESK_WIDGET* desk_Focus();
// True while a Shift key is down, as the keys the controls were sent tell.
bool desk_ShiftDown();

// The window procedure: replacing it answers the one it replaced; the class procedure of a
// kind does what the control itself does with a message.
DESK_WIDGET_PROC desk_WidgetSetProc(DESK_WIDGET* widget, DESK_WIDGET_PROC procedure);
intptr_t desk_WidgetClassProc(DESK_WIDGET* widget, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Sends the message through the control's procedure.
intptr_t desk_WidgetSend(DESK_WIDGET* widget, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A key on the focused control: pressed, WM_KEYDOWN and then WM_CHAR for a character;
// released, WM_KEYUP. The Shift keys are followed whatever has the focus.
void desk_WidgetKeyEvent(uint32_t vk, bool down, char character);
// A click at the point of the parent's page: the control there takes the focus and the click.
DESK_WIDGET* desk_WidgetClick(int32_t x, int32_t y);

// The parent's window procedure hands its keys, characters and left clicks here: keys and
// characters go to the focused control, a click at a client point (plus the parent's scroll
// position) to the control under it. True when a control took the message.
bool desk_WidgetParentMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t scroll_x, int32_t scroll_y);

// Draws every visible control at its place less the offset (the parent's scroll position).
void desk_WidgetDrawAll(DESK_SURFACE* target, int32_t offset_x, int32_t offset_y);
void desk_WidgetDraw(DESK_SURFACE* target, const DESK_WIDGET* widget, int32_t offset_x, int32_t offset_y);
