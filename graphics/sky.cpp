// The sky's state, the level colours and ramps, the camera cases, the cloud proximity and the whiteout.
#include "graphics/sky.h"

#include <cstdlib>
#include <cstring>

#include "graphics/draw_view.h"
#include "graphics/frame.h"
#include "graphics/gfx_colour.h"
#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "graphics/tri.h"
#include "graphics/util_pixel.h"
#include "graphics/viewcam.h"

// Keeps the state of a sky with one horizontal cloud deck: it turns the level's colours into
// ramps, places the camera below, inside or above the deck, and whitens the view near it. Colours
// set through sky_SetCurrentColour take effect in the ramps only when these are built again.
// sky_ClassifyCamera fills in the sky angles, altitude and clear colour and updates the cloud
// proximity, which sets the fog word, the palette blend and the strength of sky_DrawHazeTint. The
// deck height is in whole units, while camera heights have 16 fractional bits.
int32_t sky_CloudDeck = 0;
int32_t sky_InsideCloud = 0;
int32_t sky_AboveCloud = 0;
_BINANGLE sky_Yaw = 0, sky_Pitch = 0, sky_Roll = 0;
int32_t sky_Altitude = 0;
uint32_t sky_CloudFill = 0;
uint32_t sky_SpaceFill = 0;
uint32_t sky_ClearFill = 0;

const char* const sky_ColourNames[SKY_COLOUR_COUNT] = {"r1_start", "r1_end",   "r2_start", "r2_end",      "r3_start",
                                                       "r3_end",   "r4_start", "r4_end",   "cloud_start", "cloud_end",
                                                       "haze",     "smoke",    "space"};
// An entry is null until its colour is set; Colour() then supplies black.
const uint8_t* sky_CurrentColours[SKY_COLOUR_COUNT] = {};
// The level's current colours as the sky keeps them; rewritten at every level start.
static uint8_t sky_ColourStore[SKY_COLOUR_COUNT][3];

_SKY_RAMP sky_CloudRamp;
_SKY_RAMP sky_SkyBelowRamp;
_SKY_RAMP sky_GroundRamp;
_SKY_RAMP sky_SkyAboveRamp;
_SKY_BAND_COLOURS sky_BandColours;

uint8_t sky_WhiteColour[3] = {239, 239, 239};
int32_t sky_WhiteIndex = 0;
int32_t sky_NightFlag = 0;

uint8_t sky_CloudTexture[256 * 256];
uint8_t sky_FadeTable[16][256];
uint32_t sky_DitherState = SKY_DITHER_START;

void sky_ResetDither() { sky_DitherState = SKY_DITHER_START; }

// Ranges from 0, at 512 units or more from the deck, to 0x2000000 at its centre.
int32_t sky_CloudProximity = 0;
int32_t sky_NearCloud = 0;
int32_t sky_FogWord = 0;

