// The sky of the outside view: the cloud deck, the camera cases, the colour ramps, the
// software plane and its bands, the whiteout, the stars, the glare and the hardware sky.
#pragma once
#include <cstdint>

#include "shell/fix.h"

struct _HW3D_TEXTURE;

// The cloud deck altitude in units of 0x10000 world units (16 ft); start-up sets 2000 (32,000 ft).
extern int32_t sky_CloudDeck;
// The same altitude as the hardware cloud layer uses it (world units).
constexpr int32_t SKY_HW_DECK = 0x7D00000;
// Half the deck's thickness: within it the camera is inside the deck (4,096 ft).
constexpr int32_t SKY_DECK_HALF = 0x1000000;

// 1 while the camera is inside the deck, or above it; kept from frame to frame.
extern int32_t sky_InsideCloud;
extern int32_t sky_AboveCloud;
// The sky camera: the camera's own angles and altitude below the deck, the mirror image above it.
extern _BINANGLE sky_Yaw, sky_Pitch, sky_Roll;
extern int32_t sky_Altitude;

// The fills, packed as two 16-bit pixels or four copies of a palette index; level loading
// stores the first two, the camera case picks the third.
extern uint32_t sky_CloudFill;
extern uint32_t sky_SpaceFill;
extern uint32_t sky_ClearFill;

// The 13 level colours, in the order of the art configuration's names.
enum : int32_t {
  SKY_R1_START,
  SKY_R1_END,
  SKY_R2_START,
  SKY_R2_END,
  SKY_R3_START,
  SKY_R3_END,
  SKY_R4_START,
  SKY_R4_END,
  SKY_CLOUD_START,
  SKY_CLOUD_END,
  SKY_HAZE,
  SKY_SMOKE,
  SKY_SPACE,
  SKY_COLOUR_COUNT
};
extern const char* const sky_ColourNames[SKY_COLOUR_COUNT];
// For each name the RGB triple of the current region and time of day (level loading sets them).
extern const uint8_t* sky_CurrentColours[SKY_COLOUR_COUNT];
// Stores the level's current triple of a name in the sky's own copy and points at it.
void sky_SetCurrentColour(int32_t name, int32_t red, int32_t green, int32_t blue);

// The colour ramps: 16-bit pixel pairs (low half step i, high half three quarters of a step
// further) and, for 8-bit targets, the nearest palette indices of the same two colours.
struct _SKY_RAMP {
  uint32_t pair16[16];
  uint16_t pair8[16];
  int32_t count;
};
extern _SKY_RAMP sky_CloudRamp;     // 16: "cloud_start" to "cloud_end"
extern _SKY_RAMP sky_SkyBelowRamp;  // 10: "r1_start" to "r1_end"
extern _SKY_RAMP sky_GroundRamp;    // 16: 8 of "r2_*" then 8 of "r3_*"
extern _SKY_RAMP sky_SkyAboveRamp;  // 10: "r4_start" to "r4_end"

// Packed band colours of the hardware path (red | green << 8 | blue << 16).
struct _SKY_BAND_COLOURS {
  uint32_t cloud_start, r2_start, r3_start, r3_end, r4_start, r4_end;
};
extern _SKY_BAND_COLOURS sky_BandColours;

// The whiteout colour (the near-white palette entry's triple) and the night flag of the level.
extern uint8_t sky_WhiteColour[3];
extern int32_t sky_WhiteIndex;
extern int32_t sky_NightFlag;

// The software deck texture: 256 x 256 texels, 0-15 cloud intensities (all zero when the
// picture is missing or of another size).
extern uint8_t sky_CloudTexture[256 * 256];
// Fade level (0-15) by texel value: the cloud-ramp index.
extern uint8_t sky_FadeTable[16][256];
// The dither generator of the gradient spans.
extern uint32_t sky_DitherState;
constexpr uint32_t SKY_DITHER_START = 0x2B0749C1;
uint32_t sky_DitherNext();
// The dither generator at its start state (a start in a process that ran the game before).
void sky_ResetDither();

