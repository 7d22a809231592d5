// The server's status frame: the receive-load chart with its caption, between the status text and the flip.
#include "cockpit/overlay/net_status.h"
#include "flight/model/level_load.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/frame.h"
#include "graphics/gfx_context.h"
#include "graphics/gfx_font.h"

namespace {

// The interface colours of the chart: the bars, the caption's shadow and the caption.
constexpr int32_t kBars = 1, kShadow = 10, kCaption = 4;

int32_t S(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * draw_CurrentView.width_ratio) >> 16); }
int32_t code(int32_t n) { return gfx_Context.colour_codes[n & 31]; }

}  // namespace

void ovl_ReceiveLoadDraw(const uint32_t* counters) {
  if (!counters || !draw_CurrentView.pixels) return;
  for (int32_t i = 0; i < 32; ++i) {
    const uint32_t count = counters[i] > 10 ? 10 : counters[i];  // 40 - 4 x count stops at the top
    const int32_t x = S(200 + 2 * i);
    draw_Line(x, S(40), x, S(40 - 4 * static_cast<int32_t>(count)), code(kBars));
  }
  const _FONT* font = &level_Fonts[LEVEL_FONT_SMALL];
  gfx_PutString("PACKET RECEIVE LOAD", font, S(202) + 1, S(45) + 1, code(kShadow), 1);
  gfx_PutString("PACKET RECEIVE LOAD", font, S(202), S(45), code(kCaption), 1);
}

void ovl_ServerStatusDraw(const uint32_t* counters) {
  frame_MeasureFrameRate();
  disp_Lock();
  disp_Clear();
  ovl_NetStatusDraw();
  ovl_ReceiveLoadDraw(counters);
  disp_Unlock();
  disp_Flip();
}
