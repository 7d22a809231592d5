// Contrails: feeding the two trails, making, fading and drawing ribbon segments.
#include "flight/model/trail.h"

#include "flight/model/plane.h"
#include "graphics/fix_project.h"
#include "graphics/rast.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "world/dcb_draw.h"
#include "world/pib.h"

// Lays two vapour ribbons behind the aircraft and lets them fade. trail_Feed turns the half-width
// to the aircraft's attitude, keeps it in half_width, then spawns one segment per wing tip, which
// reads it. Each new segment joins the newer edge of the one before, found through the aircraft's
// trail_left and trail_right links. From then on a segment lives by the think and draw routines
// stored in it, and its last fade clears the link before the object is discarded.
int32_t trail_VapourLevel = 0;

namespace {

// 16.0 in 16.16. With the ceiling of 31.0 and 0.75 lost per think, the brightest segment loses
// 15.0 in 20 thinks, is still kept at exactly 16.0, and goes on the 21st.
constexpr int32_t kVapourFloor = 0x100000;
constexpr int32_t kIntensityCeiling = 0x1F0000;
constexpr int32_t kFade = 0xC000;

// The trail numbers of the current class: half-width, left and right wing-tip mount parts.
struct TrailNumbers {
  int32_t half_width, left, right;
};
TrailNumbers numbers() {
  const int32_t* t = Plane.current_class.trail;
  return {t[0] ? t[0] : 0x400, t[1] ? t[1] : 61, t[2] ? t[2] : 72};
}

// Valid during one trail_Feed: the half-width vector along the aircraft's right axis.
_FIX_VECTOR half_width = {0, 0, 0};

// The draw template: four vertices and two faces, set up once.
struct DrawTemplate {
  _POLY_VERTEX vertices[4];  // old end 1, old end 2, new end 1, new end 2
  _TRI_FACE faces[2];
  DrawTemplate() : vertices{}, faces{} {
    // Both faces share the diagonal between vertices 1 and 2 and wind the same way. They point
    // into this object's own vertices, so a copy would still draw the original's.
    faces[0].vertex[0] = &vertices[3], faces[0].vertex[1] = &vertices[2], faces[0].vertex[2] = &vertices[1];
    faces[1].vertex[0] = &vertices[2], faces[1].vertex[1] = &vertices[0], faces[1].vertex[2] = &vertices[1];
  }
};
DrawTemplate ribbon;

_COMMON_DCB* segment_of(DCB* object) {
  if (!object || !object->pool || object->pool->element_size < static_cast<int32_t>(sizeof(_COMMON_DCB)))
    return nullptr;
  return static_cast<_COMMON_DCB*>(object);
}

_PLAYER_DCB* aircraft_of(DCB* object) {
  if (!object || !object->pool || object->pool->element_size < static_cast<int32_t>(sizeof(_PLAYER_DCB)))
    return nullptr;
  return static_cast<_PLAYER_DCB*>(object);
}

_FIX_VECTOR add(const _FIX_VECTOR& a, const _FIX_VECTOR& b) {
  return {fix_WrapAdd(a.x, b.x), fix_WrapAdd(a.y, b.y), fix_WrapAdd(a.z, b.z)};
}
_FIX_VECTOR sub(const _FIX_VECTOR& a, const _FIX_VECTOR& b) {
  return {fix_WrapSub(a.x, b.x), fix_WrapSub(a.y, b.y), fix_WrapSub(a.z, b.z)};
}

// The wing tip of a mount part: the part's pivot halved, turned by the attitude; the centre
// without a model or that part.
_FIX_VECTOR wing_tip(const DCB* aircraft, int32_t part) {
  _FIX_VECTOR offset = {0, 0, 0};
  if (aircraft->model) {
    dcb_SetPartContext(aircraft->model, 0);
    _FIX_VECTOR pivot;
    if (dcb_GetModelPartPivot(part, &pivot)) offset = {pivot.x >> 1, pivot.y >> 1, pivot.z >> 1};
  }
  _SINCOS_SET set;
  fix_SinCosSet(aircraft->attitude.yaw, aircraft->attitude.pitch, aircraft->attitude.roll, &set);
  fix_LoadRotation(&set);
  fix_RotateRollPitchYawC(&offset, &offset);
  return add(aircraft->position, offset);
}

}  // namespace

void trail_Feed(DCB* aircraft) {
  _PLAYER_DCB* a = aircraft_of(aircraft);
  // Returning here leaves the links alone, so if vapour comes back while the last segment still
  // fades, the next one joins it across the gap.
  if (!a || trail_VapourLevel < kVapourFloor) return;
  TrailNumbers n = numbers();
  _SINCOS_SET set;
  fix_SinCosSet(a->attitude.yaw, a->attitude.pitch, a->attitude.roll, &set);
  fix_LoadRotation(&set);
  _FIX_VECTOR w = {n.half_width, 0, 0};
  fix_RotateRollPitchYawC(&half_width, &w);
  // A failed spawn stores null, which breaks the trail: the next segment starts afresh.
  a->trail_right = trail_SpawnSegment(a, a->trail_right, n.right);
  a->trail_left = trail_SpawnSegment(a, a->trail_left, n.left);
}

