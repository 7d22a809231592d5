// Tests of pak model loading, the material table, the model cache and refused files.
#include "world/pak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/pal.h"
#include "platform/plat_msgbox.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/bmp_writer.h"
#include "tools/kvf_writer.h"
#include "tools/pak_writer.h"
#include "world/pib.h"

namespace {

// One triangle mesh with the given number of polygons (all on the same corners).
PAKW_MESH triangles(int32_t count) {
  // Builds the smallest mesh the tests need: one material, three vertices and one normal, with
  // every polygon naming index 0 for material and normal and corners 0, 1, 2. Tests change single
  // fields of the result, so an index added here must stay inside these short arrays.
  PAKW_MESH mesh;
  PAKW_MATERIAL m;
  m.colour = 0x00FF0000;
  mesh.materials.push_back(m);
  mesh.vertices = {{{0, 0, 0}}, {{100, 0, 0}}, {{0, 100, 0}}};
  mesh.normals.push_back({0, 0, 0x10000});
  for (int32_t i = 0; i < count; ++i) mesh.polygons.push_back({0, {0, 1, 2}, {0, 0, 0}});
  return mesh;
}

class PakTest : public ::testing::Test {
 protected:
  // The model cache, the material table and the message-box log are shared by the whole program,
  // so each test starts by emptying them; otherwise counts such as pak_MaterialCount would include
  // leftovers of an earlier test. One test also calls this by hand between its passes.
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    pak_FlushCache();
    pak_ClearMaterials();
    plat_MsgBoxClearLog();
  }
  void TearDown() override { pak_FlushCache(); }
  // Writes the bytes to disk first, so the model goes through the real file path. The tests treat
  // the result as their own and release it with mem_Free, unlike models from pak_Load, which go
  // back through pak_Release.
  _PAK_HEADER* load(const std::string& name, const std::vector<uint8_t>& bytes) {
    testkit_WriteFile(name, bytes);
    return pak_LoadFile(name.c_str(), nullptr, nullptr);
  }
  TestFolder folder_;
};

// The accepted range is 0x2001 to 0x10000 with both ends included; the cases sit on each end and
// one step outside it.
TEST_F(PakTest, AcceptsOnlyVersionsInItsRange) {
  struct Case {
    uint32_t version;
    bool loads;
  } cases[] = {{0x2000, false}, {0x2001, true}, {0x10000, true}, {0x10001, false}};
  for (const Case& c : cases) {
    PAKW_MODEL model = pakw_SingleMesh("v", triangles(1));
    model.version = c.version;
    // Cleared for each case so that the count below belongs to this load alone: none for an
    // accepted file, exactly one box for a refused one.
    plat_MsgBoxClearLog();
    _PAK_HEADER* loaded = load("v.pak", pakw_Build(model));
    EXPECT_EQ(loaded != nullptr, c.loads) << std::hex << c.version;
    EXPECT_EQ(plat_MsgBoxCount(), c.loads ? 0 : 1) << std::hex << c.version;
    if (loaded) mem_Free(loaded);
  }
}

