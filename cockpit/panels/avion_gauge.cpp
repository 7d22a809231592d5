// The gauge primitives: tapes, needles, rotated pictures and sprites into the current 2-D target, each reading no
// source row or column outside its picture and writing nothing outside its target.
#include "cockpit/panels/avion_gauge.h"

#include <cstring>

#include "cockpit/panels/avion.h"
#include "flight/model/player.h"
#include "graphics/draw.h"
#include "graphics/rast.h"
#include "graphics/rast_tables.h"
#include "shell/app_fatal.h"
#include "shell/fix.h"
#include "shell/mem.h"
#include "world/pak.h"

uint8_t* Avion_ScratchBuffer = nullptr;

namespace {

// A rectangle of a blit: destination corner, size, source corner, and how far the corner moved from where the
// record put it (the shade map lies over the record's rectangle, not over the source).
struct Blit {
  int32_t dx, dy, w, h, sx, sy;
  int32_t ox = 0, oy = 0;
};

// Cuts the rectangle where the source point (sx, sy) leaves 0..columns x 0..rows; false when nothing is left.
bool clip_source(Blit& b, int32_t columns, int32_t rows) {
  if (b.sx < 0) b.dx -= b.sx, b.ox -= b.sx, b.w += b.sx, b.sx = 0;
  if (b.sy < 0) b.dy -= b.sy, b.oy -= b.sy, b.h += b.sy, b.sy = 0;
  if (b.sx + b.w > columns) b.w = columns - b.sx;
  if (b.sy + b.h > rows) b.h = rows - b.sy;
  return b.w > 0 && b.h > 0;
}

// Cuts the rectangle to the destination window 0..width x 0..height.
bool clip_destination(Blit& b, int32_t width, int32_t height) {
  if (b.dx < 0) b.sx -= b.dx, b.ox -= b.dx, b.w += b.dx, b.dx = 0;
  if (b.dy < 0) b.sy -= b.dy, b.oy -= b.dy, b.h += b.dy, b.dy = 0;
  if (b.dx + b.w > width) b.w = width - b.dx;
  if (b.dy + b.h > height) b.h = height - b.dy;
  return b.w > 0 && b.h > 0;
}

// The blit into the current target with the target's width as pitch and its size as clip window; with a shade
// map, each pixel is lit by the map's level at its place in the record's rectangle.
void blit_into_target(const uint8_t* source, int32_t pitch, int32_t columns, int32_t rows, const uint8_t* shade,
                      int32_t shade_pitch, int32_t shade_rows, int32_t target_width, int32_t target_height, Blit b) {
  if (!source || !draw_CurrentView.pixels || draw_CurrentView.bytes != 1 || pitch <= 0) return;
  // A pitch wider than the picture leaves its last rows short: only whole rows inside the pixels are read.
  const int64_t whole_rows = static_cast<int64_t>(columns) * rows / pitch;
  if (rows > whole_rows) rows = static_cast<int32_t>(whole_rows);
  if (columns > pitch) columns = pitch;
  // The target's clip window, never larger than the target itself.
  if (target_width > draw_CurrentView.width) target_width = draw_CurrentView.width;
  if (target_height > draw_CurrentView.height) target_height = draw_CurrentView.height;
  if (!clip_source(b, columns, rows) || !clip_destination(b, target_width, target_height)) return;
  if (!shade) {
    draw_SetClipRect(0, 0, target_width, target_height);
    draw_SetBlitDest(draw_CurrentView.pixels, target_width);
    draw_SetBlitSource(const_cast<uint8_t*>(source), pitch);
    draw_BlitEx(b.dx, b.dy, b.w, b.h, b.sx, b.sy, 8, 1);
    return;
  }
  const _SHADE_TABLE* table = rast_Tables.shade8;
  if (!table || shade_pitch <= 0) return;
  if (b.ox + b.w > shade_pitch) b.w = shade_pitch - b.ox;
  if (b.oy + b.h > shade_rows) b.h = shade_rows - b.oy;
  for (int32_t y = 0; y < b.h; ++y) {
    const uint8_t* s = source + static_cast<intptr_t>(b.sy + y) * pitch + b.sx;
    const uint8_t* m = shade + static_cast<intptr_t>(b.oy + y) * shade_pitch + b.ox;
    uint8_t* d = draw_CurrentView.pixels + static_cast<intptr_t>(b.dy + y) * target_width + b.dx;
    for (int32_t x = 0; x < b.w; ++x)
      if (s[x] && m[x]) d[x] = table->rows[m[x] & 31][s[x]];
  }
}

void look_up(const char* name, uint8_t** pixels, int32_t* width, int32_t* height) {
  if (*pixels) return;
  *pixels = Avion_FindPicture(name, width, height);
}

void tape(_AVION_TAPE* t, bool rows) {
  if (!t) return;
  const int32_t position = static_cast<int32_t>(t->value * t->scale + static_cast<float>(t->offset));
  look_up(t->picture_name, &t->pixels, &t->picture_width, &t->picture_height);
  Blit b{t->x, t->y, t->width, t->height, rows ? 0 : position, rows ? position : 0};
  blit_into_target(t->pixels, t->source_pitch, t->picture_width, t->picture_height, t->shade_map, t->shade_pitch,
                   t->shade_rows, t->target_width, t->target_height, b);
}

// The yaw rotation of the angle, loaded for fix_RotateYaw.
void load_yaw(int32_t angle) {
  _SINCOS_SET set;
  fix_SinCosSet(angle, 0, 0, &set);
  fix_LoadRotation(&set);
}

void place(_AVION_NEEDLE* n, _POLY_VERTEX* v) {
  const _FIX_VECTOR own = {v->model_x, v->model_y, v->model_z};
  _FIX_VECTOR turned;
  fix_RotateYaw(&own, &turned);
  v->view_x = turned.x;
  v->view_y = turned.y;
  v->depth = turned.z;
  v->screen_x = n->centre_x + turned.x;
  v->screen_y = n->centre_y - turned.z;
}

}  // namespace