namespace {
const uint8_t kBlack[3] = {0, 0, 0};

const uint8_t* Colour(int32_t name) {
  const uint8_t* c = sky_CurrentColours[name];
  return c ? c : kBlack;
}

uint32_t Pack24(const uint8_t* c) { return c[0] | (c[1] << 8) | (static_cast<uint32_t>(c[2]) << 16); }

// n must be 1 to 31, because n = 0 would shift a 32-bit value by 32.
uint32_t Rol(uint32_t v, int32_t n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

uint32_t sky_DitherNext() {
  // The full 32-bit state is carried on although only its low byte is returned. A state of 0 would
  // stay 0 for good.
  sky_DitherState = Rol(Rol(sky_DitherState, 11) + sky_DitherState, 3);
  return sky_DitherState & 0xFF;
}

void sky_BuildFadeTable() {
  for (int32_t level = 0; level < 16; ++level) {
    for (int32_t t = 0; t < 256; ++t) {
      int32_t entry = 1;
      if (t < 16) {
        // Low values fade to 1 first and reach 0 only when more than 4 below the level. At level
        // 6, t = 9 gives 3, t = 2 gives 1 and t = 1 gives 0.
        int32_t floor = t >= level - 4 ? 1 : 0;
        entry = t - level > floor ? t - level : floor;
      }
      sky_FadeTable[level][t] = static_cast<uint8_t>(entry);
    }
  }
}

bool sky_SetCloudTexture(const uint8_t* texels, int32_t width, int32_t height) {
  // Other sizes are refused because the copy below takes exactly 65536 bytes; the texture is then
  // cleared instead of keeping the previous level's.
  if (!texels || width != 256 || height != 256) {
    std::memset(sky_CloudTexture, 0, sizeof sky_CloudTexture);
    return false;
  }
  std::memcpy(sky_CloudTexture, texels, sizeof sky_CloudTexture);
  return true;
}

void sky_LoadLevelSky() {
  // Cleared first so that sizes left by an earlier image cannot pass for this one's.
  img_Info.width = img_Info.height = 0;
  const uint8_t* texels = static_cast<const uint8_t*>(img_LoadImage8("sky10.pcx"));
  sky_SetCloudTexture(texels, texels ? img_Info.width : 0, texels ? img_Info.height : 0);
  sky_BuildFadeTable();
  sky_BuildColourRamps();
}

// Fills count entries from index first, stopping at 16 in the ramp; first must not be negative.
// Each entry is a pair of pixels, with the second colour three quarters of a step further on.
void sky_BuildRampPairs(const uint8_t* start, const uint8_t* end, int32_t count, _SKY_RAMP* ramp, int32_t first) {
  if (count <= 0) return;
  int32_t current[3], step[3];
  for (int32_t c = 0; c < 3; ++c) {
    current[c] = start[c] << 16;
    // Dividing by count, not count - 1, means the end colour itself is not reached. From 0 to 160
    // in 16 steps the step is 10: entry 1 pairs 10 with 17, and entry 15 starts at 150.
    step[c] = static_cast<int32_t>((static_cast<int64_t>(end[c] - start[c]) << 16) / count);
  }
  for (int32_t i = 0; i < count && first + i < 16; ++i) {
    int32_t r = current[0] >> 16, g = current[1] >> 16, b = current[2] >> 16;
    int32_t r2 = (current[0] + ((3 * step[0]) >> 2)) >> 16;
    int32_t g2 = (current[1] + ((3 * step[1]) >> 2)) >> 16;
    int32_t b2 = (current[2] + ((3 * step[2]) >> 2)) >> 16;
    ramp->pair16[first + i] = gfx_RgbToPixel16(r, g, b) | (static_cast<uint32_t>(gfx_RgbToPixel16(r2, g2, b2)) << 16);
    ramp->pair8[first + i] =
        static_cast<uint16_t>((pal_NearestColour(r, g, b) & 0xFF) | ((pal_NearestColour(r2, g2, b2) & 0xFF) << 8));
    for (int32_t c = 0; c < 3; ++c) current[c] += step[c];
  }
  // The count only grows, so one ramp can be built in two calls.
  if (first + count > ramp->count) ramp->count = first + count > 16 ? 16 : first + count;
}

void sky_BuildColourRamps() {
  // Clearing resets the counts, which sky_BuildRampPairs never lowers.
  sky_CloudRamp = {};
  sky_SkyBelowRamp = {};
  sky_GroundRamp = {};
  sky_SkyAboveRamp = {};
  sky_BuildRampPairs(Colour(SKY_CLOUD_START), Colour(SKY_CLOUD_END), 16, &sky_CloudRamp, 0);
  sky_BuildRampPairs(Colour(SKY_R1_START), Colour(SKY_R1_END), 10, &sky_SkyBelowRamp, 0);
  sky_BuildRampPairs(Colour(SKY_R2_START), Colour(SKY_R2_END), 8, &sky_GroundRamp, 0);
  // The second half of the ground ramp starts at index 8, bringing its count to 16.
  sky_BuildRampPairs(Colour(SKY_R3_START), Colour(SKY_R3_END), 8, &sky_GroundRamp, 8);
  sky_BuildRampPairs(Colour(SKY_R4_START), Colour(SKY_R4_END), 10, &sky_SkyAboveRamp, 0);
  sky_BandColours.cloud_start = Pack24(Colour(SKY_CLOUD_START));
  sky_BandColours.r2_start = Pack24(Colour(SKY_R2_START));
  sky_BandColours.r3_start = Pack24(Colour(SKY_R3_START));
  sky_BandColours.r3_end = Pack24(Colour(SKY_R3_END));
  sky_BandColours.r4_start = Pack24(Colour(SKY_R4_START));
  sky_BandColours.r4_end = Pack24(Colour(SKY_R4_END));
}

void sky_RebuildColourRamps() { sky_BuildColourRamps(); }

void sky_SetCurrentColour(int32_t name, int32_t red, int32_t green, int32_t blue) {
  if (name < 0 || name >= SKY_COLOUR_COUNT) return;
  const int32_t rgb[3] = {red, green, blue};
  for (int32_t c = 0; c < 3; ++c)
    sky_ColourStore[name][c] = static_cast<uint8_t>(rgb[c] < 0 ? 0 : (rgb[c] > 255 ? 255 : rgb[c]));
  // Points at the private copy, so the entry stays valid whatever the caller does with its values.
  sky_CurrentColours[name] = sky_ColourStore[name];
}

void sky_SetWhiteColour() {
  const uint8_t* entry = pal_CurrentPalette + 3 * (sky_WhiteIndex & 0xFF);
  std::memcpy(sky_WhiteColour, entry, 3);
}

void sky_BlendPaletteToWhite(int32_t weight) {
  if (weight < 0) weight = 0;
  if (weight > 0x10000) weight = 0x10000;
  // Only entries 1 to 22 are blended, in place, so a repeated call on the same palette whitens it
  // further. A weight of 0x8000 takes 100 with white 239 to 169.
  for (int32_t i = 1; i <= 22; ++i) {
    for (int32_t c = 0; c < 3; ++c) {
      int64_t old = frame_WorkingPalette[3 * i + c];
      frame_WorkingPalette[3 * i + c] =
          static_cast<uint8_t>((old * (0x10000 - weight) + static_cast<int64_t>(sky_WhiteColour[c]) * weight) >> 16);
    }
  }
  frame_GlareRequest = 1;
}

void sky_UpdateCloudProximity(int32_t altitude) {
  // 64-bit arithmetic keeps the difference from overflowing at extreme heights.
  int64_t d = std::llabs(static_cast<int64_t>(altitude) - (static_cast<int64_t>(sky_CloudDeck) << 16));
  if (d > 0x2000000) {
    // On leaving the range, one last pass runs with proximity 0 to clear the fog word; later calls
    // return here.
    if (!sky_NearCloud) return;
    sky_NearCloud = 0;
    sky_CloudProximity = 0;
  } else {
    sky_NearCloud = 1;
    sky_CloudProximity = static_cast<int32_t>(0x2000000 - d);
  }
  sky_FogWord = sky_CloudProximity / 4;
  // The weight reaches 0x10000, full white, 256 units from the deck and is clamped nearer in. At
  // 384 units the proximity is 0x800000 and the weight 0x8000, half white.
  sky_BlendPaletteToWhite(sky_CloudProximity >> 8);
}

// Returns true inside the deck, or when the sky pitch is within 22.5 degrees of three quarters of
// a turn.
bool sky_ClassifyCamera() {
  int64_t a = view_CameraPosition.y;
  int64_t h = static_cast<int64_t>(sky_CloudDeck) << 16;
  sky_ClearFill = sky_CloudFill;
  if (a <= h - SKY_DECK_HALF) {
    sky_AboveCloud = 0;
    sky_Altitude = static_cast<int32_t>(a);
    sky_Yaw = view_CameraAngles.yaw & FIX_ANGLE_MASK;
    sky_Pitch = view_CameraAngles.pitch & FIX_ANGLE_MASK;
    sky_Roll = view_CameraAngles.roll;
  } else if (a < h + SKY_DECK_HALF) {
    sky_UpdateCloudProximity(static_cast<int32_t>(a));
    // Returning here leaves the sky angles, sky_Altitude and sky_AboveCloud at their previous
    // values.
    sky_InsideCloud = 1;
    return true;
  } else {
    // Above the deck the view is mirrored: yaw is negated, pitch is taken from a full turn and
    // roll gains half a turn.
    sky_Yaw = (-view_CameraAngles.yaw) & FIX_ANGLE_MASK;
    sky_Pitch = (0x2000000 - view_CameraAngles.pitch) & FIX_ANGLE_MASK;
    sky_Roll = view_CameraAngles.roll + 0x1000000;
    // Reflects the height in the deck, so the altitude is below it in both cases: deck 1000 and
    // camera 1200 give 800.
    sky_Altitude = static_cast<int32_t>(2 * h - a);
    sky_AboveCloud = 1;
    sky_ClearFill = sky_SpaceFill;
  }
  // The sky roll into [-0x1000000, 0x1000000).
  sky_Roll = ((sky_Roll + 0x1000000) & FIX_ANGLE_MASK) - 0x1000000;
  sky_UpdateCloudProximity(static_cast<int32_t>(a));
  sky_InsideCloud = 0;
  int32_t pitch_bits = (sky_Pitch >> 16) & 0x1FF;
  return pitch_bits >= 0x160 && pitch_bits <= 0x1A0;
}

void sky_DrawHazeTint() {
  int32_t level = sky_CloudProximity >> 16;
  if (level <= 8) return;
  // The cap keeps the tint short of opaque; it is reached 272 units from the deck.
  if (level > 0xF0) level = 0xF0;
  const uint8_t* colour = Colour(SKY_CLOUD_END);
  if (!hw3d_Active) {
    util_TintViewport(colour[0], colour[1], colour[2], level);
    return;
  }
  if (!hw3d_Descriptor.hw3d_DrawColourPolygon) return;
  const _SCREEN_VIEW& view = draw_CurrentView;
  _POLY_VERTEX v[4] = {};
  const int32_t xs[4] = {view.clip_x0, view.clip_x1, view.clip_x1, view.clip_x0};
  const int32_t ys[4] = {view.clip_y0, view.clip_y0, view.clip_y1, view.clip_y1};
  // The level goes in the top byte, above the packed colour.
  uint32_t word = (static_cast<uint32_t>(level) << 24) | Pack24(colour);
  for (int32_t i = 0; i < 4; ++i) {
    v[i].screen_x = xs[i] << 7;
    v[i].screen_y = ys[i] << 7;
    v[i].depth = 0x10000;
    v[i].light = word;
  }
  // Two triangles sharing the diagonal from v[0] to v[2] cover the clip rectangle.
  hw3d_Descriptor.hw3d_DrawColourPolygon(&v[0], &v[1], &v[2], 0xFFFFFF, 0x20000, 0);
  hw3d_Descriptor.hw3d_DrawColourPolygon(&v[0], &v[2], &v[3], 0xFFFFFF, 0x20000, 0);
}
