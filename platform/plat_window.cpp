// The main window and its message stream over SDL2: system events become the
// messages, key data and mouse masks that the game's window procedure reads.
#include "platform/plat_window.h"

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_internal.h"
#include "platform/plat_net.h"
#include "platform/plat_timer.h"

// The public handle is a raw pointer to this struct. LayerState::windows owns it, and an entry
// that plat_DestroyWindow has marked dead keeps its address until plat_Shutdown, so a stale handle
// can still be compared and refused by plat_IsWindow.
struct PLAT_WINDOW {
  SDL_Window* sdl = nullptr;
  // The id that SDL events carry; window_from_sdl matches on it. It keeps its value after the
  // window is destroyed, so lookups must test alive as well.
  uint32_t sdl_id = 0;
  PLAT_WNDPROC procedure = nullptr;
  std::string class_name;
  std::string title;
  // Position and client size as last asked for by a setter or reported by SDL, whichever came
  // later.
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool alive = false;
  bool visible = false;
  bool iconic = false;
  // Changed through activate, which posts the matching messages; plat_DestroyWindow clears it
  // silently because the window is already dead by then.
  bool focus = false;
};

namespace {

// The procedure is copied into each window at creation, so emptying the class table does not
// affect a window's dispatch.
struct WindowClass {
  std::string name;
  PLAT_WNDPROC procedure;
};

// Layer state: set by plat_Init, cleared by plat_Shutdown.
struct LayerState {
  bool started = false;
  bool video = false;
  // True for SDL's dummy and offscreen drivers. The layer then hands out focus itself and its
  // waits need not look for display events.
  bool headless = false;
  std::vector<WindowClass> classes;
  std::vector<std::unique_ptr<PLAT_WINDOW>> windows;  // destroyed windows stay, marked dead
  PLAT_HWND capture = nullptr;
  // Neither target owns its window. plat_DestroyWindow and plat_Shutdown reset them, so neither
  // outlives the struct it points to.
  PLAT_HWND close_target = nullptr;
  PLAT_HWND raise_target = nullptr;
  int32_t system_menu_count = 0;
  // Follows the button events as they are translated, not the moment at which the game reads the
  // messages.
  uint32_t mouse_buttons = 0;  // MK_ button bits held
};
LayerState g_layer;

// The message queue: filled from any thread, emptied by the window thread.
std::mutex g_queue_lock;
// Shared by posted messages and bare wakes; a waiter must recheck the queue and g_wakes after each
// return.
std::condition_variable g_queue_signal;
// WM_USER enters it only through plat_PostRoutine.
std::deque<PLAT_MSG> g_queue;

// Counts the starts of the video system: objects made by an earlier start are gone.
int32_t g_video_generation = 0;

// Requests raised outside the window thread (signals, the instance socket).
std::atomic<bool> g_raise_request{false};
// Counts the wakes of message waits (plat_WakeMessageWait); written under the queue's lock.
std::atomic<uint32_t> g_wakes{0};

// A wait that sleeps in poll() on the sockets (while some socket tells a window) is woken
// through this descriptor, written only while such a wait may sleep.
int g_poll_wake_fd = -1;
// Must be set before the sleeper checks the queue. A post that comes before the check is seen
// there, and a later one finds the flag set and writes the descriptor.
std::atomic<bool> g_poll_sleeping{false};
std::once_flag g_poll_wake_once;

int poll_wake_fd() {
  // Made on the first socket wait and kept from then on. Non-blocking mode is what lets
  // drain_poll_wake read until nothing is left without hanging.
  std::call_once(g_poll_wake_once, [] { g_poll_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); });
  return g_poll_wake_fd;
}

void poke_poll_wait() {
  // With no sleeper the write is skipped, which saves a system call for each post and leaves no
  // stale count to end a later poll early.
  if (!g_poll_sleeping.load() || g_poll_wake_fd < 0) return;
  uint64_t one = 1;
  if (write(g_poll_wake_fd, &one, sizeof(one)) < 0) {
    // The counter is full: the wait wakes all the same.
  }
}

// A read returns the whole eventfd count and resets it to zero, so the next read fails and ends
// the loop. Left undrained, the descriptor would stay readable and each following poll would
// return at once.
void drain_poll_wake() {
  uint64_t count;
  while (g_poll_wake_fd >= 0 && read(g_poll_wake_fd, &count, sizeof(count)) > 0) {
  }
}

// The single way into the queue. Both kinds of sleeper are signalled after the lock is released,
// so a woken thread does not run straight into a held mutex.
void enqueue(const PLAT_MSG& msg) {
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    g_queue.push_back(msg);
  }
  g_queue_signal.notify_all();
  poke_poll_wait();
}

// Checks neither the window nor the message number; callers that need such checks make them first.
// A null window is valid and is used for WM_QUIT.
void post(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  enqueue({window, message, wParam, lParam});
}

PLAT_HWND window_from_sdl(uint32_t id) {
  for (auto& w : g_layer.windows) {
    if (w->alive && w->sdl_id == id) return w.get();
  }
  return nullptr;
}