// The cloud proximity (0-0x2000000 world units), its flag, and the fog word of the terrain and
// object shading (a quarter of the proximity).
extern int32_t sky_CloudProximity;
extern int32_t sky_NearCloud;
extern int32_t sky_FogWord;

// Level start: the texture, the plane's constants and the ramps.
void sky_LoadLevelSky();
// Reads a 256 x 256 picture of 8-bit texels into the deck texture; false (texture zeroed) otherwise.
bool sky_SetCloudTexture(const uint8_t* texels, int32_t width, int32_t height);
void sky_BuildColourRamps();
void sky_RebuildColourRamps();
// Writes count pairs from start to end into ramp, from entry first on.
void sky_BuildRampPairs(const uint8_t* start, const uint8_t* end, int32_t count, _SKY_RAMP* ramp, int32_t first);
void sky_SetWhiteColour();
void sky_BuildFadeTable();

// The camera case from view_CameraPosition and view_CameraAngles; true: nothing to draw.
bool sky_ClassifyCamera();
void sky_UpdateCloudProximity(int32_t altitude);
// Entries 1-22 of the working palette toward the whiteout colour by weight (16.16); sets the request.
void sky_BlendPaletteToWhite(int32_t weight);
// The whiteout tint after the terrain, in software or through the plug-in.
void sky_DrawHazeTint();

// The software plane, half resolution; nothing without a pixel buffer.
void sky_DrawPlaneSw();
bool sky_BeginPlaneSw();
// The span case 1-8 of a sky roll in [-0x1000000, 0x1000000).
int32_t sky_SelectLineCase(_BINANGLE roll);

// Stars: 512 directions on the sky sphere and their 8 grey levels.
struct _SKY_STAR {
  int32_t x, y, z;
  int32_t level;
};
constexpr int32_t SKY_STAR_COUNT = 512;
extern _SKY_STAR* sky_Stars;  // null without a star block: no stars are drawn
extern uint8_t sky_StarIndex[8];
extern uint16_t sky_StarPixel[8];
extern _HW3D_TEXTURE sky_StarTexture;
void sky_InitStarfield();
void sky_DrawStars();

// Glare: the accumulator (16.16, 0-0x10000), the sun's dot with the view axis and the frame's copy.
extern int32_t sky_Glare;
extern int32_t sky_SunDot;
extern int32_t frame_GlareLevel;
void sky_ClearGlare();
// The sun's glare from its view-space position (stores sky_SunDot).
void sky_AddSunGlareAt(const _FIX_VECTOR* view);
// A bright effect's glare from its view-space position within radius of the eye.
void sky_AddEffectGlareAt(const _FIX_VECTOR* view, int32_t radius);
void sky_ApplyGlarePalette();

// The flare: six elements along the line from 8,192 ft ahead on the view axis toward the sun.
struct _SKY_FLARE_ELEMENT {
  int32_t t;
  int32_t scale;
  int32_t frame;
};
constexpr int32_t SKY_FLARE_COUNT = 6;
extern const _SKY_FLARE_ELEMENT sky_FlareTable[SKY_FLARE_COUNT];
// The view-space position of each element for a sun at view-space position sun.
void sky_FlarePositions(const _FIX_VECTOR* sun, _FIX_VECTOR out[SKY_FLARE_COUNT]);

// The hardware sky: bands, then the cloud layer (level loading fills the cloud texture).
extern _HW3D_TEXTURE sky_HwCloudTexture;
void sky_DrawSkyHw();
void sky_DrawCloudLayerHw();
// Clips the polygon of count corners in first (a clip buffer of 8) to the clip window, projects
// it back onto the deck and draws it as a fan, untextured and then textured.
struct _CLIP_VERTEX;
void sky_DrawCloudPolygonHw(_CLIP_VERTEX* first, int32_t count);
// The deck vertex's alpha in the top byte: fading from 66,000 ft to 327,680 ft out.
uint32_t sky_CloudVertexAlpha(int32_t u, int32_t v);
