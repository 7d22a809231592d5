// Pak model loading: the file is checked whole, then built into one block of native records with the engine's axes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/hw3d.h"
#include "graphics/img.h"
#include "graphics/pal.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/app_state.h"
#include "shell/appstr.h"
#include "shell/bytes.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/print.h"
#include "shell/session_flags.h"
#include "world/pak.h"
#include "world/pib.h"

namespace {

// Byte sizes of the records as stored in the file. The native structs hold pointers and have their
// own sizes, so sizeof cannot stand in for these.
constexpr uint32_t HEADER_SIZE = 72;
constexpr uint32_t LOD_SIZE = 8;
constexpr uint32_t LIST_HEAD_SIZE = 12;
constexpr uint32_t PART_SIZE = 44;
constexpr uint32_t MESH_SIZE = 92;
constexpr uint32_t MATERIAL_SIZE = 28;
constexpr uint32_t VERTEX_SIZE = 44;
constexpr uint32_t POLYGON_SIZE = 32;
constexpr uint32_t NORMAL_SIZE = 16;
constexpr uint32_t POINT_SIZE = 12;
// More than any model needs; keeps the size sums far from overflow.
constexpr uint32_t MAX_COUNT = 0x100000;

// The palette reference for models without their own palette; set by level loading.
PALREF* g_default_palref = nullptr;
// The pivot of a root part whose mesh has no points; never written.
_PAK_POINT g_origin = {0, 0, 0};

int32_t s32(const uint8_t* p) { return static_cast<int32_t>(bytes_U32(p)); }
// The tinted copy of a model's own palette through the current tint curves.
void tint_palref(PALREF* palref) {
  // The tinting works in place, so it starts from a fresh copy; the untinted palette stays as
  // loaded.
  std::memcpy(palref->tinted, palref->palette, sizeof palref->tinted);
  pal_TintPalette(palref->tinted, palref->used);
}

// Negates through unsigned arithmetic, which wraps instead of overflowing: the lowest int32_t
// value comes back unchanged.
int32_t negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// The file's arrays of one mesh, as offsets from the start of the file.
struct MeshPlan {
  // The offset of the mesh head identifies the mesh: parts naming the same offset share one native
  // mesh.
  uint32_t offset;
  uint32_t count[5];  // materials, vertices, polygons, normals, points
  // Offsets from the start of the file, already moved on from the mesh-relative values stored
  // there. For an empty array the value is unchecked and must not be read.
  uint32_t array[5];
};

// What the check found: the distinct part lists and meshes by file offset.
struct Plan {
  // Borrowed from the file buffer in pak_LoadFile, which must stay alive until the model is built.
  const uint8_t* data = nullptr;
  uint32_t end = 0;  // model data ends here (header offset 60)
  uint32_t lod_count = 0;
  std::vector<uint32_t> lists;  // part-list offsets
  std::vector<MeshPlan> meshes;
  // Sum over the distinct lists, so a list shared by two levels of detail counts once.
  uint32_t parts = 0;
  // Bytes for the whole native block; the carving in build_model has no other limit.
  size_t native_size = 0;
};

// The 64-bit sum cannot wrap, so an offset near 4 GiB fails the test instead of coming round to a
// small one. Offsets inside the file header are refused as well.
bool in_range(uint64_t offset, uint64_t bytes, uint32_t end) { return offset >= HEADER_SIZE && offset + bytes <= end; }

// The index found here is also the list's index in the native array, because build_model lays the
// lists out in this order. find_mesh does the same for meshes.
int32_t find_offset(const std::vector<uint32_t>& list, uint32_t offset) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == offset) return static_cast<int32_t>(i);
  return -1;
}

int32_t find_mesh(const std::vector<MeshPlan>& meshes, uint32_t offset) {
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].offset == offset) return static_cast<int32_t>(i);
  return -1;
}

// Same order as MeshPlan's count and array: materials, vertices, polygons, normals, points.
constexpr uint32_t ELEMENT_SIZE[5] = {MATERIAL_SIZE, VERTEX_SIZE, POLYGON_SIZE, NORMAL_SIZE, POINT_SIZE};

