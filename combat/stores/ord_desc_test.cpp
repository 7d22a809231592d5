// Tests of the loadout descriptions: saving and restoring a manager, racks, the builders' stations and limits, and
// descriptions from outside that must not reach past a table.
#include "combat/stores/ord_desc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "combat/stores/ord.h"
#include "flight/model/plane.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"

namespace {

// Runs loadouts through the builders, the save and the restore, and checks the manager or
// description that results. Each test starts with an empty manager and a zeroed global
// PlayerDescription, which the fixture saves and puts back. Most steps replace the manager between
// filling the description and restoring it, so that what is checked can only have come from the
// description. The last test feeds 400 randomly altered descriptions through the restore and
// checks that the lists stay within their limits.
class Descriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    mark_ = mem_Alloc(0, 4, 0, "descriptions mark");
    saved_ = PlayerDescription;
    PlayerDescription = _PLAYER_DESCRIPTION{};
    ASSERT_NE(ord_CreateManager(), nullptr);
  }
  void TearDown() override {
    // The manager goes before the pool range is released, since its mounts still hold model copies
    // that it frees.
    ord_DestroyManager();
    PlayerDescription = saved_;
    mem_ReleaseFrom(mark_);
  }
  // Writes a small loadable model, one box with one material, so that a mount naming the file gets
  // a cache node and a model copy.
  static void write_model(const char* name) {
    PAKW_MESH mesh;
    PAKW_MATERIAL m;
    m.colour = 0x2020C0;
    mesh.materials.push_back(m);
    pakw_AddBox(&mesh, {-2000, -20000, -2000}, {2000, 20000, 2000}, 0);
    testkit_WriteFile(name, pakw_Build(pakw_SingleMesh(name, mesh)));
  }
  _ORDNANCE_MANAGER* m() { return ord_Current(); }
  _PLAYER_DESCRIPTION saved_;
  void* mark_ = nullptr;
  TestFolder folder_;
};

TEST_F(Descriptions, AManagerSavesItsFirstEightPanelsAndRestoresThem) {
  write_model("zepmount.pak");
  // Ten panels are two more than a description holds. Count, refill and interval differ for each
  // type, so swapped fields would show: type 17 has 17, 18 and 19.
  for (int32_t type = 10; type < 20; ++type) ord_SetPanel(type, type, type + 1, type + 2);
  // Type 19 is the tenth panel, so the save drops the panel but keeps this mount.
  ord_CreateWeaponMount(61, 19, 1, 1);
  ord_CreateRackMount(60, "zepmount.pak", 12.5f);
  ord_SaveLoadout();
  const _PLAYER_DESCRIPTION& d = PlayerDescription;
  ASSERT_EQ(d.num_ordnance_panels, 8);
  EXPECT_EQ(d.ordnance_panel_description[7].weapon_type, 17);
  EXPECT_EQ(d.ordnance_panel_description[7].count, 17) << "the internal count";
  EXPECT_EQ(d.ordnance_panel_description[7].refire_interval, 19);
  ASSERT_EQ(d.num_ordnance_mounts, 2);
  EXPECT_STREQ(d.ordnance_mount_description[1].pak_name, "zepmount.pak");

  // Making a new manager destroys the old one with its panels and mounts.
  ASSERT_NE(ord_CreateManager(), nullptr);
  ord_RestoreLoadout();
  ASSERT_EQ(m()->panels.count, 8);
  int32_t type = 10;
  // Walking type and list together also checks that the order survived the round trip.
  for (_ORDNANCE_PANEL* p = m()->panels.head; p; p = p->next, ++type) {
    EXPECT_EQ(p->weapon_type, type);
    EXPECT_EQ(p->internal_count, type);
    EXPECT_EQ(p->initial_internal_count, type + 1);
    EXPECT_EQ(p->refire_interval, type + 2);
  }
  ASSERT_EQ(m()->mounts.count, 2);
  // Type 19's panel was not saved: its mount stands alone. The rack is in no panel.
  _ORDNANCE_MOUNT* store = m()->mounts.head;
  _ORDNANCE_MOUNT* rack = store->next;
  EXPECT_EQ(store->panel, nullptr);
  EXPECT_EQ(store->flag, 1);
  EXPECT_FLOAT_EQ(store->weight, 254.0f);
  EXPECT_EQ(rack->weapon_type, -1);
  EXPECT_EQ(rack->count, 1);
  EXPECT_EQ(rack->panel, nullptr);
  ASSERT_NE(rack->pak, nullptr);
  EXPECT_STREQ(rack->pak->name, "zepmount.pak");
  EXPECT_NE(rack->store_model, nullptr);
  EXPECT_FLOAT_EQ(rack->weight, 12.5f);
  // A weapon mount whose panel comes first is linked; an empty model file gives no node.
  PlayerDescription = {};
  ord_DescAddPanel(&PlayerDescription, 19, 0, 0, -1);
  ord_DescAddMount(&PlayerDescription, 72, 19, 1, 0);
  // The restore takes the model file from the description alone and does not fall back on the
  // weapon table, so a blanked name means no model.
  std::memset(PlayerDescription.ordnance_mount_description[0].pak_name, 0, 16);
  ASSERT_NE(ord_CreateManager(), nullptr);
  ord_RestoreLoadout();
  ASSERT_EQ(m()->mounts.count, 1);
  EXPECT_EQ(m()->mounts.head->panel, ord_PanelByType(19));
  EXPECT_EQ(m()->mounts.head->pak, nullptr);
  EXPECT_EQ(m()->mounts.head->store_model, nullptr);
  // The panel was restored with no internal rounds; the 1 comes from the mount that joined it.
  EXPECT_EQ(ord_PanelByType(19)->count, 1);
  // Without a manager the save writes empty lists.
  ord_DestroyManager();
  // The description still lists one panel and one mount from the step above, so the zeros show
  // that the save cleared it.
  ord_SaveLoadout();
  EXPECT_EQ(PlayerDescription.num_ordnance_panels, 0);
  EXPECT_EQ(PlayerDescription.num_ordnance_mounts, 0);
}

