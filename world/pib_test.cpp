// Tests of part information files, the named-part table, part animations and the demo installation's models.
#include "world/pib.h"

#include <gtest/gtest.h>

#include "shell/efile.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "tools/content_models.h"
#include "tools/kvf_writer.h"
#include "tools/pak_writer.h"
#include "tools/pib_writer.h"

namespace {

// A model of one level of detail with a root and `parts - 1` hanging parts.
std::vector<uint8_t> model_bytes(int32_t parts) {
  PAKW_MESH mesh;
  mesh.materials.push_back(PAKW_MATERIAL{});
  pakw_AddBox(&mesh, {-10, -10, -10}, {10, 10, 10}, 0);
  // Point i - 1 lies at x = i * 100, so with six parts the one that hangs on point 2 pivots at x =
  // 300.
  for (int32_t i = 1; i < parts; ++i) mesh.points.push_back({i * 100, 0, 0});
  PAKW_MODEL model;
  model.name = "parts";
  model.meshes = {mesh};
  model.lods = {{1000, std::vector<PAKW_PART>(parts)}};
  return pakw_Build(model);
}

// Gives each test fresh pools, file state, model cache and materials, so that nothing loaded by an
// earlier test is found again.
class PibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    pak_FlushCache();
    pak_ClearMaterials();
  }
  // Writes the model and its part information under the same stem, m, and loads the model by file
  // name. Answers null when the information is refused; otherwise the caller hands the model to
  // release().
  _PAK_HEADER* load(const std::vector<uint8_t>& pib, int32_t parts = 6) {
    testkit_WriteFile("m.pak", model_bytes(parts));
    testkit_WriteFile("m.PIB", pib);
    return pak_LoadFile("m.pak", nullptr, nullptr);
  }
  void release(_PAK_HEADER* m) {
    // The information goes first because it is reached through the model's header, which the next
    // line frees.
    pak_FreePartInfo(m);
    mem_Free(m);
  }
  TestFolder folder_;
};

TEST_F(PibTest, BuildsTheNamedPartTable) {
  // Parts 1 and 2 both claim the front gear slot, in different case. Radar names part 9 of a model
  // whose parts run from 0 to 5, and the second entry is for a level the model lacks.
  _PAK_HEADER* m =
      load(pibw_Build({{0, {{1, "gear front"}, {2, "Gear Front"}, {3, "Prop 1"}, {9, "Radar"}}}, {4, {{1, "Body"}}}}));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->part_info, nullptr);
  EXPECT_EQ(m->part_info->flags, PAK_INFO_RELOCATED);
  _PAK_INFO_DETAIL* near = pak_FindInfoEntry(m->part_info, 0);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->row->slots[PART_GEAR_FRONT], pak_GetPartRecord(m, 0, 1));  // the first link wins
  EXPECT_EQ(near->row->slots[PART_PROP_1], pak_GetPartRecord(m, 0, 3));
  EXPECT_EQ(near->row->slots[PART_RADAR], nullptr);  // part index out of range
  EXPECT_EQ(near->row->slots[PART_BODY], nullptr);
  // An entry for a missing level still gets a row in the table, with each slot null, so callers
  // can read the row without checking the level first.
  _PAK_INFO_DETAIL* far = pak_FindInfoEntry(m->part_info, 4);  // a level beyond the model's
  ASSERT_NE(far, nullptr);
  for (_PAK_PART* slot : far->row->slots) EXPECT_EQ(slot, nullptr);
  // Names match without regard to case, and the answer is the link itself, which carries the part
  // index.
  EXPECT_EQ(pak_FindInfoPart(near, "PROP 1")->part_index, 3);
  EXPECT_EQ(pak_FindInfoPart(near, "Prop 2"), nullptr);

  // The slot lookups below take no model, so the context has to be set before them.
  dcb_SetPartContext(m, 0);
  _FIX_VECTOR pivot;
  EXPECT_TRUE(dcb_GetModelPartPivot(PART_PROP_1, &pivot));
  EXPECT_EQ(pivot.x, 300);  // part 3 hangs on point 2
  // Non-zero values go in first, so the zeros below prove that a failed lookup clears the output
  // rather than leaving it alone.
  pivot = {5, 5, 5};
  EXPECT_FALSE(dcb_GetModelPartPivot(PART_CANOPY, &pivot));
  EXPECT_EQ(pivot.x, 0);
  EXPECT_EQ(pivot.y, 0);
  EXPECT_EQ(pivot.z, 0);
  EXPECT_EQ(dcb_GetLodModel(m, 0), pak_GetPartRecord(m, 0, 0)->mesh);
  EXPECT_EQ(dcb_GetLodModel(m, 1), nullptr);
  release(m);
}

