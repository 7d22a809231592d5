// Stand-ins for the palette, picture and fatal-box routines that model loading calls.
#include "world/pak_pending.h"

#include "graphics/hw3d.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app.h"
#include "shell/appstr.h"
#include "shell/print.h"
#include "shell/wnd.h"

uint8_t pal_CurrentPalette[768];
uint8_t pal_ImagePalette[768];
_IMAGE_INFO img_Info;

// No palette files are read yet: every model falls back to the default reference.
PALREF* pal_LoadPalref(const char*) { return nullptr; }
void pal_SelectPalrefRemap(PALREF*, int32_t) {}

// The nearest of entries 1-255 of the current palette.
int32_t pal_NearestColour(int32_t red, int32_t green, int32_t blue) {
  int32_t best = 1;
  int32_t best_distance = 0x7FFFFFFF;
  for (int32_t i = 1; i < 256; ++i) {
    int32_t dr = pal_CurrentPalette[i * 3] - red, dg = pal_CurrentPalette[i * 3 + 1] - green,
            db = pal_CurrentPalette[i * 3 + 2] - blue;
    int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best_distance = distance, best = i;
  }
  return best;
}

void pal_RemapImage(uint8_t*, int32_t) {}
void pak_TintPalref(PALREF*) {}

// No picture files are read yet: every picture is missing.
void* img_LoadImage8(const char*) { return nullptr; }

int32_t img_DecodePcxRle(const uint8_t* source, int32_t source_size, uint8_t* destination, int32_t count) {
  int32_t in = 0, out = 0;
  while (out < count) {
    if (in >= source_size) return -1;
    uint8_t byte = source[in++];
    int32_t run = 1;
    if ((byte & 0xC0) == 0xC0) {
      run = byte & 0x3F;
      if (in >= source_size) return -1;
      byte = source[in++];
    }
    for (; run > 0 && out < count; --run) destination[out++] = byte;
  }
  return in;
}

bool app_ShouldReduceModelArt() { return hw3d_Active != 0; }

void app_CantLoadBox(const char* caller, const char* item) {
  char text[256];
  print_Format(app_StringGet(4), text, sizeof text, caller ? caller : "", item ? item : "");
  plat_MessageBox(nullptr, text, app_Title(), MB_OK | MB_ICONERROR);
  wnd_FatalExit();
}
