// Links between the layer's own files; nothing outside platform/ includes this.
#pragma once
#include <cstdint>

// Asks the window thread to restore the raise target and bring it to the front.
void plat_internal_RequestRaise();
// Key translation: an SDL scancode and keycode to the virtual key, the scan code and the
// extended flag of the key data. Answers false for keys the game has no code for.
struct PLAT_KEY_CODE {
  uint32_t vk;
  uint32_t scan;
  bool extended;
};
bool plat_internal_TranslateKey(int sdl_scancode, int sdl_keycode, bool numlock, PLAT_KEY_CODE* out);
// The SDL scancode of the first key with the virtual key (0: none), for the tests' key events.
int plat_internal_ScancodeOfKey(uint32_t vk);

// The SDL window behind a layer window (null when it is gone), for the video layer.
struct SDL_Window;
struct PLAT_WINDOW;
SDL_Window* plat_internal_SdlWindow(PLAT_WINDOW* window);
// Tells the video layer that a window's SDL window is about to be destroyed.
void plat_internal_VideoWindowGone(PLAT_WINDOW* window);
// The desktop uncovered, resized or activated the window: the kept frame is drawn on it again.
void plat_internal_VideoRepaint(PLAT_WINDOW* window);
// Num Lock: the state the keypad follows, given the desktop's; a press of the key.
bool plat_internal_NumLock(bool desktop_state);
void plat_internal_NumLockPressed();
// The layer window under a desktop point (null: none), for the cursor module.
PLAT_WINDOW* plat_internal_WindowAt(int32_t x, int32_t y);
// Which start of the video system is running (0: none); cursors made by another are gone.
int32_t plat_internal_VideoGeneration();

// The hand-driven sound device's tables, and dropping everything it holds.
struct PLAT_LOOP_DEVICE;
struct PLAT_WAVE_DEVICE;
const PLAT_LOOP_DEVICE* plat_internal_HandLoopDevice();
const PLAT_WAVE_DEVICE* plat_internal_HandWaveDevice();
void plat_internal_HandReset();
// A point of the window's client area mapped to the pixel of the last presented image under it
// (scaled presents keep the aspect and centre the image), clamped to the image; unchanged while the
// window shows the image unscaled or nothing has been presented on it.
void plat_internal_VideoMapPoint(PLAT_WINDOW* window, int32_t* x, int32_t* y);

// Terminal signals: installs their handler and the thread that relays them (once per
// process). Each signal is a close request; the relay wakes the message wait and ends a
// desktop box that is up.
void plat_internal_StartSignalRelay();
// Takes the pending close requests (true when there were any), or only looks at them.
bool plat_internal_TakeCloseRequest();
bool plat_internal_CloseRequested();
// Bracket a desktop box (which runs in a child process of its own). BoxBegin answers false
// when a close request is already pending or a terminal signal has ever come: the box is not
// shown and answers its default.
// BoxEnd answers true when a signal ended the box: it answers its default then too.
bool plat_internal_BoxBegin();
bool plat_internal_BoxEnd();

// The virtual clock: a peek that found nothing (the clock moves after a run of them), and the
// hand-driven sound device playing the virtual time from one millisecond to another.
void plat_internal_ClockIdlePeek();
void plat_internal_HandAudioElapse(uint64_t from_ms, uint64_t to_ms);

// The socket layer and the message wait: whether some socket tells a window; a poll of those
// sockets (and the wake descriptor, -1 for none) for at most timeout_ms that turns what it finds
// into queued messages; a message the layer itself queues (any id, the sockets' among them);
// waking a wait that sleeps in that poll.
bool plat_internal_SocketsWatched();
void plat_internal_SocketPoll(int32_t timeout_ms, int wake_fd);
void plat_internal_PostSystemMessage(PLAT_WINDOW* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void plat_internal_WakeSocketWait();
// The network transport's hosts: whether any is open, their sockets (for the message wait's poll), and servicing
// them all.
bool plat_internal_NetHostsOpen();
int32_t plat_internal_NetSockets(int* fds, int32_t capacity);

// The user's runtime folder ($XDG_RUNTIME_DIR, else a private folder under /tmp), empty when
// no folder that only this user can write is available.
#include <string>
std::string plat_internal_RuntimeDir();
// The window registry: a published window's new title, and its end.
void plat_internal_PublishedTitle(PLAT_WINDOW* window, const char* title);
void plat_internal_PublishedGone(PLAT_WINDOW* window);

// The music devices (MIDI output and CD audio) heard through the sound output. Each adds its
// next frames (22050 Hz stereo, left first) into the sums; the MIDI output's done routines run
// inside (no lock of the device held).
void plat_internal_MidiRender(int32_t* sums, uint32_t frames);
void plat_internal_CdRender(int32_t* sums, uint32_t frames);
// True while either device has something to play.
bool plat_internal_MusicActive();
// Adds, saturating, the music's next frames to 16-bit stereo output bytes. The hand-driven device
// renders them on the caller's thread; the SDL device takes them from the ring that the music
// thread keeps filled while the device is open (started and ended with it).
void plat_internal_MusicRenderAdd(uint8_t* output, uint32_t bytes);
void plat_internal_MusicRingAdd(uint8_t* output, uint32_t bytes);
void plat_internal_MusicThreadStart();
void plat_internal_MusicThreadStop();
