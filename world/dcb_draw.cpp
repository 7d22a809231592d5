// Object drawing: level of detail, the object matrix, vertex transform, polygon collection and the sorted list,
// point lights, the ground shadow and the sphere tests.
#include "world/dcb_draw.h"

#include <cstdio>
#include <vector>

#include "graphics/dlist.h"
#include "graphics/draw.h"
#include "graphics/hw3d.h"
#include "graphics/pal.h"
#include "graphics/rast.h"
#include "graphics/sky.h"
#include "graphics/terrain.h"
#include "graphics/tri.h"
#include "graphics/viewcam.h"
#include "shell/app_fatal.h"
#include "world/dcb_hooks.h"
#include "world/dcb_light.h"
#include "world/level.h"
#include "world/pib.h"

// Chooses the level of detail for the object's distance, transforms its parts into view space and
// collects their visible polygons in the shared list, which is then sorted and drawn far to near.
// Transforming writes positions into the mesh vertices, collecting stores pointers and face
// classes, and drawing reads both back, so the three steps must run in that order. The ground
// shadow replaces the transform with its own and reuses the other two. An animation routine may
// change the shared model parts, so their pose is saved and restored around a multi-part draw.
uint8_t dcb_Channels[DCB_CHANNELS];
double dcb_ModelScale = 1.0 / 65536.0;
uint32_t dcb_VerticesTransformed = 0;