// The turn maps file (x, y, z) to (x, z, -y), so vertex (10, 20, 30) becomes (10, 30, -20).
// Vertices keep their scale, while size, base height, level distance and pivot points are halved.
TEST_F(PakTest, TurnsAxesAndHalvesSizesOnce) {
  PAKW_MESH mesh = triangles(1);
  mesh.vertices[1].position = {10, 20, 30};
  mesh.normals[0] = {0, 0x10000, 0};
  // Three parts need two points, because part n above the root pivots on point n - 1 and the root
  // shares point 0 with part 1.
  mesh.points = {{100, 200, 300}, {2, 4, 6}};
  PAKW_MODEL model;
  // The blanks at both ends must be gone after loading.
  model.name = "  Turned  ";
  model.size = 1000;
  model.base_height = 500;
  model.meshes = {mesh};
  model.lods = {{4000, {PAKW_PART{}, PAKW_PART{}, PAKW_PART{}}}};
  _PAK_HEADER* m = load("turn.pak", pakw_Build(model));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, "Turned");
  EXPECT_EQ(m->size, 500u);
  EXPECT_EQ(m->base_height, 250u);
  EXPECT_EQ(m->lods[0].distance, 2000u);
  _PAK_MESH* root = m->lods[0].parts->parts[0].mesh;
  EXPECT_EQ(root->vertices[1].model_x, 10);
  EXPECT_EQ(root->vertices[1].model_y, 30);
  EXPECT_EQ(root->vertices[1].model_z, -20);
  EXPECT_EQ(root->normals[0].y, 0);
  EXPECT_EQ(root->normals[0].z, -0x10000);
  // The file stores references into the vertex array, and loading turns them into pointers, so the
  // address itself is compared.
  EXPECT_EQ(root->polygons[0].vertices[1], &root->vertices[1]);
  // Pivots: parts 0 and 1 on point 0, part 2 on point 1.
  EXPECT_EQ(m->lods[0].parts->parts[0].pivot, &root->points[0]);
  EXPECT_EQ(m->lods[0].parts->parts[1].pivot, &root->points[0]);
  EXPECT_EQ(m->lods[0].parts->parts[2].pivot, &root->points[1]);
  // Part 1 uses point 0: (100, 200, 300) turns to (100, 300, -200) and halves to (50, 150, -100).
  // Applying either step twice would miss these numbers.
  _FIX_VECTOR v;
  EXPECT_EQ(pak_GetPartPoint(m, 0, 1, &v), 0);
  EXPECT_EQ(v.x, 50);
  EXPECT_EQ(v.y, 150);
  EXPECT_EQ(v.z, -100);
  // Index 0 is the root, which has no part point to give, and 3 is one past the last part. The
  // vector is filled with ones first to prove that a failed call clears it.
  for (int32_t bad : {0, 3}) {
    v = {1, 1, 1};
    EXPECT_EQ(pak_GetPartPoint(m, 0, bad, &v), -1);
    EXPECT_EQ(v.x, 0);
  }
  // The model has one level of detail, so level 1 is out of range; a null model must fail the same
  // way instead of being read.
  EXPECT_EQ(pak_GetPartPoint(m, 1, 1, &v), -1);
  EXPECT_EQ(pak_GetPartPoint(nullptr, 0, 1, &v), -1);
  EXPECT_EQ(pak_GetPartRecord(m, 0, 2), &m->lods[0].parts->parts[2]);
  EXPECT_EQ(pak_GetPartRecord(m, 0, 3), nullptr);
  EXPECT_EQ(pak_GetPartRecord(m, 1, 0), nullptr);

  // A clone gets its own mesh and vertices, and its polygons must point at those new vertices, not
  // at the source's. Materials and points stay shared, so a clone must not be used after its
  // source is freed.
  _PAK_HEADER* copy = pak_CloneModel(m);
  ASSERT_NE(copy, nullptr);
  _PAK_MESH* copied = copy->lods[0].parts->parts[0].mesh;
  EXPECT_NE(copied, root);
  EXPECT_NE(copied->vertices, root->vertices);
  EXPECT_EQ(copied->polygons[0].vertices[1], &copied->vertices[1]);
  EXPECT_EQ(copied->materials, root->materials);
  EXPECT_EQ(copied->points, root->points);
  mem_Free(copy);
  mem_Free(m);
}