// A reference into one of a mesh's arrays: a whole element inside it.
bool element_index(uint32_t relative, uint32_t size, uint32_t count, uint32_t* index) {
  // With 44-byte elements, 88 is index 2 and needs a count of at least 3, while 90 falls inside an
  // element and is refused. A count of 0 refuses every reference.
  if (relative % size != 0 || relative / size >= count) return false;
  *index = relative / size;
  return true;
}

// A material and the materials its frames and back face step to stay inside the array.
bool material_steps_fit(const uint8_t* materials, uint32_t index, uint32_t count, int depth) {
  const uint8_t* m = materials + index * MATERIAL_SIZE;
  uint8_t frames = m[25], channel = m[26];
  // More than one frame must be a power of two: 4 passes, 6 does not. Values 0 and 1 both mean no
  // further frames.
  if (frames > 1 && (frames & (frames - 1)) != 0) return false;
  // The frames are consecutive materials starting at this one: 4 frames from index 2 use 2 to 5
  // and need a count of 6.
  if (frames > 1 && index + frames > count) return false;
  // This channel value leads to the following material, which must exist and pass the same checks.
  // Only one such step is allowed, so the recursion ends after a single level.
  if (channel == PAK_CHANNEL_NEXT_MATERIAL) {
    if (index + 1 >= count || depth > 0) return false;
    return material_steps_fit(materials, index + 1, count, depth + 1);
  }
  return channel < 32;
}

// A mesh enters the plan only after all its checks pass, so finding it there means it needs no
// second look. build_mesh relies on these checks and repeats none of them.
bool check_mesh(Plan* plan, uint32_t offset) {
  if (find_mesh(plan->meshes, offset) >= 0) return true;
  if (!in_range(offset, MESH_SIZE, plan->end)) return false;
  const uint8_t* head = plan->data + offset;
  MeshPlan mesh{};
  mesh.offset = offset;
  for (int i = 0; i < 5; ++i) {
    // The head holds five counts at 44 to 60 and five array offsets at 68 to 84, with an unrelated
    // word at 64 between them.
    mesh.count[i] = bytes_U32(head + 44 + 4 * i);
    mesh.array[i] = offset + bytes_U32(head + 68 + 4 * i);
    if (mesh.count[i] > MAX_COUNT) return false;
    // An empty array may carry any offset. For the others, a result below the mesh's own offset
    // shows that the 32-bit addition wrapped.
    if (mesh.count[i] &&
        (mesh.array[i] < offset || !in_range(mesh.array[i], uint64_t(mesh.count[i]) * ELEMENT_SIZE[i], plan->end)))
      return false;
  }
  const uint8_t* materials = plan->data + mesh.array[0];
  for (uint32_t m = 0; m < mesh.count[0]; ++m) {
    const uint8_t* material = materials + m * MATERIAL_SIZE;
    // The flags are the upper half of the word at 20, the same bytes read_material takes from 22.
    // Only textured materials need a terminated name, because only they are looked up by it.
    if ((bytes_U32(material + 20) >> 16 & PAK_MAT_TEXTURED) && !std::memchr(material, 0, 13)) return false;
  }
  for (uint32_t p = 0; p < mesh.count[2]; ++p) {
    const uint8_t* polygon = plan->data + mesh.array[2] + p * POLYGON_SIZE;
    uint32_t index;
    // The index is used for the material check that follows; for vertices and normals below only
    // the success of the call matters.
    if (!element_index(bytes_U32(polygon + 4), MATERIAL_SIZE, mesh.count[0], &index)) return false;
    if (!material_steps_fit(materials, index, mesh.count[0], 0)) return false;
    for (int c = 0; c < 3; ++c) {
      if (!element_index(bytes_U32(polygon + 8 + 4 * c), VERTEX_SIZE, mesh.count[1], &index)) return false;
      if (!element_index(bytes_U32(polygon + 20 + 4 * c), NORMAL_SIZE, mesh.count[3], &index)) return false;
    }
  }
  plan->meshes.push_back(mesh);
  return true;
}

size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