namespace {

// The draw under way: set at the start of each draw, valid until it ends. Nothing here is re-entrant.
struct DrawState {
  DCB* object = nullptr;
  int32_t lod = 0;
  _PAK_PART_LIST* parts = nullptr;
  // View-space shift of the current part's origin from the object's; zero for the root.
  _FIX_VECTOR part_offset = {0, 0, 0};
  _ATTITUDE part_angles = {0, 0, 0};
  // Chosen once per object by transform_mesh, or set by the shadow; decides whether corner lights
  // come from lamps and normals or from depth.
  bool lit = true;
  double matrix[3][3] = {};  // column j: the view-space image of model axis j
};
DrawState draw;

// The saved pose of dcb_SaveParts, valid until dcb_RestoreParts.
struct SavedPart {
  int32_t yaw, pitch, roll;
  uint8_t flags;
};
// There is one slot, so a second save before a restore replaces the first.
struct SavedPose {
  _PAK_PART* first = nullptr;
  std::vector<SavedPart> parts;
};
SavedPose saved_pose;

// Turns three axis vectors in place. It replaces the globally loaded rotation, so code that later
// needs the camera rotation must load it again.
void turn(const _SINCOS_SET& set, bool object_to_world, _FIX_VECTOR rows[3]) {
  fix_LoadRotation(&set);
  for (int32_t i = 0; i < 3; ++i) {
    if (object_to_world)
      fix_RotateRollPitchYawC(&rows[i], &rows[i]);
    else
      fix_RotateYawPitchRollC(&rows[i], &rows[i]);
  }
}

// The object matrix of the current part angles: fixed-point rows turned, then doubles.
void build_matrix(const DCB* object, bool with_camera) {
  // Half scale is the norm: 0x8000 times dcb_ModelScale is 0.5, so a model coordinate of 0x10000
  // becomes 0x8000 in view space. A scale of 0x10000 gives the same result as no scaling.
  int32_t diagonal = (object->render_flags & DCB_RENDER_SCALED) ? object->scale >> 1 : 0x8000;
  _FIX_VECTOR rows[3] = {{diagonal, 0, 0}, {0, diagonal, 0}, {0, 0, diagonal}};
  _SINCOS_SET set;
  // A camera-facing object ignores its own attitude and the part angles; just the camera's roll is
  // undone.
  if ((object->render_flags & DCB_RENDER_FACE_CAMERA) && with_camera) {
    fix_SinCosSet(0, 0, fix_WrapNeg(view_CameraAngles.roll), &set);
    fix_LoadRotation(&set);
    for (_FIX_VECTOR& row : rows) fix_RotateRoll(&row, &row);
  } else {
    // The order matters: the part turns about its own origin first, then with the object, and last
    // into the camera's axes.
    const _ATTITUDE& p = draw.part_angles;
    if (p.yaw || p.pitch || p.roll) {
      fix_SinCosSet(p.yaw, p.pitch, p.roll, &set);
      turn(set, true, rows);
    }
    fix_SinCosSet(object->attitude.yaw, object->attitude.pitch, object->attitude.roll, &set);
    turn(set, true, rows);
    if (with_camera) turn(view_CameraMatrix.world_to_view, false, rows);
  }
  // Each turned row is the image of one model axis and becomes a column, which is the layout apply
  // multiplies by.
  for (int32_t j = 0; j < 3; ++j) {
    draw.matrix[0][j] = rows[j].x * dcb_ModelScale;
    draw.matrix[1][j] = rows[j].y * dcb_ModelScale;
    draw.matrix[2][j] = rows[j].z * dcb_ModelScale;
  }
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits are tested first
// because converting an out-of-range double to an integer is undefined.
int32_t rounded(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

void apply(const double m[3][3], int32_t x, int32_t y, int32_t z, _FIX_VECTOR* out) {
  out->x = rounded(m[0][0] * x + m[0][1] * y + m[0][2] * z);
  out->y = rounded(m[1][0] * x + m[1][1] * y + m[1][2] * z);
  out->z = rounded(m[2][0] * x + m[2][1] * y + m[2][2] * z);
}

void project_vertex(_POLY_VERTEX* v) {
  ++dcb_VerticesTransformed;
  // A vertex nearer than the near plane keeps its old screen position, so readers must test the
  // depth before using screen_x and screen_y.
  if (v->depth >= tri_NearPlane) tri_ProjectPoint(v->view_x, v->view_y, v->depth, &v->screen_x, &v->screen_y);
}

// Turns the mesh into view space at the object's view position plus the part offset.
void transform_mesh(_PAK_MESH* mesh) {
  const DCB* o = draw.object;
  // The object's origin decides for the whole object, so all its parts agree: a depth of 0x8000000
  // is still lit, 0x8000001 is depth-shaded.
  draw.lit = o->view.z <= 0x8000000;
  _FIX_VECTOR offset = {fix_WrapAdd(o->view.x, draw.part_offset.x), fix_WrapAdd(o->view.y, draw.part_offset.y),
                        fix_WrapAdd(o->view.z, draw.part_offset.z)};
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    _POLY_VERTEX* v = &mesh->vertices[i];
    _FIX_VECTOR p;
    apply(draw.matrix, v->model_x, v->model_y, v->model_z, &p);
    v->view_x = fix_WrapAdd(p.x, offset.x);
    v->view_y = fix_WrapAdd(p.y, offset.y);
    v->depth = fix_WrapAdd(p.z, offset.z);
    project_vertex(v);
    // Depth shading is final here; lit vertices get their light later, polygon by polygon, in
    // draw_polygon_list.
    if (!draw.lit) v->light = dcb_DepthShade(v->depth, sky_FogWord, hw3d_Active != 0);
  }
}

// Must follow transform_mesh, which sets draw.lit for this object. A model without a palette
// leaves the current one in place.
void make_palette_current(const _PAK_HEADER* model) {
  if (!model->palette) return;
  pal_MakePalrefCurrent(model->palette, draw.lit ? 1 : 2);
  if (hw3d_Active && hw3d_Descriptor.hw3d_SetPalettizedUpload) hw3d_Descriptor.hw3d_SetPalettizedUpload(1);
}

_TRI_FACE face_of(const _PAK_POLYGON* polygon) {
  _TRI_FACE face{};
  for (int32_t c = 0; c < 3; ++c) face.vertex[c] = polygon->vertices[c];
  return face;
}

constexpr uint8_t kBack = TERRAIN_FACE_BACK;

// Appends the visible polygons of the mesh to the polygon list; pairs take the next material
// for a back face unless summed keys are asked for.
void collect_polygons(_PAK_MESH* mesh, bool summed_only) {
  if (draw.lit) {
    // Normals cache their diffuse light, so values from an earlier draw or attitude must be
    // forgotten before the light is set up again.
    dcb_ClearNormals(mesh);
    dcb_PrepareLighting(&draw.object->attitude, &draw.object->position);
  }
  for (int32_t i = 0; i < mesh->polygon_count; ++i) {
    _PAK_POLYGON* polygon = &mesh->polygons[i];
    _TRI_FACE face = face_of(polygon);
    int32_t face_class = terrain_ClassifyTriangle(&face);
    if (face_class == TERRAIN_FACE_HIDDEN) continue;
    const _PAK_MESH_MATERIAL* m = polygon->material;
    bool back = face_class == kBack;
    if (back && !(m->flags & PAK_MAT_TWO_SIDED)) continue;
    // Kept in the polygon because the drawing pass picks the material and the winding from it
    // without classifying again.
    polygon->face_class = static_cast<uint8_t>(face_class);
    if (back && m->channel == PAK_CHANNEL_NEXT_MATERIAL) ++m;
    int64_t d0 = polygon->vertices[0]->depth, d1 = polygon->vertices[1]->depth, d2 = polygon->vertices[2]->depth;
    int64_t key;
    // The three kinds of key share one scale. Depths 0x1000, 0x2000 and 0x3000 give 0x30 by
    // nearest, 0x90 by farthest and 0x60 by sum. Shifting by 8 before adding keeps the result
    // within 32 bits.
    if (!summed_only && (m->flags & PAK_MAT_SORT_NEAREST)) {
      int64_t least = d0 < d1 ? (d0 < d2 ? d0 : d2) : (d1 < d2 ? d1 : d2);
      key = 3 * (least >> 8);
    } else if (!summed_only && (m->flags & PAK_MAT_SORT_FARTHEST)) {
      int64_t most = d0 > d1 ? (d0 > d2 ? d0 : d2) : (d1 > d2 ? d1 : d2);
      key = 3 * (most >> 8);
    } else {
      key = (d0 >> 8) + (d1 >> 8) + (d2 >> 8);
    }
    // The list holds pointers into the mesh, and its vertices are read again when the list is
    // drawn, so the mesh must not be transformed for something else before then.
    dlist_Append(&dlist_Polygons, polygon, static_cast<int32_t>(key));
  }
}

const _PAK_MESH_MATERIAL* select_material(const _PAK_POLYGON* polygon, bool back) {
  const _PAK_MESH_MATERIAL* m = polygon->material;
  // Tested before the channel is masked, since this value marks a front and back pair rather than
  // an entry in dcb_Channels.
  if (m->channel == PAK_CHANNEL_NEXT_MATERIAL) return back ? m + 1 : m;
  int32_t frames = m->frames ? m->frames : 1;
  // The mask wraps the channel value, which needs a power of two as the frame count: with 4
  // frames, value 5 gives 5 & 3 = 1, the second material. A count of 0 is taken as 1 and stays on
  // the first.
  return m + (dcb_Channels[m->channel & (DCB_CHANNELS - 1)] & (frames - 1));
}

_HW3D_TEXTURE* texture_of(const _PAK_MESH_MATERIAL* m) {
  _PAK_MATERIAL* record = m->texture;
  if (!record) return nullptr;
  _HW3D_TEXTURE& t = record->texture;
  // Refreshed at each use, so a change of current_pixels shows at the next polygon; the record's
  // own pixels serve when none are set. The result points into the record and is not the caller's
  // to free.
  t.texels = record->current_pixels ? record->current_pixels : record->pixels;
  t.log2_width = m->log_width;
  t.log2_height = m->log_height;
  return &t;
}

// Draws the polygon list sorted, largest key first, and empties it.
void draw_polygon_list(bool no_ambient) {
  if (dcb_Hooks.cursor_update) dcb_Hooks.cursor_update();
  int32_t ambient = dcb_AmbientLight;
  // Corner lights are computed inside the loop below, so clearing the global for its duration is
  // enough; the saved value goes back at the end.
  if (no_ambient) dcb_AmbientLight = 0;
  dlist_SortFaceList();
  for (int32_t i = 0; i < dlist_Polygons.count; ++i) {
    auto* polygon = static_cast<_PAK_POLYGON*>(dlist_Polygons.entries[i].pointer);
    bool back = polygon->face_class == kBack;
    const _PAK_MESH_MATERIAL* m = select_material(polygon, back);
    // Polygons share vertices, but light depends on the material, normal and side. It is therefore
    // written just before each polygon is drawn, and the next polygon may overwrite it.
    if (draw.lit)
      for (int32_t c = 0; c < 3; ++c) polygon->vertices[c]->light = dcb_CornerLight(m, polygon->normals[c], back);
    rast_ReversedWinding = back ? 1 : 0;
    rast_ModeFlags = m->flags;
    _TRI_FACE face = face_of(polygon);
    if (m->flags & PAK_MAT_TEXTURED) {
      rast_TextureLog2Width = m->log_width;
      rast_TextureLog2Height = m->log_height;
      tri_CurrentTexture = texture_of(m);
      face.texture = tri_CurrentTexture;
      // A textured material without a texture record draws nothing.
      if (tri_CurrentTexture) tri_DrawTriangle(&face, -1);
    } else {
      tri_DrawTriangle(&face, static_cast<int32_t>(m->colour));
    }
    rast_ReversedWinding = 0;
  }
  dlist_Reset(&dlist_Polygons);
  dcb_AmbientLight = ambient;
}

// Does no clipping: x and y must already lie inside the view. A view without pixel memory is
// skipped, and two-byte pixels are stored low byte first.
void put_pixel(int32_t x, int32_t y, uint32_t value) {
  const _SCREEN_VIEW& view = draw_CurrentView;
  if (!view.pixels) return;
  uint8_t* p = view.pixels + static_cast<int64_t>(y) * view.pitch + static_cast<int64_t>(x) * view.bytes;
  if (view.bytes == 1) {
    *p = static_cast<uint8_t>(value);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
  }
}

// Every vertex in front of the near plane and inside the clip window becomes one pixel.
void draw_vertex_lights(const _PAK_MESH* mesh, uint8_t index) {
  const PALREF* palette = pal_PalrefList.current;
  int32_t slot = 31;
  uint32_t value = index;
  if (hw3d_Active) {
    // The plug-in draws points by colour slot, so slot 31 is redefined with the palette's tinted
    // colour; without a palette an existing slot is used.
    if (palette)
      draw_DefineColour(31, palette->tinted[index * 3], palette->tinted[index * 3 + 1], palette->tinted[index * 3 + 2]);
    else
      slot = gfx_Context.colour_codes[0] & (GFX_COLOUR_SLOTS - 1);
  } else if (draw_CurrentView.bytes != 1) {
    // 16-bit targets take the master table's pixel; 8-bit ones the palette index itself.
    value = palette && palette->master ? palette->master[index] & 0xFFFF : gfx_Context.colours[31].pixel;
  }
  const _SCREEN_VIEW& view = draw_CurrentView;
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    const _POLY_VERTEX& v = mesh->vertices[i];
    if (v.depth < tri_NearPlane) continue;
    // Screen positions carry 7 fraction bits, so 1300 is pixel 10. The right and bottom clip edges
    // are exclusive.
    int32_t x = v.screen_x >> 7, y = v.screen_y >> 7;
    if (x < view.clip_x0 || x >= view.clip_x1 || y < view.clip_y0 || y >= view.clip_y1) continue;
    if (hw3d_Active)
      draw_Point(x, y, slot);
    else
      put_pixel(x, y, value);
  }
}

void part_lights(const _PAK_PART& part) {
  if (!(part.flags & PAK_PART_POINT_LIGHTS)) return;
  if ((part.flags & PAK_PART_LIGHTS_AT_NIGHT) && !level_Night) return;
  // After loading, red holds the index of the palette colour nearest to the light's colour, not a
  // red level.
  draw_vertex_lights(part.mesh, part.red);
}

bool collected(uint8_t flags) {
  if (flags & (PAK_PART_HIDDEN | PAK_PART_NO_POLYGONS)) return false;
  return !(flags & PAK_PART_NOT_AT_NOON) || level_TimeOfDay != 0;
}

void draw_single(DCB* o) {
  _PAK_PART& part = draw.parts->parts[0];
  if (!dcb_SphereVisible(&o->view, part.mesh->radius, o->render_flags & DCB_RENDER_NO_CULL)) return;
  for (uint8_t& c : dcb_Channels) c = 0;
  dcb_Channels[0] = o->anim_frame;
  dlist_Reset(&dlist_Polygons);
  // A single part takes no pose of its own: its stored angles are not applied and the object's
  // animate routine is not called.
  draw.part_offset = {0, 0, 0};
  draw.part_angles = {0, 0, 0};
  rast_TextureReduce = part.texture_shift;
  build_matrix(o, true);
  transform_mesh(part.mesh);
  make_palette_current(o->model);
  collect_polygons(part.mesh, false);
  draw_polygon_list(part.flags & PAK_PART_NO_AMBIENT);
  part_lights(part);
}

void draw_multi(DCB* o) {
  _PAK_PART* parts = draw.parts->parts;
  uint32_t count = draw.parts->part_count;
  _PAK_MESH* root_mesh = parts[0].mesh;
  // One test stands for the whole assembly, so the root's radius has to enclose the sub-parts too.
  if (!dcb_SphereVisible(&o->view, root_mesh->radius, o->render_flags & DCB_RENDER_NO_CULL)) return;
  for (uint8_t& c : dcb_Channels) c = 0;
  dlist_Reset(&dlist_Polygons);
  // Sub-parts without a pivot fall back on the root's first point, so there must be one. Leaving
  // before the pose is saved means nothing needs restoring.
  if (root_mesh->point_count <= 0) return;
  bool posed = false;
  // The routine writes angles and flags into parts that belong to the model, which other objects
  // may share. Flags are read after it has run, so it can hide or show parts for this draw.
  if (o->animate) {
    dcb_SaveParts(parts, count);
    posed = true;
    dcb_SetPartContext(o->model, draw.lod);
    o->animate(o);
  }
  _PAK_PART& root = parts[0];
  rast_TextureReduce = root.texture_shift;
  dcb_Channels[0] = (root.flags & PAK_PART_NO_FRAME) ? 0 : o->anim_frame;
  draw.part_offset = {0, 0, 0};
  draw.part_angles = {0, 0, 0};
  build_matrix(o, true);
  transform_mesh(root_mesh);
  make_palette_current(o->model);
  // A hidden root is still transformed, because its matrix places the sub-parts.
  if (collected(root.flags)) collect_polygons(root_mesh, false);
  // build_matrix overwrites draw.matrix for each sub-part, while pivots are given in the root's
  // axes, so the root's matrix is copied first.
  double root_matrix[3][3];
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) root_matrix[r][c] = draw.matrix[r][c];
  for (uint32_t i = 1; i < count; ++i) {
    _PAK_PART& part = parts[i];
    if (part.flags & PAK_PART_HIDDEN) continue;
    dcb_Channels[0] = (part.flags & PAK_PART_NO_FRAME) ? 0 : o->anim_frame;
    draw.part_angles = {part.yaw, part.pitch, part.roll};
    const _PAK_POINT* pivot = part.pivot ? part.pivot : &root_mesh->points[0];
    // The sub-part's origin lands on the pivot. For an unturned, unscaled object seen straight
    // ahead, a pivot x of 0x30000 shifts the part by about 0x18000.
    apply(root_matrix, pivot->x, pivot->y, pivot->z, &draw.part_offset);
    build_matrix(o, true);
    rast_TextureReduce = part.texture_shift;
    transform_mesh(part.mesh);
    if (collected(part.flags)) collect_polygons(part.mesh, false);
  }
  // Drawn once after all parts are collected, so polygons of different parts sort against each
  // other. The root's flag settles the ambient light for the whole object.
  draw_polygon_list(root.flags & PAK_PART_NO_AMBIENT);
  // Sub-parts skipped above were not transformed: their vertices hold no position this frame.
  for (uint32_t i = 0; i < count; ++i)
    if (i == 0 || !(parts[i].flags & PAK_PART_HIDDEN)) part_lights(parts[i]);
  draw.part_offset = {0, 0, 0};
  draw.part_angles = {0, 0, 0};
  // Comes last because the point lights above still read the posed flags.
  if (posed) dcb_RestoreParts();
}

}  // namespace

