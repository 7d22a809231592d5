// Tests of the ordnance manager's records: panels and their defaults, order and ids, the model cache, mounts and
// their panels, refused allocations and the manager's end.
#include "combat/stores/ord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/clock.h"
#include "shell/emem.h"
#include "shell/file.h"
#include "shell/mem.h"
#include "shell/testkit_files.h"
#include "tools/pak_writer.h"
#include "world/pak.h"

namespace {

// Exercises the manager's records directly: panels, the shared model cache, mounts and the links
// between them. Each test starts with an empty manager made at tick 1000, with heap figures taken
// just before it was made. Refused allocations are staged through the heap's own switch, and the
// lists are then compared with their state before the call. The fixture ends by destroying the
// manager and releasing the pool from its mark, so nothing loaded by one test reaches the next.
class Ordnance : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    file_ResetState();
    mark_ = mem_Alloc(0, 4, 0, "ordnance test mark");
    // Taken before the manager exists, so these are the figures the heap must return to once it is
    // destroyed.
    emem_GetStats(&blocks_, &bytes_);
    app_TickCount = 1000;
    ASSERT_NE(ord_CreateManager(), nullptr);
  }
  void TearDown() override {
    // Refusal is switched off first, so that a test that stopped halfway does not leave it on for
    // the next one.
    emem_RefuseAfter(-1);
    ord_DestroyManager();
    mem_ReleaseFrom(mark_);
    app_TickCount = 0;
  }
  static void write_store(const std::string& name) {
    PAKW_MESH mesh;
    PAKW_MATERIAL m;
    m.colour = 0xC02020;
    mesh.materials.push_back(m);
    pakw_AddBox(&mesh, {-2000, -30000, -2000}, {2000, 30000, 2000}, 0);
    testkit_WriteFile(name, pakw_Build(pakw_SingleMesh(name, mesh)));
  }
  // Collects ids in link order; a result of 0, 1, 2 and so on shows that each id equals its place
  // in the list.
  static std::vector<int32_t> ids(_ORDNANCE_MOUNT* head) {
    std::vector<int32_t> out;
    for (_ORDNANCE_MOUNT* m = head; m; m = m->next) out.push_back(m->id);
    return out;
  }
  _ORDNANCE_MANAGER* m() { return ord_Current(); }
  void* mark_ = nullptr;
  int32_t blocks_ = 0, bytes_ = 0;
  TestFolder folder_;
};

TEST_F(Ordnance, PanelsTakeTheTablesDefaultsAndKeepTheirLastRelease) {
  // Expected table defaults per type. Type 19 has 0 rounds by default, as its rounds come with its
  // mounts.
  struct Case {
    int32_t type, count, refire;
  } cases[] = {{0, 480, 4}, {28, 150, 8}, {19, 0, 40}};
  for (const Case& c : cases) {
    _ORDNANCE_PANEL* p = ord_SetPanel(c.type, -1, -1, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, c.count) << c.type;
    EXPECT_EQ(p->internal_count, c.count);
    EXPECT_EQ(p->initial_internal_count, c.count);
    EXPECT_EQ(p->refire_interval, c.refire);
    // A new panel counts its creation tick as its last release.
    EXPECT_EQ(p->last_release, 1000);
  }
  // A type outside the table takes no defaults.
  EXPECT_EQ(ord_SetPanel(45, -1, -1, -1)->refire_interval, -1);
  // An update sets the counts anew, adds its mounts' and keeps the release time.
  ord_CreateWeaponMount(61, 19, 1, 0);
  // 777 differs from both the creation tick 1000 and the current tick 2000, so a reset to either
  // would show.
  ord_PanelByType(19)->last_release = 777;
  app_TickCount = 2000;
  _ORDNANCE_PANEL* again = ord_SetPanel(19, 3, 4, 12);
  EXPECT_EQ(again, ord_PanelByType(19));
  EXPECT_EQ(again->count, 3 + 1);
  // The internal count is replaced by 3, not added to, while the mount's single round is counted
  // on top of it in the total.
  EXPECT_EQ(again->internal_count, 3);
  EXPECT_EQ(again->initial_internal_count, 4);
  EXPECT_EQ(again->refire_interval, 12);
  EXPECT_EQ(again->last_release, 777);
  // Types 0, 28, 19 and 45; the update of 19 added no fifth panel.
  EXPECT_EQ(m()->panels.count, 4);
  EXPECT_EQ(ord_PanelByType(-1), nullptr);
}