// Every offset and count of the model data against the data's end; fills the plan.
bool check_model(Plan* plan) {
  const uint8_t* d = plan->data;
  plan->lod_count = bytes_U32(d + 44);
  // At least one level is required, and the table directly behind the header must fit before any
  // of its records is read.
  if (plan->lod_count < 1 || !in_range(HEADER_SIZE, uint64_t(plan->lod_count) * LOD_SIZE, plan->end)) return false;
  for (uint32_t l = 0; l < plan->lod_count; ++l) {
    uint32_t list = bytes_U32(d + HEADER_SIZE + l * LOD_SIZE + 4);
    // Levels may share a list; it was checked and counted when first met.
    if (find_offset(plan->lists, list) >= 0) continue;
    if (!in_range(list, LIST_HEAD_SIZE, plan->end)) return false;
    uint32_t count = bytes_U32(d + list + 4);
    if (count < 1 || count > MAX_COUNT || !in_range(list + LIST_HEAD_SIZE, uint64_t(count) * PART_SIZE, plan->end))
      return false;
    for (uint32_t p = 0; p < count; ++p)
      if (!check_mesh(plan, bytes_U32(d + list + LIST_HEAD_SIZE + p * PART_SIZE))) return false;
    // Parts 1 to count-1 hang on the root's points 0 to count-2.
    const MeshPlan& root = plan->meshes[find_mesh(plan->meshes, bytes_U32(d + list + LIST_HEAD_SIZE))];
    // Five parts need four root points. A single part may have a root without points, which
    // link_pivots handles.
    if (count > 1 && root.count[4] < count - 1) return false;
    plan->lists.push_back(list);
    plan->parts += count;
  }
  // These sums must mirror the pieces taken in build_model and build_mesh, each rounded on its
  // own. A new array needs a term here as well, or the carving runs past the block.
  size_t size = align8(sizeof(_PAK_HEADER)) + align8(plan->lod_count * sizeof(_PAK_LOD)) +
                align8(plan->lists.size() * sizeof(_PAK_PART_LIST)) + align8(plan->parts * sizeof(_PAK_PART)) +
                align8(plan->meshes.size() * sizeof(_PAK_MESH));
  for (const MeshPlan& m : plan->meshes)
    size += align8(m.count[0] * sizeof(_PAK_MESH_MATERIAL)) + align8(m.count[1] * sizeof(_PAK_VERTEX)) +
            align8(m.count[2] * sizeof(_PAK_POLYGON)) + align8(m.count[3] * sizeof(_PAK_NORMAL)) +
            align8(m.count[4] * sizeof(_PAK_POINT));
  plan->native_size = size;
  // Below 1 GiB, so the later cast of the size to uint32_t loses nothing.
  return size < 0x40000000;
}

// Hands out the native block piece by piece.
struct Carver {
  // The next free byte. There is no bounds check: the block holds exactly what check_model added
  // up.
  uint8_t* next;
  template <typename T>
  T* take(size_t count) {
    T* p = reinterpret_cast<T*>(next);
    next += align8(count * sizeof(T));
    return p;
  }
};

// Takes over the values as stored. The colour is converted and the texture set later by
// pak_ResolveMaterial; until then texture is null.
void read_material(const uint8_t* s, _PAK_MESH_MATERIAL* m) {
  std::memcpy(m->name, s, 13);
  // The name field has 13 bytes, and the last one is forced to zero for colour materials, whose
  // name was not checked for a terminator.
  m->name[12] = 0;
  m->log_width = s[13];
  m->log_height = s[14];
  m->light = s[15];
  m->colour = bytes_U32(s + 16);
  m->texture = nullptr;
  m->specular_shift = s[20];
  m->specular_power = s[21];
  m->flags = bytes_U16(s + 22);
  m->unused24 = s[24];
  m->frames = s[25];
  m->channel = s[26];
  m->unused27 = s[27];
}

