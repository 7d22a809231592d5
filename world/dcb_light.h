// Object lighting: the light and eye directions, the face-light levels and ambient word, the
// light of a model corner from its normal and material, and the depth shade of a vertex.
#pragma once
#include <cstdint>

#include "shell/fix.h"
#include "world/pak.h"

// The diffuse floor of drawn faces (default 0x60); the cockpit look transition slides it between the two below.
extern int32_t dcb_LightFloor;
// The diffuse ceiling (default 0x78), also the floor of faces in the panel views.
extern int32_t dcb_LightCeiling;
// The diffuse floor of the views outside the panels (0x60).
extern int32_t dcb_LightFloorOutside;
// Added to every lit corner (16.16 shade); 0 for the lists of parts with flag 0x01.
extern int32_t dcb_AmbientLight;

// The light direction: a unit vector halved (components up to 0x8000), toward the light.
extern _FIX_VECTOR dcb_LightVector;
// The light direction taken from the sun's position (relative to the camera, as the sun is drawn).
void dcb_SetLightFromSun(const _FIX_VECTOR* sun_position);
// The light direction (x, y, z) of any length, e.g. for the loadout view.
void dcb_SetLightVector(int32_t x, int32_t y, int32_t z);

// The light and eye directions turned into the object space of the object being drawn: the
// light direction and the normalised, halved direction from the object to the camera.
void dcb_PrepareLighting(const _ATTITUDE* attitude, const _FIX_VECTOR* object_position);
// Clears the four working bytes of every normal of the mesh.
void dcb_ClearNormals(_PAK_MESH* mesh);
// The light of one corner with material M and normal N, back for the back side of a two-sided
// polygon: 0x10000 to 0x1F0000 with the low 9 bits clear.
uint32_t dcb_CornerLight(const _PAK_MESH_MATERIAL* material, _PAK_NORMAL* normal, bool back);
// The depth shade of a vertex at view depth; haze is the view's haze offset.
uint32_t dcb_DepthShade(int32_t depth, int32_t haze, bool hardware);