// A light's colour is replaced by a palette index. The three parts share one mesh over two levels,
// so the test catches both a part that was skipped and one converted twice: a second pass would
// look up red 7, which is nearer to black than to red 200, and lose the 7.
TEST_F(PakTest, PointLightColoursOfEveryPartSharingAMeshAreConverted) {
  uint8_t saved[768];
  // The palette is global, so it is saved here and put back right after the load, before the first
  // ASSERT can leave the test early.
  std::memcpy(saved, pal_CurrentPalette, sizeof saved);
  std::memset(pal_CurrentPalette, 0, sizeof pal_CurrentPalette);
  // With all other entries black, entry 7 is the exact match for red 200; the next best is off by
  // 200 in red.
  pal_CurrentPalette[7 * 3] = 200;
  PAKW_MESH mesh = triangles(1);
  mesh.points = {{0, 0, 0}};
  PAKW_PART light;
  light.flags = PAK_PART_POINT_LIGHTS;
  light.red = 200;
  PAKW_MODEL model;
  model.name = "lights";
  model.meshes = {mesh};
  model.lods = {{1000, {light, light}}, {0xFFFFFFFF, {light}}};
  _PAK_HEADER* m = load("lights.pak", pakw_Build(model));
  std::memcpy(pal_CurrentPalette, saved, sizeof saved);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->lods[0].parts->parts[0].red, 7);
  EXPECT_EQ(m->lods[0].parts->parts[1].red, 7);
  EXPECT_EQ(m->lods[1].parts->parts[0].red, 7);
  mem_Free(m);
}

// 1330 polygons in one level still load and 1331 end the program with exit code 255. EXPECT_EXIT
// runs the failing load in a child process, so the test program survives, and the file name must
// appear in the child's error output.
TEST_F(PakTest, PolygonLimitPerLevelOfDetail) {
  _PAK_HEADER* m = load("many.pak", pakw_Build(pakw_SingleMesh("many", triangles(1330))));
  ASSERT_NE(m, nullptr);
  mem_Free(m);
  testkit_WriteFile("toomany.pak", pakw_Build(pakw_SingleMesh("toomany", triangles(1331))));
  EXPECT_EXIT(pak_LoadFile("toomany.pak", nullptr, nullptr), ::testing::ExitedWithCode(255), "toomany.pak");
}

// Names that differ only in case share one cache entry: the second load returns the same pointer
// and raises the count to 2. Each release takes one off, and the entry leaves the cache at zero. A
// null name gives null, but a missing file ends the program.
TEST_F(PakTest, CacheCountsReferencesIgnoringCase) {
  testkit_WriteFile("cube.pak", pakw_Build(pakw_SingleMesh("cube", triangles(2))));
  _PAK_HEADER* a = pak_Load("cube.pak");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pak_Load("CUBE.PAK"), a);
  EXPECT_EQ(pak_CacheReferences("Cube.Pak"), 2);
  EXPECT_EQ(pak_CacheCount(), 1);
  pak_Release("cube.pak");
  EXPECT_EQ(pak_CacheReferences("cube.pak"), 1);
  pak_Release("cube.pak");
  EXPECT_EQ(pak_CacheCount(), 0);
  EXPECT_EQ(pak_Load(nullptr), nullptr);
  EXPECT_EXIT(pak_Load("missing.pak"), ::testing::ExitedWithCode(255), "");
}