// Copies a mesh into native records, turning the axes (x, y, z) into (x, z, -y).
void build_mesh(const Plan& plan, const MeshPlan& mp, _PAK_MESH* mesh, Carver* carver) {
  const uint8_t* h = plan.data + mp.offset;
  std::memcpy(mesh->unused0, h, 16);
  mesh->radius = s32(h + 16);
  std::memcpy(mesh->unused20, h + 20, 24);
  mesh->material_count = static_cast<int32_t>(mp.count[0]);
  mesh->vertex_count = static_cast<int32_t>(mp.count[1]);
  mesh->polygon_count = static_cast<int32_t>(mp.count[2]);
  mesh->normal_count = static_cast<int32_t>(mp.count[3]);
  mesh->point_count = static_cast<int32_t>(mp.count[4]);
  mesh->unused64 = s32(h + 64);
  mesh->extra = bytes_U32(h + 88);
  // All five arrays are placed before any is filled, because the polygons store addresses inside
  // the material, vertex and normal arrays.
  mesh->materials = carver->take<_PAK_MESH_MATERIAL>(mp.count[0]);
  mesh->vertices = carver->take<_PAK_VERTEX>(mp.count[1]);
  mesh->polygons = carver->take<_PAK_POLYGON>(mp.count[2]);
  mesh->normals = carver->take<_PAK_NORMAL>(mp.count[3]);
  mesh->points = carver->take<_PAK_POINT>(mp.count[4]);
  for (uint32_t i = 0; i < mp.count[0]; ++i)
    read_material(plan.data + mp.array[0] + i * MATERIAL_SIZE, &mesh->materials[i]);
  for (uint32_t i = 0; i < mp.count[1]; ++i) {
    const uint8_t* s = plan.data + mp.array[1] + i * VERTEX_SIZE;
    _PAK_VERTEX& v = mesh->vertices[i];
    // The file's second and third coordinates change places and the new third is negated: (1, 2,
    // 3) is stored as (1, 3, -2). Normals and points below must turn the same way, or lighting and
    // pivots would no longer fit the shape.
    v = {s32(s),
         s32(s + 8),
         negate(s32(s + 4)),
         s32(s + 12),
         s32(s + 16),
         s32(s + 20),
         s32(s + 24),
         s32(s + 28),
         s32(s + 32),
         s32(s + 36),
         static_cast<uint32_t>(s32(s + 40))};
  }
  for (uint32_t i = 0; i < mp.count[2]; ++i) {
    const uint8_t* s = plan.data + mp.array[2] + i * POLYGON_SIZE;
    _PAK_POLYGON& p = mesh->polygons[i];
    p.unused0 = s[0];
    p.face_class = s[1];
    p.unused2 = s[2];
    p.unused3 = s[3];
    // The division is exact, since check_mesh accepted only whole multiples within the array. The
    // same holds for the vertex and normal references.
    p.material = &mesh->materials[bytes_U32(s + 4) / MATERIAL_SIZE];
    for (int c = 0; c < 3; ++c) {
      p.vertices[c] = &mesh->vertices[bytes_U32(s + 8 + 4 * c) / VERTEX_SIZE];
      p.normals[c] = &mesh->normals[bytes_U32(s + 20 + 4 * c) / NORMAL_SIZE];
    }
  }
  for (uint32_t i = 0; i < mp.count[3]; ++i) {
    const uint8_t* s = plan.data + mp.array[3] + i * NORMAL_SIZE;
    _PAK_NORMAL& n = mesh->normals[i];
    n.x = s32(s);
    n.y = s32(s + 8);
    n.z = negate(s32(s + 4));
    n.diffuse = s[12];
    std::memcpy(n.specular, s + 13, 3);
  }
  for (uint32_t i = 0; i < mp.count[4]; ++i) {
    const uint8_t* s = plan.data + mp.array[4] + i * POINT_SIZE;
    mesh->points[i] = {s32(s), s32(s + 8), negate(s32(s + 4))};
  }
}

// Leaves two pointers null: build_model fills in the mesh next, and link_pivots sets the pivot at
// the end of loading.
void read_part(const uint8_t* s, _PAK_PART* part) {
  part->mesh = nullptr;
  part->yaw = s32(s + 4);
  part->pitch = s32(s + 8);
  part->roll = s32(s + 12);
  part->flags = s[16];
  // A plain colour for now. For parts with point lights resolve_model later replaces red with a
  // palette index.
  part->red = s[17];
  part->green = s[18];
  part->blue = s[19];
  std::memcpy(part->unused20, s + 20, 6);
  part->texture_shift = s[26];
  std::memcpy(part->unused27, s + 27, 5);
  part->pivot = nullptr;
  std::memcpy(part->unused36, s + 36, 8);
}