TEST_F(Ordnance, SortingOrdersByCategoryThenTypeAndRenumbers) {
  // Created out of order, so each panel has to move and take a new id.
  for (int32_t type : {38, 20, 0, 1}) ord_SetPanel(type, 0, 0, -1);
  ord_SortPanels();
  std::vector<int32_t> types, got_ids;
  for (_ORDNANCE_PANEL* p = m()->panels.head; p; p = p->next) {
    types.push_back(p->weapon_type);
    got_ids.push_back(p->id);
  }
  EXPECT_EQ(types, (std::vector<int32_t>{0, 1, 20, 38}));
  EXPECT_EQ(got_ids, (std::vector<int32_t>{0, 1, 2, 3}));
  // The tail and the first panel's back link are checked separately, because the forward walk
  // above would not notice if the sort left them stale.
  EXPECT_EQ(m()->panels.tail->weapon_type, 38);
  EXPECT_EQ(m()->panels.head->previous, nullptr);
}

TEST_F(Ordnance, TheCacheSharesAFileWhateverItsCase) {
  write_store("sidewind.pak");
  _ORDNANCE_MOUNT* a = ord_CreateMount(61, "sidewind.pak", 1, 1, 1, 0, 0, 85.5f, 0);
  _ORDNANCE_MOUNT* b = ord_CreateMount(72, "SIDEWIND.PAK", 1, 1, 1, 0, 0, 85.5f, 0);
  ASSERT_NE(a->pak, nullptr);
  EXPECT_EQ(a->pak, b->pak);
  EXPECT_EQ(m()->paks.count, 1);
  // The node keeps the spelling of the first request; the upper-case one only finds it.
  EXPECT_STREQ(a->pak->name, "sidewind.pak");
  // The model must lie between the markers, as that range is what ord_ReleaseModelMemory gives
  // back.
  EXPECT_TRUE(mem_InRange(a->pak->model, a->pak->front_marker, a->pak->back_marker));
  // Each mount has its own copy of the model.
  ASSERT_NE(a->store_model, nullptr);
  EXPECT_NE(a->store_model, b->store_model);
  EXPECT_NE(a->store_model, a->pak->model);
  // A file that does not load leaves no node; the mount has no model.
  _ORDNANCE_MOUNT* missing = ord_CreateMount(62, "nothere.pak", 1, 1, 1, 0, 0, 0, 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->pak, nullptr);
  EXPECT_EQ(missing->store_model, nullptr);
  EXPECT_EQ(m()->paks.count, 1);
  EXPECT_EQ(ord_LoadPak(""), nullptr);
  // Destroying the node takes its mounts.
  ord_DestroyPak(a->pak);
  EXPECT_EQ(m()->paks.count, 0);
  EXPECT_EQ(ids(m()->mounts.head), (std::vector<int32_t>{0}));
  EXPECT_EQ(m()->mounts.head, missing);
}