// The layer's own focus flag comes first, since under a headless driver that is where focus is
// kept. SDL's keyboard focus is the fallback, for instance when a key arrives before the focus
// event has been translated.
PLAT_HWND focus_window() {
  for (auto& w : g_layer.windows) {
    if (w->alive && w->focus) return w.get();
  }
  SDL_Window* kb = g_layer.video ? SDL_GetKeyboardFocus() : nullptr;
  if (kb) return window_from_sdl(SDL_GetWindowID(kb));
  return nullptr;
}

void activate(PLAT_HWND w, bool active) {
  // Posts on a change only. Raising a window headless calls this from plat_ShowWindow and again
  // from plat_SetForegroundWindow, yet the game gets one set of messages.
  if (w->focus == active) return;
  w->focus = active;
  if (active) {
    post(w, WM_ACTIVATEAPP, 1, 0);
    post(w, WM_ACTIVATE, WA_ACTIVE, 0);
    post(w, WM_SETFOCUS, 0, 0);
  } else {
    post(w, WM_ACTIVATE, WA_INACTIVE, 0);
    post(w, WM_ACTIVATEAPP, 0, 0);
    post(w, WM_KILLFOCUS, 0, 0);
  }
}

// Buttons come from the layer's own mask and Shift and Ctrl from SDL's current state, so the
// modifiers are those at translation time.
uint32_t modifier_mask() {
  uint32_t mask = g_layer.mouse_buttons;
  SDL_Keymod mod = g_layer.video ? SDL_GetModState() : KMOD_NONE;
  if (mod & KMOD_SHIFT) mask |= MK_SHIFT;
  if (mod & KMOD_CTRL) mask |= MK_CONTROL;
  return mask;
}

// Key state seen by the layer, for the previous-state bit.
bool g_key_down[SDL_NUM_SCANCODES];

// Turns one SDL key event into a key message, followed by WM_CHAR for keys that SDL reports no
// text for. An event whose window is unknown goes to the focused window, and is dropped if there
// is none.
void translate_key(const SDL_KeyboardEvent& e) {
  PLAT_HWND w = window_from_sdl(e.windowID);
  if (!w) w = focus_window();
  if (!w) return;
  // Reported before plat_internal_NumLock is asked, so this press already counts for its own
  // translation. Repeats are left out, so a held key is reported once.
  if (e.state == SDL_PRESSED && !e.repeat && e.keysym.scancode == SDL_SCANCODE_NUMLOCKCLEAR) {
    plat_internal_NumLockPressed();
  }
  bool numlock = plat_internal_NumLock((e.keysym.mod & KMOD_NUM) != 0);
  PLAT_KEY_CODE key;
  // A key without a translation ends here, before g_key_down is touched.
  if (!plat_internal_TranslateKey(e.keysym.scancode, e.keysym.sym, numlock, &key)) return;
  bool down = e.state == SDL_PRESSED;
  bool alt = (e.keysym.mod & KMOD_ALT) != 0;
  bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
  // Pushed events may carry no repeat flag, so the table also recognises a second press without a
  // release between. The old state has to be read before the next line overwrites it.
  bool was_down = e.repeat != 0 || g_key_down[e.keysym.scancode];
  g_key_down[e.keysym.scancode] = down;

  // The lParam layout of Win32 key messages: the low 1 is the repeat count, and the scan code and
  // flag bits sit above it.
  uint32_t data = 1u | (key.scan << KF_SCAN_SHIFT);
  if (key.extended) data |= KF_EXTENDED;
  // F10 and Alt are system keys by themselves, and Alt makes other keys so. VK_MENU is tested
  // separately because the modifier state may no longer hold Alt when Alt itself is released. With
  // Ctrl held as well, as AltGr commonly reports, keys other than F10 stay ordinary.
  bool system = key.vk == VK_F10 || (key.vk == VK_MENU && !ctrl) || (alt && !ctrl);
  if (alt && !ctrl) data |= KF_ALTDOWN;
  uint32_t message;
  if (down) {
    if (was_down) data |= KF_PREVDOWN;
    message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
  } else {
    // A release implies that the key was down, so the previous-state bit is set whatever the table
    // says.
    data |= KF_PREVDOWN | KF_UP;
    message = system ? WM_SYSKEYUP : WM_KEYUP;
  }
  post(w, message, key.vk, static_cast<intptr_t>(data));

  // Characters that text input does not produce.
  if (down && !alt) {
    // Zero means no character. Ctrl with a letter gives its control code: Ctrl+C is 'C' - 'A' + 1
    // = 3. Such codes must come from here because translate_text drops everything below 32.
    int32_t ch = 0;
    if (key.vk == VK_RETURN)
      ch = 13;
    else if (key.vk == VK_BACK)
      ch = 8;
    else if (key.vk == VK_ESCAPE)
      ch = 27;
    else if (key.vk == VK_TAB)
      ch = 9;
    else if (ctrl && key.vk >= 'A' && key.vk <= 'Z')
      ch = static_cast<int32_t>(key.vk - 'A' + 1);
    // Posted after the key message, so the game sees WM_KEYDOWN before its WM_CHAR. Repeated
    // presses come through here too and give repeated characters.
    if (ch) post(w, WM_CHAR, static_cast<uintptr_t>(ch), static_cast<intptr_t>(data));
  }
}