// Removes blanks at either end of a NUL-terminated name field.
void trim_name(char* name) {
  // n is the length left after trailing blanks go, so the move below takes n - first characters
  // and the terminator. "  A1 " is cut to 4 characters, then 3 bytes move to the front. A name of
  // blanks only is already empty by then.
  size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
  size_t first = 0;
  while (name[first] == ' ') ++first;
  if (first) std::memmove(name, name + first, n - first + 1);
}

// Shows the message and returns, unlike pak_FatalBox; the load then answers null.
void refuse_box(const char* file_name) {
  char text[256];
  print_Format(app_StringGet(46), text, sizeof text, file_name);
  plat_MessageBox(nullptr, text, app_Title(), MB_OK | MB_ICONERROR);
}

// The name without its extension (the last dot after the last separator), cut to fit.
void without_extension(const char* name, char* out, size_t size) {
  std::snprintf(out, size, "%s", name);
  char* dot = std::strrchr(out, '.');
  char* separator = std::strrchr(out, '\\');
  // Both kinds of separator count, and the later one decides. "art/tank.pak" becomes "art/tank",
  // while "art/v1.2/tank" keeps its dot because that belongs to a folder.
  if (char* slash = std::strrchr(out, '/'); slash > separator) separator = slash;
  if (dot && dot > separator) *dot = 0;
}

// Builds the native model; the polygon limit per level of detail ends the program.
_PAK_HEADER* build_model(const Plan& plan, const char* file_name) {
  // One block holds the header and all arrays, so freeing the model pointer releases everything
  // except the separately loaded part info.
  _PAK_HEADER* model =
      static_cast<_PAK_HEADER*>(mem_Alloc(static_cast<uint32_t>(plan.native_size), 8, 0, "_PAK_HEADER with data"));
  if (!model) {
    char text[256];
    print_Format(app_StringGet(48), text, sizeof text, file_name);
    pak_FatalBox(text, app_Title());
  }
  const uint8_t* d = plan.data;
  Carver carver{reinterpret_cast<uint8_t*>(model)};
  // Steps over the header at the front of the block, which model already points to.
  carver.take<_PAK_HEADER>(1);
  model->part_info = nullptr;
  model->palette = nullptr;
  std::memcpy(model->name, d + 8, 36);
  // Forces an end on the 36-byte field so that trimming works on a terminated string.
  model->name[35] = 0;
  trim_name(model->name);
  model->lod_count = plan.lod_count;
  // Size, base height and the level distances are halved on loading, so 101 becomes 50. Vertices
  // and points keep the file's scale; pak_GetPartPoint halves points when asked.
  model->size = bytes_U32(d + 48) >> 1;
  model->base_height = bytes_U32(d + 52) >> 1;
  model->unused56 = bytes_U32(d + 56);
  model->data_end = bytes_U32(d + 60);
  model->pictures_end = bytes_U32(d + 64);
  model->animation_type = bytes_U16(d + 68);
  model->unused70 = bytes_U16(d + 70);
  model->lods = carver.take<_PAK_LOD>(plan.lod_count);
  _PAK_PART_LIST* lists = carver.take<_PAK_PART_LIST>(plan.lists.size());
  _PAK_PART* parts = carver.take<_PAK_PART>(plan.parts);
  _PAK_MESH* meshes = carver.take<_PAK_MESH>(plan.meshes.size());
  for (size_t m = 0; m < plan.meshes.size(); ++m) build_mesh(plan, plan.meshes[m], &meshes[m], &carver);

  for (size_t l = 0; l < plan.lists.size(); ++l) {
    const uint8_t* s = d + plan.lists[l];
    _PAK_PART_LIST& list = lists[l];
    list.unused0 = bytes_U32(s);
    list.part_count = bytes_U32(s + 4);
    list.unused8 = bytes_U32(s + 8);
    // Each list owns a run of the common part array, and the cursor then moves on to the next
    // list's run.
    list.parts = parts;
    parts += list.part_count;
    for (uint32_t p = 0; p < list.part_count; ++p) {
      const uint8_t* ps = s + LIST_HEAD_SIZE + p * PART_SIZE;
      read_part(ps, &list.parts[p]);
      // The lookup cannot fail here: check_model put the mesh of every listed part into the plan.
      list.parts[p].mesh = &meshes[find_mesh(plan.meshes, bytes_U32(ps))];
    }
  }
  for (uint32_t l = 0; l < plan.lod_count; ++l) {
    const uint8_t* s = d + HEADER_SIZE + l * LOD_SIZE;
    _PAK_LOD& lod = model->lods[l];
    lod.distance = bytes_U32(s) >> 1;
    lod.parts = &lists[find_offset(plan.lists, bytes_U32(s + 4))];
    // Counted per level and per part, so a mesh used by two parts counts twice. Exactly
    // PAK_MAX_LOD_POLYGONS is still accepted.
    int32_t polygons = 0;
    for (uint32_t p = 0; p < lod.parts->part_count; ++p) {
      polygons += lod.parts->parts[p].mesh->polygon_count;
      if (polygons > PAK_MAX_LOD_POLYGONS) {
        char text[256];
        print_Format(app_StringGet(43), text, sizeof text, polygons, static_cast<int32_t>(l));
        pak_FatalBox(text, file_name);
      }
    }
  }
  return model;
}