TEST_F(PibTest, AnimationsPoseTheirParts) {
  // Parts 1 and 2 each carry two names: part 1 is gear and blade, part 2 is propeller and blur.
  // What their flags and angles mean below depends on which animation ran last.
  _PAK_HEADER* m = load(pibw_Build({{0,
                                     {{1, "Gear Front"},
                                      {2, "Prop 1"},
                                      {3, "Radar"},
                                      {4, "Heat"},
                                      {5, "Exhaust"},
                                      {1, "Blade 1"},
                                      {2, "Blade Blur 1"}}}}));
  ASSERT_NE(m, nullptr);
  dcb_SetPartContext(m, 0);
  _PAK_PART* parts = pak_GetPartRecord(m, 0, 0);
  _DCB_POOL pool{};
  pool.element_size = sizeof(_CLIENT_DCB);
  _CLIENT_DCB object{};
  object.pool = &pool;
  object.waypoints.spin = 0x1000;
  object.kind_flags = DCB_KIND_GEAR_UP;
  dcb_AnimationForType(2)(&object);  // a model without "Prop 2": Prop 1 still turns
  EXPECT_EQ(parts[1].flags, PAK_PART_HIDDEN);
  // The propeller turns at eight times the spin, 0x1000 * 8 = 0x8000, while the radar takes the
  // spin as it is.
  EXPECT_EQ(parts[2].roll, 0x8000);
  EXPECT_EQ(parts[3].yaw, 0x1000);
  object.kind_flags = 0;
  dcb_AnimationForType(1)(&object);
  EXPECT_EQ(parts[1].flags, 0);

  // With the engine on, the heat part shows; with the flag cleared before the second call, it is
  // hidden. The frame steps from 0 to 1 and back to 0 over the two calls.
  object.flags = DCB_FLAG_ENGINE;
  dcb_AnimationForType(3)(&object);
  EXPECT_EQ(object.anim_frame, 1);
  EXPECT_EQ(parts[4].flags, 0);
  EXPECT_EQ(parts[5].flags, PAK_PART_HIDDEN);
  object.flags = 0;
  dcb_AnimationForType(3)(&object);
  EXPECT_EQ(object.anim_frame, 0);
  EXPECT_EQ(parts[4].flags, PAK_PART_HIDDEN);

  object.kind_flags = DCB_KIND_GEAR_UP;
  dcb_AnimationForType(4)(&object);
  EXPECT_EQ(parts[1].flags, PAK_PART_HIDDEN);  // blade 1 hidden, its blur shown and turning
  EXPECT_EQ(parts[2].flags, 0);
  EXPECT_EQ(parts[2].yaw, 0x8000);

  dcb_AnimationForType(0)(&object);
  EXPECT_EQ(object.anim_frame, 1);
  // Parts 1 and 4 are still hidden from the animations above, so this call has real flags to
  // clear.
  dcb_AnimShowAllParts(&object);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(parts[i].flags, 0);
  for (int32_t type : {6, 7, 8, 0xFFFF}) EXPECT_EQ(dcb_AnimationForType(type), nullptr) << type;
  release(m);
}