// The object's view position must be current before the call; it is used here for culling and
// placement, not computed.
void dcb_Draw(DCB* o) {
  if (!o || !o->model || !o->model->lods || o->model->lod_count == 0) return;
  _PAK_HEADER* model = o->model;
  uint32_t distance = view_DistanceToCamera(o);
  // Written even when nothing is drawn afterwards; a name longer than the buffer is cut off.
  std::snprintf(app_String, sizeof app_String, "%s", model->name);
  int32_t lod = -1;
  for (uint32_t l = 0; l < model->lod_count; ++l) {
    // The first level that reaches far enough wins, so levels are expected with rising distances.
    // With limits 0x400000 and 0x800000, distance 0x400000 takes level 0, 0x400001 takes level 1,
    // and 0x800001 draws nothing.
    if (model->lods[l].distance >= distance) {
      lod = static_cast<int32_t>(l);
      break;
    }
  }
  if (lod < 0) return;
  if (o->render_flags & DCB_RENDER_HIDDEN) return;
  draw.object = o;
  draw.lod = lod;
  draw.parts = model->lods[lod].parts;
  dcb_SetPartContext(model, lod);
  tri_SetNearPlane(view_NearPlane);
  if (draw.parts->part_count <= 1)
    draw_single(o);
  else
    draw_multi(o);
  // Building the object matrix loaded other rotations; callers get the camera's back, even if the
  // object was culled.
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  rast_TextureReduce = 0;
  draw.object = nullptr;
}

