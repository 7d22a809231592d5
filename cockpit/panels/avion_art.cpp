// The cockpit's art: the day or night cockpit model and the glass, the gauge pictures and shade maps, the gauge
// records and needles as data, the panel backgrounds, the glass reflection and the display mode.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cockpit/panels/avion.h"
#include "cockpit/panels/pit_display.h"
#include "cockpit/panels/pit_panels.h"
#include "cockpit/pit.h"
#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "flight/view/view.h"
#include "graphics/disp.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "shell/mem.h"
#include "world/level.h"
#include "world/pak.h"

// Loads, resets and releases the art that the cockpit gauges are drawn with, and restores panel
// backgrounds. Avion_CockpitArtLoad fills the shared gauge records and needles with fixed
// geometry, adds the pictures by name and lends the shade maps to the records; the records'
// picture pointers start null and are looked up on the first draw. The shade maps belong to this
// code while picture pixels come from the material table, so Avion_CockpitArtFree frees just the
// maps. Avion_PanelArtDraw prepares the palette and background copies until a palette exists, and
// only then draws.
uint8_t Avion_NightArt = 0;
int32_t Avion_LampFailures[19] = {};
int32_t pit_GlassLayerActive = 0;
uint8_t pit_PanelStale[PIT_GAUGES] = {};
float pit_GaugeValues[PIT_GAUGES] = {};
float pit_GaugeLast[PIT_GAUGES] = {};
int32_t pit_DisplayMode = 0;
_AVION_WARNINGS Avion_Warnings = {};
uint8_t Avion_Blips[12] = {};
_AVION_ART Avion_Art = {};

