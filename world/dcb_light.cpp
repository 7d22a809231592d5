// Object lighting: light and eye directions in object space, diffuse and specular corner light, depth shading.
#include "world/dcb_light.h"

#include "graphics/viewcam.h"

// Written by the cockpit eye point every tick of a cockpit view; the defaults hold elsewhere.
int32_t dcb_LightFloor = 0x60;
int32_t dcb_LightCeiling = 0x78;
int32_t dcb_LightFloorOutside = 0x60;
int32_t dcb_AmbientLight = 0;
// Set at mission start from the sun, or by the loadout view.
_FIX_VECTOR dcb_LightVector = {0, 0x8000, 0};

namespace {

// Valid for the object being drawn: the light and the eye direction in its object space.
struct ObjectLight {
  _FIX_VECTOR light;
  _FIX_VECTOR eye;
};
ObjectLight object_light;

// A unit vector halved, or (0, 0, 0) for a zero vector.
_FIX_VECTOR halved_unit(_FIX_VECTOR v) {
  // Bring large positions into range before normalising.
  while (v.x > 0x3FFFFFFF || v.x < -0x3FFFFFFF || v.y > 0x3FFFFFFF || v.y < -0x3FFFFFFF || v.z > 0x3FFFFFFF ||
         v.z < -0x3FFFFFFF)
    v = {v.x >> 1, v.y >> 1, v.z >> 1};
  fix_VecNormalize(&v);
  return {v.x >> 1, v.y >> 1, v.z >> 1};
}

// Products shifted right by 14 before the sum.
int32_t dot14(const _FIX_VECTOR& a, const _PAK_NORMAL& n) {
  int64_t s = (int64_t{a.x} * n.x >> 14) + (int64_t{a.y} * n.y >> 14) + (int64_t{a.z} * n.z >> 14);
  return static_cast<int32_t>(s);
}

uint8_t byte_of(int64_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

}  // namespace

void dcb_SetLightFromSun(const _FIX_VECTOR* sun_position) {
  if (sun_position) dcb_LightVector = halved_unit(*sun_position);
}

void dcb_SetLightVector(int32_t x, int32_t y, int32_t z) { dcb_LightVector = halved_unit({x, y, z}); }

void dcb_PrepareLighting(const _ATTITUDE* attitude, const _FIX_VECTOR* object_position) {
  _SINCOS_SET set;
  fix_SinCosSet(fix_WrapNeg(attitude->yaw), fix_WrapNeg(attitude->pitch), fix_WrapNeg(attitude->roll), &set);
  fix_LoadRotation(&set);
  fix_RotateYawPitchRollC(&object_light.light, &dcb_LightVector);
  _FIX_VECTOR to_eye;
  fix_VecWrapSub(&view_CameraPosition, object_position, &to_eye);
  to_eye = halved_unit(to_eye);
  fix_RotateYawPitchRollC(&object_light.eye, &to_eye);
}

void dcb_ClearNormals(_PAK_MESH* mesh) {
  for (int32_t i = 0; i < mesh->normal_count; ++i) {
    mesh->normals[i].diffuse = 0;
    mesh->normals[i].specular[0] = mesh->normals[i].specular[1] = mesh->normals[i].specular[2] = 0;
  }
}

uint32_t dcb_CornerLight(const _PAK_MESH_MATERIAL* m, _PAK_NORMAL* n, bool back) {
  int64_t light;
  if (m->light) {
    light = int64_t{m->light} << 13;
    if (!(m->flags & PAK_MAT_REMAP2)) light += dcb_AmbientLight;
  } else {
    if (!n->diffuse) {
      int32_t d = dot14(object_light.light, *n) >> 9;
      if (back) d = -d;
      if (d < 0) d = 0;
      d += dcb_LightFloor;
      if (d > dcb_LightCeiling) d = dcb_LightCeiling;
      n->diffuse = byte_of(d < 0 ? 0 : d);
    }
    int64_t specular = 0;
    if (m->specular_shift || m->specular_power) {
      if (!n->specular[0]) {
        int32_t s = dot14(object_light.eye, *n);
        if (back) s = -s;
        if (s < 0) s = 0;
        // Each byte saturates: a head-on highlight stays at its brightest.
        n->specular[0] = static_cast<uint8_t>(byte_of(s >> 9) | 1);
        int64_t t = int64_t{s >> 8} * (s >> 8);
        n->specular[1] = byte_of(t >> 9);
        int64_t t8 = t >> 8;
        n->specular[2] = byte_of((t8 * t8) >> 9);
      }
      const uint8_t bytes[4] = {n->diffuse, n->specular[0], n->specular[1], n->specular[2]};
      specular = (int64_t{bytes[m->specular_power & 3]} << (m->specular_shift & 31)) >> 8;
    }
    light = (int64_t{n->diffuse} + specular) * 0x2000 + dcb_AmbientLight;
  }
  if (light < 0x10000) light = 0x10000;
  if (light > 0x1F0000) light = 0x1F0000;
  return static_cast<uint32_t>(light) & ~0x1FFu;
}

uint32_t dcb_DepthShade(int32_t depth, int32_t haze, bool hardware) {
  if (depth < 0x8000000) return 0x108000;
  int64_t value = int64_t{static_cast<uint32_t>(depth - 0x8000000) >> 6} + haze + 0x100000;
  if (value < 0x108000) value = 0x108000;
  if (value > 0x1F0000) value = 0x1F0000;
  if (hardware) value = ((value - 0x108000) >> 12) + 0x108000;
  return static_cast<uint32_t>(value);
}