// Resolves every material of every mesh once, and the point-light colours.
void resolve_model(_PAK_HEADER* model) {
  // Meshes already converted. pak_ResolveMaterial shifts the colour up each time, so a second pass
  // over a shared mesh would spoil it.
  std::vector<_PAK_MESH*> done;
  std::vector<_PAK_PART_LIST*> lists_done;
  for (uint32_t l = 0; l < model->lod_count; ++l) {
    _PAK_PART_LIST* list = model->lods[l].parts;
    // Levels of detail may share one part list; its records are converted once.
    bool list_seen = false;
    for (_PAK_PART_LIST* d : lists_done) list_seen |= d == list;
    if (list_seen) continue;
    lists_done.push_back(list);
    for (uint32_t p = 0; p < list->part_count; ++p) {
      _PAK_PART& part = list->parts[p];
      // Every part record has its own point-light colour, also where parts share a mesh.
      if (part.flags & PAK_PART_POINT_LIGHTS) {
        // Remap 2 is selected just for this lookup. Remap 1 must be back afterwards, because the
        // materials below are matched with it.
        pal_SelectPalrefRemap(model->palette, 2);
        // From here red holds a palette index while green and blue keep the original colour. A
        // second run would take that index for a red value, which is why lists are visited once.
        part.red = static_cast<uint8_t>(pal_NearestColour(part.red, part.green, part.blue));
        pal_SelectPalrefRemap(model->palette, 1);
      }
      bool seen = false;
      for (_PAK_MESH* m : done) seen |= m == part.mesh;
      if (seen) continue;
      done.push_back(part.mesh);
      // Without a local player no material is resolved: textures stay null and colours stay as
      // they are in the file.
      if (session_HasLocalPlayer)
        for (int32_t i = 0; i < part.mesh->material_count; ++i) pak_ResolveMaterial(&part.mesh->materials[i]);
    }
  }
}

// Part j hangs on the root's point j-1; parts 0 and 1 both take point 0.
void link_pivots(_PAK_HEADER* model) {
  // Shared lists may be visited again here, since linking twice stores the same pointers.
  for (uint32_t l = 0; l < model->lod_count; ++l) {
    _PAK_PART_LIST* list = model->lods[l].parts;
    _PAK_MESH* root = list->parts[0].mesh;
    for (uint32_t p = 0; p < list->part_count; ++p) {
      // Parts 0 and 1 get point 0, part 2 gets point 1, and so on. check_model made sure the root
      // has enough points for the last part.
      uint32_t point = p == 0 ? 0 : p - 1;
      // A root without points (only a one-part model has none) hangs on the origin.
      list->parts[p].pivot = root->point_count > 0 ? &root->points[point] : &g_origin;
    }
  }
}

}  // namespace

// Keeps the pointer, and models loaded with it store it too, so the palette must stay valid as
// long as they are in use.
void pak_SetDefaultPalref(PALREF* palette) { g_default_palref = palette; }