void dcb_DrawShadow(DCB* o) {
  if (!o || !o->model || !o->model->lods || o->model->lod_count == 0) return;
  if (o->render_flags & DCB_RENDER_HIDDEN) return;
  // Just the first part of the last level casts the shadow; sub-parts and the object's scale play
  // no role.
  _PAK_PART_LIST* list = o->model->lods[o->model->lod_count - 1].parts;
  _PAK_MESH* mesh = list->parts[0].mesh;
  draw.object = o;
  draw.parts = list;
  draw.part_angles = {0, 0, 0};
  // transform_mesh, which normally decides this, is not called here, so the value left by the
  // previous draw has to be replaced.
  draw.lit = true;
  tri_SetNearPlane(view_NearPlane);
  // The attitude only, scale one half, no camera.
  _FIX_VECTOR rows[3] = {{0x8000, 0, 0}, {0, 0x8000, 0}, {0, 0, 0x8000}};
  _SINCOS_SET set;
  fix_SinCosSet(o->attitude.yaw, o->attitude.pitch, o->attitude.roll, &set);
  turn(set, true, rows);
  double m[3][3];
  for (int32_t j = 0; j < 3; ++j) {
    m[0][j] = rows[j].x * dcb_ModelScale;
    m[1][j] = rows[j].y * dcb_ModelScale;
    m[2][j] = rows[j].z * dcb_ModelScale;
  }
  // turn left the attitude loaded, and the loop needs the camera rotation for each vertex.
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    _POLY_VERTEX* v = &mesh->vertices[i];
    _FIX_VECTOR p;
    apply(m, v->model_x, v->model_y, v->model_z, &p);
    // The turned height is dropped and replaced by the terrain height at the vertex's own x and z,
    // so the shadow follows slopes rather than lying flat.
    _FIX_VECTOR world = {fix_WrapAdd(p.x, o->position.x), 0, fix_WrapAdd(p.z, o->position.z)};
    world.y = terrain_Height(&world);
    _FIX_VECTOR relative, view;
    fix_VecWrapSub(&world, &view_CameraPosition, &relative);
    fix_RotateYawPitchRollC(&view, &relative);
    v->view_x = view.x;
    v->view_y = view.y;
    v->depth = view.z;
    project_vertex(v);
  }
  dlist_Reset(&dlist_Polygons);
  collect_polygons(mesh, true);
  draw_polygon_list(false);
  fix_LoadRotation(&view_CameraMatrix.world_to_view);
  draw.object = nullptr;
}

