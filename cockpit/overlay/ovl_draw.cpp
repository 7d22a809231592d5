// Drawing the in-flight layer: the message queue, the status caption, the HUD Repeater and the pages of the
// overlay pass.
#include <cstring>

#include "cockpit/overlay/ovl.h"
#include "flight/model/level_load.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/gfx_font.h"
#include "graphics/hw3d.h"
#include "shell/bin.h"

namespace {

// The lines of the last msg_Draw.
int32_t g_lines_drawn = 0;

// A 320-unit coordinate in pixels of the current view.
int32_t S(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * draw_CurrentView.width_ratio) >> 16); }

const _FONT* message_font() { return &level_Fonts[LEVEL_FONT_KEY11]; }

// The mask wraps n into 0 to 31, so a slot number can't index past the 32nd colour code.
int32_t code(int32_t n) { return gfx_Context.colour_codes[n & 31]; }

// A translucent box: the renderer's rectangle with the frame buffer unlocked around it, or a shaded bevelled panel.
void box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t shade) {
  // The two branches take different shapes: the hardware call gets the left, top, right and bottom
  // edges, the software panel gets a corner with width and height.
  if (draw_CurrentView.hardware && hw3d_Active && hw3d_Descriptor.hw3d_FillRect) {
    disp_Unlock();
    hw3d_Descriptor.hw3d_FillRect(S(x), S(y), S(x + w), S(y + h), shade);
    disp_Lock();
    return;
  }
  if (!draw_CurrentView.pixels) return;
  draw_ShadedPanel(S(x), S(y), S(w), S(h), shade);
}

// y is already in pixels, while x comes from the font's own centring. The offset copy in code 10
// goes first so that the text covers it and leaves a one-pixel shadow below and to the right.
void text_centred(const char* text, int32_t y, int32_t slot) {
  const _FONT* f = message_font();
  const int32_t x = gfx_CentreStringX(text, f);
  gfx_PutString(text, f, x + 1, y + 1, code(10), 1);
  gfx_PutString(text, f, x, y, slot, 4);
}

}  // namespace

// The count is zeroed before the early returns, so a frame that draws nothing reports 0. A hiding
// page returns before msg_Expire, yet the ticks run on: a message queued 401 ticks before the page
// closes is dropped, not shown.
void msg_Draw() {
  g_lines_drawn = 0;
  if (ovl_State.current && (ovl_State.current->flags & OVL_HIDE_MESSAGES)) return;
  if (msg_Expire() == 0 || !draw_CurrentView.pixels) return;
  box(0, msg_TopY(), 320, 29, 6);
  // With the box top at 210, four lines start at 212, 218, 224 and 230 in 320-unit coordinates,
  // inside a box that is 29 units high. An empty line takes no row.
  int32_t y = S(msg_TopY() + 2);
  for (int32_t i = 0; i < msg_Count(); ++i) {
    const char* line = msg_Line(i);
    if (!line || !line[0]) continue;
    text_centred(line, y, code(5));
    y += S(6);
    ++g_lines_drawn;
  }
}

int32_t msg_LinesDrawn() { return g_lines_drawn; }

void msg_StatusCaptionDraw() {
  const int32_t result = ovl_MissionResult ? ovl_MissionResult() : 0;
  if (result < 1 || result > 3 || !draw_CurrentView.pixels) return;
  // Results 1, 2 and 3 select game texts 16, 17 and 18.
  const _TEXT_RESOURCE_ENTRY* e = bin_GetEntry(bin_GameStrings, 16 + result - 1);
  if (!e || !e->data || !e->data[0]) return;
  const _FONT* f = message_font();
  gfx_PutString(e->data, f, S(10) + 1, S(6) + 1, code(10), 1);
  gfx_PutString(e->data, f, S(10), S(6), code(result == 1 ? 5 : 2), 1);
}

void ovl_RepeaterDraw() {
  if (!draw_CurrentView.pixels) return;
  box(1, 10, 318, 200, 5);
  const _FONT* f = message_font();
  int32_t y = S(12);
  const _TEXT_RESOURCE_ENTRY* title = bin_GetEntry(bin_GameStrings, 419);
  if (title && title->data && title->data[0]) {
    const int32_t x = gfx_CentreStringX(title->data, f);
    gfx_DrawStringShadowed(title->data, f, x, y, code(0), 1);
  }
  y += 30;
  // ovl_RepeaterCount does not check the block. If the block is gone, the first ovl_RepeaterLine
  // resets the count and returns null, which ends the loop.
  for (int32_t i = 0; i < ovl_RepeaterCount(); ++i) {
    const char* line = ovl_RepeaterLine(i);
    if (!line || !line[0]) continue;
    gfx_PutString(line, f, S(3) + 1, y + 1, code(10), 1);
    gfx_PutString(line, f, S(3), y, code(10), 4);
    y += 10;
  }
}

int32_t ovl_DrawCurrentPage() {
  // The pointer is taken before drawing, so the answer follows the flags of the page drawn even if
  // its routine selects another. A page with a null draw routine still answers 1 unless it has
  // OVL_KEEP_KEYS.
  const _OVL_PAGE* page = ovl_State.current;
  if (!page) return 0;
  if (page->draw) page->draw();
  return (page->flags & OVL_KEEP_KEYS) ? 0 : 1;
}