// UTF-8 text to WM_CHAR messages; characters beyond Latin-1 have no code here.
void translate_text(const SDL_TextInputEvent& e) {
  PLAT_HWND w = window_from_sdl(e.windowID);
  if (!w) w = focus_window();
  if (!w) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text);
  // Each round decodes one sequence: the lead byte gives the length and the top bits, and each
  // continuation byte adds six more. For C3 A9, 0x03 shifted by six and joined with 0x29 gives
  // 0xE9, which is posted. E2 82 AC gives 0x20AC, which is dropped as too large.
  while (*p) {
    uint32_t cp;
    int len;
    if (*p < 0x80) {
      cp = *p;
      len = 1;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      len = 2;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      len = 3;
    } else {
      cp = *p & 0x07;
      len = 4;
    }
    int i = 1;
    // Stops at the first byte that is not a continuation. The terminating zero is such a byte, so
    // a sequence cut short cannot carry the read past the end of the text.
    for (; i < len && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    // Moves on by the bytes actually consumed, at least one, so malformed text cannot stall the
    // loop and the byte that broke a sequence is decoded afresh.
    p += i;
    // Incomplete sequences fail i == len. Codes below 32 are left to translate_key, which would
    // otherwise have Enter or Tab arrive twice.
    if (i == len && cp >= 32 && cp < 256 && cp != 127) post(w, WM_CHAR, cp, 1);
  }
}

void translate_mouse_button(const SDL_MouseButtonEvent& e) {
  PLAT_HWND w = window_from_sdl(e.windowID);
  // No fallback to the focused window here, unlike for keys: the coordinates are relative to the
  // window the event names.
  if (!w) return;
  uint32_t bit = 0, down_msg = 0, up_msg = 0;
  if (e.button == SDL_BUTTON_LEFT) {
    bit = MK_LBUTTON;
    down_msg = WM_LBUTTONDOWN;
    up_msg = WM_LBUTTONUP;
  } else if (e.button == SDL_BUTTON_RIGHT) {
    bit = MK_RBUTTON;
    down_msg = WM_RBUTTONDOWN;
    up_msg = WM_RBUTTONUP;
  } else if (e.button == SDL_BUTTON_MIDDLE) {
    bit = MK_MBUTTON;
    down_msg = WM_MBUTTONDOWN;
    up_msg = WM_MBUTTONUP;
  } else
    return;
  // The mask changes before modifier_mask reads it. A left press therefore carries MK_LBUTTON in
  // its own message, and the release no longer does.
  if (e.state == SDL_PRESSED)
    g_layer.mouse_buttons |= bit;
  else
    g_layer.mouse_buttons &= ~bit;
  int32_t x = e.x, y = e.y;
  // Rewrites x and y in place, so it must run before they are packed into lParam.
  plat_internal_VideoMapPoint(w, &x, &y);
  post(w, e.state == SDL_PRESSED ? down_msg : up_msg, modifier_mask(), plat_MakeLParam(x, y));
}

