// Polygon vertices, near- and far-plane clipping, careful near subdivision and triangle dispatch.
#pragma once
#include <cstdint>

// The vertex shared by models, terrain, the clipper, the rasteriser and the plug-in.
struct _POLY_VERTEX {
  int32_t model_x, model_y, model_z;  // model space (not read here)
  int32_t view_x;                     // view space, 1/4096 ft, positive to the right
  int32_t view_y;                     // view space, 1/4096 ft, positive up
  int32_t depth;                      // along the view axis, 1/4096 ft
  int32_t screen_x;                   // 1/128 pixel from the left edge
  int32_t screen_y;                   // 1/128 pixel from the top edge, down positive
  int32_t u;                          // texture column, 0x10000 = one texture width, repeating
  int32_t v;                          // texture row, 0x10000 = one texture height
  uint32_t light;                     // shade in 16.16 (16.0 = as stored); low byte = alpha for the plug-in
};

struct _HW3D_TEXTURE;

// A face record as the entry points read it: vertex pointers from the third word.
struct _TRI_FACE {
  uint8_t bytes[4];         // caller's; terrain: bytes[3] = palette index of the average colour
  _HW3D_TEXTURE* texture;   // terrain: the tile texture
  _POLY_VERTEX* vertex[3];  // a, b, c
  int32_t uv[6];            // terrain: u and v of a, of b, of c
};

// The near-plane depth in 1/4096 ft; every viewport change resets it to 0x1000.
extern int32_t tri_NearPlane;
// Sets the near-plane depth (the viewport module resets it through this).
void tri_SetNearPlane(int32_t depth);
// Depth from which terrain textures give way to their average colour.
extern int32_t tri_TextureDistance;
// The texture record of the face being drawn (its texels are the software path's texture).
extern _HW3D_TEXTURE* tri_CurrentTexture;

constexpr int32_t TRI_FAR_PLANE = 0xC800000;      // 51200 ft
constexpr int32_t TRI_CAREFUL_DEPTH = 0x1380000;  // 4992 ft
constexpr int32_t TRI_TERRAIN_NEAR = 0x10000;     // 16 ft

// Sets the processor's rounding to nearest with exceptions masked and the two constants.
void tri_InitFpuConstants();
// The constants 1/65536 and 1/128 of the renderer's floating-point code.
double tri_Inverse65536();
double tri_Inverse128();

// Projects a view-space point (depth raised to the near plane) to screen x and y in 1/128 pixel.
void tri_ProjectPoint(int32_t x, int32_t y, int32_t depth, int32_t* screen_x, int32_t* screen_y);

// General entry: colour -1 draws the texture, else the colour overrides it.
void tri_DrawTriangle(_TRI_FACE* face, int32_t colour);
// Terrain entries: texture coordinates from the face; the Lod form also tests the texture
// distance and clips at the far plane.
void tri_DrawTexTriangleLod(_TRI_FACE* face, int32_t colour);
void tri_DrawTexTriangle(_TRI_FACE* face, int32_t colour);

// 0 nothing cut, 1 wholly beyond the plane (dropped), 2 cut and the pieces drawn.
int32_t tri_ClipNear(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c);
int32_t tri_ClipFar(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c);
// The careful software path for triangles near the eye: halves each edge whose ends' depths
// disagree until every piece's agree; faces that share an edge halve it alike.
void tri_DrawNearTriangle(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c);
// Terrain: the average colour in place of the texture from the texture distance on.
void tri_ApplyTextureLod(_POLY_VERTEX* a, _TRI_FACE* face);
// Classifies the shading and rasterises.
void tri_ShadeTriangle(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c);
// Hands the triangle to the software rasteriser or to the plug-in.
void tri_Rasterise(_POLY_VERTEX* a, _POLY_VERTEX* b, _POLY_VERTEX* c);
