// Stand-in: the main menu's picture, until the front-end start (W2-21) builds the main menu.
// The version text and one line in each font sheet of the installation, drawn through the
// bitmap-font path.
#include <cstdint>

#include "frontend/mnu.h"
#include "graphics/disp.h"
#include "graphics/draw.h"
#include "graphics/gfx_font.h"
#include "shell/app_state.h"

namespace {

struct DemoFont {
  const char* sheet;
  const char* label;
};
constexpr DemoFont kFonts[] = {
    {"small640.pcx", "small640 - status font: Zephr Corvex 0123456789"},
    {"small320.pcx", "small320 - server status font: Zephr Corvex 0123456789"},
    {"arial11n.pcx", "arial11n - small font: The quick brown fox jumps over the lazy dog"},
    {"key11bna.pcx", "key11bna - message font: ~5Colour ~2codes ~6in ~4one ~0line"},
    {"key13bna.pcx", "key13bna - command font: Mission ready"},
    {"key16bna.pcx", "key16bna - large font: PAUSED"},
    {"AMHUR_18.PCX", "AMHUR_18 - title font: Zephr Corvex"},
};
constexpr int32_t kFontCount = sizeof(kFonts) / sizeof(kFonts[0]);

// The sheets, loaded on the first draw and kept for the run (their blocks go with the pool).
struct DemoState {
  bool loaded = false;
  _FONT fonts[kFontCount] = {};
};
DemoState g_demo;

void load() {
  g_demo.loaded = true;
  gfx_RebuildColourTables();
  draw_DefineColour(0, 255, 255, 255);
  draw_DefineColour(2, 255, 80, 64);
  draw_DefineColour(4, 255, 220, 64);
  draw_DefineColour(5, 120, 200, 255);
  draw_DefineColour(6, 96, 255, 96);
  draw_DefineColour(10, 0, 0, 0);
  draw_DefineColour(12, 40, 48, 72);
  for (int32_t i = 0; i < kFontCount; ++i) gfx_LoadFont(kFonts[i].sheet, &g_demo.fonts[i], FONT_BUILD | FONT_GREY);
}

}  // namespace

void mnu_DrawFontDemo() {
  if (!g_demo.loaded) load();
  disp_Clear();
  disp_Lock();
  if (draw_CurrentView.pixels) {
    const _FONT& title = g_demo.fonts[kFontCount - 1];
    const char* version = app_State.version ? app_State.version : "";
    gfx_DrawStringShadowed(version, &title, gfx_CentreStringX(version, &title), 24, 0, 1);
    int32_t y = 80;
    for (int32_t i = 0; i < kFontCount; ++i) {
      const _FONT& font = g_demo.fonts[i];
      if (!font.sheet) continue;
      if (i % 2 == 0) {
        // Grey sheets through a colour ramp (glyph mode 0).
        gfx_SetBlitColourRamp(255, 255, 255, 40, 60, 120);
        gfx_DrawStringShadowed(kFonts[i].label, &font, 40, y, 0, 0);
      } else {
        gfx_DrawStringBoxed(kFonts[i].label, &font, 40, y, 5, 4, 0x100 | 12);
      }
      y += font.glyphs[0].height + 14;
    }
  }
  disp_Unlock();
  disp_Flip();
}