void translate_window_event(const SDL_WindowEvent& e) {
  PLAT_HWND w = window_from_sdl(e.windowID);
  if (!w) return;
  switch (e.event) {
    // Closing is only a request. Through plat_DefWindowProc it becomes WM_CLOSE and then
    // plat_DestroyWindow, and the game's procedure may handle either message itself and keep the
    // window.
    case SDL_WINDOWEVENT_CLOSE: post(w, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      plat_internal_VideoRepaint(w);
      activate(w, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: activate(w, false); break;
    case SDL_WINDOWEVENT_MOVED:
      // The fields are stored before the message is posted, so a WM_MOVE handler that asks for the
      // window rectangle already gets the new position.
      w->x = e.data1;
      w->y = e.data2;
      post(w, WM_MOVE, 0, plat_MakeLParam(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      w->width = e.data1;
      w->height = e.data2;
      post(w, WM_SIZE, 0, plat_MakeLParam(e.data1, e.data2));
      plat_internal_VideoRepaint(w);
      break;
    // A paused game draws no frame: the window shows the last one again itself.
    case SDL_WINDOWEVENT_EXPOSED:
      plat_internal_VideoRepaint(w);
      post(w, WM_PAINT, 0, 0);
      break;
    // Minimizing posts no message of its own; the game learns of it through plat_IsIconic.
    case SDL_WINDOWEVENT_MINIMIZED: w->iconic = true; break;
    case SDL_WINDOWEVENT_RESTORED:
      w->iconic = false;
      plat_internal_VideoRepaint(w);
      break;
    default: break;
  }
}

// The text is copied both ways, in tell_input_watch and plat_InputPlay, with the length taken from
// PLAT_INPUT_EVENT, so SDL's buffer must be at least as large.
static_assert(sizeof(PLAT_INPUT_EVENT::text) <= SDL_TEXTINPUTEVENT_TEXT_SIZE);

// The watch on input taken from the desktop; set by tests, kept until changed.
PLAT_INPUT_WATCH g_input_watch = nullptr;

// Reports the raw SDL values before any mapping to game coordinates or key codes, which is the
// form plat_InputPlay takes back. Other event types are not reported. The caller has checked that
// a watch is set.
void tell_input_watch(const SDL_Event& e) {
  PLAT_INPUT_EVENT in{};
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.kind = e.type == SDL_KEYDOWN ? PLAT_INPUT_KEY_DOWN : PLAT_INPUT_KEY_UP;
      in.code = e.key.keysym.scancode;
      in.symbol = e.key.keysym.sym;
      in.mods = e.key.keysym.mod;
      break;
    case SDL_TEXTINPUT:
      in.kind = PLAT_INPUT_TEXT;
      // One byte less than the buffer is copied; the zeroed struct supplies the terminator.
      std::memcpy(in.text, e.text.text, sizeof in.text - 1);
      break;
    case SDL_MOUSEMOTION:
      in.kind = PLAT_INPUT_MOUSE_MOVE;
      in.x = e.motion.x;
      in.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      in.kind = e.type == SDL_MOUSEBUTTONDOWN ? PLAT_INPUT_BUTTON_DOWN : PLAT_INPUT_BUTTON_UP;
      in.code = e.button.button;
      in.x = e.button.x;
      in.y = e.button.y;
      break;
    default: return;
  }
  g_input_watch(&in);
}

// Runs on the window thread from peeks and waits. It posts messages and so takes the queue's lock;
// a caller must not hold that lock, since the mutex is not recursive.
void pump_system_events() {
  // The request is taken last in the test, so it is not consumed while there is no live window to
  // receive it.
  if (g_layer.close_target && g_layer.close_target->alive && plat_internal_TakeCloseRequest())
    post(g_layer.close_target, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Here exchange comes first: a raise request is used up even when no target is set, and several
  // requests between two pumps become one.
  if (g_raise_request.exchange(false) && g_layer.raise_target && g_layer.raise_target->alive) {
    plat_ShowWindow(g_layer.raise_target, SW_RESTORE);
    plat_SetForegroundWindow(g_layer.raise_target);
  }
  // The close and raise requests above need no display; polling SDL does.
  if (!g_layer.video) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (g_input_watch) tell_input_watch(e);
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: translate_key(e.key); break;
      case SDL_TEXTINPUT: translate_text(e.text); break;
      case SDL_MOUSEMOTION: {
        PLAT_HWND w = window_from_sdl(e.motion.windowID);
        int32_t x = e.motion.x, y = e.motion.y;
        if (w) plat_internal_VideoMapPoint(w, &x, &y);
        if (w) post(w, WM_MOUSEMOVE, modifier_mask(), plat_MakeLParam(x, y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: translate_mouse_button(e.button); break;
      case SDL_WINDOWEVENT: translate_window_event(e.window); break;
      default: break;
    }
  }
}

}  // namespace

// May be called off the window thread: it sets a flag and wakes the wait, and pump_system_events
// then makes the window calls on its own thread.
void plat_internal_RequestRaise() {
  g_raise_request.store(true);
  plat_WakeMessageWait();
}

// Calling it again while started does nothing. A failure leaves the state unset, so a later call
// tries anew; plat_CreateWindow and plat_GetDesktopMode rely on this to start the layer on demand.
bool plat_Init() {
  if (g_layer.started) return true;
  // Hints have to be in place before SDL starts. This one keeps SDL from installing its own SIGINT
  // and SIGTERM handlers, leaving signals to the relay started below.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "video system unavailable: %s\n", SDL_GetError());
    return false;
  }
  g_layer.started = true;
  g_layer.video = true;
  g_video_generation++;
  const char* driver = SDL_GetCurrentVideoDriver();
  g_layer.headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  // SDL sends SDL_TEXTINPUT only while text input is on, and translate_text makes the ordinary
  // characters from those events.
  SDL_StartTextInput();
  plat_internal_StartSignalRelay();
  return true;
}

// Tears everything down without sending WM_DESTROY. Classes go as well, so they must be registered
// again before a window can be created after a restart.
void plat_Shutdown() {
  if (!g_layer.started) return;
  for (auto& w : g_layer.windows) {
    // The video side lets go of the window while its SDL window still exists; plat_DestroyWindow
    // keeps the same order.
    plat_internal_VideoWindowGone(w.get());
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
    w->alive = false;
  }
  g_layer.windows.clear();
  g_layer.classes.clear();
  g_layer.capture = g_layer.close_target = g_layer.raise_target = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    g_queue.clear();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_layer.started = false;
  g_layer.video = false;
}

bool plat_IsHeadless() { return g_layer.headless; }

// The first registration of a name stands; a second one returns false and changes nothing.
bool plat_RegisterClass(const char* class_name, PLAT_WNDPROC procedure) {
  for (const WindowClass& c : g_layer.classes) {
    if (c.name == class_name) return false;
  }
  g_layer.classes.push_back({class_name, procedure});
  return true;
}

// Returns null if the video system does not start, the class is unknown or SDL fails. The window
// starts hidden until plat_ShowWindow, and the result of WM_CREATE is ignored.
PLAT_HWND plat_CreateWindow(const char* class_name, const char* title, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  if (!plat_Init()) return nullptr;
  const WindowClass* cls = nullptr;
  for (const WindowClass& c : g_layer.classes) {
    if (c.name == class_name) cls = &c;
  }
  if (!cls) return nullptr;
  auto w = std::make_unique<PLAT_WINDOW>();
  w->sdl = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN);
  if (!w->sdl) return nullptr;
  w->sdl_id = SDL_GetWindowID(w->sdl);
  w->procedure = cls->procedure;
  w->class_name = cls->name;
  w->title = title;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  w->alive = true;
  PLAT_HWND handle = w.get();
  // The window must be in the list and alive before WM_CREATE, because plat_SendMessage refuses a
  // handle that plat_IsWindow does not find.
  g_layer.windows.push_back(std::move(w));
  plat_SendMessage(handle, WM_CREATE, 0, 0);
  return handle;
}

bool plat_IsWindow(PLAT_HWND window) {
  if (!window) return false;
  // The pointer is compared and not followed, so null, stale and freed handles can all be asked
  // about.
  for (auto& w : g_layer.windows) {
    if (w.get() == window) return w->alive;
  }
  return false;
}

// The order matters. Capture is released and WM_DESTROY sent while the window still counts as
// alive, since plat_SendMessage ignores dead ones; only then is it marked dead and its SDL window
// destroyed.
void plat_DestroyWindow(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return;
  if (g_layer.capture == window) plat_ReleaseCapture();
  plat_internal_PublishedGone(window);
  plat_SendMessage(window, WM_DESTROY, 0, 0);
  window->alive = false;
  window->focus = false;
  plat_internal_VideoWindowGone(window);
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  window->sdl = nullptr;
  if (g_layer.close_target == window) g_layer.close_target = nullptr;
  if (g_layer.raise_target == window) g_layer.raise_target = nullptr;
  // Messages still queued for the window are dropped. Those with a null window stay, so a WM_QUIT
  // posted from the WM_DESTROY handler survives.
  std::lock_guard<std::mutex> hold(g_queue_lock);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->window == window)
      it = g_queue.erase(it);
    else
      ++it;
  }
}