void dcb_SaveParts(_PAK_PART* first, uint32_t count) {
  saved_pose.first = first;
  // A null list saves nothing, whatever the count.
  saved_pose.parts.resize(first ? count : 0);
  for (uint32_t i = 0; i < saved_pose.parts.size(); ++i)
    saved_pose.parts[i] = {first[i].yaw, first[i].pitch, first[i].roll, first[i].flags};
}

void dcb_RestoreParts() {
  for (uint32_t i = 0; i < saved_pose.parts.size(); ++i) {
    _PAK_PART& p = saved_pose.first[i];
    const SavedPart& s = saved_pose.parts[i];
    p.yaw = s.yaw, p.pitch = s.pitch, p.roll = s.roll, p.flags = s.flags;
  }
  // Emptying the save makes a second restore harmless to a pose changed since.
  saved_pose.parts.clear();
  saved_pose.first = nullptr;
}

bool dcb_SphereVisible(const _FIX_VECTOR* centre, int32_t radius, bool no_cull) {
  // Computed in 64 bits so that a large depth plus radius cannot wrap. At depth -0x1000, radius
  // 0x2000 just passes with 0x1000, while 0x1FFF fails. These depth limits hold even with no_cull,
  // which skips the side planes alone.
  int64_t near_side = int64_t{centre->z} + radius;
  if (near_side < 0x1000 || near_side >= 0xE000000) return false;
  return no_cull || dcb_SphereOutcode(centre->x, centre->y, centre->z, radius) == 0;
}

int32_t dcb_SphereOutcode(int32_t x, int32_t y, int32_t z, int32_t radius) {
  // The radius is widened by an eighth as a margin. With x 120 and z 100, radius 8 becomes 9 and
  // 111 > 100 is outside; radius 24 becomes 27 and 93 is inside.
  int64_t r1 = (int64_t{radius} * 9) >> 3;
  if (x >= 0 && x - r1 > z) return 0x01;
  if (x < 0 && -(x + r1) > z) return 0x02;
  // The view is lower than it is wide, so height and radius are stretched by 5/4 and compared with
  // the same depth: y 100 and radius 8 give 125 - 11 = 114, outside at z 100. Sides are tested
  // first, so a sphere beyond a corner reports just left or right.
  int64_t y1 = (int64_t{y} * 5) >> 2, r2 = (r1 * 5) >> 2;
  if (y1 >= 0 && y1 - r2 > z) return 0x04;
  if (y1 < 0 && -(y1 + r2) > z) return 0x08;
  return 0;
}
