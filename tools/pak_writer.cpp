// The pak model writer: lays out the header, level-of-detail table, part lists, meshes and embedded pictures.
#include "tools/pak_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/kvf_writer.h"

namespace {

void put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) { kvfw_PutU32(out, v); }
void puts32(std::vector<uint8_t>* out, int32_t v) { kvfw_PutU32(out, static_cast<uint32_t>(v)); }
void zeros(std::vector<uint8_t>* out, size_t n) { out->insert(out->end(), n, 0); }
// Writes exactly field bytes and keeps the last one 0, so longer text is cut without an error: a
// field of 13 holds 12 characters. Shorter text is padded with zeros.
void put_text(std::vector<uint8_t>* out, const std::string& text, size_t field) {
  for (size_t i = 0; i < field; ++i)
    out->push_back(i < text.size() && i + 1 < field ? static_cast<uint8_t>(text[i]) : 0);
}

// Builds one mesh in its own buffer, so the five array offsets in its 92-byte head count from the
// mesh's start and stay right wherever the mesh lands in the file.
std::vector<uint8_t> mesh_bytes(const PAKW_MESH& mesh) {
  std::vector<uint8_t> out;
  uint32_t materials = 92;
  // The factors are the byte sizes of the records written below and must change with them. With 1
  // material, 36 vertices, 12 polygons and 12 normals, the arrays start at 92, 120, 1704, 2088 and
  // 2280.
  uint32_t vertices = materials + 28 * static_cast<uint32_t>(mesh.materials.size());
  uint32_t polygons = vertices + 44 * static_cast<uint32_t>(mesh.vertices.size());
  uint32_t normals = polygons + 32 * static_cast<uint32_t>(mesh.polygons.size());
  uint32_t points = normals + 16 * static_cast<uint32_t>(mesh.normals.size());
  zeros(&out, 16);
  puts32(&out, mesh.radius);
  zeros(&out, 24);
  put32(&out, static_cast<uint32_t>(mesh.materials.size()));
  put32(&out, static_cast<uint32_t>(mesh.vertices.size()));
  put32(&out, static_cast<uint32_t>(mesh.polygons.size()));
  put32(&out, static_cast<uint32_t>(mesh.normals.size()));
  put32(&out, static_cast<uint32_t>(mesh.points.size()));
  put32(&out, 0);
  for (uint32_t offset : {materials, vertices, polygons, normals, points}) put32(&out, offset);
  put32(&out, 0);
  for (const PAKW_MATERIAL& m : mesh.materials) {
    put_text(&out, m.name, 13);
    out.push_back(0);
    out.push_back(0);
    out.push_back(m.light);
    put32(&out, m.colour);
    out.push_back(m.specular_shift);
    out.push_back(m.specular_power);
    put16(&out, m.flags);
    out.push_back(0);
    out.push_back(m.frames);
    out.push_back(m.channel);
    out.push_back(0);
  }
  for (const PAKW_VERTEX& v : mesh.vertices) {
    for (int32_t c : v.position) puts32(&out, c);
    zeros(&out, 20);
    puts32(&out, v.u);
    puts32(&out, v.v);
    put32(&out, 0);
  }
  for (const PAKW_POLYGON& p : mesh.polygons) {
    zeros(&out, 4);
    // Polygons refer to materials, vertices and normals by byte offset within the array, not by
    // index: vertex 2 is stored as 88. The indices are not checked against the array sizes.
    put32(&out, p.material * 28);
    for (uint32_t v : p.vertices) put32(&out, v * 44);
    for (uint32_t n : p.normals) put32(&out, n * 16);
  }
  for (const PAKW_XYZ& n : mesh.normals) {
    for (int32_t c : n) puts32(&out, c);
    put32(&out, 0);
  }
  for (const PAKW_XYZ& p : mesh.points)
    for (int32_t c : p) puts32(&out, c);
  return out;
}

}  // namespace

std::vector<uint8_t> pakw_EncodeRle(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < pixels.size();) {
    // A run stops at 63 because its length has only the low six bits of the code byte. Seventy
    // equal pixels become a run of 63 and a run of 7.
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 63) ++run;
    // A byte with both top bits set reads as a run code, so even a single pixel of 0xC0 or more
    // needs a run of one: 0xC8 is written as C1 C8, while three pixels of 5 give C3 05.
    if (run > 1 || (pixels[i] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
    out.push_back(pixels[i]);
    i += run;
  }
  return out;
}

