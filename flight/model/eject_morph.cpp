// The key-frame morph of the ejection's models, which the drag chute uses too.
#include "flight/model/eject_morph.h"

#include "world/pak.h"

namespace {

// Writes a weighted mix of two key shapes into a third model's vertices. eject_MorphModel looks up
// the three meshes before it writes, so a failed lookup leaves the output as it was. Each
// coordinate then goes through blend.
_PAK_MESH* first_mesh(_PAK_HEADER* model) {
  if (!model || model->lod_count == 0 || !model->lods) return nullptr;
  _PAK_PART_LIST* parts = model->lods[0].parts;
  if (!parts || parts->part_count == 0 || !parts->parts) return nullptr;
  _PAK_MESH* mesh = parts->parts[0].mesh;
  return mesh && mesh->vertices ? mesh : nullptr;
}

// The 64-bit product keeps a large difference from overflowing; a = 100, b = 300, weight 64 gives
// 100 + (12800 >> 8) = 150. Weights outside 0 to 256 extrapolate.
int32_t blend(int32_t a, int32_t b, int32_t weight) {
  int64_t d = (static_cast<int64_t>(b) - a) * weight;
  return static_cast<int32_t>(a + (d >> 8));
}

}  // namespace

void eject_MorphModel(_PAK_HEADER* out, _PAK_HEADER* a, _PAK_HEADER* b, int32_t weight) {
  _PAK_MESH* mo = first_mesh(out);
  _PAK_MESH* ma = first_mesh(a);
  _PAK_MESH* mb = first_mesh(b);
  if (!mo || !ma || !mb) return;
  int32_t n = mo->vertex_count;
  if (ma->vertex_count < n) n = ma->vertex_count;
  if (mb->vertex_count < n) n = mb->vertex_count;
  for (int32_t i = 0; i < n; ++i) {
    const _PAK_VERTEX& va = ma->vertices[i];
    const _PAK_VERTEX& vb = mb->vertices[i];
    _PAK_VERTEX& v = mo->vertices[i];
    v.model_x = blend(va.model_x, vb.model_x, weight);
    v.model_y = blend(va.model_y, vb.model_y, weight);
    v.model_z = blend(va.model_z, vb.model_z, weight);
  }
}