namespace {

const char* const kGaugePictures[] = {"ZPHATBAL.PCX", "ZPHATSTP.PCX", "ZPHATWIS.PCX", "ZPHHSI.PCX",
                                      "ZPHCPASS.PCX", "WARNLITE.PCX", "ZPHTWSL.PCX",  "DAMSTRIP.PCX",
                                      "GEARLITE.PCX", "FLAPLITE.PCX", "ELEVLITE.PCX"};

// A shade map: its pixels (light levels 0..31) and the whole rows its pitch holds.
struct ShadeMap {
  const char* name;
  int32_t pitch;
  uint8_t* pixels;
  int32_t rows;
};
// attach_shades binds these by position: pitch strip, heading card, compass strip, lamp strip.
// Reordering them would light a gauge with another gauge's map.
ShadeMap g_shades[4] = {
    {"ZPHATSHD.PCX", 32, nullptr, 0},
    {"ZPHHSIMK.PCX", 72, nullptr, 0},
    {"ZPHCPMSK.PCX", 84, nullptr, 0},
    {"DAMMASK.PCX", 48, nullptr, 0},
};

// The cockpit models as loaded, for the release.
char g_cockpit_name[PLANE_NAME] = {};
char g_glass_name[PLANE_NAME] = {};

// Builds the record from zero, which leaves the pixel and shade pointers null: the first draw then
// finds the picture, and attach_shades adds the light map later.
_AVION_TAPE tape(const char* name, float scale, int32_t offset, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t pitch) {
  _AVION_TAPE t{};
  t.picture_name = name;
  t.scale = scale;
  t.offset = offset;
  t.target_width = t.target_height = 128;
  t.source_pitch = pitch;
  t.x = x, t.y = y, t.width = w, t.height = h;
  return t;
}

// The corner is the window's top left seen from the source centre, in 1/128 pixel, so across is
// negative and up is positive. For the wings 3584 / 128 = 28, and at angle 0 sampling starts at 39
// - 28 = 11 in both directions.
_AVION_BALL ball(const char* name, int32_t centre, int32_t corner, int32_t x, int32_t y, int32_t size) {
  _AVION_BALL b{};
  b.picture_name = name;
  b.centre_x = b.centre_y = centre;
  b.source_pitch = 128;
  b.target_width = b.target_height = 128;
  b.x = x, b.y = y;
  b.corner_up = corner;
  b.corner_across = -corner;
  b.window_width = b.window_height = size;
  return b;
}

_AVION_SPRITE sprite(const char* name, int32_t tw, int32_t th, int32_t x, int32_t y, int32_t size) {
  _AVION_SPRITE s{};
  s.picture_name = name;
  s.source_pitch = size;
  s.target_width = tw, s.target_height = th;
  s.x = x, s.y = y;
  s.width = s.height = size;
  return s;
}

// The scales fit the range of the values. Pitch arrives as 0 to 512 and scrolls from row 399 to
// about row 3; heading moves the compass window across 192 columns, and 192 + 81 = 273 stays
// inside its pitch of 276. The lamp strips step by one lamp height, so value 3 on the damage strip
// starts at row 30.
void set_records() {
  Avion_Art.pitch_strip = tape("ZPHATSTP.PCX", -0.7734496f, 399, 39, 34, 30, 58, 32);
  Avion_Art.compass_strip = tape("ZPHCPASS.PCX", 0.3749824f, 0, 28, 79, 81, 22, 276);
  Avion_Art.lamp_strip = tape("DAMSTRIP.PCX", 10.0f, 0, 0, 0, 48, 10, 48);
  Avion_Art.gear_lamp = tape("GEARLITE.PCX", 21.0f, 0, 49, 56, 36, 21, 36);
  Avion_Art.elevator_lamp = tape("ELEVLITE.PCX", 8.0f, 0, 24, 34, 84, 8, 84);
  Avion_Art.flap_lamp = tape("FLAPLITE.PCX", 8.0f, 0, 22, 47, 88, 8, 88);
  Avion_Art.wings = ball("ZPHATWIS.PCX", 39, 3584, 27, 35, 55);
  Avion_Art.heading_card = ball("ZPHHSI.PCX", 49, 4480, 27, 29, 71);
  Avion_Art.blip = sprite("ZPHTWSL.PCX", 64, 128, 0, 0, 4);
  Avion_Art.master_lamp = sprite("WARNLITE.PCX", 256, 128, 198, 7, 28);
}

// Lends the maps to the records, which do not own them. It has to follow the load_shade calls and
// also set_records, which replaces whole records and would drop the pointers. A map that failed to
// load stays null, and its gauge is then drawn as a plain blit.
void attach_shades() {
  const ShadeMap& pitch = g_shades[0];
  const ShadeMap& card = g_shades[1];
  const ShadeMap& compass = g_shades[2];
  const ShadeMap& lamps = g_shades[3];
  Avion_Art.pitch_strip.shade_map = pitch.pixels, Avion_Art.pitch_strip.shade_pitch = pitch.pitch;
  Avion_Art.pitch_strip.shade_rows = pitch.rows;
  Avion_Art.heading_card.shade_map = card.pixels, Avion_Art.heading_card.shade_pitch = card.pitch;
  Avion_Art.heading_card.shade_rows = card.rows;
  Avion_Art.compass_strip.shade_map = compass.pixels, Avion_Art.compass_strip.shade_pitch = compass.pitch;
  Avion_Art.compass_strip.shade_rows = compass.rows;
  Avion_Art.lamp_strip.shade_map = lamps.pixels, Avion_Art.lamp_strip.shade_pitch = lamps.pitch;
  Avion_Art.lamp_strip.shade_rows = lamps.rows;
}

// Works out how many rows can be read at the fixed pitch, whatever the image's size. A 64 x 64
// image read at pitch 72 holds 4096 / 72 = 56 whole rows; an image wider than the pitch is limited
// to its own height. A failed load leaves a null pointer and 0 rows.
void load_shade(ShadeMap* s) {
  s->pixels = static_cast<uint8_t*>(img_LoadImage8(s->name));
  s->rows = 0;
  if (!s->pixels) return;
  const int64_t width = img_Info.width, height = img_Info.height;
  pak_ShiftBytes(s->pixels, img_Info.width, img_Info.height);
  // Only whole rows of the map's own pitch inside its pixels are ever read.
  const int64_t rows = width * height / s->pitch;
  s->rows = static_cast<int32_t>(rows < height ? rows : height);
  if (width < s->pitch) s->rows = static_cast<int32_t>(width * height / s->pitch);
}

// Adds the picture under the name by which Avion_FindPicture looks for it at draw time. The aspect
// check is off for this one call and is switched on again whatever its state was before.
void load_gauge_picture(const char* name) {
  _PAK_MESH_MATERIAL m{};
  std::snprintf(m.name, sizeof m.name, "%s", name);
  m.flags = 0x408;
  pak_SetAspectCheck(false);
  pak_AddPicture(&m);
  pak_SetAspectCheck(true);
}

// The needle table: panel, colour (A 0, B 1), centre, tip, tail, the two sides (pixels; across, along).
struct NeedleRow {
  uint8_t colour;
  int16_t centre[2];
  int8_t points[4][2];
};
// Marks a coordinate that the painter sets before it draws, because that needle slides instead of
// turning.
constexpr int16_t kByPainter = 0;
const NeedleRow kNeedles[AVION_NEEDLES] = {
    {0, {62, 65}, {{0, 41}, {0, -4}, {-2, 0}, {2, 2}}},           // 5 Mach
    {0, {66, 57}, {{0, 39}, {0, -4}, {-2, 0}, {2, 2}}},           // 6 altitude, long
    {0, {66, 57}, {{0, 17}, {0, -4}, {-2, 13}, {2, 13}}},         // 6 altitude, short
    {0, {63, 59}, {{0, 40}, {0, -4}, {-2, 0}, {2, 0}}},           // 7 dial
    {1, {62, 65}, {{0, 33}, {0, -4}, {-3, 0}, {3, 0}}},           // 8 left engine speed
    {0, {62, 65}, {{0, 20}, {0, -3}, {-2, 0}, {2, 0}}},           // 8 right engine speed
    {0, {85, 29}, {{0, 20}, {0, -4}, {-2, 0}, {2, 0}}},           // 9 left turbine temperature
    {0, {31, 30}, {{0, 20}, {0, -4}, {-2, 0}, {2, 0}}},           // 10 right turbine temperature
    {0, {66, 65}, {{0, 41}, {0, -4}, {-2, 0}, {2, 0}}},           // 11 speed, long
    {0, {66, 65}, {{0, 17}, {0, -4}, {-2, 13}, {2, 13}}},         // 11 speed, short
    {0, {29, kByPainter}, {{10, 0}, {0, 0}, {0, 5}, {0, -5}}},    // 12 left throttle pointer
    {0, {97, kByPainter}, {{-10, 0}, {0, 0}, {0, -5}, {0, 5}}},   // 12 right throttle pointer
    {0, {63, 69}, {{-40, 0}, {2, 0}, {0, -2}, {0, 2}}},           // 13 vertical speed
    {1, {kByPainter, 82}, {{0, 4}, {0, -6}, {-6, -6}, {6, -6}}},  // 13 balance marker
    {1, {kByPainter, 82}, {{-2, 26}, {2, 0}, {-2, 0}, {2, 26}}},  // 13 balance bar
    {0, {61, 51}, {{0, 18}, {0, 0}, {-2, 13}, {2, 13}}},          // 16 hour hand
    {0, {61, 51}, {{0, 34}, {0, -4}, {-2, 0}, {2, 0}}},           // 16 minute hand
    {0, {60, kByPainter}, {{0, 4}, {-4, -4}, {-4, 4}, {0, -4}}},  // 18 level marker
    {0, {60, kByPainter}, {{32, 1}, {0, -1}, {0, 1}, {32, -1}}},  // 18 level bar
    {0, {202, 60}, {{-16, -1}, {-1, 1}, {-1, -1}, {-16, 1}}},     // 20 angle-of-attack bar
    {0, {202, 60}, {{16, 1}, {2, -1}, {2, 1}, {16, -1}}},         // 20 load bar
};

// The reflection and glass pictures' names by the art set.
const char* glass_name() { return Avion_NightArt ? "ZPHVRTCN:ZPHGLASB.PCX" : "ZPHVRTC:ZPHGLASB.PCX"; }

}  // namespace

