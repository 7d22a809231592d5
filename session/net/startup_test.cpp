// The start-up message: build and read back, the text dump against its golden file, hostile messages; the registry.
#include "session/net/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flight/model/level_load.h"
#include "flight/model/plane.h"
#include "session/net/netslot.h"
#include "session/net/session_test_support.h"
#include "shell/emem.h"
#include "shell/testkit_dirs.h"

namespace {

// Clears the whole 16-byte field first, so the bytes behind the name are zero. Copying at most 15
// characters keeps the last byte a NUL; a longer name is cut.
void set_name(char* field, const char* name) {
  std::memset(field, 0, 16);
  std::strncpy(field, name, 15);
}

// The golden message's content: two models, a way point, a player, a dynamic model and a
// description with one panel and one mount.
struct Golden {
  _STARTUP_SOURCE source{};
  char models[2][16] = {"hangar.pak", "tank.pak"};
  uint8_t waypoint[24] = {};
  uint8_t player[42] = {};
  _DYMOD dynamic{};
  _DYMOD_LIST list{};
  _PLAYER_DESCRIPTION first{}, second{}, current{};

  // The source ends up pointing at members of this same object, so a copied Golden would still
  // refer to the original's arrays and descriptions.
  Golden() {
    _STARTUP_HEADER& h = source.header;
    h.version = STARTUP_VERSION;
    h.player_id = 3;
    h.num_models = 2;
    // Negative values here and in the angles show that the sign survives the trip through the
    // message.
    h.start_pos[0] = 100, h.start_pos[1] = 200, h.start_pos[2] = -300;
    h.start_angle[0] = 0x400000, h.start_angle[2] = -1;
    h.model_num = 70;
    h.num_waypoints = 1;
    h.num_names = 1;
    h.round = 5;
    h.startup_id = 7;
    h.send_rate = 2, h.send_shift_size = 1, h.region = 1, h.player_tar_mask = 4, h.player_own_type = 8;
    h.blackouts = 1, h.game_flags = 1, h.max_players = 1;
    // The empty water name covers a file that is not set; it still takes one byte. With their NULs
    // the seven names take 11 + 7 + 1 + 7 + 11 + 10 + 10 = 57 bytes.
    static const char* const files[STARTUP_FILES] = {"akgame.bin", "d1.raw",    "",         "s1.raw",
                                                     "tiles1.pcx", "z29m1.ref", "sky10.pcx"};
    for (int32_t i = 0; i < STARTUP_FILES; ++i) source.files[i] = files[i];
    source.model_names = models;
    TestBytes w;
    // The 0xee at byte 19 and the 0xdddd at bytes 22 and 23 lie where the dump reads nothing; a
    // wrong offset there would put these values into the text.
    w.v3(1000, 2000, 3000).u16(1).u16(2).u8(3).u8(4).u8(5).u8(0xee).u16(6).u16(0xdddd);
    std::memcpy(waypoint, w.b.data(), 24);
    source.waypoints = waypoint;
    std::strcpy(reinterpret_cast<char*>(player), "Ace");
    // The entry's fixed layout: the player name fills bytes 0 to 21, the aircraft name 22 to 37,
    // then come the squadron at 38 and the player type at 40, which stays 0.
    std::strcpy(reinterpret_cast<char*>(player + 22), "Zephr");
    player[38] = 2;
    source.player_names = player;
    dynamic.slot = 192;
    std::strcpy(dynamic.file_name, "vrx.pak");
    list.first = list.last = &dynamic;
    // The header's num_dynamic_models is left unset, since the build takes it from this count; it
    // has to match the chain.
    list.count = 1;
    source.dynamic_models = &list;
    set_name(first.plane_class_name, "Zephr");
    set_name(first.plane_pak_filename, "zephr.pak");
    set_name(first.plane_alt_pak_filename, "zephralt.pak");
    first.reserved = 0x1234;
    first.num_ordnance_panels = 1;
    first.ordnance_panel_description[0] = {5, 2, 4, 40};
    first.num_ordnance_mounts = 1;
    _LOADOUT_MOUNT_DESC& m = first.ordnance_mount_description[0];
    m.part_index = 12;
    set_name(m.pak_name, "rack.pak");
    m.weapon_type = -1;
    // 300 does not fit in one byte, so a count cut to 8 bits would show. The fractions are exact
    // in binary and come back unchanged.
    m.count = 300, m.count2 = 2, m.fuel = 1.5f, m.fuel2 = -2.25f, m.mass = 500.0f, m.flag = 1;
    source.alternatives[0] = &first;
    // The second description stays all zeros, which gives the tests an empty one to read back.
    source.alternatives[1] = &second;
    source.current = &current;
  }
  std::vector<uint8_t> build() {
    // The 0xcc fill makes padding visible: a padding byte the build failed to write would come
    // back as cc instead of 00.
    std::vector<uint8_t> buffer(NET_PACKET_MAX, 0xcc);
    uint32_t n = startup_Build(buffer.data(), NET_PACKET_MAX, &source);
    // Cuts the buffer to the built length; when the build answers 0, the vector is empty. Each
    // build also overwrites the current description.
    buffer.resize(n);
    return buffer;
  }
};

TEST(Startup, BuildAndReadBack) {
  Golden g;
  // A stale count that the build must replace: the end of the test expects the first alternative's
  // single mount.
  g.current.num_ordnance_mounts = 9;
  std::vector<uint8_t> m = g.build();
  ASSERT_EQ(m.size(), 280u);
  // msg_size is stored low byte first: 280 is 0x118, so byte 2 holds 0x18 and byte 3 holds 1.
  EXPECT_EQ(m[2] | m[3] << 8, 280);
  _STARTUP_VIEW v;
  ASSERT_EQ(startup_Read(m.data(), static_cast<uint32_t>(m.size()), 128, &v), 0);
  EXPECT_EQ(v.header.startup_id, 7u);
  EXPECT_EQ(v.header.start_pos[2], -300);
  EXPECT_EQ(v.header.start_angle[2], -1);
  EXPECT_EQ(v.header.num_dynamic_models, 1u);
  EXPECT_STREQ(v.files[STARTUP_WATER_FILE], "");
  EXPECT_STREQ(v.files[STARTUP_REF_FILE], "z29m1.ref");
  EXPECT_EQ(v.models_at, 133u);  // 76 + the seven names
  // The two model names take 11 + 9 bytes from 133 and end at 153, which is padded to 156.
  EXPECT_EQ(v.waypoints_at, 156u);
  EXPECT_EQ(v.names_at, 180u);
  // One way point moves the names to 180. The player entry takes 4 + 6 bytes of text and 4 of
  // numbers, ending at 194, which is padded to 196.
  EXPECT_EQ(v.dynamic_at, 196u);
  // The slot byte and the 8 bytes of "vrx.pak" end at 205, which is padded to 208.
  EXPECT_EQ(v.descriptions_at, 208u);
  EXPECT_EQ(test_Hex(m.data() + 153, 3), "00 00 00");  // the model names' padding
  _STARTUP_PLAYER p;
  startup_PlayerAt(&v, 0, &p);
  EXPECT_STREQ(p.name, "Ace");
  EXPECT_STREQ(p.aircraft, "Zephr");
  EXPECT_EQ(p.squadron, 2);
  _STARTUP_DYNAMIC d;
  startup_DynamicAt(&v, 0, &d);
  EXPECT_EQ(d.slot, 192);
  EXPECT_STREQ(d.file_name, "vrx.pak");
  _PLAYER_DESCRIPTION a{}, b{};
  // Preset so that the read has to overwrite it; the second description in the message has no
  // panels.
  b.num_ordnance_panels = 3;
  startup_ReadDescriptions(&v, &a, &b);
  EXPECT_STREQ(a.plane_alt_pak_filename, "zephralt.pak");
  EXPECT_EQ(a.reserved, 0x34u);  // only its low byte travels
  EXPECT_EQ(a.ordnance_panel_description[0].refire_interval, 40);
  const _LOADOUT_MOUNT_DESC& mount = a.ordnance_mount_description[0];
  EXPECT_EQ(mount.weapon_type, -1);
  EXPECT_EQ(mount.count, 300);
  EXPECT_STREQ(mount.pak_name, "rack.pak");
  EXPECT_FLOAT_EQ(mount.fuel2, -2.25f);
  EXPECT_FLOAT_EQ(mount.mass, 500.0f);
  EXPECT_EQ(b.num_ordnance_panels, 0);
  // The current description is the first alternative.
  EXPECT_EQ(g.current.num_ordnance_mounts, 1);
  EXPECT_STREQ(g.current.plane_class_name, "Zephr");
}

TEST(Startup, EmptySectionsStillAlignAndGameCode2CarriesNoStores) {
  Golden g;
  // Without entries no section takes space of its own, so only the alignment after the file names
  // is left to see.
  g.source.header.num_models = g.source.header.num_waypoints = g.source.header.num_names = 0;
  g.source.dynamic_models = nullptr;
  g.source.header.gamecode = 2;
  g.source.files[0] = "ab";  // with the empty water name: 3 + 7 + 1 + 7 + 11 + 10 + 10 bytes
  std::vector<uint8_t> m = g.build();
  _STARTUP_VIEW v;
  ASSERT_EQ(startup_Read(m.data(), static_cast<uint32_t>(m.size()), 128, &v), 0);
  EXPECT_EQ(v.models_at, 76u + 49u);
  // The file names end at 125, and 3 bytes of padding follow even though there are no model names.
  // The later sections are empty, so the descriptions start at 128 too.
  EXPECT_EQ(v.waypoints_at, 128u);
  EXPECT_EQ(v.descriptions_at, 128u);
  EXPECT_EQ(m.size() % 4, 0u);
  // The first alternative still has one panel and one mount; game code 2 leaves them out of the
  // current description and keeps the names.
  EXPECT_EQ(g.current.num_ordnance_panels, 0);
  EXPECT_EQ(g.current.num_ordnance_mounts, 0);
  EXPECT_STREQ(g.current.plane_class_name, "Zephr");
  // Too small a buffer: nothing built.
  std::vector<uint8_t> small(64);
  // 64 bytes can't even hold the 76-byte header.
  EXPECT_EQ(startup_Build(small.data(), 64, &g.source), 0u);
  EXPECT_EQ(startup_Build(nullptr, 64, &g.source), 0u);
}

TEST(Startup, DumpMatchesTheGoldenFile) {
  testkit_InitPools();
  TestFolder folder;
  Golden g;
  std::vector<uint8_t> m = g.build();
  startup_DumpToFile(m.data(), static_cast<uint32_t>(m.size()), "_start_c.txt");
  std::string golden = testkit_ReadText(std::string(ZPH_SOURCE_DIR) + "/session/net/testdata/_start_c.txt");
  // Two empty texts would compare equal, so an empty golden text has to stop the test here.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(testkit_ReadText("_start_c.txt"), golden);
  // A message that fails its checks writes nothing.
  m[10] = 0xff;  // 255 model names
  startup_DumpToFile(m.data(), static_cast<uint32_t>(m.size()), "_bad.txt");
  EXPECT_TRUE(testkit_ReadText("_bad.txt").empty());
}

// Offsets within the golden message.
constexpr uint32_t kFirstFile = 76, kFirstModel = 133, kDynamicSlot = 196, kDynamicName = 197, kMountCount = 210;

// Each case damages one valid message in one way and expects -1. The last lines check that the
// undamaged message passes, so a refusal can be put down to the damage.
TEST(Startup, HostileMessagesAreRefused) {
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>& m);
    uint32_t length_cut;  // bytes removed from the received length
  };
  // Several values sit just past a limit: 129 models for 128 slots, 129 names for 128, 64 dynamic
  // models for 63, and slots 191 and 255 around the range 192 to 254. Others overrun the message:
  // 200 way points need 4800 bytes, and the fill of 204 bytes from 76 reaches the end at 280
  // without a NUL.
  const Case cases[] = {
      {"shorter than its header", [](std::vector<uint8_t>& m) { m.resize(60); }, 0},
      {"msg_size past the received length", [](std::vector<uint8_t>&) {}, 4},
      {"msg_size below the header", [](std::vector<uint8_t>& m) { m[2] = 40, m[3] = 0; }, 0},
      {"another type", [](std::vector<uint8_t>& m) { m[0] = 5; }, 0},
      {"more models than slots", [](std::vector<uint8_t>& m) { m[10] = 129; }, 0},
      {"129 player names", [](std::vector<uint8_t>& m) { m[40] = 129; }, 0},
      {"64 dynamic models", [](std::vector<uint8_t>& m) { m[68] = 64; }, 0},
      {"way points past the message", [](std::vector<uint8_t>& m) { m[38] = 200; }, 0},
      {"a file name without its end", [](std::vector<uint8_t>& m) { std::memset(m.data() + 76, 'a', 204); }, 0},
      {"a file name with a separator", [](std::vector<uint8_t>& m) { m[kFirstFile + 2] = '/'; }, 0},
      {"a file name with a colon", [](std::vector<uint8_t>& m) { m[kFirstFile + 2] = ':'; }, 0},
      {"a file name climbing up", [](std::vector<uint8_t>& m) { m[kFirstFile] = '.', m[kFirstFile + 1] = '.'; }, 0},
      {"a model name with a backslash", [](std::vector<uint8_t>& m) { m[kFirstModel + 1] = '\\'; }, 0},
      {"a model name of 16 characters",
       [](std::vector<uint8_t>& m) {
         // "hangar.pak" and "tank.pak" merge into one 19-character name, the count still 2.
         m[kFirstModel + 10] = 'x';
       },
       0},
      {"a dynamic slot below 192", [](std::vector<uint8_t>& m) { m[kDynamicSlot] = 191; }, 0},
      {"the dynamic slot 255", [](std::vector<uint8_t>& m) { m[kDynamicSlot] = 255; }, 0},
      {"a dynamic name with a separator", [](std::vector<uint8_t>& m) { m[kDynamicName + 1] = '/'; }, 0},
      {"25 mounts in a description", [](std::vector<uint8_t>& m) { m[kMountCount] = 25; }, 0},
      {"a description past the message", [](std::vector<uint8_t>& m) { m[kMountCount] = 20; }, 0},
  };
  for (const Case& c : cases) {
    // A new Golden for each case keeps one mutation from reaching the next.
    Golden g;
    std::vector<uint8_t> m = g.build();
    c.mutate(m);
    _STARTUP_VIEW v;
    // Taken after the mutation, so the shortened message is passed with its real 60 bytes. A cut
    // of 4 passes 276 while msg_size still says 280.
    uint32_t length = static_cast<uint32_t>(m.size()) - c.length_cut;
    EXPECT_EQ(startup_Read(m.data(), length, 128, &v), -1) << c.what;
  }
  Golden g;
  std::vector<uint8_t> m = g.build();
  _STARTUP_VIEW v;
  EXPECT_EQ(startup_Read(m.data(), static_cast<uint32_t>(m.size()), 128, &v), 0);
  // The same valid message is refused when only one model slot is allowed, because it names two
  // models.
  EXPECT_EQ(startup_Read(m.data(), static_cast<uint32_t>(m.size()), 1, &v), -1);  // the level holds fewer slots
}

