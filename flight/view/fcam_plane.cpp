// The float bridge between the player's aircraft object and its flight-model instance.
#include "flight/view/fcam_plane.h"

#include "flight/model/plane.h"
#include "flight/model/player.h"
#include "graphics/fcam.h"
#include "graphics/terrain.h"
#include "world/dcb.h"

// Carries the player's placement between the fixed-point object and the float flight model, and
// measures the aircraft against the ground.
void fcam_ObjectToPlane(const DCB* object, _PLANE* plane) {
  if (!object || !plane) return;
  fcam_ObjectToFloatFrame(&object->position, &object->attitude, &plane->frame);
}

void fcam_PlaneToObject(const _PLANE* plane, DCB* object) {
  if (!object || !plane) return;
  fcam_FloatFrameToObject(&plane->frame, &object->position, &object->attitude);
  _FIX_VECTOR motion;
  fcam_MetresToFixed3(&plane->velocity, &motion);
  object->direction = motion;
  // Only records of at least _CLIENT_DCB size have a displacement to fill.
  if (object->pool && object->pool->element_size >= static_cast<int32_t>(sizeof(_CLIENT_DCB)))
    static_cast<_CLIENT_DCB*>(object)->displacement = motion;
}

float fcam_PlayerHeightAboveGround() {
  if (!Plane.instance || !Player.object) return 0;
  // 4096 height units make a foot. Whole feet are kept: 0x2800 is 2.5 feet, counts as 2 and gives
  // 0.6096 metres.
  int32_t feet = terrain_Height(&Player.object->position) / 4096;
  return Plane.instance->frame.position.y - static_cast<float>(feet) * 0.3048f;
}

int32_t fcam_PlayerOnGround() {
  if (!Player.object) return 0;
  return static_cast<_PLAYER_DCB*>(Player.object)->on_ground;
}