PLAT_HWND plat_FindWindow(const char* class_name) {
  for (auto& w : g_layer.windows) {
    if (w->alive && w->class_name == class_name) return w.get();
  }
  return nullptr;
}

void plat_ShowWindow(PLAT_HWND window, int32_t command) {
  if (!plat_IsWindow(window)) return;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(window->sdl);
      window->visible = false;
      // Focus is given up at once; when SDL reports the loss later, activate finds nothing to
      // change and posts nothing more.
      if (window->focus) activate(window, false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      SDL_ShowWindow(window->sdl);
      SDL_MinimizeWindow(window->sdl);
      window->visible = true;
      window->iconic = true;
      // A headless driver has no desktop to take the focus away, so it is dropped here. With a
      // display the change arrives as SDL_WINDOWEVENT_FOCUS_LOST.
      if (g_layer.headless && window->focus) activate(window, false);
      break;
    case SW_RESTORE:
      SDL_ShowWindow(window->sdl);
      SDL_RestoreWindow(window->sdl);
      window->visible = true;
      window->iconic = false;
      if (g_layer.headless) activate(window, true);
      break;
    default:
      // Any command not named above shows the window normally and raises it.
      SDL_ShowWindow(window->sdl);
      window->visible = true;
      window->iconic = false;
      SDL_RaiseWindow(window->sdl);
      // Without a desktop nobody hands out the focus: the shown window has it.
      if (g_layer.headless) activate(window, true);
      break;
  }
}

bool plat_IsIconic(PLAT_HWND window) { return plat_IsWindow(window) && window->iconic; }
bool plat_IsVisible(PLAT_HWND window) { return plat_IsWindow(window) && window->visible; }
bool plat_HasFocus(PLAT_HWND window) { return plat_IsWindow(window) && window->focus; }

void plat_SetForegroundWindow(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return;
  SDL_RaiseWindow(window->sdl);
  SDL_SetWindowInputFocus(window->sdl);
  if (g_layer.headless) activate(window, true);
}

void plat_SetWindowText(PLAT_HWND window, const char* text) {
  if (!plat_IsWindow(window)) return;
  window->title = text ? text : "";
  SDL_SetWindowTitle(window->sdl, window->title.c_str());
  plat_internal_PublishedTitle(window, window->title.c_str());
}

// The capacity includes the terminator, and the result is the length without it. The title "Hello"
// with a capacity of 4 gives "Hel" and returns 3. A dead window gives an empty string and 0.
int32_t plat_GetWindowText(PLAT_HWND window, char* text, int32_t capacity) {
  if (capacity <= 0) return 0;
  text[0] = 0;
  if (!plat_IsWindow(window)) return 0;
  size_t n = window->title.size();
  if (n > static_cast<size_t>(capacity - 1)) n = static_cast<size_t>(capacity - 1);
  std::memcpy(text, window->title.data(), n);
  text[n] = 0;
  return static_cast<int32_t>(n);
}

