// Test support of object drawing and effects: models written with the pak writer and loaded, a
// camera at the origin looking along +z, distinct palette colours and a recording of the
// polygons, textures, points and sprites that reach the plug-in's slots.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/draw_view.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/file.h"
#include "shell/session_flags.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"
#include "world/dcb.h"
#include "world/dcb_draw.h"
#include "world/level.h"

// One triangle that reached the plug-in.
struct RecordedPolygon {
  _POLY_VERTEX v[3];
  uint32_t colour;  // as the plug-in takes it: the material's colour turned right by 8 bits
  uint32_t flags;
  bool textured;
  bool reversed;
};
inline std::vector<RecordedPolygon> recorded;
inline int32_t recorded_points = 0;
inline std::vector<std::vector<uint8_t>> recorded_sprites;

inline void record_colour(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, uint32_t colour,
                          uint32_t flags, int32_t) {
  recorded.push_back({{*a, *b, *c}, colour, flags, false, rast_ReversedWinding != 0});
}
inline void record_textured(const _POLY_VERTEX* a, const _POLY_VERTEX* b, const _POLY_VERTEX* c, _HW3D_TEXTURE*,
                            uint32_t flags, uint32_t) {
  recorded.push_back({{*a, *b, *c}, 0, flags, true, rast_ReversedWinding != 0});
}
inline void record_line(const _POLY_VERTEX*, const _POLY_VERTEX*, uint32_t, uint32_t) { ++recorded_points; }
inline int32_t record_sprites(const void* records, int32_t count, int32_t stride) {
  const uint8_t* p = static_cast<const uint8_t*>(records);
  for (int32_t i = 0; i < count; ++i)
    recorded_sprites.emplace_back(p + i * static_cast<ptrdiff_t>(stride), p + (i + 1) * static_cast<ptrdiff_t>(stride));
  return 0;
}
inline int32_t no_palettized(int32_t flag) { return flag; }

// Palette entries 1 to 15 are distinct colours: entry i is (16 i, 255 - 16 i, 8 i).
inline PAKW_MATERIAL colour_entry(int32_t i) {
  PAKW_MATERIAL m;
  m.colour =
      static_cast<uint32_t>(16 * i) | static_cast<uint32_t>(255 - 16 * i) << 8 | static_cast<uint32_t>(8 * i) << 16;
  m.light = 0x80;  // fixed light: 16.0, drawn as stored
  return m;
}

class ObjectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    pak_FlushCache();
    pak_ClearMaterials();
    session_HasLocalPlayer = 1;
    std::memset(pal_CurrentPalette, 0, sizeof pal_CurrentPalette);
    for (int32_t i = 1; i < 16; ++i) {
      pal_CurrentPalette[i * 3] = static_cast<uint8_t>(16 * i);
      pal_CurrentPalette[i * 3 + 1] = static_cast<uint8_t>(255 - 16 * i);
      pal_CurrentPalette[i * 3 + 2] = static_cast<uint8_t>(8 * i);
    }
    pal_SelectMatchMode(0);
    pal_PalrefList.current = nullptr;
    view_CameraPosition = {0, 0, 0};
    view_CameraAngles = {0, 0, 0};
    view_RebuildCameraMatrix();
    view_NearPlane = 0x1000;
    level_SetNight(0);
    level_SetTimeOfDay(0);
    view_.resize(640 * 480 * 2);
    draw_InitView(&screen_, view_.data(), 640, 480, 2);
    draw_SetCurrentView(&screen_);
    saved_ = hw3d_Descriptor;
    recorded.clear();
    recorded_points = 0;
    recorded_sprites.clear();
  }
  void TearDown() override {
    hw3d_Descriptor = saved_;
    hw3d_Active = 0;
    pak_FlushCache();
  }
  // The plug-in path with recording slots.
  void hardware() {
    hw3d_Descriptor.hw3d_DrawColourPolygon = record_colour;
    hw3d_Descriptor.hw3d_DrawTexturedPolygon = record_textured;
    hw3d_Descriptor.hw3d_DrawLine = record_line;
    hw3d_Descriptor.hw3d_DrawSprites = record_sprites;
    hw3d_Descriptor.hw3d_SetPalettizedUpload = no_palettized;
    hw3d_Active = 1;
    screen_.hardware = 1;
    draw_SetCurrentView(&screen_);
  }
  _PAK_HEADER* load(const std::string& name, const PAKW_MODEL& model) {
    testkit_WriteFile(name, pakw_Build(model));
    return pak_LoadFile(name.c_str(), nullptr, nullptr);
  }
  // An object of the model at a world position, its view position set.
  DCB* place(_PAK_HEADER* model, _FIX_VECTOR position, _ATTITUDE attitude = {0, 0, 0}) {
    object_ = DCB{};
    object_.model = model;
    object_.position = position;
    object_.attitude = attitude;
    object_.draw = dcb_Draw;
    dcb_ToViewSpace(&object_);
    return &object_;
  }
  TestFolder folder_;
  DCB object_{};
  std::vector<uint8_t> view_;
  _SCREEN_VIEW screen_{};
  _HW3D_DESCRIPTOR saved_{};
};

// A box of the given material from low to high (model units) as one mesh.
inline PAKW_MESH box_mesh(std::vector<PAKW_MATERIAL> materials, PAKW_XYZ low, PAKW_XYZ high, uint32_t material = 0) {
  PAKW_MESH mesh;
  mesh.materials = std::move(materials);
  pakw_AddBox(&mesh, low, high, material);
  pakw_FitRadius(&mesh);
  return mesh;
}

// The palette index of a recorded colour (the material's index rides in the top byte).
inline int32_t index_of(const RecordedPolygon& p) { return static_cast<int32_t>(p.colour >> 24); }
