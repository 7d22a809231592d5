// The class's status line: the autopilot mode and a row of the aircraft's states and read-outs.
#include <cstring>

#include "flight/model/fm.h"
#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/disp.h"
#include "graphics/gfx_context.h"
#include "graphics/gfx_font.h"
#include "shell/bin.h"
#include "shell/print.h"
#include "shell/settings.h"
#include "world/dcb.h"

namespace {

// Game texts of the status line.
enum : int32_t {
  // These are entry numbers in the game's string resource and must match it. The entries for
  // values are used as print formats, so their placeholders must suit the arguments fm_StatusLine
  // passes.
  TEXT_AUTO_LEVEL = 0x2f0,
  TEXT_AUTOPILOT = 0x2f1,
  TEXT_PERCENT = 0x2f3,
  TEXT_GEAR = 0x2f4,
  TEXT_FLAPS = 0x2f5,
  TEXT_BRAKE = 0x2f6,
  TEXT_RADAR = 0x2f7,
  TEXT_CHUTE = 0x2f8,
  TEXT_INFRARED = 0x2fa,
  TEXT_ALTITUDE = 0x2fc,
  TEXT_MACH = 0x2fd,
  TEXT_AOA = 0x2fe,
  TEXT_KMH = 0x2ff,
  TEXT_FUEL = 0x300,
  TEXT_STALL = 0x302,
};

// Null when the strings are not loaded or the entry has no text; callers then leave the text out.
const char* game_text(int32_t n) {
  const _TEXT_RESOURCE_ENTRY* e = bin_GameStrings ? bin_GetEntry(bin_GameStrings, n) : nullptr;
  return e && e->data ? e->data : nullptr;
}

// Appends one item, preceded by a space; an item whose text is missing is left out.
template <typename... Args>
void item(char* line, size_t size, int32_t text, const Args&... arguments) {
  const char* format = game_text(text);
  if (!format) return;
  char one[64];
  print_Format(format, one, sizeof one, arguments...);
  size_t used = std::strlen(line);
  // There must be room for a space and the terminator. With a size of 256 and 254 characters used,
  // the space still fits and strncat is allowed 0 more; with 255 used the item is dropped.
  if (used + 1 >= size) return;
  line[used] = ' ';
  line[used + 1] = 0;
  std::strncat(line, one, size - used - 2);
}

}  // namespace

const char* fm_AutopilotModeText() {
  const auto* o = static_cast<const _PLAYER_DCB*>(Player.object);
  if (!o) return nullptr;
  if (o->autopilot_mode == 1) return game_text(TEXT_AUTO_LEVEL);
  if (o->autopilot_mode == 2) return game_text(TEXT_AUTOPILOT);
  return nullptr;
}

// Builds the line from left to right with item, so the order of the calls is the order on screen.
// The buffer is emptied before the instance and object are checked, which leaves a valid empty
// string if either is absent.
void fm_StatusLine(char* line, size_t size) {
  if (!line || size == 0) return;
  line[0] = 0;
  const _PLANE* p = Plane.instance;
  const auto* o = static_cast<const _PLAYER_DCB*>(Player.object);
  if (!p || !o) return;
  uint32_t f = p->mode_flags;
  if (f & FM_GEAR_COMMANDED) item(line, size, TEXT_GEAR);
  if (f & FM_FLAPS_DOWN) item(line, size, TEXT_FLAPS);
  if (f & (FM_WHEEL_BRAKES | FM_PARKING_BRAKE)) item(line, size, TEXT_BRAKE);
  if ((f & FM_IR_ON) && (f & FM_IR_TOGGLE) && !fm_Failed(FM_SYS_INFRARED)) item(line, size, TEXT_INFRARED);
  if (p->chute.target > 0) item(line, size, TEXT_CHUTE);
  if (o->radar) item(line, size, TEXT_RADAR);
  const _SETTINGS& s = settings_Current;
  if (s.show_throttle)
    for (const _FM_ENGINE& e : p->engines) item(line, size, TEXT_PERCENT, static_cast<int32_t>(e.throttle * 100.0f));
  if (s.show_readouts[0]) item(line, size, TEXT_KMH, static_cast<int32_t>(p->speed_kmh));
  float fuel = fm_Hooks.fuel ? fm_Hooks.fuel() : 0.0f;
  if (s.show_readouts[1]) item(line, size, TEXT_FUEL, static_cast<int32_t>(fuel));
  if (s.show_readouts[2]) {
    // Without a capacity the percentage is 0, which avoids a division by zero.
    float capacity = fm_Hooks.fuel_capacity ? fm_Hooks.fuel_capacity() : 0.0f;
    item(line, size, TEXT_PERCENT, capacity > 0 ? static_cast<int32_t>(fuel * 100.0f / capacity) : 0);
  }
  // World units are 4096 to the foot, so this is whole feet.
  if (s.show_readouts[3]) item(line, size, TEXT_ALTITUDE, o->position.y / 4096);
  if (s.show_readouts[4]) {
    // The stall text takes the place of the angle of attack.
    if (p->stall)
      item(line, size, TEXT_STALL);
    else
      item(line, size, TEXT_AOA, p->angle_of_attack);
  }
  if (s.show_readouts[5]) item(line, size, TEXT_MACH, p->mach);
}

void fm_ShowAutopilotMode() {
  const _FONT* font = &level_Fonts[LEVEL_FONT_SMALL];
  if (!font->sheet || !font->glyphs) return;
  // Both lines in the plain text colour (colour code 0); a font taller than the 10 pixels the
  // layout gives a line moves them up so that neither is cut by the bottom of the screen.
  int32_t bottom = disp_ScreenView.height;
  const _FONT_ENTRY& sample = font->glyphs['A'];
  int32_t rise = sample.present && sample.height > 9 ? sample.height + 1 : 10;
  int32_t colour = gfx_Context.colour_codes[0];
  if (const char* mode = fm_AutopilotModeText()) gfx_DrawStringShadowed(mode, font, 16, bottom - 2 * rise, colour, 1);
  char line[256];
  fm_StatusLine(line, sizeof line);
  if (line[0]) gfx_DrawStringShadowed(line, font, 0, bottom - rise, colour, 1);
}