// Rebuilds the needles from the table in 1/128 pixel: a centre of 62 becomes 7936. Clearing the
// record sets the fifth-point flag to 0, so Avion_NeedleDraw uses the four listed points. The
// colour slots are read from the 2-D context now, so a later change there needs another call.
void Avion_NeedleGeometryInit() {
  const uint8_t colours[2] = {gfx_Context.colour_codes[0], gfx_Context.colour_codes[2]};
  for (int32_t i = 0; i < AVION_NEEDLES; ++i) {
    _AVION_NEEDLE& n = Avion_Art.needles[i];
    std::memset(&n, 0, sizeof n);
    const NeedleRow& row = kNeedles[i];
    n.colour = colours[row.colour];
    n.centre_x = row.centre[0] * 128;
    n.centre_y = row.centre[1] * 128;
    for (int32_t p = 0; p < 4; ++p) {
      n.v[p].model_x = row.points[p][0] * 128;
      n.v[p].model_z = row.points[p][1] * 128;
      n.v[p].light = 0x160000;
    }
    n.v[4].light = 0x160000;
  }
}

void Avion_CockpitArtLoad() {
  Avion_InitGeneralAvionics();
  const _PLANE_CLASS& c = Plane.current_class;
  // Must come after Avion_InitGeneralAvionics, which resets this flag to 0. It selects the model
  // here, and later the palette match mode and the glass name.
  Avion_NightArt = level_Night == 1 ? 1 : 0;
  std::snprintf(g_cockpit_name, sizeof g_cockpit_name, "%s",
                c.paks[Avion_NightArt ? PLANE_PAK_COCKPIT_NIGHT : PLANE_PAK_COCKPIT_DAY]);
  pit_CockpitModel = g_cockpit_name[0] ? pak_Load(g_cockpit_name) : nullptr;
  // An empty name records that nothing was loaded, so Avion_CockpitArtFree releases only what
  // pak_Load delivered.
  if (!pit_CockpitModel) g_cockpit_name[0] = 0;
  g_glass_name[0] = 0;
  pit_GlassModel = nullptr;
  if (hw3d_Active && c.paks[PLANE_PAK_GLASS][0]) {
    std::snprintf(g_glass_name, sizeof g_glass_name, "%s", c.paks[PLANE_PAK_GLASS]);
    pit_GlassModel = pak_Load(g_glass_name);
    if (!pit_GlassModel) g_glass_name[0] = 0;
  }
  if (pit_CockpitModel && pit_CockpitModel->palette) {
    PALREF* palette = pit_CockpitModel->palette;
    pal_SetRemapSource(palette, palette->used);
    pal_SelectMatchMode(Avion_NightArt ? 3 : 2);
  }
  // Marks every panel for painting. While flag 11 is up, Avion_PanelsFinish also adopts its values
  // as the baseline instead of comparing them with the zeros set here.
  std::memset(pit_PanelStale, 1, sizeof pit_PanelStale);
  std::memset(pit_GaugeValues, 0, sizeof pit_GaugeValues);
  std::memset(pit_GaugeLast, 0, sizeof pit_GaugeLast);
  set_records();
  load_gauge_picture(kGaugePictures[0]);
  load_gauge_picture(kGaugePictures[1]);
  load_gauge_picture(kGaugePictures[2]);
  load_shade(&g_shades[0]);
  load_gauge_picture(kGaugePictures[3]);
  load_shade(&g_shades[1]);
  load_gauge_picture(kGaugePictures[4]);
  load_shade(&g_shades[2]);
  for (int32_t i = 5; i < 11; ++i) load_gauge_picture(kGaugePictures[i]);
  load_shade(&g_shades[3]);
  if (pit_GlassModel) load_gauge_picture("ZPH_REFL.PCX");
  attach_shades();
  Avion_NeedleGeometryInit();
  std::memset(Avion_Blips, 0, sizeof Avion_Blips);
  pit_DisplayMode = 0;
  Avion_Warnings.display_alert = 0;
}