void plat_SetClientSize(PLAT_HWND window, int32_t width, int32_t height) {
  if (!plat_IsWindow(window)) return;
  // Stored at once, so plat_GetClientRect is right before SDL reports the change. WM_SIZE is not
  // posted here but when the size event is translated.
  window->width = width;
  window->height = height;
  SDL_SetWindowSize(window->sdl, width, height);
}

void plat_MoveWindow(PLAT_HWND window, int32_t x, int32_t y) {
  if (!plat_IsWindow(window)) return;
  window->x = x;
  window->y = y;
  SDL_SetWindowPosition(window->sdl, x, y);
}

PLAT_RECT plat_GetClientRect(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return {0, 0, 0, 0};
  return {0, 0, window->width, window->height};
}

PLAT_RECT plat_GetWindowRect(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return {0, 0, 0, 0};
  return {window->x, window->y, window->x + window->width, window->y + window->height};
}

void plat_SetCapture(PLAT_HWND window) {
  if (!plat_IsWindow(window)) return;
  // Remembered even when headless, so that release and destruction still send WM_CAPTURECHANGED.
  g_layer.capture = window;
  if (!g_layer.headless) SDL_CaptureMouse(SDL_TRUE);
}

void plat_ReleaseCapture() {
  PLAT_HWND had = g_layer.capture;
  // Cleared before the message is sent: a handler that releases the capture again finds no holder,
  // and the recursion ends there.
  g_layer.capture = nullptr;
  if (!g_layer.headless && g_layer.video) SDL_CaptureMouse(SDL_FALSE);
  if (plat_IsWindow(had)) plat_SendMessage(had, WM_CAPTURECHANGED, 0, 0);
}

// Gathers before it looks: system events, network service and sockets may each add messages that
// this same call can return. It does not sleep for a message, and false means none matched.
bool plat_PeekMessage(PLAT_MSG* message, uint32_t first, uint32_t last, bool remove) {
  pump_system_events();
  if (plat_internal_NetHostsOpen()) plat_NetService();
  if (plat_internal_SocketsWatched()) plat_internal_SocketPoll(0, -1);
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
      uint32_t m = it->message;
      // Both bounds zero accept any message. Otherwise the range is inclusive, and messages
      // outside it keep their place in the queue.
      if ((first == 0 && last == 0) || (m >= first && m <= last)) {
        *message = *it;
        if (remove) g_queue.erase(it);
        return true;
      }
    }
  }
  // Outside the queue's lock: moving a virtual clock runs timer events, which post and wake.
  plat_internal_ClockIdlePeek();
  return false;
}

// Counts from the present moment, so a wake that came just before the call does not end it.
// plat_WaitMessageSince closes that gap.
void plat_WaitMessage(int32_t timeout_ms) { plat_WaitMessageSince(g_wakes.load(), timeout_ms); }

// The caller reads plat_MessageWakeCount before checking its own conditions and passes the value
// here. If it read 7 and a wake then made it 8, the wait returns at once instead of sleeping
// through it. The wait ends on a message, a wake or the timeout and does not say which.
void plat_WaitMessageSince(uint32_t wakes, int32_t timeout_ms) {
  if (plat_ClockIsVirtual()) {
    // The virtual clock moves to the next event instead of the thread sleeping.
    pump_system_events();
    if (plat_internal_SocketsWatched()) plat_internal_SocketPoll(0, -1);
    {
      std::lock_guard<std::mutex> hold(g_queue_lock);
      if (!g_queue.empty() || g_wakes.load() != wakes) return;
    }
    // Under the virtual clock timeout_ms plays no part: one step is taken and the caller looks
    // again.
    plat_ClockAdvanceToNextEvent();
    return;
  }
  // The deadline is fixed once, so early returns from the sleeps below do not extend it. A
  // negative timeout becomes 1,000,000,000 ms, about eleven and a half days, which stands in for
  // no limit.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 1000000000 : timeout_ms);
  for (;;) {
    pump_system_events();
    if (plat_internal_SocketsWatched()) {
      // Sleep in poll() on the sockets and the wake descriptor together: a posted message or
      // a wake writes the descriptor once the sleeper is marked, so neither is missed.
      int fd = poll_wake_fd();
      g_poll_sleeping.store(true);
      int32_t ms;
      {
        std::lock_guard<std::mutex> hold(g_queue_lock);
        const auto now = std::chrono::steady_clock::now();
        if (!g_queue.empty() || g_wakes.load() != wakes || now >= until) {
          g_poll_sleeping.store(false);
          return;
        }
        // Rounded up: with 0.4 ms left, rounding down would give a poll of 0 ms and the loop would
        // spin until the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        // Display events do not write the wake descriptor, so with a real display the sleep is
        // kept to 5 ms and the pump runs again.
        if (g_layer.video && !g_layer.headless && left > 5) left = 5;
        // Limited before narrowing to 32 bits. A longer wait just goes round the loop again.
        ms = static_cast<int32_t>(left > 1000000 ? 1000000 : left);
      }
      plat_internal_SocketPoll(ms, fd);
      g_poll_sleeping.store(false);
      // Drained after the mark is cleared. A count written late ends at most one later poll early,
      // and the loop rechecks its conditions anyway.
      drain_poll_wake();
      continue;
    }
    // Taken after the pump, which posts under this same lock. It is held from the check into the
    // wait, which releases it atomically, so no post can slip in between.
    std::unique_lock<std::mutex> hold(g_queue_lock);
    const auto now = std::chrono::steady_clock::now();
    if (!g_queue.empty() || g_wakes.load() != wakes || now >= until) return;
    // A display's events do not wake the condition: look at them again shortly. Without a
    // display every event is made by this thread (signals and other threads wake the wait).
    if (g_layer.video && !g_layer.headless)
      g_queue_signal.wait_for(hold, std::chrono::milliseconds(5));
    else
      g_queue_signal.wait_until(hold, until);
  }
}