TEST_F(PakTest, EmbeddedPictureIsUsedWithoutDiskRead) {
  PAKW_MESH mesh = triangles(1);
  mesh.materials[0].name = "skin.pcx";
  mesh.materials[0].flags = PAK_MAT_TEXTURED;
  PAKW_MODEL model = pakw_SingleMesh("tex", mesh);
  PAKW_PICTURE picture;
  picture.name = "skin.pcx";
  picture.width = 8;
  picture.height = 4;
  // 8 x 4 pixels: the first 16 hold 200 and the rest their own index, so the first and last pixel
  // check both halves after the grey division (200 becomes 25, 31 becomes 3).
  for (int i = 0; i < 32; ++i) picture.pixels.push_back(static_cast<uint8_t>(i < 16 ? 200 : i));
  picture.keep_flags = 0x04;
  picture.grey_flags = 0x80;  // grey level: every byte divided by 8
  model.pictures = {picture};
  _PAK_HEADER* m = load("tex.pak", pakw_Build(model));
  ASSERT_NE(m, nullptr);
  _PAK_MESH_MATERIAL& material = m->lods[0].parts->parts[0].mesh->materials[0];
  ASSERT_NE(material.texture, nullptr);
  // Without a palette of its own the model's pictures have an empty prefix.
  EXPECT_STREQ(material.texture->name, ":skin.pcx");
  // Sizes are kept as powers of two: 8 is 2 to the 3rd and 4 is 2 to the 2nd.
  EXPECT_EQ(material.log_width, 3);
  EXPECT_EQ(material.log_height, 2);
  EXPECT_EQ(material.texture->references, 1);
  EXPECT_EQ(material.texture->pixels[0], 200 >> 3);
  EXPECT_EQ(material.texture->pixels[31], 31 >> 3);
  // A missing picture would be logged in err.txt, so the absence of that file shows that the
  // embedded copy was used.
  EXPECT_FALSE(std::ifstream("err.txt").good());
  // The lookup wants the full name with its colon, ignores case, returns the pixels and leaves the
  // width in pak_FoundWidth.
  EXPECT_EQ(pak_FindMaterial(":SKIN.PCX"), material.texture->pixels);
  EXPECT_EQ(pak_FoundWidth, 8);
  mem_Free(m);
}

TEST_F(PakTest, MissingPictureIsLoggedAndReplacedByTheCheckPicture) {
  PAKW_MESH mesh = triangles(1);
  mesh.materials[0].name = "gone.pcx";
  mesh.materials[0].flags = PAK_MAT_TEXTURED | PAK_MAT_GREY;
  _PAK_HEADER* m = load("gone.pak", pakw_Build(pakw_SingleMesh("gone", mesh)));
  ASSERT_NE(m, nullptr);
  _PAK_MATERIAL* record = m->lods[0].parts->parts[0].mesh->materials[0].texture;
  ASSERT_NE(record, nullptr);
  // The check picture is one shared array, used by pointer. Converting it for a grey material
  // would spoil it for every later user, turning 255 into 31, so the values below must be
  // untouched.
  EXPECT_EQ(record->pixels, pak_CheckPicture);
  EXPECT_EQ(record->width, 16);
  EXPECT_EQ(pak_CheckPicture[0], 1);  // not converted by the grey flag
  EXPECT_EQ(pak_CheckPicture[8], 255);
  EXPECT_EQ(pak_CheckPicture[8 * 16], 255);
  std::ifstream log("err.txt");
  std::stringstream text;
  text << log.rdbuf();
  // The log must hold exactly this one line, so the missing picture is reported once.
  EXPECT_EQ(text.str(), "copy gone.pcx p:\n");
  mem_Free(m);
}