// Clears the records' borrowed pointers before the shade maps go, so no gauge keeps an address of
// freed memory. Emptying the maps, names and model pointers as well means that a second call finds
// nothing left to free or release.
void Avion_CockpitArtFree() {
  for (_AVION_TAPE* t : {&Avion_Art.pitch_strip, &Avion_Art.compass_strip, &Avion_Art.lamp_strip, &Avion_Art.gear_lamp,
                         &Avion_Art.elevator_lamp, &Avion_Art.flap_lamp})
    t->pixels = nullptr, t->shade_map = nullptr;
  Avion_Art.wings.pixels = Avion_Art.heading_card.pixels = nullptr;
  Avion_Art.heading_card.shade_map = nullptr;
  Avion_Art.blip.pixels = Avion_Art.master_lamp.pixels = nullptr;
  for (ShadeMap& s : g_shades) {
    if (s.pixels) mem_Free(s.pixels);
    s.pixels = nullptr;
    s.rows = 0;
  }
  std::memset(Avion_Blips, 0, sizeof Avion_Blips);
  Avion_DisplayModeSet(0, 0);
  Avion_Warnings.display_alert = 0;
  Avion_FreeGeneralAvionics();
  if (g_cockpit_name[0]) pak_Release(g_cockpit_name);
  if (g_glass_name[0]) pak_Release(g_glass_name);
  g_cockpit_name[0] = g_glass_name[0] = 0;
  pit_CockpitModel = pit_GlassModel = nullptr;
}