uint32_t plat_MessageWakeCount() { return g_wakes.load(); }

void plat_WakeMessageWait() {
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    // Raised under the lock although it is atomic: otherwise it could change between a waiter's
    // check and its sleep, and the signal would be missed.
    g_wakes.fetch_add(1);
  }
  g_queue_signal.notify_all();
  poke_poll_wait();
}

void plat_internal_WakeSocketWait() { poke_poll_wait(); }

// A message for a dead or unknown window is dropped here, where plat_PostMessage would still queue
// it.
void plat_internal_PostSystemMessage(PLAT_WINDOW* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (plat_IsWindow(window)) post(window, message, wParam, lParam);
}

void plat_TranslateMessage(const PLAT_MSG*) {
  // Characters are made as the key events arrive, in their order.
}

intptr_t plat_DispatchMessage(const PLAT_MSG* message) {
  // Messages without a window, such as WM_QUIT, reach no procedure; the message loop has to act on
  // them itself. The window is checked again because it may have died since the message was taken.
  if (!message || !plat_IsWindow(message->window)) return 0;
  return message->window->procedure(message->window, message->message, message->wParam, message->lParam);
}

// Calls the procedure directly on the caller's thread, ahead of anything still queued. A dead
// window gives 0.
intptr_t plat_SendMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!plat_IsWindow(window) || !window->procedure) return 0;
  return window->procedure(window, message, wParam, lParam);
}

bool plat_PostMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Numbers are split three ways: below WM_USER here, above it in plat_PostAppMessage, and WM_USER
  // itself in plat_PostRoutine, whose wParam is a function pointer. Both of the others refuse
  // WM_USER, so an ordinary number cannot be taken for a pointer.
  if (message >= WM_USER) return false;
  post(window, message, wParam, lParam);
  return true;
}

bool plat_PostAppMessage(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message <= WM_USER) return false;
  post(window, message, wParam, lParam);
  return true;
}

bool plat_PostRoutine(PLAT_HWND window, PLAT_ROUTINE routine, intptr_t argument) {
  // Nothing runs here. Whoever handles WM_USER must cast wParam back to PLAT_ROUTINE and use
  // lParam as its argument.
  enqueue({window, WM_USER, reinterpret_cast<uintptr_t>(routine), argument});
  return true;
}

// Queued behind the messages already posted, so an unfiltered loop handles those before it sees
// the quit.
void plat_PostQuitMessage(int32_t exit_code) { post(nullptr, WM_QUIT, static_cast<uintptr_t>(exit_code), 0); }

intptr_t plat_DefWindowProc(PLAT_HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CLOSE: plat_DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of its number in Win32: 0xF063 is still
      // SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: plat_ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: plat_ShowWindow(window, SW_RESTORE); break;
        case SC_CLOSE: plat_SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_KEYMENU: g_layer.system_menu_count++; break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Function key codes are consecutive, so VK_F1 + 3 is F4: Alt+F4 closes the window by the
      // same path as its close button.
      if (wParam == VK_F1 + 3 && (lParam & KF_ALTDOWN)) plat_SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Releasing Alt or F10 would open the system menu. No menu is shown; the count kept for
      // SC_KEYMENU lets a caller see that the key got this far unhandled.
      if (wParam == VK_MENU || wParam == VK_F10) plat_SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    default: return 0;
  }
}

int32_t plat_SystemMenuCount() { return g_layer.system_menu_count; }

