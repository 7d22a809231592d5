// The wait texts shown while a level is being loaded, and the wait screen of a level change.
#include "cockpit/overlay/wait.h"

#include "flight/model/level_load.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/gfx_context.h"
#include "graphics/gfx_font.h"
#include "graphics/hw3d.h"
#include "shell/bin.h"

namespace {

constexpr int32_t kWaitText = 422, kHardwareText = 428, kInterleavedText = 429;

// A missing table, a missing entry and an empty text all come back as null, which centred skips,
// so callers need no checks of their own.
const char* game_text(int32_t n) {
  const _TEXT_RESOURCE_ENTRY* e = bin_GameStrings ? bin_GetEntry(bin_GameStrings, n) : nullptr;
  return e && e->data && e->data[0] ? e->data : nullptr;
}

void centred(const char* text, const _FONT* font, int32_t y) {
  if (text) gfx_PutString(text, font, gfx_CentreStringX(text, font), y, gfx_Context.colour_codes[0], 0);
}

}  // namespace

void ovl_WaitTextDraw(const _FONT* font) {
  // The test reads the screen's view, not draw_CurrentView, because height and pixels below come
  // from the screen too.
  const bool hardware = disp_ScreenView.hardware && hw3d_Active;
  if (!font || !bin_GameStrings || !disp_ScreenView.pixels) return;
  const int32_t height = disp_ScreenView.height;
  gfx_SetBlitColourRamp(255, 255, 255, 0, 0, 0);
  centred(game_text(kWaitText), font, height - 80);
  if (hardware) centred(game_text(hw3d_ScanLineInterleave() ? kInterleavedText : kHardwareText), font, height - 40);
}

// The lock must surround the drawing, since ovl_WaitTextDraw does not take it, and it is released
// before the flip. An active hardware renderer also swaps its own buffers, when it has that
// routine.
void ovl_WaitScreenShow() {
  disp_Lock();
  ovl_WaitTextDraw(&level_Fonts[LEVEL_FONT_KEY16]);
  disp_Unlock();
  disp_Flip();
  if (disp_ScreenView.hardware && hw3d_Active && hw3d_Descriptor.hw3d_SwapBuffers) hw3d_Descriptor.hw3d_SwapBuffers();
}