// Does the pointer half of Avion_CockpitArtFree without calling any release function. The emptied
// names and null maps matter later: an Avion_CockpitArtFree that follows will not try to free or
// release them.
void Avion_ArtForget() {
  for (_AVION_TAPE* t : {&Avion_Art.pitch_strip, &Avion_Art.compass_strip, &Avion_Art.lamp_strip, &Avion_Art.gear_lamp,
                         &Avion_Art.elevator_lamp, &Avion_Art.flap_lamp})
    t->pixels = nullptr, t->shade_map = nullptr;
  Avion_Art.wings.pixels = Avion_Art.heading_card.pixels = nullptr;
  Avion_Art.heading_card.shade_map = nullptr;
  Avion_Art.blip.pixels = Avion_Art.master_lamp.pixels = nullptr;
  for (ShadeMap& s : g_shades) s.pixels = nullptr, s.rows = 0;
  Avion_ScratchBuffer = nullptr;
  g_cockpit_name[0] = g_glass_name[0] = 0;
}

// Takes the present failures as the known state and clears the whole warning record, lamp
// included. Avion_PanelsFinish does not raise flag 19, so it is raised here.
void Avion_GaugeStateReset() {
  std::memset(&Avion_Warnings, 0, sizeof Avion_Warnings);
  std::memcpy(Avion_LampFailures, Player.failures.failed, sizeof Avion_LampFailures);
  pit_PanelStale[19] = 1;
}

