// The float bridge between the player's aircraft object and its flight-model instance, and the ground under it.
#pragma once
#include <cstdint>

struct DCB;
struct _PLANE;

// The instance's float frame from the object's position and attitude.
void fcam_ObjectToPlane(const DCB* object, _PLANE* plane);
// The object's position and attitude from the instance's frame; its frame displacement and direction field both
// become the instance's velocity in world units (the last tick's motion).
void fcam_PlaneToObject(const _PLANE* plane, DCB* object);
// Metres from the terrain under Player.object up to the frame of Plane.instance (0 without either).
float fcam_PlayerHeightAboveGround();
// The on-ground byte of Player.object (0 without one).
int32_t fcam_PlayerOnGround();