TEST_F(Descriptions, TheBuildersFillStationsThenCarryTheRestWithinTheirLimits) {
  _PLAYER_DESCRIPTION d{};
  const int32_t list[] = {72, 61, -1};
  const int32_t* cursor = list;
  for (int32_t i = 0; i < 3; ++i) cursor = ord_DescAddMountAndPanel(&d, cursor, 20, 1, 0);
  // The first two calls moved the cursor past 72 and 61; the third found -1 and left it there.
  EXPECT_EQ(cursor, list + 2);
  ASSERT_EQ(d.num_ordnance_mounts, 2);
  EXPECT_EQ(d.ordnance_mount_description[0].part_index, 72);
  EXPECT_EQ(d.ordnance_mount_description[1].part_index, 61);
  EXPECT_STREQ(d.ordnance_mount_description[0].pak_name, "aphid.pak");
  EXPECT_FLOAT_EQ(d.ordnance_mount_description[1].mass, 43.5f);
  ASSERT_EQ(d.num_ordnance_panels, 1);
  EXPECT_EQ(d.ordnance_panel_description[0].weapon_type, 20);
  // Only the third store counts here, as the first two are held by their mount entries.
  EXPECT_EQ(d.ordnance_panel_description[0].count, 1);
  EXPECT_EQ(d.ordnance_panel_description[0].initial_count, 1);
  // The builder passes -1 for the interval, which takes the table's value.
  EXPECT_EQ(d.ordnance_panel_description[0].refire_interval, 40);
  // With 8 panels in use a ninth type adds neither a panel nor a mount.
  for (int32_t type = 30; type < 37; ++type) ord_DescAddPanel(&d, type, 0, 0, -1);
  // One panel of type 20 and the seven types 30 to 36.
  ASSERT_EQ(d.num_ordnance_panels, 8);
  const int32_t more[] = {62, -1};
  // The unmoved cursor tells the caller that station 62 is still free.
  EXPECT_EQ(ord_DescAddMountAndPanel(&d, more, 1, 1, 0), more);
  EXPECT_EQ(d.num_ordnance_panels, 8);
  EXPECT_EQ(d.num_ordnance_mounts, 2);
  EXPECT_EQ(ord_DescAddPanel(&d, 1, 0, 0, -1), 8);
  // Mount entries stop at 24.
  for (int32_t i = 0; i < 30; ++i) ord_DescAddMountByPak(&d, 60, "zepmount.pak", 0);
  // Two mounts were there already, so 22 of the 30 racks fit and the last 8 calls add nothing.
  EXPECT_EQ(d.num_ordnance_mounts, 24);
  EXPECT_EQ(d.ordnance_mount_description[23].weapon_type, -1);
  EXPECT_EQ(d.ordnance_mount_description[23].count, 1);
  // Fillers: a type outside the table gives an empty entry, defaults come from the table, null entries are left.
  _LOADOUT_MOUNT_DESC mount;
  // 39 is the first type past the table, so the count of 4 and the flag of 1 must not reach the
  // entry.
  ord_FillDescMount(&mount, 61, 39, 4, 1);
  EXPECT_EQ(mount.weapon_type, -1);
  EXPECT_EQ(mount.count, 0);
  EXPECT_EQ(mount.pak_name[0], 0);
  _LOADOUT_PANEL_DESC panel;
  ord_FillDescPanel(&panel, 0, -1, -1, -1);
  EXPECT_EQ(panel.count, 480);
  EXPECT_EQ(panel.refire_interval, 4);
  // Passes if it returns without writing through the null entry.
  ord_FillDescPanel(nullptr, 0, 1, 1, 1);
  // The entry still holds type 0 from the fill above, so -1 shows that it was overwritten.
  ord_DescFromPanel(&panel, nullptr);
  EXPECT_EQ(panel.weapon_type, -1);
  ord_DescFromMount(&mount, nullptr);
  EXPECT_EQ(mount.part_index, -1);
  EXPECT_EQ(mount.weapon_type, -1);
}

