// The sun (or moon) record drawn at a fixed direction from the camera, its glare and the lens
// flare, and the glare of bright effect objects.
#pragma once
#include <cstdint>

struct DCB;
struct _PAK_HEADER;

// The sun's object record, outside every pool (present mark 1, no pool).
extern DCB sky_Sun;
// The level's sun or moon model (level loading fills it by time of day).
extern _PAK_HEADER* sky_SunModel;

// At level entry, after the stars: the record present at (0x4000000, 0x4000000, 0x4000000).
void sky_InitSun();
// Resets the glare and draws the sun (nothing inside the deck).
void sky_DrawSun();
// After the terrain: the sun's glare, the palette glare and the six flare elements.
void sky_DrawSunFlare();
// A bright effect within radius of the eye adds glare by how straight ahead it lies.
void sky_AddEffectGlare(DCB* object, int32_t radius);
