// The loading task's drawing hooks: the logo overlays and the list of received network
// messages in the 8 x 8 debug font.
#include <cstring>

#include "app/app_bitmap.h"
#include "app/loading.h"
#include "graphics/dbgdraw.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "session/netmsg.h"
#include "shell/app_profile.h"
#include "shell/evp.h"
#include "shell/print.h"

namespace {

// The two logo pictures; loaded by app_LoadLogos, cleared by app_FreeLogos.
struct Logos {
  _ZORBIMAGE* maker = nullptr;
  _ZORBIMAGE* product = nullptr;
};
Logos g_logos;

// The lines of the received-message list built by the last draw, and the overlay colours
// its boxes and text take (16-bit pixels; the low byte in 8-bit modes).
struct NetList {
  char lines[26][160];
  int32_t count = 0;
  uint32_t background = 0x0000;
  uint32_t text = 0xFFFF;
};
NetList g_net;

// Fills a rectangle of the current overlay viewport, cut to its clip rectangle.
void fill_overlay(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const _EVP& v = evp_Current;
  if (!v.pixels || !v.rows) return;
  int32_t x0 = x < v.clip_x0 ? v.clip_x0 : x, y0 = y < v.clip_y0 ? v.clip_y0 : y;
  int32_t x1 = x + w - 1 > v.clip_x1 ? v.clip_x1 : x + w - 1, y1 = y + h - 1 > v.clip_y1 ? v.clip_y1 : y + h - 1;
  for (int32_t row = y0; row <= y1; ++row) {
    uint8_t* line = v.rows[row];
    for (int32_t col = x0; col <= x1; ++col) {
      if (v.bytes_per_pixel == 1)
        line[col] = static_cast<uint8_t>(colour);
      else if (v.bytes_per_pixel == 2)
        reinterpret_cast<uint16_t*>(line)[col] = static_cast<uint16_t>(colour);
    }
  }
}

}  // namespace

void app_LoadLogos() {
  app_FreeLogos();
  g_logos.maker = app_LoadBitmapImage("logo.bmp", 15);
  const char* product = app_Descriptor.app_id == 1   ? "logozep.bmp"
                        : app_Descriptor.app_id == 0 ? "logovrx.bmp"
                                                     : nullptr;
  if (product) g_logos.product = app_LoadBitmapImage(product, 15);
}

void app_FreeLogos() {
  app_FreeBitmapImage(g_logos.maker);
  app_FreeBitmapImage(g_logos.product);
  g_logos = {};
}

void app_DrawLogos() {
  if (!app_Descriptor.logo_overlay) return;
  disp_Lock();
  if (draw_CurrentView.pixels) {
    if (g_logos.maker) app_DrawBitmapImage(g_logos.maker, draw_CurrentView.width - g_logos.maker->width, 0);
    if (g_logos.product) app_DrawBitmapImage(g_logos.product, draw_CurrentView.width / 2, 0);
  }
  disp_Unlock();
}

void app_DrawNetMessageList() {
  g_net.count = 0;
  _NETSTUFF_MESSAGE* start = netmsg_ReceivedLog;
  if (!start) return;
  for (int32_t i = 0; i < 25 && start->older; ++i) start = start->older;
  for (_NETSTUFF_MESSAGE* m = start; m && g_net.count < 26; m = m->newer) {
    print_Format("%ld : msg_type = %ld, msg_size = %ld, \"%s\"", g_net.lines[g_net.count], sizeof g_net.lines[0],
                 m->serial, m->type, m->size, m->name ? m->name : "");
    g_net.count++;
    if (m == netmsg_ReceivedLog) break;
  }
  for (int32_t i = 0; i < g_net.count; ++i) {
    const int32_t x = 10, y = 10 + 10 * i;
    const int32_t length = static_cast<int32_t>(std::strlen(g_net.lines[i]));
    fill_overlay(x - 1, y - 1, 8 * length + 2, 10, g_net.background);
    dbgdraw_Colour = g_net.text;
    if (evp_Current.bytes_per_pixel == 1)
      dbgdraw_PutString8(x, y, g_net.lines[i]);
    else
      dbgdraw_PutString16(x, y, g_net.lines[i]);
  }
}

void app_SetNetMessageColours(uint32_t background, uint32_t text) {
  g_net.background = background;
  g_net.text = text;
}

int32_t app_NetMessageLineCount() { return g_net.count; }
const char* app_NetMessageLine(int32_t index) {
  return index >= 0 && index < g_net.count ? g_net.lines[index] : nullptr;
}

bool app_LogosLoaded() { return g_logos.maker || g_logos.product; }
