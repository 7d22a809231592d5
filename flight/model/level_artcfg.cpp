// The art configuration "ART.CFG": the locale keys, the colours and tints of every region and time of day, and the
// colour tables and fill words built from the current ones.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "flight/model/level_load.h"
#include "flight/view/sky_sun.h"
#include "graphics/disp.h"
#include "graphics/draw_view.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/sky.h"
#include "shell/cfg.h"
#include "shell/session_flags.h"
#include "world/level.h"

_LEVEL_ART level_Art;
_LEVEL_CURRENT_COLOURS level_Colours;
uint32_t level_CloudFill = 0;
uint32_t level_SpaceFill = 0;
int32_t level_CloudIndex = 0;

namespace {

const char* const kColourNames[LEVEL_COLOURS] = {"r1_start", "r1_end",   "r2_start", "r2_end",      "r3_start",
                                                 "r3_end",   "r4_start", "r4_end",   "cloud_start", "cloud_end",
                                                 "haze",     "smoke",    "space"};

// A colour channel from the file, kept within 0..255.
int32_t channel(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// Up to count comma-separated numbers of a value; answers how many were read.
int32_t numbers(const char* text, int32_t* out, int32_t count) {
  int32_t n = 0;
  const char* p = text;
  while (n < count && *p) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    out[n++] = static_cast<int32_t>(v < -0x7fffffffL ? -0x7fffffffL : (v > 0x7fffffffL ? 0x7fffffffL : v));
    p = end;
    while (*p == ' ' || *p == ',') ++p;
  }
  return n;
}

// "%s_rgb" with three numbers, or else the three keys "%s_red", "%s_green", "%s_blue".
void read_colour(const char* section, const char* name, _LEVEL_RGB* out) {
  char key[32], text[80];
  std::snprintf(key, sizeof key, "%s_rgb", name);
  if (cfg_GetValue(section, key, text, sizeof text, nullptr)) {
    int32_t v[3] = {0, 0, 0};
    numbers(text, v, 3);
    *out = {channel(v[0]), channel(v[1]), channel(v[2])};
    return;
  }
  int32_t* fields[3] = {&out->red, &out->green, &out->blue};
  const char* suffixes[3] = {"red", "green", "blue"};
  for (int32_t c = 0; c < 3; ++c) {
    std::snprintf(key, sizeof key, "%s_%s", name, suffixes[c]);
    int32_t value = 0;
    if (cfg_GetValue(section, key, nullptr, 0, &value)) *fields[c] = channel(value);
  }
}

// The region and time of day the tables are read at (0 for one outside them).
int32_t region_index() { return level_Region >= 0 && level_Region < ORF_REGIONS ? level_Region : 0; }
int32_t time_index() { return level_TimeOfDay >= 0 && level_TimeOfDay < ORF_TIMES_OF_DAY ? level_TimeOfDay : 0; }

// The sky's view of the level: the current colours (in the sky's order, which is the file's),
// the fills, the near-white entry, the night flag, the sun or moon and the hardware deck texture.
void connect_sky() {
  for (int32_t c = 0; c < LEVEL_COLOURS && c < SKY_COLOUR_COUNT; ++c) {
    const _LEVEL_RGB& rgb = level_Colours.colours[c];
    sky_SetCurrentColour(c, rgb.red, rgb.green, rgb.blue);
  }
  sky_CloudFill = level_CloudFill;
  sky_SpaceFill = level_SpaceFill;
  sky_WhiteIndex = level_CloudIndex;
  sky_SetWhiteColour();
  sky_NightFlag = level_Night;
  sky_SunModel = Level.effect_models[LEVEL_FX_SKY_BODY].model;
  sky_HwCloudTexture = {};
  sky_HwCloudTexture.texels = level_SkyPicture;
  sky_HwCloudTexture.log2_width = 8;
  sky_HwCloudTexture.log2_height = 8;
}

uint32_t fill_word(int32_t red, int32_t green, int32_t blue) {
  if (disp_ScreenView.bytes == 1) {
    uint32_t index = static_cast<uint32_t>(pal_NearestColour(red, green, blue)) & 0xFF;
    return index * 0x01010101u;
  }
  uint32_t pixel = gfx_RgbToPixel16(red, green, blue);
  return pixel | pixel << 16;
}

}  // namespace

