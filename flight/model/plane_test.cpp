// Tests of the aircraft registries, class selection and the description's wire form.
#include "flight/model/plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flight/model/player.h"
#include "shell/emem.h"
#include "shell/input_packet.h"
#include "world/dcb.h"

namespace {

// Exercises the registries, selection, dispatch and wire form through the public calls. The slot
// functions append their names to this shared string, so one comparison checks both which slots
// ran and in what order. Tests clear it between steps to look at one transition at a time, and the
// fixture clears it after each test.
std::string g_log;
void log_init() { g_log += "init;"; }
void log_load() { g_log += "cockpit-load;"; }
void log_shutdown_a() { g_log += "shutdown-a;"; }
void log_free_a() { g_log += "free-a;"; }
void log_shutdown_b() { g_log += "shutdown-b;"; }
void log_free_b() { g_log += "free-b;"; }

_PLANE_CLASS make_class(const char* name, void (*shutdown)(), void (*cockpit_free)()) {
  _PLANE_CLASS c{};
  // The record starts zeroed and at most 15 characters are copied, so the name is always
  // terminated.
  std::strncpy(c.name, name, sizeof c.name - 1);
  c.instance_size = FM_PLANE_INSTANCE_SIZE;
  c.slots.init = log_init;
  c.slots.cockpit_load = log_load;
  c.slots.shutdown = shutdown;
  c.slots.cockpit_free = cockpit_free;
  c.index = -1;
  return c;
}

_PLANE_TYPE make_type(const char* name, int32_t kind) {
  _PLANE_TYPE t{};
  std::strncpy(t.name, name, sizeof t.name - 1);
  t.kind = kind;
  t.index = -1;
  return t;
}

// The records a test registers live in the fixture, so that they are still there when the tear-down
// releases the instance and unlinks them.
class Registries : public ::testing::Test {
 protected:
  void TearDown() override {
    // Releasing still calls slots of a class in the fixture, and those append to the log, so the
    // log is cleared last.
    plane_ReleaseInstance();
    plane_UnregisterAllTypes();
    plane_UnregisterAllClasses();
    g_log.clear();
  }
  _PLANE_TYPE types_[3] = {};
  _PLANE_CLASS classes_[2] = {};
};

TEST_F(Registries, DoubleRegistrationKeepsOneLinkAndIndicesStayDense) {
  // The helpers return by value; the references name the fixture's copies, and those addresses are
  // what gets registered.
  _PLANE_TYPE &a = types_[0] = make_type("A", 1), &b = types_[1] = make_type("B", 2),
              &c = types_[2] = make_type("C", 0);
  plane_RegisterType(&a);
  plane_RegisterType(&b);
  // Registering the first record again changes neither its place nor the count: of five calls,
  // three link a record.
  plane_RegisterType(&a);
  plane_RegisterType(&c);
  plane_RegisterType(nullptr);
  EXPECT_EQ(Plane.types.count, 3);
  EXPECT_EQ(Plane.types.head, &a);
  EXPECT_EQ(Plane.types.tail, &c);
  EXPECT_EQ(c.index, 2);
  // Removing the middle record must join its two neighbours and move the last index from 2 to 1.
  plane_UnregisterType(&b);
  plane_UnregisterType(&b);  // not linked: nothing
  EXPECT_EQ(Plane.types.count, 2);
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(c.index, 1);
  EXPECT_EQ(b.index, -1);
  EXPECT_EQ(b.flags & PLANE_LINKED, 0u);
  EXPECT_EQ(a.next, &c);
  EXPECT_EQ(c.prev, &a);
  // Removing the head leaves one record, which becomes the head with index 0.
  plane_UnregisterType(&a);
  EXPECT_EQ(Plane.types.head, &c);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(plane_TypeKindByName("C"), 0);
  EXPECT_EQ(plane_TypeKindByName("A"), 0) << "an unlinked type is not found";
}

TEST_F(Registries, FindIsExactAndCaseSensitive) {
  _PLANE_CLASS& zephr = classes_[0] = make_class("ZEPHR", nullptr, nullptr);
  _PLANE_TYPE& type = types_[0] = make_type("ZEPHR", 2);
  plane_RegisterClass(&zephr);
  plane_RegisterType(&type);
  EXPECT_EQ(plane_FindClass("ZEPHR"), &zephr);
  EXPECT_EQ(plane_FindClass("zephr"), nullptr);
  // Neither a shorter prefix nor a longer name may match.
  EXPECT_EQ(plane_FindClass("ZEPH"), nullptr);
  EXPECT_EQ(plane_FindClass("ZEPHRX"), nullptr);
  EXPECT_EQ(plane_FindClass(nullptr), nullptr);
  EXPECT_EQ(plane_TypeKindByName("ZEPHR"), 2);
  EXPECT_EQ(plane_TypeKindByName("nothing"), 0);
}

TEST_F(Registries, ReselectingReleasesTheOldInstanceThroughItsOwnClass) {
  _PLANE_CLASS& a = classes_[0] = make_class("A", log_shutdown_a, log_free_a);
  _PLANE_CLASS& b = classes_[1] = make_class("B", log_shutdown_b, log_free_b);
  int32_t blocks_before = 0, bytes_before = 0;
  // The block count taken here must come back at the end, once every instance selected below has
  // been freed.
  emem_GetStats(&blocks_before, &bytes_before);
  _PLANE* first = plane_SelectClass(&a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->plane_class, &a);
  // Ones on the diagonal show that the frame was set to identity after the record was zeroed.
  EXPECT_EQ(first->frame.orientation.row[0].x, 1.0f);
  EXPECT_EQ(first->frame.orientation.row[2].z, 1.0f);
  EXPECT_EQ(std::string(Plane.current_class.name), "A");
  EXPECT_EQ(g_log, "init;cockpit-load;");
  g_log.clear();
  _PLANE* again = plane_SelectClass(&a);
  ASSERT_NE(again, nullptr);
  // Reselecting the same class still goes through the full release and set-up.
  EXPECT_EQ(g_log, "shutdown-a;free-a;init;cockpit-load;");
  g_log.clear();
  ASSERT_NE(plane_SelectClass(&b), nullptr);
  EXPECT_EQ(g_log, "shutdown-a;free-a;init;cockpit-load;") << "the old instance's class is released";
  g_log.clear();
  // A null class releases the old instance and runs no init.
  EXPECT_EQ(plane_SelectClass(nullptr), nullptr);
  EXPECT_EQ(g_log, "shutdown-b;free-b;");
  EXPECT_EQ(Plane.instance, nullptr);
  int32_t blocks = 0, bytes = 0;
  emem_GetStats(&blocks, &bytes);
  EXPECT_EQ(blocks, blocks_before);
}

TEST_F(Registries, DispatchersSkipNullSlotsAndTheOneShotHookRunsOnce) {
  // The hook is a plain function pointer, so its lambda cannot capture and reaches only static or
  // global data.
  static int calls = 0;
  _PLANE_CLASS& c = classes_[0] = make_class("C", nullptr, nullptr);
  c.slots.flight_step = [](const _INPUT_PACKET*) { g_log += "step;"; };
  ASSERT_NE(plane_SelectClass(&c), nullptr);
  // Drops the init and cockpit-load entries that selection logged.
  g_log.clear();
  plane_Reset();  // a null slot
  plane_SetCanopy(1);
  // The hook works on the instance: the player object's frame (1000 m up) goes in, and what the
  // hook made of it (2000 m) comes back.
  static _PLANE plane;
  plane = _PLANE{};
  DCB object{};
  // The height is 4096 * 3281 = 13,438,976 world units, which is 1,000 m.
  object.position = {0x40000000u, 4096 * 3281, 0x20000000u};
  Plane.instance = &plane;
  Player.object = &object;
  Plane.one_shot_hook = [] {
    ++calls;
    // Allows 0.1 m either way for the conversion from fixed point to metres.
    g_log += plane.frame.position.y > 999.9f && plane.frame.position.y < 1000.1f ? "in;" : "not in;";
    plane.frame.position.y = 2000.0f;
  };
  _INPUT_PACKET input{};
  plane_Step(&input);
  plane_Step(&input);
  EXPECT_EQ(calls, 1);
  // The flight step comes before the hook, and the second tick has no hook left.
  EXPECT_EQ(g_log, "step;in;step;");
  // 2,000 m is 26,877,952 units; the tolerance of 4096 units is about 0.3 m.
  EXPECT_NEAR(object.position.y, 4096.0 * 3281 * 2, 4096.0);
  // With a null instance the tear-down does not try to free the static record.
  Plane.instance = nullptr;
  Player.object = nullptr;
}

TEST(PlayerDescriptionWire, RoundTripsFieldByFieldAndClampsWhatAPeerSends) {
  _PLAYER_DESCRIPTION d{};
  std::strcpy(d.plane_class_name, "ZEPHR");
  std::strcpy(d.plane_pak_filename, "zephr_b.pak");
  d.num_ordnance_panels = 2;
  d.num_ordnance_mounts = 1;
  d.ordnance_panel_description[0] = {28, 150, 150, -1};
  d.ordnance_panel_description[1] = {19, 0, 0, -1};
  d.ordnance_mount_description[0] = {72, "rack.pak", 19, 1, 1, 2.5f, 2.5f, 85.0f, 0};
  uint8_t wire[PLANE_DESC_WIRE_SIZE];
  plane_EncodeDescription(d, wire);
  // Three names of 16 bytes and the reserved word put the panel count at offset 52.
  EXPECT_EQ(wire[52], 2);
  EXPECT_EQ(wire[60], 28);
  EXPECT_EQ(wire[60 + 4], 150);
  // The mounts follow eight panels of 16 bytes: 60 + 128 = 188.
  EXPECT_EQ(wire[188], 72);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(wire + 192)), "rack.pak");
  float mass;
  // Within a mount, mass follows 40 bytes: part index, 16-byte name, three integers and two
  // floats.
  std::memcpy(&mass, wire + 188 + 40, 4);
  EXPECT_EQ(mass, 85.0f);
  _PLAYER_DESCRIPTION back;
  plane_DecodeDescription(wire, &back);
  // Comparing whole records works because unused entries are zero on both sides.
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);

  // A peer's counts, names and weapon types.
  std::memset(wire, 'x', 48);                                          // names without their terminator
  // The upper bytes of the count are still zero, so it reads as 200 and is clamped to 8.
  wire[52] = 200;                                                      // panels
  // All bits set read as -1, which is clamped to 0.
  wire[56] = 0xff, wire[57] = 0xff, wire[58] = 0xff, wire[59] = 0xff;  // mounts -1
  // The panel types become 0, 1, 2, 39, 4, 5, 6 and 7; 39 is the first value past the table.
  for (int32_t i = 0; i < 8; ++i) wire[60 + 16 * i] = static_cast<uint8_t>(i == 3 ? 39 : i);
  plane_DecodeDescription(wire, &back);
  EXPECT_EQ(std::strlen(back.plane_class_name), 15u);
  EXPECT_EQ(std::strlen(back.plane_alt_pak_filename), 15u);
  EXPECT_EQ(back.num_ordnance_panels, 7) << "the entry of type 39 is dropped";
  // The entry of type 4 moved down from slot 4 into the gap at slot 3.
  EXPECT_EQ(back.ordnance_panel_description[3].weapon_type, 4);
  EXPECT_EQ(back.num_ordnance_mounts, 0);
}

}  // namespace
