// The pak model writer: meshes, parts, levels of detail and embedded pictures into the model file's byte layout.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Coordinates are the file's: model units (1/8192 foot), z up.
using PAKW_XYZ = std::array<int32_t, 3>;

struct PAKW_MATERIAL {
  std::string name;     // picture name of a textured material (at most 12 characters)
  uint32_t colour = 0;  // red, green, blue in the low three bytes
  uint16_t flags = 0;
  uint8_t light = 0;
  uint8_t frames = 0;
  uint8_t channel = 0;
  uint8_t specular_shift = 0, specular_power = 0;
};

struct PAKW_VERTEX {
  PAKW_XYZ position;
  int32_t u = 0, v = 0;
};

struct PAKW_POLYGON {
  uint32_t material;
  std::array<uint32_t, 3> vertices;
  std::array<uint32_t, 3> normals;
};

struct PAKW_MESH {
  int32_t radius = 0;  // world units
  std::vector<PAKW_MATERIAL> materials;
  std::vector<PAKW_VERTEX> vertices;
  std::vector<PAKW_POLYGON> polygons;
  std::vector<PAKW_XYZ> normals;  // 16.16 unit vectors
  std::vector<PAKW_XYZ> points;
};

struct PAKW_PART {
  uint32_t mesh = 0;  // index into the model's meshes
  int32_t yaw = 0, pitch = 0, roll = 0;
  uint8_t flags = 0;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t texture_shift = 0;
};

struct PAKW_LOD {
  uint32_t distance = 0xFFFFFFFF;  // model units (half world units)
  std::vector<PAKW_PART> parts;
};

struct PAKW_PICTURE {
  std::string name;  // at most 11 characters
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width x height indices
  std::vector<uint8_t> palette;  // empty, or 768 bytes of red, green, blue
  uint8_t grey_flags = 0;        // 0x80 grey-level picture
  uint8_t keep_flags = 0;        // 0x04 keep full size, 0x80 convert through remap kind 2
};

struct PAKW_MODEL {
  std::string name;
  uint32_t version = 0x2001;
  uint32_t size = 0;         // model units
  uint32_t base_height = 0;  // model units
  uint16_t animation_type = 0;
  std::vector<PAKW_MESH> meshes;
  std::vector<PAKW_LOD> lods;
  std::vector<PAKW_PICTURE> pictures;
};

// Where the builder put things, for tests that damage a file on purpose.
struct PAKW_LAYOUT {
  std::vector<uint32_t> part_lists;  // per level of detail
  std::vector<uint32_t> meshes;      // per mesh
  std::vector<uint32_t> polygons;    // per mesh: its polygon array
  uint32_t pictures = 0;             // the embedded-picture block
};

std::vector<uint8_t> pakw_Build(const PAKW_MODEL& model, PAKW_LAYOUT* layout = nullptr);

// Shapes. A hexahedron from its eight corners: 0-3 the face at low x (counter-clockwise
// seen from outside) ... given as a box's corners in the order (x0,y0,z0), (x1,y0,z0),
// (x1,y1,z0), (x0,y1,z0), then the same four at the top. Adds 12 outward triangles with
// flat normals using material.
void pakw_AddHexahedron(PAKW_MESH* mesh, const std::array<PAKW_XYZ, 8>& corners, uint32_t material);
void pakw_AddBox(PAKW_MESH* mesh, PAKW_XYZ low, PAKW_XYZ high, uint32_t material);
// Sets the mesh's radius (world units) from its vertices; answers it in model units.
uint32_t pakw_FitRadius(PAKW_MESH* mesh);
// A model of one mesh and one part in one level of detail.
PAKW_MODEL pakw_SingleMesh(const std::string& name, PAKW_MESH mesh);
// Run-length code of picture rows.
std::vector<uint8_t> pakw_EncodeRle(const std::vector<uint8_t>& pixels);
// An 8-bit PCX picture with its 256-colour palette (768 bytes of red, green, blue).
std::vector<uint8_t> pakw_BuildPcx(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette);
