// Tests of the built-in aircraft: the ZEPHR description's wire images and the types' loadout routines.
#include "combat/acft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "shell/settings.h"

namespace {

// The expected wire image written out by hand from the record's layout: names, counts, then the entries.
struct Golden {
  // Zero filled at full wire size, so any byte the test does not write, such as name padding or an
  // unused entry, is expected to be zero.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(PLANE_DESC_WIRE_SIZE, 0);
  // Copies the text without its terminator; the zero fill supplies it.
  void name(int32_t at, const char* text) { std::memcpy(bytes.data() + at, text, std::strlen(text)); }
  void word(int32_t at, int32_t v) {
    // Lowest byte first: 150 becomes 96 00 00 00 in hex. The cast to unsigned makes the shift well
    // defined for negative values too.
    for (int32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
  void real(int32_t at, float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    word(at, bits);
  }
};

// Choice 0 ends after the three names, so both entry counts and all entries stay zero. Choices 1
// and 2 share the panels and differ in the mounts alone.
Golden zephr_golden(int32_t choice) {
  Golden g;
  g.name(0, "ZEPHR");
  g.name(16, "zephr_b.pak");
  g.name(32, "zephr.pak");
  if (choice == 0) return g;
  g.word(52, 5);
  g.word(56, 6);
  // The re-fire intervals are the types' own: 8 for the 30 mm cannon, 40 for the stores.
  const int32_t panels[5][3] = {{28, 150, 8}, {19, 0, 40}, {25, 0, 40}, {36, 0, 40}, {11, 0, 40}};
  // Panel entries are 16 bytes from offset 60: type, count, initial count, re-fire interval. The
  // second therefore starts at 76.
  for (int32_t i = 0; i < 5; ++i) {
    g.word(60 + 16 * i, panels[i][0]);
    g.word(64 + 16 * i, panels[i][1]);
    g.word(68 + 16 * i, panels[i][1]);
    g.word(72 + 16 * i, panels[i][2]);
  }
  // Each store's model file, fuel and weight.
  struct Store {
    const char* file;
    float fuel, weight;
  };
  std::map<int32_t, Store> stores = {{19, {"alamo.pak", 0, 254}},
                                     {25, {"kedgel.pak", 0, 660}},
                                     {36, {"kab50.pak", 0, 560}},
                                     {11, {"fp300.pak", 768, 130}}};
  const int32_t mounts[2][6][2] = {{{72, 19}, {61, 19}, {73, 19}, {62, 19}, {79, 25}, {68, 25}},
                                   {{72, 19}, {61, 25}, {73, 36}, {62, 36}, {79, 11}, {68, 11}}};
  for (int32_t i = 0; i < 6; ++i) {
    // Mount entries are 48 bytes and start at 188, behind room for eight panels (60 + 8 * 16),
    // although five are used. The second starts at 236.
    int32_t at = 188 + 48 * i;
    g.word(at, mounts[choice - 1][i][0]);
    g.word(at + 20, mounts[choice - 1][i][1]);
    g.word(at + 24, 1);
    g.word(at + 28, 1);
    // A type added to the mounts needs its row in the map as well: operator[] would otherwise
    // insert an entry with a null file name, which name() cannot take.
    const Store& store = stores[mounts[choice - 1][i][1]];
    g.name(at + 4, store.file);
    // Current and initial fuel are the same at the start; for type 11 both are 768.
    g.real(at + 32, store.fuel);
    g.real(at + 36, store.fuel);
    g.real(at + 40, store.weight);
  }
  return g;
}

TEST(ZephrDescription, TheThreeChoicesMatchTheirWireImages) {
  for (int32_t choice : {0, 1, 2}) {
    _PLAYER_DESCRIPTION d;
    // The non-zero fill exposes fields the routine leaves unset: they would reach the wire as 0x5a
    // where the golden image has zero.
    std::memset(&d, 0x5a, sizeof d);
    acft_ZephrDescribeChoice(&d, choice);
    uint8_t wire[PLANE_DESC_WIRE_SIZE];
    plane_EncodeDescription(d, wire);
    std::vector<uint8_t> got(wire, wire + PLANE_DESC_WIRE_SIZE);
    EXPECT_EQ(got, zephr_golden(choice).bytes) << "choice " << choice;
  }
}

class Loadouts : public ::testing::Test {
 protected:
  void SetUp() override {
    acft_InstallBuiltIns();
    plane_RegistryInit();
    // The tests change the global settings, so the copy is put back in TearDown for whatever runs
    // next.
    saved_ = settings_Current;
  }
  void TearDown() override {
    settings_Current = saved_;
    plane_RegistryShutdown();
  }
  // gtest builds a new fixture object for each test, so all three descriptions start out zeroed.
  _PLAYER_DESCRIPTION received_{}, first_{}, second_{};
  _SETTINGS saved_;
};

TEST_F(Loadouts, TheRegistryHoldsTheBuiltInRecords) {
  EXPECT_EQ(Plane.types.count, 3);
  EXPECT_EQ(acft_TypeTlx.index, 2);
  EXPECT_EQ(plane_FindClass("ZEPHR"), &acft_ClassZephr);
  EXPECT_EQ(plane_TypeKindByName("VRX"), 1);
  EXPECT_EQ(plane_TypeKindByName("ZEPHR"), 2);
}

TEST_F(Loadouts, AnUnknownTypeGetsEmptyLoadouts) {
  std::strcpy(received_.plane_class_name, "BAD NEWS");
  // The counts are made non-zero beforehand, so that the zeros checked below prove the routine
  // cleared them.
  first_.num_ordnance_panels = 3;
  second_.num_ordnance_mounts = 4;
  acft_BuildDeathmatchLoadout(&received_, &first_, &second_);
  EXPECT_EQ(first_.num_ordnance_panels, 0);
  EXPECT_EQ(second_.num_ordnance_mounts, 0);
  first_.num_ordnance_panels = 3;
  acft_BuildCtfLoadout(&received_, &first_, &second_);
  EXPECT_EQ(first_.num_ordnance_panels, 0);
}

TEST_F(Loadouts, ZephrDeathmatchFillsTheMountListThenCarriesTheRest) {
  std::strcpy(received_.plane_class_name, "ZEPHR");
  // Four of type 20 take the first four stations and two of type 22 the last two of the six; the
  // other 5 - 2 = 3 go into the panel's count.
  settings_Current.dm_sw = 4;
  settings_Current.dm_am = 5;  // more than the list's six stations hold
  acft_BuildDeathmatchLoadout(&received_, &first_, &second_);
  // Six stations, then the centre mount.
  ASSERT_EQ(first_.num_ordnance_mounts, 7);
  const int32_t stations[7] = {61, 72, 62, 73, 68, 79, 60};
  const int32_t types[7] = {20, 20, 20, 20, 22, 22, 11};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(first_.ordnance_mount_description[i].part_index, stations[i]) << i;
    EXPECT_EQ(first_.ordnance_mount_description[i].weapon_type, types[i]) << i;
  }
  ASSERT_EQ(first_.num_ordnance_panels, 3);
  EXPECT_EQ(first_.ordnance_panel_description[1].weapon_type, 22);
  EXPECT_EQ(first_.ordnance_panel_description[1].count, 3) << "missiles past the list are carried internally";
  EXPECT_EQ(second_.num_ordnance_mounts, 0);
}

TEST_F(Loadouts, ZephrCaptureTheFlagByTheHostOption) {
  std::strcpy(received_.plane_class_name, "ZEPHR");
  settings_Current.ctf_share1 = 0;
  acft_BuildCtfLoadout(&received_, &first_, &second_);
  EXPECT_EQ(first_.num_ordnance_mounts, 7);
  EXPECT_EQ(second_.ordnance_panel_description[0].weapon_type, 26);
  EXPECT_EQ(second_.num_ordnance_mounts, 7);
  // The second call reuses the filled descriptions, so it must overwrite them: entries appended to
  // the old ones would leave type 26 in panel 0.
  settings_Current.ctf_share1 = 1;
  acft_BuildCtfLoadout(&received_, &first_, &second_);
  EXPECT_EQ(second_.ordnance_panel_description[0].weapon_type, 20);
  EXPECT_EQ(second_.ordnance_mount_description[6].part_index, 60);
}

}  // namespace
