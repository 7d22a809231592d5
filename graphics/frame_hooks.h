// The routines of the layers above graphics that the screen services and the movie player
// call: start-up fills the record once; a null slot does nothing (or answers 0).
#pragma once
#include <cstdint>

struct _FRAME_HOOKS {
  // Dispatches the window messages waiting; 1 after WM_QUIT (wnd_PumpMessages).
  int32_t (*pump_messages)();
  // Formats the text and shows it in the timed message queue (msg_Post).
  void (*post_message)(const char* text);
  // Non-zero while a stick axis is outside its dead zone (ctrl_StickMoved).
  int32_t (*stick_moved)();
  // The cockpit mouse cursor's step of every frame (pit_CursorFrame).
  void (*cursor_frame)();
  // Recomputes the level's colours for the display's new pixel format (level_ApplyColourMode).
  void (*apply_colour_mode)();
  // Carries a code to the window thread, where it becomes frame_ExternalEventCode and
  // frame_PostExternalEvent runs (app_PostExternalEvent); safe from any thread.
  void (*post_external_event)(int32_t code);
  // Fills the mission event record and posts it to the open triggers (trig_PostEvent).
  void (*post_mission_event)(uint16_t type, uint16_t id, uint16_t code, uint16_t parameter);
};
extern _FRAME_HOOKS frame_Hooks;