TEST_F(Ordnance, MountsJoinOnlyAPanelThatExistsAndIdsStayPositions) {
  // Made before the panel on purpose: a panel does not gather mounts that already exist, so this
  // round is never counted in it.
  _ORDNANCE_MOUNT* early = ord_CreateWeaponMount(61, 19, 1, 0);
  _ORDNANCE_PANEL* p = ord_SetPanel(19, 0, 0, -1);
  EXPECT_EQ(early->panel, nullptr) << "made before its panel";
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(p->mount_count, 0);
  // The flags 5 and -3 lie outside 0 to 1 and must come back as 1 and 0.
  _ORDNANCE_MOUNT* a = ord_CreateWeaponMount(72, 19, 2, 5);
  _ORDNANCE_MOUNT* b = ord_CreateWeaponMount(73, 19, 1, -3);
  EXPECT_EQ(a->panel, p);
  EXPECT_EQ(a->flag, 1);
  EXPECT_EQ(b->flag, 0);
  EXPECT_FLOAT_EQ(a->weight, 254.0f);
  // 2 + 1 from the two later mounts; the early one is left out.
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->mount_count, 2);
  _ORDNANCE_MOUNT* rack = ord_CreateRackMount(60, nullptr, 12);
  EXPECT_EQ(rack->weapon_type, -1);
  EXPECT_EQ(rack->count, 1);
  EXPECT_EQ(rack->panel, nullptr);
  // Type 40 lies outside the table, so the count of 3 and the flag of 1 are dropped along with it.
  _ORDNANCE_MOUNT* odd = ord_CreateWeaponMount(62, 40, 3, 1);
  EXPECT_EQ(odd->weapon_type, -1);
  EXPECT_EQ(odd->count, 0);
  EXPECT_EQ(odd->flag, 0);
  EXPECT_EQ(ids(m()->mounts.head), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  // Takes 2 rounds off the panel, leaving 1, and closes the gap in the ids. With b the only mount
  // left in the panel, it must be both head and tail.
  ord_DestroyMount(a);
  EXPECT_EQ(ids(m()->mounts.head), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(p->count, 1);
  EXPECT_EQ(p->mount_head, b);
  EXPECT_EQ(p->mount_tail, b);
  ord_SetMountFlags(7);
  for (_ORDNANCE_MOUNT* mount = m()->mounts.head; mount; mount = mount->next) EXPECT_EQ(mount->flag, 1);
  // Destroying a panel destroys its mounts too: b goes, while the early mount, the rack and the
  // odd one have no panel and stay, renumbered 0 to 2.
  ord_DestroyPanel(p);
  EXPECT_EQ(m()->panels.count, 0);
  EXPECT_EQ(ids(m()->mounts.head), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Ordnance, RefusedAllocationsLeaveTheListsAsTheyWere) {
  write_store("sidewind.pak");
  ord_SetPanel(1, 0, 0, -1);
  ord_CreateMount(61, "sidewind.pak", 1, 1, 1, 0, 0, 0, 0);
  // 0 refuses from the next allocation on, a positive number lets that many through first, and -1
  // ends the refusal.
  emem_RefuseAfter(0);
  EXPECT_EQ(ord_SetPanel(2, 0, 0, -1), nullptr);
  EXPECT_EQ(ord_CreateWeaponMount(72, 1, 1, 0), nullptr);
  EXPECT_EQ(ord_LoadPak("amraam.pak"), nullptr);
  EXPECT_EQ(m()->panels.count, 1);
  EXPECT_EQ(m()->mounts.count, 1);
  EXPECT_EQ(m()->paks.count, 1);
  // The refused mount must not have left its round in the panel's count.
  EXPECT_EQ(ord_PanelByType(1)->count, 1);
  // A mount given but its cache node refused is a mount without a model.
  emem_RefuseAfter(1);
  // The one allocation let through goes to the mount, so the cache node is what gets refused; the
  // mount is kept all the same.
  _ORDNANCE_MOUNT* bare = ord_CreateMount(73, "amraam.pak", 1, 1, 1, 0, 0, 0, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->pak, nullptr);
  EXPECT_EQ(m()->paks.count, 1);
  emem_RefuseAfter(-1);
  auto* made = ord_CreateManager();
  EXPECT_EQ(made, ord_Current()) << "a new manager when the heap gives one";
  emem_RefuseAfter(0);
  // The old manager is destroyed even though no new one can be made, so a failure leaves none
  // current.
  EXPECT_EQ(ord_CreateManager(), nullptr);
  EXPECT_EQ(ord_Current(), nullptr);
}

TEST_F(Ordnance, TheManagersEndFreesEverythingItOwns) {
  write_store("sidewind.pak");
  uint32_t pool_blocks, used, wasted;
  // Pool figures before any model is loaded, for comparison once the manager is gone.
  mem_GetStats(&pool_blocks, &used, &wasted);
  ord_SetPanel(1, 0, 0, -1);
  // Three mounts on one file: a single cache node with three model copies.
  for (int32_t station : {61, 72, 62}) ord_CreateMount(station, "sidewind.pak", 1, 1, 1, 0, 0, 0, 0);
  ord_DestroyManager();
  EXPECT_EQ(ord_Current(), nullptr);
  int32_t blocks, bytes;
  emem_GetStats(&blocks, &bytes);
  // Equal to the figures from before the manager was made, so the panel, mounts, node and manager
  // have all been freed.
  EXPECT_EQ(blocks, blocks_);
  EXPECT_EQ(bytes, bytes_);
  // The mounts' copies went; the model stays between its markers until the pool's range is released.
  uint32_t after_blocks, after_used;
  mem_GetStats(&after_blocks, &after_used, &wasted);
  EXPECT_GT(after_blocks, pool_blocks);
  ASSERT_NE(ord_CreateManager(), nullptr);
  // The cache went with the old manager, so the new one loads the file again.
  ord_CreateMount(61, "sidewind.pak", 1, 1, 1, 0, 0, 0, 0);
  mem_GetStats(&after_blocks, &after_used, &wasted);
  ord_ReleaseModelMemory();
  // The mount and the cache node outlive the release, but both model pointers must be null because
  // the memory behind them is gone.
  EXPECT_EQ(m()->mounts.head->store_model, nullptr);
  EXPECT_EQ(m()->paks.head->model, nullptr);
  uint32_t released_blocks, released_used;
  mem_GetStats(&released_blocks, &released_used, &wasted);
  // Compared with the figures taken after the second load, so the drop comes from the release
  // alone.
  EXPECT_LT(released_blocks, after_blocks);
  EXPECT_LT(released_used, after_used);
}

}  // namespace
