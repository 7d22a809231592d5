// The frame's overlay layer: the deferred frame command, the cockpit's current page and its
// toggles, the timed messages and debug overlays, the debug text list and the flight-start reset.
#include <cstring>

#include "flight/model/eject.h"
#include "flight/model/level_load.h"
#include "flight/view/frame_render.h"
#include "flight/view/view.h"
#include "graphics/frame.h"
#include "graphics/gfx_font.h"
#include "shell/clock.h"
#include "shell/estr.h"

// Request state of one flight: cleared by frame_ResetState.
int32_t frame_FlightOver = 0;
const char* frame_DebugText = nullptr;
int32_t frame_SkyRoutine = 1;

namespace {

bool on(uint32_t toggle) { return frame_Layers.toggles && (frame_Layers.toggles() & toggle); }
void call(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

void frame_SelectOverlayPage(int32_t n) {
  if (n < 1 || n > 13) return;  // outside the pages: nothing changes
  if (frame_Layers.select_page) frame_Layers.select_page(n);
}

void frame_SelectOverlayPageC(int32_t n) { frame_SelectOverlayPage(n); }

bool frame_PageCurrent() { return frame_Layers.page_current && frame_Layers.page_current(); }

void frame_DrawOverlays() {
  call(frame_Layers.frame_command);
  call(frame_Layers.debug_pages);
  // The toggled views and the timed messages are left out while paused or quiet.
  const bool hidden = on(FRAME_TOGGLE_PAUSED | FRAME_TOGGLE_QUIET);
  if (!frame_FlightOver) {
    if (frame_Layers.draw_page && frame_Layers.draw_page()) frame_PageKeys = 1;
    if (!hidden) {
      if (on(FRAME_TOGGLE_OBJECTIVES))
        call(frame_Layers.goals_page);
      else if (on(FRAME_TOGGLE_KEYS))
        call(frame_Layers.key_help);
      if (on(FRAME_TOGGLE_SQUADRON)) call(frame_Layers.squadron_page);
      if (on(FRAME_TOGGLE_RECENT)) call(frame_Layers.message_repeater);
      call(frame_Layers.timed_messages);
    }
  }
  call(frame_Layers.weapon_overlay);
  call(frame_Layers.bomb_overlay);
}

int32_t frame_DrawDebugTextList() {
  const char* text = frame_DebugText;
  int32_t lines = 0;
  if (!text) return 0;
  const _FONT* font = &level_Fonts[LEVEL_FONT_SMALL];
  char line[256];
  for (int32_t y = 10; y < 480; y += 16) {
    const char* next = text;
    int32_t n = estr_ReadLine(text, &next, line, 255);
    if (n < 0) break;
    // Carriage returns dropped.
    int32_t w = 0;
    for (int32_t r = 0; line[r]; ++r)
      if (line[r] != '\r') line[w++] = line[r];
    line[w] = 0;
    gfx_PutString(line, font, 11, y + 1, 10, 0);
    gfx_PutString(line, font, 10, y, 0, 0);
    ++lines;
    if (next == text || !*next) break;
    text = next;
  }
  return lines;
}

void frame_ResetState() {
  frame_Counter = 0;
  app_SetTimeCompression(1);
  call(frame_Layers.clear_toggles);
  call(frame_Layers.unfreeze_client);
  eject_Flag = 0;
  frame_ResetViewState();
  call(frame_Layers.clear_chat);
  call(frame_Layers.close_pages);
  frame_SkyRoutine = 1;
}
