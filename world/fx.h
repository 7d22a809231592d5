// Visual effects: fires, explosions, flak, smoke, blasts with streamers, impact scatters, debris and splashes as
// short-lived client objects, and the exhaust particle plume that the plug-in draws behind the player's aircraft.
#pragma once
#include <cstdint>

#include "graphics/hw3d_descriptor.h"
#include "shell/fix.h"
#include "world/dcb.h"

// Spawners. Positions are world positions. Each answers the new object (the blasts their last
// flash, the debris its last piece), or null when its pool is empty. The client's packet
// handlers call them for the server's events, the player's aircraft when it blows up, weapons
// when they hit the ground and the ejection when the seat lands.

// Burning flames (1,200 ticks, a smoke puff every 30); the special form takes the special pool.
DCB* fx_SpawnFire(const _FIX_VECTOR* position);
DCB* fx_SpawnFireSpecial(const _FIX_VECTOR* position);
// A glaring explosion (ex1) and a flak burst (flak) that play their animation once.
DCB* fx_SpawnExplosion(const _FIX_VECTOR* position);
DCB* fx_SpawnFlakBurst(const _FIX_VECTOR* position);
// A growing smoke puff at the object's position.
DCB* fx_SpawnSmokePuff(const DCB* object);
// Cluster explosions: streamers and smoke streamers (kicked upward by the large form), then
// three flashes.
DCB* fx_SpawnBlast(const _FIX_VECTOR* position);
DCB* fx_SpawnBlastSmall(const _FIX_VECTOR* position);
// 64 delayed impacts around a point: splashes on water, explosions elsewhere; the last one made.
DCB* fx_StartImpactScatter(const _FIX_VECTOR* centre);
// count flying debris pieces.
DCB* fx_SpawnDebris(const _FIX_VECTOR* position, int32_t count);
// Splashes on the terrain under the position: large (at an object), normal and small.
DCB* fx_SpawnSplashLarge(const DCB* object);
DCB* fx_SpawnSplash(const _FIX_VECTOR* position);
DCB* fx_SpawnSplashSmall(const _FIX_VECTOR* position);
DCB* fx_SpawnSplashSmallSpecial(const _FIX_VECTOR* position);
// A horizontal offset of that length in a random direction.
_FIX_VECTOR fx_RandomOffset(int32_t distance);

// The animation frame count of a model: its nearest level's first material of the first part;
// 0 (and a model without materials) counts as one frame.
int32_t fx_FrameCount(const _PAK_HEADER* model);

// Think and draw routines.
void fx_ThinkAnimate(DCB* object);
void fx_ThinkGrowAnimate(DCB* object);
void fx_ThinkDelayAnimate(DCB* object);
void fx_ThinkFire(DCB* object);
void fx_ThinkFireSmoke(DCB* object);
void fx_ThinkStreamer(DCB* object);
void fx_ThinkSmokeStreamer(DCB* object);
void fx_ThinkDebris(DCB* object);
// Adds the effect's glare (amount << 15 as the radius) to the sky's palette glare, then draws it.
void fx_DrawGlare(DCB* object);

// The exhaust particle plume: one system behind the player's aircraft.
constexpr int32_t FX_PLUME_CAPACITY = 512;
constexpr int32_t FX_PLUME_COLOURS = 64;
constexpr int32_t FX_PLUME_INTENSITY_MAX = 0x1200;
struct _FX_PLUME {
  _HW3D_SPRITE particles[FX_PLUME_CAPACITY];
  int32_t count;
  int32_t capacity;
  uint8_t colours[FX_PLUME_COLOURS][3];  // red, green, blue by colour phase >> 8
  _FIX_VECTOR emitter;                   // in the aircraft's axes
};
extern _FX_PLUME fx_Plume;
// 0 to 0x1200: D raises it, Shift-D lowers it (a developer aid).
extern int32_t fx_PlumeIntensity;
// Empties the plume and sets its emitter (in the aircraft's axes).
void fx_ResetPlume(const _FIX_VECTOR* emitter);
// Emits and ages the particles; the player's aircraft draw routine calls it, with the
// hardware renderer in use, before fx_DrawPlume.
void fx_UpdatePlume();
// Places the particles behind the aircraft and hands them to the plug-in's sprite operation.
void fx_DrawPlume(const DCB* aircraft);