// A 4-bit picture comes back packed, half the bytes of its pixels: the material takes the
// check picture in its place and keeps the check picture's size; the 8-bit picture of the
// same pixels is the material's own.
TEST_F(PakTest, APackedMaterialPictureIsReplacedByTheCheckPicture) {
  // Both files hold the same 16 x 8 pixels and differ only in bit depth. The height tells the
  // outcomes apart, since the check picture is 16 high (log 4) and the file's own picture 8 (log
  // 3).
  BMPW_INDEXED picture{16, 8, 4, std::vector<uint8_t>(16 * 8, 3), std::vector<uint8_t>(16 * 3, 90)};
  testkit_WriteFile("four.bmp", bmpw_BuildIndexed(picture));
  picture.bits = 8;
  testkit_WriteFile("eight.bmp", bmpw_BuildIndexed(picture));
  for (const char* name : {"four.bmp", "eight.bmp"}) {
    // Both passes run inside one test, so the shared tables are reset by hand; a material record
    // left from the first name could otherwise affect the second pass.
    SetUp();
    PAKW_MESH mesh = triangles(1);
    mesh.materials[0].name = name;
    mesh.materials[0].flags = PAK_MAT_TEXTURED | PAK_MAT_GREY;
    _PAK_HEADER* m = load("skin.pak", pakw_Build(pakw_SingleMesh("skin", mesh)));
    ASSERT_NE(m, nullptr) << name;
    _PAK_MESH_MATERIAL& material = m->lods[0].parts->parts[0].mesh->materials[0];
    ASSERT_NE(material.texture, nullptr) << name;
    const bool packed = std::strcmp(name, "four.bmp") == 0;
    EXPECT_EQ(material.texture->pixels == pak_CheckPicture, packed) << name;
    EXPECT_EQ(material.texture->width, 16) << name;
    EXPECT_EQ(material.texture->height, packed ? 16 : 8) << name;
    EXPECT_EQ(material.log_height, packed ? 4 : 3) << name;
    EXPECT_EQ(pak_CheckPicture[0], 1);  // never converted
    mem_Free(m);
    pak_FlushCache();
    // The first pass may leave a log behind; it is removed so that it does not carry over.
    std::remove("err.txt");
  }
}

// A record name is built as prefix, colon, picture name and cut at 23 characters. This prefix has
// exactly 23, so the colon and the picture name fall off entirely.
TEST_F(PakTest, PictureNamesAreCutToTheRecord) {
  PAKW_MODEL model = pakw_SingleMesh("long", triangles(1));
  model.pictures = {PAKW_PICTURE{"abcdefghijk", 2, 2, {8, 16, 24, 40}, {}, 0x80, 0x04}};
  PAKW_LAYOUT layout;
  std::vector<uint8_t> bytes = pakw_Build(model, &layout);
  // The picture block is passed as everything from its offset to the end of the file, which makes
  // the size exact; the refusal below depends on that, being one byte short.
  const uint8_t* block = bytes.data() + layout.pictures;
  uint32_t size = static_cast<uint32_t>(bytes.size() - layout.pictures);
  ASSERT_TRUE(pak_AddPcxImages(block, size, "averyveryverylongprefix"));
  ASSERT_EQ(pak_MaterialCount, 1);
  EXPECT_STREQ(pak_Materials[0].name, "averyveryverylongprefix");
  EXPECT_EQ(pak_Materials[0].pixels[3], 40 >> 3);
  // The same cut name is found again and not added twice.
  ASSERT_TRUE(pak_AddPcxImages(block, size, "averyveryverylongprefix"));
  EXPECT_EQ(pak_MaterialCount, 1);
  // A block that ends one byte early is refused and must leave the table as it was.
  EXPECT_FALSE(pak_AddPcxImages(block, size - 1, "x"));
  EXPECT_EQ(pak_MaterialCount, 1);
}

TEST_F(PakTest, TheLastMaterialRecordEndsTheProgram) {
  PAKW_MESH mesh = triangles(1);
  // Copies the first material until the mesh has PAK_MATERIALS of them. Reaching the last table
  // record already counts as overflow and ends the program.
  mesh.materials.resize(PAK_MATERIALS, mesh.materials[0]);
  testkit_WriteFile("full.pak", pakw_Build(pakw_SingleMesh("full", mesh)));
  EXPECT_EXIT(pak_LoadFile("full.pak", nullptr, nullptr), ::testing::ExitedWithCode(255), "Material Limited exceeded!");
}