// The announcements the registry made, as "slot name added/removed".
std::vector<std::string> g_announced;
// Stands in for the registry's listener and keeps the calls in order, so the tests can compare the
// whole sequence, including what was not announced.
void record_announce(const _DYMOD* model, uint32_t removed) {
  g_announced.push_back(std::to_string(model->slot) + " " + model->file_name + (removed ? " removed" : " added"));
}

// The registry's list and its callback are global, so each test sets them up and clears them
// again.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit_InitPools();
    g_announced.clear();
    netslot_SetAnnounce(record_announce);
  }
  void TearDown() override {
    // Empties the shared list, so the next test's first model gets slot 192 again.
    level_FreeDynamicList(&level_ServerDynamicModels);
    netslot_SetAnnounce(nullptr);
  }
};

TEST_F(Registry, ASharedModelCountsTwoAndAnnouncesOnce) {
  EXPECT_EQ(netslot_AddDynamicModel("vrx.pak"), 192);
  EXPECT_EQ(netslot_AddDynamicModel("tlx.pak"), 193);
  EXPECT_EQ(netslot_AddDynamicModel("vrx.pak"), 192);
  // The repeated name returned its existing slot and raised the count instead of taking a new
  // record.
  EXPECT_EQ(level_FindDynamicBySlot(&level_ServerDynamicModels, 192)->references, 2);
  netslot_ReleaseDynamicModel(192);
  // The first release only lowers the count from 2 to 1; this second one drops the last user and
  // causes the single "removed" entry.
  netslot_ReleaseDynamicModel(192);
  netslot_ReleaseDynamicModel(200);  // not registered: nothing
  // The last release announces and keeps the record: a new user gets the same slot quietly.
  EXPECT_EQ(netslot_AddDynamicModel("vrx.pak"), 192);
  EXPECT_EQ(g_announced, (std::vector<std::string>{"192 vrx.pak added", "193 tlx.pak added", "192 vrx.pak removed"}));
}

TEST_F(Registry, TheSixtyFourthNameGets255) {
  // The 63 names from m0.pak to m62.pak take up slots 192 to 254.
  for (int32_t i = 0; i < 63; ++i)
    EXPECT_EQ(netslot_AddDynamicModel(("m" + std::to_string(i) + ".pak").c_str()), 192 + i);
  EXPECT_EQ(netslot_AddDynamicModel("last.pak"), NETSLOT_NONE);
  EXPECT_EQ(netslot_AddDynamicModel("m5.pak"), 197);  // a registered name still gets its slot
  // Neither the refused name nor the repeated one was announced, so there is one entry for each
  // slot taken.
  EXPECT_EQ(g_announced.size(), 63u);
}

}  // namespace
