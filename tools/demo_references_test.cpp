// The demo installation holds together: the demo mission's models and terrain art are all
// found through the archives and loaded by the game's own readers.
#include <gtest/gtest.h>

#include <string>

#include "shell/efile.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/content.h"
#include "world/level_pending.h"
#include "world/orf.h"
#include "world/pak.h"

namespace {

std::string header_name(int32_t offset) {
  const char* p = reinterpret_cast<const char*>(Level.mission.header + offset);
  return std::string(p, strnlen(p, ORF_NAME_FIELD));
}

TEST(DemoInstallation, MissionModelsAndTerrainArtAreAllThere) {
  testkit_InitPools();
  TestFolder folder;
  ASSERT_EQ(content_WriteDemoInstallation(folder.path() + "/demo"), 0);
  ASSERT_EQ(efile_SetCurrentDirectory("demo"), 0);
  file_ResetState();
  char dir[1024];
  ASSERT_EQ(efile_GetCurrentDirectory(dir, sizeof dir), 0);
  for (const char* name : {"UPDATED.KVF", "ZEPHR.KVF", "COMMON.KVF"}) {
    _KVF_STRUCT* archive = kvf_Open((std::string(dir) + "\\" + name).c_str());
    ASSERT_NE(archive, nullptr) << name;
    kvf_AddToSlot(archive);
  }
  file_SetDiskOnly(1);  // as start-up does: loose files first, then the archives
  void* mark = mem_Alloc(0, 4, 0, "demo references mark");

  ASSERT_EQ(orf_Load("DEMO.ORF", 0), 0);
  ASSERT_GT(Level.mission.model_name_count, 0);
  for (int32_t i = 0; i < Level.mission.model_name_count; ++i) {
    const char* model = orf_ModelName(i);
    if (!model || !model[0]) continue;
    _PAK_HEADER* pak = pak_Load(model);
    EXPECT_NE(pak, nullptr) << model;
    if (pak) pak_Release(model);
  }
  for (int32_t offset :
       {ORF_HDR_HEIGHT_MAP, ORF_HDR_WATER_MAP, ORF_HDR_SHADOW_MAP, ORF_HDR_TILE_SET, ORF_HDR_TILE_MAP, ORF_HDR_SKY}) {
    std::string name = header_name(offset);
    EXPECT_FALSE(name.empty()) << offset;
    EXPECT_EQ(file_ExistsEx(name.c_str()), 1) << name;
  }
  // The player's aircraft and its part information.
  _PAK_HEADER* jet = pak_Load("zephr_b.pak");
  ASSERT_NE(jet, nullptr);
  EXPECT_NE(jet->part_info, nullptr);
  pak_Release("zephr_b.pak");
  orf_Free();
  mem_ReleaseFrom(mark);
}

}  // namespace
