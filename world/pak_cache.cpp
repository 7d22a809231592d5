// The model cache by file name, part queries, instance copies of models and the loader's fatal box.
#include <cctype>
#include <cstring>
#include <vector>

#include "graphics/img.h"
#include "graphics/pal.h"
#include "platform/plat_msgbox.h"
#include "platform/plat_win.h"
#include "shell/app_fatal.h"
#include "shell/app_profile.h"
#include "shell/elist.h"
#include "shell/emem.h"
#include "shell/mem.h"
#include "world/pak.h"
#include "world/pib.h"

namespace {

// The cache list (newest first); lives for the whole run, emptied by pak_FlushCache.
ELIST<_PAK_ENTRY> g_cache;

// Letter case is ignored, so "tank.pak" and "TANK.PAK" name one cache entry. The final comparison
// is true only when both strings end together. The casts matter because tolower is undefined for
// negative char values.
bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

_PAK_ENTRY* find_entry(const char* name) {
  for (_PAK_ENTRY* e = g_cache.head; e; e = e->next)
    if (same_name(e->name, name)) return e;
  return nullptr;
}

// Unlinks before freeing because the list links lie inside the entry. The name goes with it, since
// e->name points at the entry's own characters.
void unlink_entry(_PAK_ENTRY* e) {
  elist_Unlink(g_cache, e);
  emem_Free(e);
}

// Rounds up to a multiple of 8: 13 becomes 20, then 16 once the low bits are masked off; 16 stays
// 16.
size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

void pak_FatalBox(const char* text, const char* caption) { app_FatalBox(text, caption, MB_OK | MB_ICONERROR); }

// Loads under one name share a single model and raise its reference count, so a change made
// through one pointer shows for all holders. Use pak_CloneModel where an instance needs vertices
// of its own.
_PAK_HEADER* pak_Load(const char* file_name) {
  if (!file_name) return nullptr;
  if (_PAK_ENTRY* e = find_entry(file_name)) {
    e->references++;
    return e->model;
  }
  _PAK_HEADER* model = pak_LoadFile(file_name, nullptr, nullptr);
  if (!model) app_CantLoadBox("pak_Load", file_name);
  size_t length = std::strlen(file_name);
  // The copy below writes length + 1 bytes while only length is added here, so the terminator
  // relies on the character room already counted in sizeof.
  auto* e = static_cast<_PAK_ENTRY*>(emem_Alloc("_PAK_ENTRY", static_cast<int32_t>(sizeof(_PAK_ENTRY) + length)));
  // Without an entry the model is still usable, just not cached: the next load of this name reads
  // the file again.
  if (!e) return model;
  std::memcpy(e->characters, file_name, length + 1);
  e->name = e->characters;
  e->model = model;
  e->references = 1;
  elist_PushFront(g_cache, e);
  return model;
}

// Each pak_Load needs one matching release. Only the last one drops the part info and the entry;
// an unknown or null name does nothing.
void pak_Release(const char* file_name) {
  _PAK_ENTRY* e = file_name ? find_entry(file_name) : nullptr;
  if (!e) return;
  if (e->references > 1) {
    e->references--;
    return;
  }
  pak_FreePartInfo(e->model);
  unlink_entry(e);
}

void pak_FlushCache() {
  while (g_cache.head) unlink_entry(g_cache.head);
}

int32_t pak_CacheReferences(const char* file_name) {
  _PAK_ENTRY* e = file_name ? find_entry(file_name) : nullptr;
  return e ? e->references : 0;
}

int32_t pak_CacheCount() { return g_cache.count; }

// Null stands for a missing model or an index out of range. The sign is tested first, because a
// negative index cast to unsigned would only look like a huge one.
_PAK_PART* pak_GetPartRecord(const _PAK_HEADER* model, int32_t lod, int32_t part) {
  if (!model || lod < 0 || static_cast<uint32_t>(lod) >= model->lod_count) return nullptr;
  _PAK_PART_LIST* list = model->lods[lod].parts;
  if (part < 0 || static_cast<uint32_t>(part) >= list->part_count) return nullptr;
  return &list->parts[part];
}

// Points count from 1 here: point 1 is the root mesh's points[0]. The answer is in halved units,
// so a stored 7 gives 3. Once model and out are given, out is zeroed before the range checks, so a
// failed call leaves the origin there.
int32_t pak_GetPartPoint(const _PAK_HEADER* model, int32_t lod, int32_t point, _FIX_VECTOR* out) {
  if (!model || !out) return -1;
  *out = {0, 0, 0};
  if (lod < 0 || static_cast<uint32_t>(lod) >= model->lod_count) return -1;
  const _PAK_MESH* root = model->lods[lod].parts->parts[0].mesh;
  if (point < 1 || point > root->point_count) return -1;
  const _PAK_POINT& p = root->points[point - 1];
  *out = {p.x >> 1, p.y >> 1, p.z >> 1};
  return 0;
}

// Gives an instance its own part records, vertices and polygons in one block. Materials, normals,
// points, pivots, palette and part info still point at the source's data, so the source must
// outlive the copy. Sharing inside the model is kept by collecting distinct lists and meshes
// first.
_PAK_HEADER* pak_CloneModel(const _PAK_HEADER* model) {
  if (!model) return nullptr;
  // The distinct part lists and meshes of the source.
  std::vector<const _PAK_PART_LIST*> lists;
  std::vector<const _PAK_MESH*> meshes;
  size_t parts = 0, vertices = 0, polygons = 0;
  for (uint32_t l = 0; l < model->lod_count; ++l) {
    const _PAK_PART_LIST* list = model->lods[l].parts;
    bool seen = false;
    for (auto* s : lists) seen |= s == list;
    if (seen) continue;
    lists.push_back(list);
    parts += list->part_count;
    for (uint32_t p = 0; p < list->part_count; ++p) {
      const _PAK_MESH* mesh = list->parts[p].mesh;
      bool mesh_seen = false;
      for (auto* m : meshes) mesh_seen |= m == mesh;
      if (mesh_seen) continue;
      meshes.push_back(mesh);
      // Rounded per mesh, not on the final sum, because take() below rounds each piece on its own
      // and the totals must agree.
      vertices += align8(mesh->vertex_count * sizeof(_PAK_VERTEX));
      polygons += align8(mesh->polygon_count * sizeof(_PAK_POLYGON));
    }
  }
  size_t size = align8(sizeof(_PAK_HEADER)) + align8(model->lod_count * sizeof(_PAK_LOD)) +
                align8(lists.size() * sizeof(_PAK_PART_LIST)) + align8(parts * sizeof(_PAK_PART)) +
                align8(meshes.size() * sizeof(_PAK_MESH)) + vertices + polygons;
  uint8_t* block = static_cast<uint8_t*>(mem_Alloc(static_cast<uint32_t>(size), 8, 0, "_PAK instance PTR"));
  if (!block) return nullptr;
  uint8_t* at = block;
  auto take = [&at](size_t bytes) {
    uint8_t* p = at;
    at += align8(bytes);
    return p;
  };
  auto* copy = reinterpret_cast<_PAK_HEADER*>(take(sizeof(_PAK_HEADER)));
  *copy = *model;
  copy->lods = reinterpret_cast<_PAK_LOD*>(take(model->lod_count * sizeof(_PAK_LOD)));
  auto* list_copies = reinterpret_cast<_PAK_PART_LIST*>(take(lists.size() * sizeof(_PAK_PART_LIST)));
  auto* part_copies = reinterpret_cast<_PAK_PART*>(take(parts * sizeof(_PAK_PART)));
  auto* mesh_copies = reinterpret_cast<_PAK_MESH*>(take(meshes.size() * sizeof(_PAK_MESH)));
  for (size_t m = 0; m < meshes.size(); ++m) {
    const _PAK_MESH* source = meshes[m];
    _PAK_MESH& mesh = mesh_copies[m];
    mesh = *source;
    mesh.vertices = reinterpret_cast<_PAK_VERTEX*>(take(source->vertex_count * sizeof(_PAK_VERTEX)));
    std::memcpy(mesh.vertices, source->vertices, source->vertex_count * sizeof(_PAK_VERTEX));
    mesh.polygons = reinterpret_cast<_PAK_POLYGON*>(take(source->polygon_count * sizeof(_PAK_POLYGON)));
    for (int32_t p = 0; p < source->polygon_count; ++p) {
      mesh.polygons[p] = source->polygons[p];
      // Corner pointers are moved to the copy by index: a corner at the source's vertex 5 becomes
      // vertex 5 of the new array. Left alone, polygons would draw the source's vertices.
      for (int c = 0; c < 3; ++c)
        mesh.polygons[p].vertices[c] = mesh.vertices + (source->polygons[p].vertices[c] - source->vertices);
    }
  }
  for (size_t l = 0; l < lists.size(); ++l) {
    list_copies[l] = *lists[l];
    list_copies[l].parts = part_copies;
    for (uint32_t p = 0; p < lists[l]->part_count; ++p) {
      part_copies[p] = lists[l]->parts[p];
      for (size_t m = 0; m < meshes.size(); ++m)
        if (meshes[m] == lists[l]->parts[p].mesh) part_copies[p].mesh = &mesh_copies[m];
    }
    // The part records of all lists lie back to back, so the next list starts where this one ends.
    part_copies += lists[l]->part_count;
  }
  for (uint32_t l = 0; l < model->lod_count; ++l) {
    copy->lods[l] = model->lods[l];
    for (size_t k = 0; k < lists.size(); ++k)
      if (lists[k] == model->lods[l].parts) copy->lods[l].parts = &list_copies[k];
  }
  return copy;
}