uint8_t* Avion_FindPicture(const char* name, int32_t* width, int32_t* height) {
  uint8_t* pixels = name ? pak_FindMaterial(name) : nullptr;
  *width = pixels ? pak_FoundWidth : 0;
  *height = pixels ? pak_FoundHeight : 0;
  return pixels;
}

void Avion_InitGeneralAvionics() {
  Avion_ScratchBuffer = static_cast<uint8_t*>(mem_AllocUnlabelled(AVION_SCRATCH_SIZE, 4, 0));
  if (!Avion_ScratchBuffer) app_CantLoadBox("Avion_InitGeneralAvionics", "avionicScratchBuffer");
  std::memcpy(Avion_LampFailures, Player.failures.failed, sizeof Avion_LampFailures);
  pit_GlassLayerActive = 0;
  Avion_NightArt = 0;
}

void Avion_FreeGeneralAvionics() {
  if (Avion_ScratchBuffer) mem_Free(Avion_ScratchBuffer);
  Avion_ScratchBuffer = nullptr;
  std::memcpy(Avion_LampFailures, Player.failures.failed, sizeof Avion_LampFailures);
  pit_GlassLayerActive = 0;
}

void Avion_TapeVerticalDraw(_AVION_TAPE* t) { tape(t, true); }
void Avion_TapeHorizontalDraw(_AVION_TAPE* t) { tape(t, false); }

void Avion_NeedlePrepare(_AVION_NEEDLE* n) {
  if (!n) return;
  load_yaw(n->angle);
  place(n, &n->v[1]);
  place(n, &n->v[0]);
  place(n, &n->v[2]);
  place(n, &n->v[3]);
  if (n->fifth == 1) place(n, &n->v[4]);
}