// Descriptions from a peer: every field of the loadout area mutated, counts, types and names included.
TEST_F(Descriptions, MutatedDescriptionsRestoreWithinTheTables) {
  write_model("zepmount.pak");
  _PLAYER_DESCRIPTION good{};
  ord_DescAddPanel(&good, 28, 150, 150, -1);
  ord_DescAddPanel(&good, 19, 0, 0, -1);
  ord_DescAddMount(&good, 61, 19, 1, 0);
  ord_DescAddMountByPak(&good, 60, "zepmount.pak", 3);
  // A fixed seed gives the same 400 rounds in every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Only the fourth name may lead to a cache node. The first three carry a parent, folder or drive
  // part, and the last is empty.
  const char* const names[] = {"../zepmount.pak", "a/zepmount.pak", "c:zepmount.pak", "zepmount.pak", ""};
  for (int32_t round = 0; round < 400; ++round) {
    PlayerDescription = good;
    _PLAYER_DESCRIPTION& d = PlayerDescription;
    // Gives -12 to 27, on both sides of the valid 0 to 8; the mount count below runs from -24 to
    // 55 against 0 to 24.
    d.num_ordnance_panels = static_cast<int32_t>(random() % 40) - 12;
    d.num_ordnance_mounts = static_cast<int32_t>(random() % 80) - 24;
    // Types run from -30 to 69, so both ends of the table are crossed. All entries are altered, as
    // a raised count makes the restore read beyond the two that were built.
    for (_LOADOUT_PANEL_DESC& p : d.ordnance_panel_description)
      p.weapon_type = static_cast<int32_t>(random() % 100) - 30;
    for (_LOADOUT_MOUNT_DESC& e : d.ordnance_mount_description) {
      e.weapon_type = static_cast<int32_t>(random() % 100) - 30;
      e.part_index = static_cast<int32_t>(random());
      switch (random() % 3) {
        case 0:
          std::memset(e.pak_name, 'x', sizeof e.pak_name);  // no terminator
          break;
        case 1: std::snprintf(e.pak_name, sizeof e.pak_name, "%s", names[random() % 5]); break;
        // The name from the good description stays, so unaltered names are mixed with the bad
        // ones.
        default: break;
      }
    }
    ASSERT_NE(ord_CreateManager(), nullptr);
    ord_RestoreLoadout();
    // Fewer than the clamped count is normal: unknown types are skipped and a repeated type
    // updates its panel instead of adding one.
    EXPECT_LE(m()->panels.count, 8);
    EXPECT_LE(m()->mounts.count, 24);
    for (_ORDNANCE_PANEL* p = m()->panels.head; p; p = p->next) {
      EXPECT_GE(p->weapon_type, 0);
      EXPECT_LT(p->weapon_type, 39);
    }
    for (_ORDNANCE_MOUNT* mount = m()->mounts.head; mount; mount = mount->next) {
      // Unlike a panel, a mount may have type -1, the empty rack.
      EXPECT_GE(mount->weapon_type, -1);
      EXPECT_LT(mount->weapon_type, 39);
      if (mount->pak) {
        // Names that are unterminated or hold a path must have been dropped before the cache was
        // asked.
        EXPECT_STREQ(mount->pak->name, "zepmount.pak");
      }
    }
    if (d.num_ordnance_panels < 0) {
      EXPECT_EQ(m()->panels.count, 0);
    }
    if (d.num_ordnance_mounts < 0) {
      EXPECT_EQ(m()->mounts.count, 0);
    }
  }
}

}  // namespace