void level_ReadArtConfig() {
  std::memset(level_Art.colours, 0, sizeof level_Art.colours);
  std::memset(level_Art.brighten, 0, sizeof level_Art.brighten);
  level_Art.cool_haze = 0;
  // Without the file every colour stays black, as absent sections do.
  if (!cfg_Open("ART.CFG")) return;
  char text[80];
  char base[64];
  if (session_IsMission && session_IsServer && level_Art.locale_override &&
      cfg_GetValue("LOCALE", "MISSION", base, sizeof base, nullptr) && base[0]) {
    // The value is a base name: it becomes a file name beside the others, never a path.
    if (!std::strpbrk(base, "/\\:") && !std::strstr(base, "..")) {
      std::snprintf(level_MissionFile, sizeof level_MissionFile, "%s.orf", base);
      std::snprintf(level_RefFile, sizeof level_RefFile, "%s.ref", base);
    }
    int32_t value = 0;
    if (cfg_GetValue("LOCALE", "REGION", nullptr, 0, &value) && value >= 1 && value <= ORF_REGIONS)
      level_SetRegion(value - 1);
    if (cfg_GetValue("LOCALE", "TIMEOFDAY", nullptr, 0, &value) && value >= 1 && value <= ORF_TIMES_OF_DAY)
      level_SetTimeOfDay(value - 1);
    if (cfg_GetValue("LOCALE", "NIGHT", nullptr, 0, &value)) level_SetNight(value != 0);
  }
  char section[16];
  std::snprintf(section, sizeof section, "REG%d_TOD%d", region_index() + 1, time_index() + 1);
  int32_t cool = 0;
  if (cfg_GetValue(section, "cool_haze", nullptr, 0, &cool)) level_Art.cool_haze = cool;
  for (int32_t r = 0; r < ORF_REGIONS; ++r)
    for (int32_t t = 0; t < ORF_TIMES_OF_DAY; ++t) {
      std::snprintf(section, sizeof section, "REG%d_TOD%d", r + 1, t + 1);
      if (!cfg_FindSection(section)) continue;
      for (int32_t c = 0; c < LEVEL_COLOURS; ++c) read_colour(section, kColourNames[c], &level_Art.colours[c][r][t]);
      if (cfg_GetValue(section, "brighten", text, sizeof text, nullptr)) numbers(text, level_Art.brighten[r][t], 5);
    }
  cfg_Close();
}

void level_BuildColourTables() {
  if (!session_HasLocalPlayer) return;
  level_Colours.haze_distance = level_Art.cool_haze ? 0x4000000 : 0x8000000;
  level_Colours.haze_shift = level_Art.cool_haze ? 7 : 6;
  int32_t r = region_index(), t = time_index();
  for (int32_t c = 0; c < LEVEL_COLOURS; ++c) level_Colours.colours[c] = level_Art.colours[c][r][t];
  std::memcpy(level_Colours.brighten, level_Art.brighten[r][t], sizeof level_Colours.brighten);
  // An absent record (all zero) keeps the tint as it is rather than turning every palette black.
  const int32_t* b = level_Colours.brighten;
  if (b[0] || b[1] || b[2] || b[3] || b[4]) pal_SetTint(b[0], b[1], b[2], b[3], b[4]);
  gfx_RebuildColourTables();
  const _LEVEL_RGB& space = level_Colours.colours[LEVEL_SPACE];
  level_SpaceFill = fill_word(space.red, space.green, space.blue);
  connect_sky();
  sky_LoadLevelSky();
  // The depth shade table towards the haze colour; the lit one towards the smoke colour.
  const _LEVEL_RGB& haze = level_Colours.colours[LEVEL_HAZE];
  const _LEVEL_RGB& smoke = level_Colours.colours[LEVEL_SMOKE];
  pal_ScratchColour[0] = static_cast<uint8_t>(haze.red);
  pal_ScratchColour[1] = static_cast<uint8_t>(haze.green);
  pal_ScratchColour[2] = static_cast<uint8_t>(haze.blue);
  gfx_SetLightColour(haze.red, haze.green, haze.blue);
  gfx_SetHazeColour(smoke.red, smoke.green, smoke.blue);
}

void level_ApplyColourMode() {
  const _LEVEL_RGB& space = level_Colours.colours[LEVEL_SPACE];
  if (disp_ScreenView.bytes == 1) {
    level_CloudFill = fill_word(239, 239, 239);
    level_SpaceFill = fill_word(space.red, space.green, space.blue);
    connect_sky();
    sky_RebuildColourRamps();
    return;
  }
  gfx_RebuildColourTables();
  const _LEVEL_RGB& cloud = level_Colours.colours[LEVEL_CLOUD_END];
  level_CloudFill = fill_word(cloud.red, cloud.green, cloud.blue);
  level_SpaceFill = fill_word(space.red, space.green, space.blue);
  const int32_t* b = level_Colours.brighten;
  if (b[0] || b[1] || b[2] || b[3] || b[4]) pal_TintAllPalrefs(b[0], b[1], b[2], b[3], b[4]);
  connect_sky();
  sky_RebuildColourRamps();
  level_SetPaletteColours();
}