TEST_F(PibTest, RefusesDamagedInformation) {
  // The writer reports where each name, detail entry and link landed, which lets the table below
  // aim at single fields.
  PIBW_LAYOUT layout;
  const std::vector<uint8_t> good = pibw_Build({{0, {{1, "Gear Front"}, {2, "Canopy"}}}}, &layout);
  // One case overwrites the 32-bit word at offset with value. Small offsets hit the 44-byte
  // header, such as 24 for the name count; the others add a field's offset to a record's position,
  // such as + 4 for its next link.
  struct Damage {
    const char* what;
    uint32_t offset;
    uint32_t value;
  } damages[] = {
      {"flags set", 12, 1},
      {"table set", 40, 8},
      {"name node past the end", 16, 0x7FFFFFF0},
      {"name count below the list", 24, 1},
      {"name list cycles", layout.names[1] + 4, layout.names[0]},
      {"name text past the end", layout.names[0] + 16, 0xFFFFFF},
      {"detail entry past the end", 28, static_cast<uint32_t>(good.size())},
      {"link list cycles", layout.links[1] + 4, layout.links[1]},
      {"link count below the list", layout.details[0] + 24, 1},
      {"link to no name node", layout.links[0] + 16, 3},
      {"link to no detail entry", layout.links[0] + 8, layout.names[0]},
      // Counts far beyond their lists: the tables are made for the count, so the file is refused.
      {"name count beyond the list", 24, 0x7FFFFFFF},
      {"detail count beyond the list", 36, 0x7FFFFFFF},
      {"link count beyond the list", layout.details[0] + 24, 0x7FFFFFFF},
      {"name count one beyond the list", 24, 3},
  };
  // Both allocators are measured before the first load, as the baseline for each refused file.
  int32_t blocks = 0, bytes = 0;
  emem_GetStats(&blocks, &bytes);
  const uint32_t pool_blocks = [] {
    uint32_t count = 0;
    mem_GetStats(&count, nullptr, nullptr);
    return count;
  }();
  for (const Damage& d : damages) {
    // Each case starts from a new copy, so damage never adds up.
    std::vector<uint8_t> bad = good;
    kvfw_SetU32(&bad, d.offset, d.value);
    EXPECT_EQ(load(bad), nullptr) << d.what;
    // The model is given up whole: no part information, table or model block stays.
    int32_t after_blocks = 0, after_bytes = 0;
    emem_GetStats(&after_blocks, &after_bytes);
    EXPECT_EQ(after_blocks, blocks) << d.what;
    uint32_t after_pool = 0;
    mem_GetStats(&after_pool, nullptr, nullptr);
    EXPECT_EQ(after_pool, pool_blocks) << d.what;
  }
  // The cuts are an empty file, one byte short of the 44-byte header, and one byte short of the
  // whole file.
  for (size_t cut : {size_t(0), size_t(43), good.size() - 1})
    EXPECT_EQ(load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))), nullptr) << cut;
  // The untouched bytes still load, so the refusals above come from the damage and not from the
  // base file.
  _PAK_HEADER* m = load(good);
  ASSERT_NE(m, nullptr);
  release(m);
}

// Every model of the demo installation loads from its archive through the cache.
TEST_F(PibTest, DemoInstallationModelsLoad) {
  ASSERT_EQ(content_WriteDemoInstallation("demo"), 0);
  ASSERT_EQ(efile_SetCurrentDirectory("demo"), 0);
  char dir[1024];
  ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
  // Once the archives are in the slots, the models below load by bare name.
  for (const char* name : {"ZEPHR.KVF", "COMMON.KVF"}) {
    _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
    ASSERT_NE(archive, nullptr) << name;
    kvf_AddToSlot(archive);
  }
  std::vector<KVFW_ENTRY> models = content_CommonModels();
  for (KVFW_ENTRY& e : content_ProductModels()) models.push_back(e);
  int32_t paks = 0;
  for (const KVFW_ENTRY& e : models) {
    std::string n = e.name;
    if (n.size() < 4 || (n.substr(n.size() - 4) != ".pak" && n.substr(n.size() - 4) != ".PAK")) continue;
    _PAK_HEADER* m = pak_Load(n.c_str());
    ASSERT_NE(m, nullptr) << n;
    ++paks;
    if (n == "ex1.pak") {
      EXPECT_EQ(m->lods[0].parts->parts[0].mesh->materials[0].frames, 4);
    }
  }
  // A minimum count keeps the test from passing when the name filter lets nothing through.
  EXPECT_GE(paks, 40);
  _PAK_HEADER* plane = pak_Load("ZEPHR_B.PAK");
  ASSERT_NE(plane->part_info, nullptr);
  dcb_SetPartContext(plane, 0);
  // Slots given as plain numbers have no constant in the header; a failure prints their name from
  // the table.
  for (int32_t slot : std::initializer_list<int32_t>{
           PART_GEAR_FRONT, PART_GEAR_BACK_LEFT, PART_FLAP_LEFT, PART_AILERON_RIGHT, PART_ELEVATOR_LEFT, PART_CANOPY,
           PART_VAPOR_WINGTIP_LEFT, PART_VAPOR_WINGTIP_RIGHT, PART_MOUNT_CENTER, 61, 62, 68, 72, 73, 79})
    EXPECT_NE(dcb_GetModelPart(slot), nullptr) << pak_PartNames[slot];
  EXPECT_LE(plane->lods[0].parts->part_count, 40u);
  pak_FlushCache();
  for (int i = 0; i < FILE_SLOTS; ++i) file_State.slots[i] = nullptr;
  file_ResetState();
  ASSERT_EQ(efile_SetCurrentDirectory(".."), 0);
}

}  // namespace
