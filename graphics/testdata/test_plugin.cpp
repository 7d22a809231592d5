// A renderer plug-in for the binding tests: fills the descriptor with slots that record
// their calls in a text log, with answers the tests can set.
#include "graphics/testdata/test_plugin.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/hw3d_descriptor.h"
#include "graphics/tri.h"

namespace {

std::string g_log;
// The uploads, depth biases and textured polygons (with their detail kind), apart from the call log.
std::string g_draw_log;
_HW3D_SETTINGS g_settings;
uint16_t g_frame[1024 * 768];
int32_t g_open_result = 0;
int32_t g_mode_results[2] = {0, 0};  // with and without a depth buffer
int32_t g_fits_result = 0;
// The polygons since the last reset (tp_Polygons), apart from the text log.
TP_POLYGON g_polygons[TP_POLYGON_CAPACITY];
int32_t g_polygon_count = 0;

void record_polygon(int32_t textured, const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c,
                    uint32_t colour, uint32_t flags, int32_t last, const _HW3D_TEXTURE* texture) {
  if (g_polygon_count < TP_POLYGON_CAPACITY) {
    TP_POLYGON& p = g_polygons[g_polygon_count];
    p.textured = textured;
    const _POLY_VERTEX* v[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i)
      p.vertex[i] = {v[i]->screen_x, v[i]->screen_y, v[i]->depth, v[i]->u, v[i]->v, v[i]->light};
    p.colour = colour;
    p.flags = flags;
    p.last = last;
    p.texture = texture;
    p.locked = g_settings.locked;
  }
  ++g_polygon_count;
}

void note(const char* text) {
  g_log += text;
  g_log += ';';
}

void notef(const char* format, int32_t a, int32_t b, int32_t c, int32_t d) {
  char text[96];
  std::snprintf(text, sizeof(text), format, a, b, c, d);
  note(text);
}

int32_t open_slot() {
  note("Open");
  return g_open_result;
}
int32_t set_resolution(int32_t w, int32_t h) {
  notef("SetResolution %d %d", w, h, 0, 0);
  return 0;
}
int32_t set_mode(int32_t w, int32_t h, int32_t bits, int32_t depth) {
  notef("SetMode %d %d %d %d", w, h, bits, depth);
  return g_mode_results[depth ? 0 : 1];
}
int32_t mode_fits(int32_t w, int32_t h, int32_t bits, int32_t depth) {
  notef("ModeFits %d %d %d %d", w, h, bits, depth);
  return g_fits_result;
}
int32_t close_slot() {
  note("Close");
  return 0;
}
int32_t control(int32_t code) {
  notef("Control %d", code, 0, 0, 0);
  if (code == 3) return 0x106;
  if (code == 4) return 1;
  return 0;
}
int32_t set_palettized(int32_t flag) {
  g_draw_log += "U" + std::to_string(flag) + ";";
  return g_settings.palettized_upload = flag;
}
void set_fog(int32_t, int32_t, int32_t) { note("SetFogColour"); }
void set_depth_bias(int32_t level) {
  g_draw_log += "B" + std::to_string(level) + ";";
  g_settings.depth_bias = level;
}
void set_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { notef("SetClipWindow %d %d %d %d", x0, y0, x1, y1); }
void set_clear(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { notef("SetClearRect %d %d %d %d", x0, y0, x1, y1); }
int32_t load_texture(_HW3D_TEXTURE*, const uint8_t*, int32_t, int32_t) { return -1; }
void unload_texture(_HW3D_TEXTURE*) {}
void clear_depth() { note("ClearDepth"); }
void clear_rect() { note("ClearRect"); }
void swap_buffers() { note("SwapBuffers"); }
void set_conversion(int32_t mode) { g_settings.conversion_mode = mode; }
void set_pair(int32_t s, int32_t t) {
  g_settings.s_offset = s;
  g_settings.t_offset = t;
}
void colour_polygon(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                    uint32_t flags, int32_t shading) {
  record_polygon(0, a, b, c, colour, flags, shading, nullptr);
}
void textured_polygon(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, _HW3D_TEXTURE* texture,
                      uint32_t flags, uint32_t value) {
  record_polygon(1, a, b, c, 0, flags, static_cast<int32_t>(value), texture);
  // The detail kind as it stands at the call: terrain faces of one tile share their record.
  g_draw_log += "T" + std::to_string(texture ? texture->detail : -1) + ";";
}
// Records the line slot's calls: the vertex record is eleven 32-bit words, depth the sixth,
// screen x and y the seventh and eighth, the light word the last.
void draw_line(const _POLY_VERTEX* a, const _POLY_VERTEX* b, uint32_t colour, uint32_t flags) {
  const int32_t* va = reinterpret_cast<const int32_t*>(a);
  const int32_t* vb = reinterpret_cast<const int32_t*>(b);
  char text[128];
  std::snprintf(text, sizeof(text), "DrawLine %d %d %d %d %s %06X %X depth %d light %X", va[6], va[7], vb[6], vb[7],
                a == b ? "same" : "two", colour, flags, va[5], static_cast<uint32_t>(va[10]));
  note(text);
}
void fill_rect(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void* lock_frame(int32_t* pitch) {
  note("LockFrameBuffer");
  g_settings.locked = 1;
  *pitch = 2048;
  return g_frame;
}
int32_t unlock_frame() {
  note("UnlockFrameBuffer");
  g_settings.locked = 0;
  return 0;
}
void* lock_front(int32_t* pitch) {
  *pitch = 2048;
  return g_frame;
}
void unlock_front() {}
int32_t stats_lines(const char** text, int32_t* stride, int32_t* count) {
  *text = "";
  *stride = 0;
  *count = 0;
  return 0;
}
void set_colour_entry(int32_t index, int32_t r, int32_t g, int32_t b) {
  notef("SetColourEntry %d %d %d %d", index, r, g, b);
}
int32_t set_option(int32_t, int32_t value) { return value; }
void heat_blit() {}
int32_t draw_sprites(const void*, int32_t, int32_t) { return 0; }

}  // namespace

extern "C" {

// The variant without the descriptor export has it under another name.
#ifndef TP_NO_DESCRIPTOR
#define TP_DESCRIPTOR_EXPORT hw3d_GetDescriptor
#else
#define TP_DESCRIPTOR_EXPORT hw3d_Describe
#endif
__attribute__((visibility("default"))) int32_t TP_DESCRIPTOR_EXPORT(void*, _HW3D_DESCRIPTOR* d, int32_t version) {
  note("GetDescriptor");
  if (version != HW3D_VERSION || !d || d->size != static_cast<int32_t>(sizeof(_HW3D_DESCRIPTOR))) return -3;
  d->settings = &g_settings;
  d->hw3d_Open = open_slot;
  d->hw3d_SetResolution = set_resolution;
  d->hw3d_SetMode = set_mode;
  d->hw3d_ModeFits = mode_fits;
  d->hw3d_Close = close_slot;
  d->hw3d_Control = control;
  d->hw3d_SetPalettizedUpload = set_palettized;
  d->hw3d_SetFogColour = set_fog;
  d->hw3d_SetDepthBias = set_depth_bias;
  d->hw3d_SetClipWindow = set_clip;
  d->hw3d_SetClearRect = set_clear;
  d->hw3d_LoadTexture = load_texture;
  d->hw3d_UnloadTexture = unload_texture;
  d->hw3d_ClearDepth = clear_depth;
  d->hw3d_ClearRect = clear_rect;
  d->hw3d_SwapBuffers = swap_buffers;
  d->hw3d_SetTextureConversion = set_conversion;
  d->hw3d_SetSettingsPair = set_pair;
  d->hw3d_DrawColourPolygon = colour_polygon;
  d->hw3d_DrawTexturedPolygon = textured_polygon;
  d->hw3d_DrawLine = draw_line;
  d->hw3d_FillRect = fill_rect;
  d->hw3d_LockFrameBuffer = lock_frame;
  d->hw3d_UnlockFrameBuffer = unlock_frame;
  d->hw3d_LockFrontBuffer = lock_front;
  d->hw3d_UnlockFrontBuffer = unlock_front;
  d->hw3d_GetStatsLines = stats_lines;
  d->hw3d_SetColourEntry = set_colour_entry;
  d->hw3d_SetOption = set_option;
  d->hw3d_HeatBlit = heat_blit;
  d->hw3d_DrawSprites = draw_sprites;
  return 0;
}

#ifdef TP_INIT_RESULT
__attribute__((visibility("default"))) int32_t hw3d_InitOnce() {
  note("InitOnce");
  return TP_INIT_RESULT;
}
#endif

// The polygons recorded since the last reset: the records (up to the capacity) and their count.
__attribute__((visibility("default"))) const TP_POLYGON* tp_Polygons(int32_t* count) {
  *count = g_polygon_count;
  return g_polygons;
}

// Test controls: the call log, the drawing log, and the answers of the open, set-mode and
// mode-fits slots.
__attribute__((visibility("default"))) const char* tp_Log() { return g_log.c_str(); }
__attribute__((visibility("default"))) const char* tp_DrawLog() { return g_draw_log.c_str(); }
__attribute__((visibility("default"))) void tp_Reset(int32_t open_result, int32_t mode_depth, int32_t mode_plain,
                                                     int32_t fits) {
  g_log.clear();
  g_draw_log.clear();
  g_polygon_count = 0;
  g_open_result = open_result;
  g_mode_results[0] = mode_depth;
  g_mode_results[1] = mode_plain;
  g_fits_result = fits;
}

}  // extern "C"