// A damaged copy of a good file is refused with the bad-version box and no crash.
TEST_F(PakTest, RefusesDamagedFiles) {
  // The good file has two materials, two polygons, two parts, a pivot point and a picture, so that
  // each kind of damage below has something to hit.
  PAKW_MESH mesh = triangles(2);
  mesh.materials.push_back(mesh.materials[0]);
  mesh.points = {{0, 0, 0}};
  PAKW_MODEL model;
  model.name = "good";
  model.meshes = {mesh};
  model.lods = {{100, {PAKW_PART{}, PAKW_PART{}}}};
  model.pictures = {PAKW_PICTURE{"p", 2, 2, {1, 2, 3, 4}, {}, 0, 0x04}};
  PAKW_LAYOUT layout;
  const std::vector<uint8_t> good = pakw_Build(model, &layout);
  uint32_t mesh0 = layout.meshes[0], list0 = layout.part_lists[0], poly0 = layout.polygons[0];
  // The material array of this file starts 92 bytes after the start of its mesh record.
  uint32_t materials0 = mesh0 + 92;
  // Each entry overwrites one 32-bit value. References inside a mesh are byte offsets, so 28 * 2
  // names a third material where two exist, 44 * 3 a fourth vertex of three and 16 a second normal
  // of one. A new entry must change a field the good file really uses, or the load will succeed.
  struct Damage {
    const char* what;
    uint32_t offset;
    uint32_t value;
  } damages[] = {
      {"data end past the file", 60, 0x7FFFFFF0},
      {"pictures end before data end", 64, 10},
      {"level count too large", 44, 0x1000000},
      {"no levels", 44, 0},
      {"part list past the end", 76, 0xFFFFFF00},
      {"part count too large", list0 + 4, 1000},
      {"mesh past the end", list0 + 12, 0x7FFFFF00},
      {"vertex count past the end", mesh0 + 48, 100000},
      {"polygon array offset wraps", mesh0 + 76, 0xFFFFFFF0},
      {"polygon material misaligned", poly0 + 4, 3},
      {"polygon material beyond the array", poly0 + 4, 28 * 2},
      {"polygon vertex beyond the array", poly0 + 8, 44 * 3},
      {"polygon normal beyond the array", poly0 + 20, 16},
      {"material channel beyond 31", materials0 + 24, 0x00280000},
      {"frames step past the array", materials0 + 24, 0x00000400},
      {"frames not a power of two", materials0 + 24, 0x00000300},
      {"next-material code on the last material", materials0 + 24, 0x007F0000},
      {"root without the pivot point of part 1", mesh0 + 60, 0},
      {"picture count too large", layout.pictures, 50},
      {"picture width too large", layout.pictures + 4 + 16, 0x100000},
      {"picture data past the block", layout.pictures + 4 + 24, 1000},
  };
  for (const Damage& d : damages) {
    // Starts from a fresh copy, so a refusal can be put down to this one change.
    std::vector<uint8_t> bad = good;
    // For the next-material entry this write lands on the first material, which does have a
    // successor; the extra writes below therefore point both 32-byte polygons at the second
    // material and put the code there.
    kvfw_SetU32(&bad, d.offset, d.value);
    // The next-material code is tried on the last material.
    if (d.value == 0x007F0000)
      kvfw_SetU32(&bad, poly0 + 4, 28), kvfw_SetU32(&bad, poly0 + 32 + 4, 28),
          kvfw_SetU32(&bad, materials0 + 28 + 24, 0x007F0000);
    plat_MsgBoxClearLog();
    _PAK_HEADER* m = load("bad.pak", bad);
    EXPECT_EQ(m, nullptr) << d.what;
    EXPECT_EQ(plat_MsgBoxCount(), 1) << d.what;
    if (m) mem_Free(m);
  }
  // The lengths run from an empty file to one that lacks only its last byte.
  for (size_t cut : {size_t(0), size_t(40), size_t(71), size_t(100), good.size() - 1}) {
    _PAK_HEADER* m = load("cut.pak", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    EXPECT_EQ(m, nullptr) << "cut at " << cut;
  }
  // The undamaged file must still load, which ties the refusals to the damage and shows that they
  // left the loader usable.
  _PAK_HEADER* m = load("good.pak", good);
  EXPECT_NE(m, nullptr);
  if (m) mem_Free(m);
}

}  // namespace