void Avion_PanelArtDraw() {
  // As long as no palette is set, the call copies backgrounds and returns without drawing.
  // Existing copies are kept, and a panel without a picture is skipped.
  if (!pit_TexturePalette) {
    if (pit_CockpitModel && pit_CockpitModel->palette) pit_TexturePalette = pit_CockpitModel->palette->tinted;
    for (int32_t panel : {5, 1, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21}) {
      uint8_t*& copy = pit_BackgroundCopies[panel - 1];
      if (copy) continue;
      int32_t width = 0, height = 0;
      const uint8_t* picture = pit_PanelPicture(panel, &width, &height);
      if (!picture) continue;
      copy = static_cast<uint8_t*>(mem_AllocUnlabelled(static_cast<uint32_t>(width * height), 4, 0));
      if (copy) std::memcpy(copy, picture, static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    return;
  }
  const int32_t panel = view_PanelNumber;
  if (panel < 1 || panel > PIT_PANELS || !draw_CurrentView.pixels || draw_CurrentView.bytes != 1) return;
  const _PIT_PANEL& row = pit_Panel(panel);
  // The row holds the last column and the last row, both inclusive: 127 means a width of 128.
  const int32_t width = row.picture[2] + 1, height = row.picture[3] + 1;
  if (row.restore == PIT_RESTORE_FILL) {
    // The picture's own size, never more.
    frame_FillBlock(draw_CurrentView.pixels, 0x1b1b1b1bu, width * height);
    return;
  }
  if (row.restore != PIT_RESTORE_COPY || !pit_BackgroundCopies[panel - 1]) return;
  draw_SetClipRect(0, 0, width, height);
  draw_SetBlitDest(draw_CurrentView.pixels, width);
  draw_SetBlitSource(pit_BackgroundCopies[panel - 1], width);
  draw_BlitEx(0, 0, width, height, 0, 0, 8, 1);
}

// Writes the reflection over the glass picture's own pixels, so the old glass image is gone until
// it is loaded again. The display is unlocked for the texture work and locked again only if it was
// locked on entry.
void Avion_GlassTextureSet() {
  const bool locked = disp_IsLocked();
  if (locked) disp_Unlock();
  _PAK_MATERIAL* glass = pak_FindMaterialRecord(glass_name());
  if (!glass) glass = pak_FindMaterialRecord("ZPHGLASB.PCX");
  _PAK_MATERIAL* reflection = pak_FindMaterialRecord("ZPH_REFL.PCX");
  // Only two pictures of 128 x 128 are copied one over the other.
  if (glass && reflection && glass->pixels && reflection->pixels && glass->width == 128 && glass->height == 128 &&
      reflection->width == 128 && reflection->height == 128 && glass->pixels != pak_CheckPicture) {
    _HW3D_TEXTURE* texture = &glass->texture;
    // The cached texture is dropped before its pixels change. The 16384 bytes below are 128 x 128,
    // and the log2 size of 7 states the same 128.
    if (texture->cache && hw3d_Descriptor.hw3d_UnloadTexture) hw3d_Descriptor.hw3d_UnloadTexture(texture);
    std::memcpy(glass->pixels, reflection->pixels, 16384);
    texture->texels = glass->pixels;
    texture->log2_width = texture->log2_height = 7;
    if (hw3d_Active && hw3d_Descriptor.hw3d_LoadTexture)
      hw3d_Descriptor.hw3d_LoadTexture(texture, pit_TexturePalette, 0, 0);
  }
  if (locked) disp_Lock();
}

// Only the low byte of the operation counts. Repeated forward steps alternate between 0 and 1;
// operation 3 reaches modes 2 to 5 directly and ignores values outside 0 to 5. From mode 4 a
// forward step gives 0, while a backward step gives 3.
void Avion_DisplayModeSet(int32_t operation, int32_t value) {
  switch (operation & 0xff) {
    case 0: pit_DisplayMode = 0; break;
    case 1:
      if (++pit_DisplayMode >= 2) pit_DisplayMode = 0;
      break;
    case 2:
      if (--pit_DisplayMode < 0) pit_DisplayMode = 1;
      break;
    case 3:
      if (value >= 0 && value <= 5) pit_DisplayMode = value;
      break;
    default: break;
  }
}
