// The main window and its message stream, as the game's window procedure expects them.
#pragma once
#include <cstdint>

#include "platform/plat_win.h"

struct PLAT_WINDOW;
typedef PLAT_WINDOW* PLAT_HWND;

// A window procedure: answers the message; unhandled messages go to plat_DefWindowProc.
typedef intptr_t (*PLAT_WNDPROC)(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A routine carried to the window thread by the queue of posted routines.
typedef void (*PLAT_ROUTINE)(intptr_t argument);

struct PLAT_MSG {
  PLAT_HWND window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

struct PLAT_RECT {
  int32_t left, top, right, bottom;
};

// Starts the layer (video, events, signal hand-over). Idempotent. false when the
// video system cannot start at all.
bool plat_Init();
// Closes every window and the video system.
void plat_Shutdown();
// True when no display is present (SDL's dummy or offscreen video driver).
bool plat_IsHeadless();

// Window classes: a name and a procedure. Answers false when the name is taken.
bool plat_RegisterClass(const char* class_name, PLAT_WNDPROC procedure);
// Creates a hidden window of the class with the given client rectangle and title;
// WM_CREATE reaches the procedure before this returns. Null on failure.
PLAT_HWND plat_CreateWindow(const char* class_name, const char* title, int32_t x, int32_t y, int32_t width,
                            int32_t height);
// Sends WM_DESTROY, then removes the window. Messages still queued for it are dropped.
void plat_DestroyWindow(PLAT_HWND window);
bool plat_IsWindow(PLAT_HWND window);
// The first live window of a class, or null.
PLAT_HWND plat_FindWindow(const char* class_name);

void plat_ShowWindow(PLAT_HWND window, int32_t show_command);  // SW_*
bool plat_IsIconic(PLAT_HWND window);
bool plat_IsVisible(PLAT_HWND window);
void plat_SetForegroundWindow(PLAT_HWND window);
void plat_SetWindowText(PLAT_HWND window, const char* text);
// Copies the title into text (capacity bytes, always terminated); answers its length.
int32_t plat_GetWindowText(PLAT_HWND window, char* text, int32_t capacity);
// Client size; the window rectangle is the client rectangle placed on the desktop
// (the frame belongs to the desktop's window manager).
void plat_SetClientSize(PLAT_HWND window, int32_t width, int32_t height);
void plat_MoveWindow(PLAT_HWND window, int32_t x, int32_t y);
PLAT_RECT plat_GetClientRect(PLAT_HWND window);
PLAT_RECT plat_GetWindowRect(PLAT_HWND window);
bool plat_HasFocus(PLAT_HWND window);

// Mouse capture to a window; releasing it sends WM_CAPTURECHANGED.
void plat_SetCapture(PLAT_HWND window);
void plat_ReleaseCapture();

// The message stream. Peek takes the first queued message within [first, last]
// (0, 0: any), after turning pending system events into messages. Safe only on the
// window thread.
bool plat_PeekMessage(PLAT_MSG* message, uint32_t first, uint32_t last, bool remove);
// Blocks until a message is queued, a wake arrives or timeout_ms has passed (-1: no limit).
void plat_WaitMessage(int32_t timeout_ms);
// The same, also returning at once when a wake has come since plat_MessageWakeCount()
// answered wakes: a caller reads the count, tests its own condition, then waits, and a wake
// between the test and the wait is not lost.
void plat_WaitMessageSince(uint32_t wakes, int32_t timeout_ms);
uint32_t plat_MessageWakeCount();
// Wakes the window thread's message wait; safe from any thread (the periodic timer calls
// it on every tick, a signal's close request and the instance socket's raise request too).
void plat_WakeMessageWait();
void plat_TranslateMessage(const PLAT_MSG* message);
intptr_t plat_DispatchMessage(const PLAT_MSG* message);
// Calls the window's procedure directly.
intptr_t plat_SendMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a message for the window; safe from any thread. WM_USER and above are
// refused (false): routines travel only through plat_PostRoutine.
bool plat_PostMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a message of the program's own (above WM_USER, which carries routines and is refused,
// false) for the window: the notices one module of the program posts another's window. Safe from
// any thread; never taken from another process.
bool plat_PostAppMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_USER carrying a routine and its argument for the window; safe from any
// thread. A null routine is queued too (the window procedure ignores it).
bool plat_PostRoutine(PLAT_HWND window, PLAT_ROUTINE routine, intptr_t argument);
void plat_PostQuitMessage(int32_t exit_code);
// The default handling: WM_CLOSE destroys, WM_SYSCOMMAND minimises, restores and
// closes; Alt or F10 released asks for the keyboard menu (SC_KEYMENU).
intptr_t plat_DefWindowProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// How many times the default handling would have opened the system menu.
int32_t plat_SystemMenuCount();

// Desktop size and depth in bits per pixel.
void plat_GetDesktopMode(int32_t* width, int32_t* height, int32_t* bits_per_pixel);

// Tests: desktop events for a window, taken by the next pump as the desktop's own. The mouse
// event is 0 a move, 1 the left button down, 2 the left button up, at (x, y) of the window's
// client area; the letter key (a-z) is pressed and released and types its character.
void plat_TestMouseEvent(PLAT_HWND window, int32_t event, int32_t x, int32_t y);
void plat_TestLetterKey(PLAT_HWND window, char letter);
// The key of a virtual-key code (VK_ESCAPE, VK_RETURN, VK_UP, '1', 'A', ...) pressed or released,
// as the desktop would send it; a letter or digit pressed also types its character.
void plat_TestKeyEvent(PLAT_HWND window, uint32_t vk, bool down);

// Input as the desktop delivered it, for recording a run and playing it back: a key going down or
// up (its scan code, key code and modifier state as the desktop gave them), typed text, the mouse
// moving or a button going down or up (1 left, 2 middle, 3 right) at a client position.
enum : int32_t {
  PLAT_INPUT_KEY_DOWN = 1,
  PLAT_INPUT_KEY_UP = 2,
  PLAT_INPUT_TEXT = 3,
  PLAT_INPUT_MOUSE_MOVE = 4,
  PLAT_INPUT_BUTTON_DOWN = 5,
  PLAT_INPUT_BUTTON_UP = 6,
};
struct PLAT_INPUT_EVENT {
  int32_t kind;
  int32_t code;    // a key's scan code, a button's number
  int32_t symbol;  // a key's key code
  int32_t mods;    // a key's modifier state
  int32_t x, y;    // the mouse's position in the window's client area
  char text[32];   // typed text (UTF-8), terminated
};
// A routine told of every key, text and mouse event the message stream takes from the desktop,
// before it becomes messages (null: none). Called on the window thread.
typedef void (*PLAT_INPUT_WATCH)(const PLAT_INPUT_EVENT* event);
void plat_InputSetWatch(PLAT_INPUT_WATCH watch);
// Hands an event back to the desktop's queue for the window, to be taken by the next pump as the
// desktop's own; an unknown kind or a window without a desktop window is ignored.
void plat_InputPlay(PLAT_HWND window, const PLAT_INPUT_EVENT* event);

// Terminal interrupts, terminate and hang-up become the main window's close
// (a system close command) the next time messages are taken.
void plat_SetCloseTarget(PLAT_HWND window);
// Tests: act as if such a signal had arrived.
void plat_RaiseCloseRequest();