// Nothing native is built until the whole file has passed its checks. Then the order is fixed:
// palette and prefix, embedded pictures, materials, pivots, and last the optional part info,
// because each step uses what the one before set up.
_PAK_HEADER* pak_LoadFile(const char* file_name, const char* palette_name, PALREF* palette) {
  if (!file_name) return nullptr;
  // Called without a buffer just to learn the size; a negative answer means the file could not be
  // read, and no box is shown for that.
  int32_t size = file_RawLoaderEx(file_name, nullptr, 0);
  if (size < 0) return nullptr;
  // The extra byte keeps the buffer non-empty even for a file of length 0, which is then refused
  // as too short.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
  if (file_RawLoaderEx(file_name, bytes.data(), size) != size) return nullptr;

  Plan plan;
  plan.data = bytes.data();
  // Below 72 bytes no header field is read; the zeros used instead never get past the checks that
  // follow.
  bool good = size >= static_cast<int32_t>(HEADER_SIZE);
  uint32_t version = good ? bytes_U32(bytes.data() + 4) : 0;
  uint32_t data_end = good ? bytes_U32(bytes.data() + 60) : 0;
  uint32_t pictures_end = good ? bytes_U32(bytes.data() + 64) : 0;
  // The file is laid out as header, model data up to data_end, then pictures up to pictures_end.
  // Bytes after that are tolerated. The name must end within its 36 bytes.
  good = good && version >= PAK_VERSION_FIRST && version <= PAK_VERSION_LAST && data_end >= HEADER_SIZE &&
         data_end <= pictures_end && pictures_end <= static_cast<uint32_t>(size) &&
         std::memchr(bytes.data() + 8, 0, 36);
  plan.end = data_end;
  // The order counts: check_model reads through offsets and relies on data_end having been tested
  // against the file size.
  good = good && check_model(&plan) && pak_CheckPcxImages(bytes.data() + data_end, pictures_end - data_end);
  if (!good) {
    refuse_box(file_name);
    return nullptr;
  }
  _PAK_HEADER* model = build_model(plan, file_name);

  // The palette and the prefix of the model's embedded picture names.
  char prefix[64] = "";
  // The caller's palette is used only if both its name and the palette are given; otherwise the
  // search below decides.
  if (palette_name && palette) {
    model->palette = palette;
    without_extension(palette_name, prefix, sizeof prefix);
    pal_SelectPalrefRemap(palette, 1);
  } else {
    char pal_name[300];
    size_t n = std::strlen(file_name);
    // The last four characters are taken for the extension: "TANK.PAK" gives "TANK.PAL". A name
    // shorter than four characters leaves just ".PAL".
    std::snprintf(pal_name, sizeof pal_name, "%.*s.PAL", static_cast<int>(n >= 4 ? n - 4 : 0), file_name);
    PALREF* own = file_ExistsEx(pal_name) == 1 ? pal_LoadPalref(pal_name) : nullptr;
    if (own) {
      tint_palref(own);
      model->palette = own;
      pal_SelectPalrefRemap(own, 1);
      without_extension(file_name, prefix, sizeof prefix);
    } else if (g_default_palref) {
      // The prefix stays empty here, so models on the default palette share embedded pictures of
      // the same name. Those with a palette of their own keep theirs apart.
      model->palette = g_default_palref;
      pal_SelectPalrefRemap(g_default_palref, 1);
    }
  }
  // Prefix and palette must be set before resolve_model, since pak_AddPicture and
  // pak_ResolveMaterial read them from the shared load state.
  pak_SetPicturePrefix(prefix);
  pak_SetModelPalette(model->palette);
  // Embedded pictures go into the table first, because pak_AddPicture looks for them there before
  // it tries the disk.
  if (session_HasLocalPlayer) pak_AddPcxImages(bytes.data() + data_end, pictures_end - data_end, prefix);
  resolve_model(model);
  link_pivots(model);

  char info_name[300];
  without_extension(file_name, info_name, sizeof info_name);
  std::strncat(info_name, ".PIB", sizeof info_name - std::strlen(info_name) - 1);
  // Part info is optional, but once the file exists it has to load and match the model, or the
  // whole load fails.
  if (file_ExistsEx(info_name) == 1) {
    _PAK_INFO* info = pak_LoadPartInfo(info_name);
    model->part_info = info;
    if (!info || pak_BuildPartTable(info, model) != 0) {
      pak_FreePartInfo(model);
      mem_Free(model);
      return nullptr;
    }
  }
  return model;
}