// Appends the file front to back and patches the offsets that aren't known yet: the table of
// levels as each part list is placed, and the two end marks at 60 and 64. Offsets in the table and
// in the parts count from the file's start.
std::vector<uint8_t> pakw_Build(const PAKW_MODEL& model, PAKW_LAYOUT* layout) {
  PAKW_LAYOUT local;
  // The layout is also working state, since the parts below look up their mesh offsets in it, so a
  // caller passing null still needs one.
  if (!layout) layout = &local;
  *layout = {};
  std::vector<uint8_t> out;
  put32(&out, 0);
  put32(&out, model.version);
  put_text(&out, model.name, 36);
  put32(&out, static_cast<uint32_t>(model.lods.size()));
  put32(&out, model.size);
  put32(&out, model.base_height);
  put32(&out, 0);
  put32(&out, 0);  // data end, set below
  put32(&out, 0);  // pictures end
  put16(&out, model.animation_type);
  put16(&out, 0);
  size_t lod_table = out.size();
  zeros(&out, 8 * model.lods.size());
  // The meshes first, then the part lists that point at them.
  for (const PAKW_MESH& mesh : model.meshes) {
    layout->meshes.push_back(static_cast<uint32_t>(out.size()));
    // Repeats the sum in mesh_bytes that places the polygon array, so the two must change
    // together.
    layout->polygons.push_back(
        static_cast<uint32_t>(out.size() + 92 + 28 * mesh.materials.size() + 44 * mesh.vertices.size()));
    std::vector<uint8_t> bytes = mesh_bytes(mesh);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  for (size_t l = 0; l < model.lods.size(); ++l) {
    const PAKW_LOD& lod = model.lods[l];
    uint32_t list = static_cast<uint32_t>(out.size());
    layout->part_lists.push_back(list);
    kvfw_SetU32(&out, lod_table + 8 * l, lod.distance);
    kvfw_SetU32(&out, lod_table + 8 * l + 4, list);
    put32(&out, 0);
    put32(&out, static_cast<uint32_t>(lod.parts.size()));
    put32(&out, 0);
    for (const PAKW_PART& part : lod.parts) {
      // A part whose mesh index is out of range gets offset 0 instead of a mesh.
      put32(&out, part.mesh < layout->meshes.size() ? layout->meshes[part.mesh] : 0);
      puts32(&out, part.yaw);
      puts32(&out, part.pitch);
      puts32(&out, part.roll);
      out.push_back(part.flags);
      out.push_back(part.red);
      out.push_back(part.green);
      out.push_back(part.blue);
      zeros(&out, 6);
      out.push_back(part.texture_shift);
      zeros(&out, 17);
    }
  }
  // Set even without pictures; the marks at 60 and 64 are then both the file's size, and no
  // picture count is written.
  layout->pictures = static_cast<uint32_t>(out.size());
  kvfw_SetU32(&out, 60, layout->pictures);
  if (!model.pictures.empty()) {
    put32(&out, static_cast<uint32_t>(model.pictures.size()));
    for (const PAKW_PICTURE& picture : model.pictures) {
      // The picture is coded as one stream, so a run may cross from one row to the next, unlike in
      // pakw_BuildPcx.
      std::vector<uint8_t> data = pakw_EncodeRle(picture.pixels);
      put_text(&out, picture.name, 12);
      put16(&out, picture.palette.empty() ? 0 : 1);
      out.push_back(picture.grey_flags);
      out.push_back(picture.keep_flags);
      put32(&out, picture.width);
      put32(&out, picture.height);
      // Counts the coded pixels only; a palette follows them uncounted and is announced by the
      // word after the name.
      put32(&out, static_cast<uint32_t>(data.size()));
      out.insert(out.end(), data.begin(), data.end());
      if (!picture.palette.empty()) out.insert(out.end(), picture.palette.begin(), picture.palette.end());
    }
  }
  kvfw_SetU32(&out, 64, static_cast<uint32_t>(out.size()));
  return out;
}

// Splits each face into two triangles that share its first corner. Each triangle gets three
// vertices and a normal of its own, which keeps the shading flat: a full hexahedron adds 36
// vertices and 12 normals. Existing contents of the mesh are kept.
void pakw_AddHexahedron(PAKW_MESH* mesh, const std::array<PAKW_XYZ, 8>& c, uint32_t material) {
  // Faces as corner quads, counter-clockwise seen from outside.
  static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
  double centre[3] = {0, 0, 0};
  for (const PAKW_XYZ& p : c)
    for (int k = 0; k < 3; ++k) centre[k] += p[k] / 8.0;
  for (const auto& f : faces) {
    for (int t = 0; t < 2; ++t) {
      int a = f[0], b = f[1 + t], d = f[2 + t];
      double u[3], v[3], n[3];
      // Widened to double before subtracting, so far-apart corners cannot overflow 32 bits.
      for (int k = 0; k < 3; ++k) u[k] = double(c[b][k]) - c[a][k], v[k] = double(c[d][k]) - c[a][k];
      n[0] = u[1] * v[2] - u[2] * v[1];
      n[1] = u[2] * v[0] - u[0] * v[2];
      n[2] = u[0] * v[1] - u[1] * v[0];
      double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length == 0) continue;  // a corner pinched to an edge leaves no triangle
      // Faces point away from the centre.
      double out_dot = 0;
      for (int k = 0; k < 3; ++k) out_dot += n[k] * (c[a][k] - centre[k]);
      // Corners given in mirrored order would turn the face inward; negating the normal and
      // swapping the last two corners corrects both direction and winding.
      bool flip = out_dot < 0;
      uint32_t normal = static_cast<uint32_t>(mesh->normals.size());
      // Scales the unit normal to 16.16, where 65536 is 1.0.
      mesh->normals.push_back({static_cast<int32_t>(std::lround((flip ? -n[0] : n[0]) / length * 65536)),
                               static_cast<int32_t>(std::lround((flip ? -n[1] : n[1]) / length * 65536)),
                               static_cast<int32_t>(std::lround((flip ? -n[2] : n[2]) / length * 65536))});
      uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
      for (int corner : {a, flip ? d : b, flip ? b : d}) mesh->vertices.push_back({c[corner], 0, 0});
      mesh->polygons.push_back({material, {first, first + 1, first + 2}, {normal, normal, normal}});
    }
  }
}