DCB* trail_SpawnSegment(DCB* aircraft, DCB* previous, int32_t part) {
  if (!aircraft) return nullptr;
  _COMMON_DCB* s = segment_of(dcb_SpawnEffect(&aircraft->position, 0));
  if (!s) return nullptr;
  s->owner = aircraft;
  s->draw = trail_DrawSegment;
  s->think = trail_FadeSegment;
  s->second_step = nullptr;
  s->model = nullptr;
  s->intensity = trail_VapourLevel < kIntensityCeiling ? trail_VapourLevel : kIntensityCeiling;
  _FIX_VECTOR p = wing_tip(aircraft, part);
  s->corners[2] = sub(p, half_width);
  s->corners[3] = add(p, half_width);
  const _COMMON_DCB* before = segment_of(previous);
  // The link alone is not enough; only an object still run by the fade routine has edges to join.
  if (before && before->think == trail_FadeSegment) {
    s->corners[0] = before->corners[2];
    s->corners[1] = before->corners[3];
  } else {
    const _CLIENT_DCB* moving = dcb_Long(aircraft);
    // Without a segment to join, the old edge is where the tip was one displacement ago; an
    // aircraft record without displacement gives a segment of no length.
    _FIX_VECTOR last = moving ? sub(p, moving->displacement) : p;
    s->corners[0] = sub(last, half_width);
    s->corners[1] = add(last, half_width);
  }
  // The centre is the middle of the diagonal from corner 1 to corner 2. Halving the difference
  // instead of the sum keeps large coordinates from overflowing.
  const _FIX_VECTOR& o2 = s->corners[1];
  _FIX_VECTOR across = sub(s->corners[2], o2);
  s->position = {fix_WrapAdd(o2.x, across.x >> 1), fix_WrapAdd(o2.y, across.y >> 1), fix_WrapAdd(o2.z, across.z >> 1)};
  _FIX_VECTOR along = sub(s->corners[2], s->corners[0]);
  s->radius = fix_VecLengthFast(&along) >> 1;
  return s;
}

void trail_FadeSegment(DCB* segment) {
  _COMMON_DCB* s = segment_of(segment);
  if (!s) return;
  int32_t left = s->intensity - kFade;
  if (left >= kVapourFloor) {
    s->intensity = left;
    return;
  }
  // A link is cleared only if it still names this segment, since a newer one may have taken its
  // place.
  if (_PLAYER_DCB* a = aircraft_of(s->owner)) {
    if (a->trail_left == s) a->trail_left = nullptr;
    if (a->trail_right == s) a->trail_right = nullptr;
  }
  dcb_Discard(s);
}

void trail_DrawSegment(DCB* segment) {
  _COMMON_DCB* s = segment_of(segment);
  if (!s) return;
  // Widened to 64 bits so the sum cannot overflow. With radius 0x2000, a depth of 0xDFFE000
  // reaches the limit exactly and is skipped; one unit nearer is drawn.
  int64_t d = int64_t{s->view.z} + s->radius;
  if (d < 0x1000 || d >= 0xE000000) return;
  if (dcb_SphereOutcode(s->view.x, s->view.y, s->view.z, s->radius) != 0) return;
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  for (int32_t i = 0; i < 4; ++i) {
    _FIX_VECTOR relative = sub(s->corners[i], view_CameraPosition), view;
    fix_RotateYawPitchRollC(&view, &relative);
    _POLY_VERTEX& v = ribbon.vertices[i];
    v.view_x = view.x, v.view_y = view.y, v.depth = view.z;
    v.light = 0x100000;
    _FIX_SCREEN_POINT screen;
    fix_Project(&view, &screen);
    v.screen_x = screen.x, v.screen_y = screen.y;
  }
  // The whole part, 16 to 31, picks the tint: 0x190000 gives 0x19.
  int32_t colour = s->intensity >> 16;
  for (_TRI_FACE& face : ribbon.faces) {
    int32_t face_class = terrain_ClassifyTriangle(&face);
    if (face_class == TERRAIN_FACE_HIDDEN) continue;
    face.bytes[1] = static_cast<uint8_t>(face_class);
    // Back faces are drawn with the winding reversed, so the ribbon shows from both sides; the
    // flag returns to 0 after each face so later drawing does not inherit it.
    rast_ReversedWinding = face_class == TERRAIN_FACE_BACK ? 1 : 0;
    rast_ModeFlags = RAST_TINT;
    tri_DrawTriangle(&face, colour);
    rast_ReversedWinding = 0;
  }
}