void Avion_NeedleDraw(_AVION_NEEDLE* n) {
  if (!n || !draw_CurrentView.pixels || draw_CurrentView.bytes != 1) return;
  const uintptr_t colour = gfx_Context.colours[n->colour & (GFX_COLOUR_SLOTS - 1)].index & 0xFF;
  void* target = draw_CurrentView.pixels;
  const uint32_t mode = RAST_LIGHT_VERTEX | RAST_FLAT_COLOUR;
  rast_DrawTriangleMode(&n->v[1], &n->v[0], &n->v[2], target, colour, mode);
  if (n->fifth == 1) {
    rast_DrawTriangleMode(&n->v[1], &n->v[0], &n->v[4], target, colour, mode);
    rast_DrawTriangleMode(&n->v[1], &n->v[4], &n->v[0], target, colour, mode);
  } else {
    rast_DrawTriangleMode(&n->v[1], &n->v[3], &n->v[0], target, colour, mode);
  }
}

void Avion_NeedleUpdate(_AVION_NEEDLE* n) {
  Avion_NeedlePrepare(n);
  Avion_NeedleDraw(n);
}

void Avion_AttitudeBallDraw(_AVION_BALL* b) {
  if (!b || !draw_CurrentView.pixels || draw_CurrentView.bytes != 1) return;
  load_yaw(b->angle);
  const _FIX_VECTOR unit = {128, 0, 0};
  _FIX_VECTOR step;
  fix_RotateYaw(&unit, &step);
  const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(step.x) << 9);
  const int32_t c = static_cast<int32_t>(static_cast<uint32_t>(-step.z) << 9);
  const _FIX_VECTOR corner = {b->corner_across, 0, b->corner_up};
  _FIX_VECTOR turned;
  fix_RotateYaw(&corner, &turned);
  const int32_t start_x = b->centre_x + (turned.x >> 7);
  const int32_t start_y = b->centre_y - (turned.z >> 7);
  int32_t width = 0, height = 0;
  look_up(b->picture_name, &b->pixels, &width, &height);
  if (!b->pixels || b->window_width <= 0 || b->window_height <= 0 || b->source_pitch <= 0) return;
  if (width) b->picture_height = static_cast<int32_t>(static_cast<int64_t>(width) * height / b->source_pitch);
  uint8_t* work = b->work;
  if (!work) {
    if (!Avion_ScratchBuffer ||
        static_cast<int64_t>(b->window_width) * b->window_height > static_cast<int64_t>(AVION_SCRATCH_SIZE))
      return;
    work = Avion_ScratchBuffer;
    std::memset(work, 0, static_cast<size_t>(b->window_width) * static_cast<size_t>(b->window_height));
  }
  // The rotated window into the work buffer: no source row past the picture is read.
  const _SCREEN_VIEW target = draw_CurrentView;
  draw_CurrentView.width = b->window_width;
  draw_CurrentView.height = b->window_height;
  draw_SetClipRect(0, 0, b->window_width, b->window_height);
  draw_SetBlitSource(b->pixels, b->source_pitch);
  draw_SetBlitSourceRows(b->picture_height);
  draw_SetBlitDest(work, b->window_width);
  gfx_Context.source_bits = 8;
  draw_BlitScaled(0, 0, b->window_width, b->window_height, start_x, start_y, a, c);
  draw_CurrentView = target;
  blit_into_target(work, b->window_width, b->window_width, b->window_height, b->shade_map, b->shade_pitch,
                   b->shade_rows, b->target_width, b->target_height,
                   Blit{b->x, b->y, b->window_width, b->window_height, 0, 0});
}

void Avion_SpriteDraw(_AVION_SPRITE* s) {
  if (!s) return;
  look_up(s->picture_name, &s->pixels, &s->picture_width, &s->picture_height);
  blit_into_target(s->pixels, s->source_pitch, s->picture_width, s->picture_height, s->shade_map, s->source_pitch,
                   s->shade_rows, s->target_width, s->target_height,
                   Blit{s->x, s->y, s->width, s->height, s->source_x, s->source_y});
}
