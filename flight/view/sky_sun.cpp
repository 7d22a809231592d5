// The sun, its glare and lens flare, and the glare of bright effects.
#include "flight/view/sky_sun.h"

#include "graphics/frame.h"
#include "graphics/sky.h"
#include "graphics/viewcam.h"
#include "world/dcb.h"
#include "world/dcb_light.h"

DCB sky_Sun = {};
_PAK_HEADER* sky_SunModel = nullptr;

void sky_InitSun() {
  sky_Sun = {};
  sky_Sun.pool_mark = 1;
  sky_Sun.position = {0x4000000, 0x4000000, 0x4000000};
  sky_Sun.model = sky_SunModel;
  // Objects are lit from the sun's direction for the whole mission.
  dcb_SetLightFromSun(&sky_Sun.position);
}

// Runs before the other glare routines in a frame: they add to the levels that this sets to 0.
void sky_DrawSun() {
  sky_Glare = 0;
  frame_GlareLevel = 0;
  if (sky_InsideCloud) {
    sky_ClearGlare();
    return;
  }
  sky_Sun.anim_frame = 0;
  sky_Sun.render_flags = 0x15;
  sky_Sun.scale = 0xC0000;
  // Adding the same offset to each axis keeps the sun in a fixed direction however far the camera
  // travels. The addition wraps, so a camera near the end of the range does not overflow.
  sky_Sun.position.x = fix_WrapAdd(view_CameraPosition.x, 0x4000000);
  sky_Sun.position.y = fix_WrapAdd(view_CameraPosition.y, 0x4000000);
  sky_Sun.position.z = fix_WrapAdd(view_CameraPosition.z, 0x4000000);
  // Leaves the view-space position that sky_DrawSunFlare reads later in the frame.
  dcb_ToViewSpace(&sky_Sun);
  if (sky_Sun.model) dcb_Draw(&sky_Sun);
}

void sky_DrawSunFlare() {
  if (sky_NightFlag == 1 || sky_InsideCloud) return;
  sky_AddSunGlareAt(&sky_Sun.view);
  sky_ApplyGlarePalette();
  if (sky_NearCloud || (view_Flags & 0x100) || sky_SunDot <= 0xB1E0) return;
  _FIX_VECTOR at[SKY_FLARE_COUNT];
  sky_FlarePositions(&sky_Sun.view, at);
  // The flare elements borrow the sun's own record, so its frame and scale are saved here and put
  // back after the loop.
  const uint8_t frame = sky_Sun.anim_frame;
  const int32_t scale = sky_Sun.scale;
  for (int32_t i = 0; i < SKY_FLARE_COUNT; ++i) {
    sky_Sun.anim_frame = static_cast<uint8_t>(sky_FlareTable[i].frame);
    sky_Sun.scale = sky_FlareTable[i].scale;
    sky_Sun.view = at[i];
    if (sky_Sun.model) dcb_Draw(&sky_Sun);
  }
  sky_Sun.anim_frame = frame;
  sky_Sun.scale = scale;
}

// Reads object->view, so the object must already be in view space for this frame.
void sky_AddEffectGlare(DCB* object, int32_t radius) {
  if (!object) return;
  sky_AddEffectGlareAt(&object->view, radius);
}