// The corner order must match the face table of pakw_AddHexahedron. If low and high are swapped on
// an axis, the flip there still turns the faces outward.
void pakw_AddBox(PAKW_MESH* mesh, PAKW_XYZ lo, PAKW_XYZ hi, uint32_t material) {
  pakw_AddHexahedron(mesh,
                     {PAKW_XYZ{lo[0], lo[1], lo[2]},
                      {hi[0], lo[1], lo[2]},
                      {hi[0], hi[1], lo[2]},
                      {lo[0], hi[1], lo[2]},
                      {lo[0], lo[1], hi[2]},
                      {hi[0], lo[1], hi[2]},
                      {hi[0], hi[1], hi[2]},
                      {lo[0], hi[1], hi[2]}},
                     material);
}

// Measures from the origin, not from the middle of the mesh, and rounds up. A farthest vertex at
// (3000, 4000, 0) answers 5000 and stores 5000 / 2 + 1 = 2501, as a world unit is two model units.
uint32_t pakw_FitRadius(PAKW_MESH* mesh) {
  double most = 0;
  for (const PAKW_VERTEX& v : mesh->vertices) {
    double r = std::sqrt(double(v.position[0]) * v.position[0] + double(v.position[1]) * v.position[1] +
                         double(v.position[2]) * v.position[2]);
    if (r > most) most = r;
  }
  uint32_t radius = static_cast<uint32_t>(std::ceil(most));
  mesh->radius = static_cast<int32_t>(radius / 2 + 1);
  return radius;
}

PAKW_MODEL pakw_SingleMesh(const std::string& name, PAKW_MESH mesh) {
  PAKW_MODEL model;
  model.name = name;
  // Must run before the mesh is moved into the model, as it also sets the mesh's own radius.
  model.size = pakw_FitRadius(&mesh);
  if (mesh.points.empty()) mesh.points.push_back({0, 0, 0});
  model.meshes.push_back(std::move(mesh));
  // The default part refers to mesh 0, the one just added.
  model.lods.push_back({0xFFFFFFFF, {PAKW_PART{}}});
  return model;
}

std::vector<uint8_t> pakw_BuildPcx(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> out = {10, 5, 1, 8};
  // The window's far corner is inclusive, so a width of 64 is stored as 63; width and height must
  // be at least 1.
  for (uint32_t v : {0u, 0u, width - 1, height - 1, 72u, 72u}) put16(&out, static_cast<uint16_t>(v));
  zeros(&out, 48);
  out.push_back(0);
  out.push_back(1);
  put16(&out, static_cast<uint16_t>(width));
  put16(&out, 1);
  zeros(&out, 128 - out.size());
  // Rows are coded one by one because a PCX run must not cross a scan line. pixels must hold width
  // x height bytes.
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    std::vector<uint8_t> code = pakw_EncodeRle(row);
    out.insert(out.end(), code.begin(), code.end());
  }
  out.push_back(0x0C);
  out.insert(out.end(), palette.begin(), palette.end());
  // Fills a short palette with zeros to 768 bytes, which puts the 0x0C marker 769 bytes before the
  // end, where PCX readers look for it.
  out.resize(out.size() + (768 - std::min<size_t>(768, palette.size())), 0);
  return out;
}