void plat_GetDesktopMode(int32_t* width, int32_t* height, int32_t* bits_per_pixel) {
  // Used when the video system or its desktop mode is unavailable, so callers get a usable mode in
  // any case. Each output pointer may be null.
  int32_t w = 1024, h = 768, bpp = 32;
  SDL_DisplayMode mode;
  if (plat_Init() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    w = mode.w;
    h = mode.h;
    // SDL counts colour bits, so the common XRGB8888 desktop also gives 24 here although its
    // pixels take 32. Formats without a bit count leave the default of 32.
    int bits = SDL_BITSPERPIXEL(mode.format);
    if (bits == 24) bits = 32;  // packed 24-bit desktops are shown as true colour
    if (bits > 0) bpp = bits;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (bits_per_pixel) *bits_per_pixel = bpp;
}

void plat_SetCloseTarget(PLAT_HWND window) { g_layer.close_target = window; }

void plat_InstanceSetRaiseTarget(PLAT_WINDOW* window) { g_layer.raise_target = window; }

SDL_Window* plat_internal_SdlWindow(PLAT_WINDOW* window) { return plat_IsWindow(window) ? window->sdl : nullptr; }
// The right and bottom edges are exclusive: x = 100 with width 50 covers 100 to 149. Where windows
// overlap, the one created first is returned, whatever is on top on screen.
PLAT_WINDOW* plat_internal_WindowAt(int32_t x, int32_t y) {
  for (auto& w : g_layer.windows) {
    if (w->alive && x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height) return w.get();
  }
  return nullptr;
}

// Zero while there is no video, and the count of starts otherwise, beginning with 1. A stored
// value that differs from the present one means the objects made under it are gone.
int32_t plat_internal_VideoGeneration() { return g_layer.video ? g_video_generation : 0; }

// Pushes onto SDL's queue instead of posting, so the event takes the same path as real input and
// appears after the next pump. An event of 0 is a move, 1 a left press and anything else a left
// release; x and y are window coordinates before mapping.
void plat_TestMouseEvent(PLAT_HWND window, int32_t event, int32_t x, int32_t y) {
  if (!plat_IsWindow(window) || !window->sdl) return;
  SDL_Event e{};
  uint32_t id = SDL_GetWindowID(window->sdl);
  if (event == 0) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = event == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = event == 1 ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// The modifier field stays zero, so translate_key sees neither Alt nor Ctrl for these events.
void plat_TestKeyEvent(PLAT_HWND window, uint32_t vk, bool down) {
  int scancode = plat_internal_ScancodeOfKey(vk);
  if (!plat_IsWindow(window) || !window->sdl || scancode == SDL_SCANCODE_UNKNOWN) return;
  uint32_t id = SDL_GetWindowID(window->sdl);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  SDL_PushEvent(&e);
  // A pushed key event does not make SDL produce text, so letters and digits get their own text
  // event. Letters come out in lower case: 'A', 65, becomes 'a', 97.
  bool typed = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
  if (down && typed) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = id;
    t.text.text[0] = static_cast<char>(vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk);
    SDL_PushEvent(&t);
  }
}

// Plays a whole keystroke in its natural order: press, text, release. Anything outside 'a' to 'z'
// is ignored.
void plat_TestLetterKey(PLAT_HWND window, char letter) {
  if (!plat_IsWindow(window) || !window->sdl || letter < 'a' || letter > 'z') return;
  uint32_t id = SDL_GetWindowID(window->sdl);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  e.key.state = SDL_PRESSED;
  // SDL numbers the letter scancodes and key symbols consecutively, so 'c' is two past A in both.
  e.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
  e.key.keysym.sym = SDLK_a + (letter - 'a');
  SDL_PushEvent(&e);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = id;
  t.text.text[0] = letter;
  SDL_PushEvent(&t);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

// Null switches the watch off; the pump tests it before each event.
void plat_InputSetWatch(PLAT_INPUT_WATCH watch) { g_input_watch = watch; }

// The reverse of tell_input_watch: rebuilds the SDL event, addressed to the given window, and
// queues it for normal translation. Played events pass through the pump, so a watch that is set
// sees them as well.
void plat_InputPlay(PLAT_HWND window, const PLAT_INPUT_EVENT* in) {
  if (!in || !plat_IsWindow(window) || !window->sdl) return;
  uint32_t id = SDL_GetWindowID(window->sdl);
  SDL_Event e{};
  switch (in->kind) {
    case PLAT_INPUT_KEY_DOWN:
    case PLAT_INPUT_KEY_UP:
      // The code later indexes g_key_down, which has SDL_NUM_SCANCODES entries, so values outside
      // it must stop here.
      if (in->code <= SDL_SCANCODE_UNKNOWN || in->code >= SDL_NUM_SCANCODES) return;
      e.type = in->kind == PLAT_INPUT_KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = id;
      e.key.state = in->kind == PLAT_INPUT_KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = static_cast<SDL_Scancode>(in->code);
      e.key.keysym.sym = in->symbol;
      e.key.keysym.mod = static_cast<uint16_t>(in->mods);
      break;
    case PLAT_INPUT_TEXT:
      e.type = SDL_TEXTINPUT;
      e.text.windowID = id;
      std::memcpy(e.text.text, in->text, sizeof in->text - 1);
      break;
    case PLAT_INPUT_MOUSE_MOVE:
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = id;
      e.motion.x = in->x;
      e.motion.y = in->y;
      break;
    case PLAT_INPUT_BUTTON_DOWN:
    case PLAT_INPUT_BUTTON_UP:
      // SDL keeps the button in one byte. Without the check, 257 would narrow to 1 and arrive as
      // the left button.
      if (in->code < 1 || in->code > 255) return;
      e.type = in->kind == PLAT_INPUT_BUTTON_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = id;
      e.button.button = static_cast<uint8_t>(in->code);
      e.button.state = in->kind == PLAT_INPUT_BUTTON_DOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = in->x;
      e.button.y = in->y;
      break;
    default: return;
  }
  SDL_PushEvent(&e);
}
