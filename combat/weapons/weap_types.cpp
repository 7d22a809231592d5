// The weapon type table: the 39 rows built from their identity, launch and stores numbers, the type being launched,
// the categories and the flight models of a level.
#include "combat/weapons/weap_types.h"

#include "flight/model/level_load.h"
#include "world/level.h"

// Builds one record for each kind of ordnance and answers questions about it by index. Three
// parallel constant arrays hold the raw numbers, row() merges entry i of each into a full record,
// and g_table keeps the results for the whole run. Lookups go through weap_Type, whose null for a
// bad index the other queries turn into a neutral answer. weap_Launching points into g_table, so
// it sees what weap_LoadTypeModels later writes there. That loader runs again for each level,
// while weap_ForgetRunState puts the table and both selection variables back to their starting
// values.
const _WEAPON_TYPE* weap_Launching = nullptr;
int32_t weap_PlayerTypeIndex = -1;

namespace {

// The handler routines a row names by kind. The weapon modules that build them fill these tables; a kind whose
// routine is not built yet leaves the slot null, and a null slot is not called.
enum Seeker : uint8_t { SEEK_NONE, SEEK_IR, SEEK_ACTIVE, SEEK_GPS, SEEK_TV, SEEK_IIR, SEEK_ARM, SEEK_SEMI, SEEK_LASER };
// The enumerator's value is the index into kHomings, as Seeker's is into kSeekers and Firing's
// into kFirings, so a new kind needs a slot at the same place in its array.
enum Homing : uint8_t { HOME_NONE, HOME_GUIDED, HOME_IR };
enum Firing : uint8_t { FIRE_NONE, FIRE_GUN, FIRE_MISSILE, FIRE_BOMB };
// By Seeker: infrared, active radar, GPS, television, imaging infrared, anti-radiation, semi-active, laser.
const WEAP_HANDLER kSeekers[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// By Homing: the guided and the infrared homing.
const WEAP_HANDLER kHomings[] = {nullptr, nullptr, nullptr};
// By Firing: the gun, the missile launch, the bomb release.
const WEAP_HANDLER kFirings[] = {nullptr, nullptr, nullptr, nullptr};
// The ground-target list's designation, upkeep and drawing; the bombs' target resets; the jettison.
const WEAP_HANDLER kGroundTargets[3] = {nullptr, nullptr, nullptr};
// Slot 0 goes to bomb_clear_targets and slot 1 to bomb_clear_target; row() picks them by position.
const WEAP_HANDLER kBombResets[2] = {nullptr, nullptr};
const WEAP_HANDLER kJettison = nullptr;

// Identity, flags and handlers.
struct Identity {
  // Must not be null in any row: a null name is what ends the walk in weap_LoadTypeModels, and the
  // rows after it would get no model.
  const char* name;
  const char* mount_model;
  const char* flight_model;
  // Besides being copied to the record, these bits choose blast_size and further_54 in row() and
  // the answer of weap_Category, so changing one bit can move a weapon to another category.
  uint32_t flags;
  // True in exactly the rows whose flags hold WEAP_GROUND_LIST; keep the two in step when adding a
  // row.
  bool ground_targets;
  Seeker seeker;
  // Independent of the seeker: rows 6 and 7 home in flight but have no seeker routine for the
  // player to aim with.
  Homing homing;
  bool bomb_resets;
  Firing firing;
  bool jettison;
};
constexpr bool Y = true, N = false;
// A row's position is its weapon index, and kLaunch and kStores must list the same weapons in the
// same order. The array size catches a row too many, but a missing one would only leave zeros at
// the end.
const Identity kIdentity[WEAP_TYPES] = {
    {"M61A1 20mm Cannon", nullptr, "bullet.pak", 0x00000701, N, SEEK_NONE, HOME_NONE, N, FIRE_GUN, N},
    {"AIM9M Sidewinder", "sidewind.pak", "sidewind.pak", 0x03004162, N, SEEK_IR, HOME_IR, N, FIRE_MISSILE, Y},
    {"AIM120 AMRAAM", "amraam.pak", "amraam.pak", 0x030009A2, N, SEEK_ACTIVE, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"JDAM", "jdam.pak", "jdam.pak", 0x011C0208, Y, SEEK_GPS, HOME_GUIDED, Y, FIRE_BOMB, Y},
    {"SAM", nullptr, "bullet.pak", 0x00000001, N, SEEK_NONE, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"AI BULLET", nullptr, "bullet.pak", 0x00000101, N, SEEK_NONE, HOME_NONE, N, FIRE_GUN, N},
    {"AI SR MISSILE", nullptr, "sidewind.pak", 0x01000162, N, SEEK_NONE, HOME_IR, N, FIRE_MISSILE, Y},
    {"AI MR MISSILE", nullptr, "amraam.pak", 0x010001A2, N, SEEK_NONE, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"AI BOMB", nullptr, "jdam.pak", 0x01000208, N, SEEK_NONE, HOME_GUIDED, N, FIRE_BOMB, Y},
    {"FLAK", nullptr, nullptr, 0x00000000, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, N},
    {"FUELPOD (300g)", "fuel_c.pak", "fuel_c.pak", 0x00000010, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, Y},
    {"FUELPOD (304g)", "fp300.pak", "fp300.pak", 0x00000010, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, Y},
    {"FUELPOD (370g)", "fuel370.pak", "fuel370.pak", 0x00000010, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, Y},
    {"FUELPOD (396g)", "fp396.pak", "fp396.pak", 0x00000010, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, Y},
    {"FUELPOD (600g)", "fuel600.pak", "fuel600.pak", 0x00000010, N, SEEK_NONE, HOME_NONE, N, FIRE_NONE, Y},
    {"AGM-65B Maverick", "maverick.pak", "maverick.pak", 0x03790264, Y, SEEK_TV, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"AGM-65G Maverick", "maverick.pak", "maverick.pak", 0x03788264, Y, SEEK_IIR, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"AGM-84A Harpoon", "harp.pak", "harp.pak", 0x03780CA4, Y, SEEK_ACTIVE, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"AGM-88 HARM", "harm.pak", "harm.pak", 0x01382264, Y, SEEK_ARM, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"R-27R1 AA-10 Alamo-A", "alamo.pak", "alamo.pak", 0x010011A2, N, SEEK_SEMI, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"R-60MK AA-8 Aphid", "aphid.pak", "aphid.pak", 0x03004162, N, SEEK_IR, HOME_IR, N, FIRE_MISSILE, Y},
    {"R-73A/E AA-11 Archer", "archer.pak", "archer.pak", 0x03004162, N, SEEK_IR, HOME_IR, N, FIRE_MISSILE, Y},
    {"R-77 AA-12 Adder", "adder.pak", "adder.pak", 0x030009A2, N, SEEK_ACTIVE, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Kh-25ML AS-10 Karen", "karen.pak", "karen.pak", 0x019A0264, Y, SEEK_LASER, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Kh-25MP AS-12 Kegler", "kegler.pak", "kegler.pak", 0x013822A4, Y, SEEK_ARM, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Kh-29L AS-14 Kedge", "kedgel.pak", "kedgel.pak", 0x019A0264, Y, SEEK_LASER, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Kh-29T AS-14 Kedge", "kedget.pak", "kedget.pak", 0x03590264, Y, SEEK_TV, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Kh-31P AS-17 Krypton", "krypton.pak", "krypton.pak", 0x013822A4, Y, SEEK_ARM, HOME_GUIDED, N, FIRE_MISSILE, Y},
    {"Gsh-301 30mm Cannon", nullptr, "bullet.pak", 0x00000701, N, SEEK_NONE, HOME_NONE, N, FIRE_GUN, N},
    {"Mk 20 Rockeye Cluster Bomb", "rockeye.pak", "rockeye.pak", 0x01180208, Y, SEEK_NONE, HOME_NONE, Y, FIRE_BOMB, Y},
    {"Mk 82 500-LB Laser Guided Bomb", "gbu82.pak", "gbu82.pak", 0x01FA0208, Y, SEEK_LASER, HOME_GUIDED, Y, FIRE_BOMB,
     Y},
    {"Mk 83 1000-LB Laser Guided Bomb", "gbu83.pak", "gbu83.pak", 0x01FA0208, Y, SEEK_LASER, HOME_GUIDED, Y, FIRE_BOMB,
     Y},
    {"Mk 84 2000-LB Laser Guided Bomb", "gbu84.pak", "gbu84.pak", 0x01FA0208, Y, SEEK_LASER, HOME_GUIDED, Y, FIRE_BOMB,
     Y},
    {"JDAM 500-LB GPS Guided Bomb", "jdam.pak", "jdam.pak", 0x011C0208, Y, SEEK_GPS, HOME_GUIDED, Y, FIRE_BOMB, Y},
    {"JDAM 1000-LB GPS Guided Bomb", "jdam10.pak", "jdam10.pak", 0x011C0208, Y, SEEK_GPS, HOME_GUIDED, Y, FIRE_BOMB, Y},
    {"JDAM 2000-LB GPS Guided Bomb", "jdam20.pak", "jdam20.pak", 0x011C0208, Y, SEEK_GPS, HOME_GUIDED, Y, FIRE_BOMB, Y},
    {"KAB-500KR 500-kb TV Guided Bomb", "kab50.pak", "kab50.pak", 0x03590208, Y, SEEK_TV, HOME_GUIDED, Y, FIRE_BOMB, Y},
    {"FAB-250 Fuel Air Bomb", "fab25.pak", "fab25.pak", 0x01180208, Y, SEEK_NONE, HOME_NONE, Y, FIRE_BOMB, Y},
    {"FAB-500 Fuel Air Bomb", "fab50.pak", "fab50.pak", 0x01180208, Y, SEEK_NONE, HOME_NONE, Y, FIRE_BOMB, Y},
};

// Launch, motor and damage numbers.
struct Launch {
  // The rows are filled by position and these fields are all int32_t, so swapping two of them here
  // compiles without complaint and mixes up the numbers.
  int32_t damage, lifetime, refire, range, turn_limit, turn_growth, seeker_cone, acceleration_step, top_speed;
  // A separation of 20 frames at 512 a frame ends with a falling speed of 10240, which is 2.5 ft a
  // frame.
  int32_t hit_value, separation_time, separation_accel, system_hits;
};
// The rows of the guided bombs and pods (3, 8, 10-14, 29-38) share their motor numbers.
constexpr int32_t kBombTurn = 0xC000, kBombGrowth = 1024, kBombCone = 0x2000000, kBombAccel = 512, kBombTop = 0x40000;
// In row 0 the numbers agree with each other: 380 frames at 0x20000, or 32 ft a frame, cover 12160
// ft, which is the range of 760 units of 16 ft. Its refire of 4 ticks gives 10 rounds a second.
const Launch kLaunch[WEAP_TYPES] = {
    {64, 380, 4, 760, 0, 0, 0, 0x20000, 0x20000, 0, 0, 0, 1},
    {768, 1200, 40, 2280, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {768, 2400, 40, 9880, 0x14000, 1024, 0x400000, 100, 0x50000, 1, 20, 512, 3},
    {24576, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {768, 1600, 40, 9120, 0x30000, 0x4000, 0x800000, 512, 0x40000, 1, 0, 0, 1},
    {64, 380, 40, 760, 0, 0, 0, 0x20000, 0x20000, 0, 0, 0, 1},
    {768, 1200, 40, 2280, 0x24000, 0x2000, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {768, 3600, 40, 9120, 0x24000, 0x2000, 0x400000, 100, 0x50000, 1, 20, 512, 3},
    {24576, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {640, 380, 40, 760, 0, 0, 0, 0x20000, 0x20000, 2, 0, 0, 1},
    {0, 1200, 40, 0, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 1},
    {0, 1200, 40, 0, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 1},
    {0, 1200, 40, 0, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 1},
    {0, 1200, 40, 0, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 1},
    {0, 1200, 40, 0, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 1},
    {3072, 1200, 40, 2280, 0x204000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {7373, 1200, 40, 4940, 0x204000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {12288, 2400, 40, 11400, 0x204000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {3564, 1600, 40, 9500, 0x204000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {768, 1600, 40, 9880, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {768, 1200, 40, 2280, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {768, 1200, 40, 6080, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {768, 3600, 40, 30400, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 3},
    {2114, 1200, 40, 4180, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {2212, 2400, 40, 12160, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {7791, 1200, 40, 2280, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {7791, 1200, 40, 2280, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {2212, 2400, 40, 15200, 0x14000, 2048, 0x400000, 220, 0x40000, 1, 20, 512, 4},
    {96, 380, 8, 760, 0, 0, 0, 0x20000, 0x20000, 0, 0, 0, 1},
    {16384, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 10},
    {8192, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {16384, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {32767, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {8192, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {16384, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {32767, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {16384, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 6},
    {10000, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 10},
    {20000, 1200, 40, 3040, kBombTurn, kBombGrowth, kBombCone, kBombAccel, kBombTop, 1, 0, 0, 10},
};

// Stores and seeker numbers.
struct Stores {
  float weight, fuel;
  // In 1/4096 ft, so 0x8000 in row 30 allows 8 ft a frame and 0x5400 in row 32 allows 5.25 ft.
  // Within the laser and the GPS bombs of rows 30-35 the heavier bomb has the smaller step.
  int32_t bomb_reach_step;
  float slew_step, gimbal_limit, lock_tolerance;
  // The kinds are not coded alike: ground is 2 in seeker_target_kinds but 64 in target_list_kinds,
  // so a value cannot be carried from one field to the other.
  int32_t seeker_target_kinds, search_kinds, target_list_kinds, warning_kind, decoys, default_count;
};
// Short names that keep a row on one line. In the rows, flares go with warning kind 1, chaff with
// warning kind 2, and neither with warning kind 0.
constexpr int32_t F = WEAP_DECOYS_FLARES, C = WEAP_DECOYS_CHAFF;
const Stores kStores[WEAP_TYPES] = {
    {0, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 480},
    {85.5f, 0, 0, 0.5f, 20, 5, 1, 1, 1, 1, F, 0},
    {150.75f, 0, 0, 0.025f, 15, 5, 1, 1, 1, 2, C, 0},
    {909, 0, 0x4000, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, C, 0},
    {0, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, F, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, C, 0},
    {0, 0, 0x8000, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 0},
    {106, 758, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {130, 768, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {156, 935, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {190, 1168, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {212, 1516, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {270.9f, 0, 0, 1, 30, 1, 2, 2, 64, 1, F, 0},
    {301.5f, 0, 0, 0.125f, 45, 10, 2, 2, 64, 1, F, 0},
    {515.25f, 0, 0, 1, 30, 3, 2, 2, 64, 1, F, 0},
    {360, 0, 0, 0, 0, 0, 2, 2, 64, 1, F, 0},
    {254, 0, 0, 0, 0, 0, 1, 1, 1, 1, F, 0},
    {43.5f, 0, 0, 0.125f, 45, 10, 1, 1, 1, 1, F, 0},
    {105, 0, 0, 0.125f, 45, 10, 1, 1, 1, 1, F, 0},
    {175, 0, 0, 1, 30, 3, 1, 1, 1, 1, F, 0},
    {300, 0, 0, 0.125f, 45, 10, 2, 2, 64, 1, F, 0},
    {300, 0, 0, 0.125f, 45, 10, 2, 2, 64, 1, F, 0},
    {660, 0, 0, 0.125f, 45, 10, 2, 2, 64, 1, F, 0},
    {680, 0, 0, 0.125f, 15, 10, 2, 2, 64, 1, F, 0},
    {650, 0, 0, 0, 0, 0, 2, 2, 64, 1, F, 0},
    {0, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 150},
    {412, 0, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {227, 0, 0x8000, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {455, 0, 0x6400, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {909, 0, 0x5400, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {227, 0, 0x4000, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {455, 0, 0x3800, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {909, 0, 0x3000, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {560, 0, 0x2000, 0.125f, 25, 10, 2, 2, 64, 0, 0, 0},
    {250, 0, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
    {500, 0, 0, 0, 0, 0, 2, 2, 64, 0, 0, 0},
};

// Game text numbers of the names: long names from 1000, short names from 1100, by index.
constexpr int32_t kLongNames = 1000, kShortNames = 1100;

// Merges entry i of the three arrays into one record and derives the fields that follow from the
// index or the flags. It does no range check, so i must be within 0..38; both callers loop over
// exactly that range.
_WEAPON_TYPE row(int32_t i) {
  const Identity& id = kIdentity[i];
  const Launch& l = kLaunch[i];
  const Stores& s = kStores[i];
  // The zeroing matters: the handlers skipped below stay null, and model, damage_spread and
  // last_launch_time get their starting value from here alone.
  _WEAPON_TYPE t{};
  t.name = id.name;
  t.mount_model = id.mount_model;
  t.flight_model = id.flight_model;
  t.index = i;
  t.long_name_text = kLongNames + i;
  t.short_name_text = kShortNames + i;
  t.flags = id.flags;
  t.model_slot = 0;
  if (id.ground_targets) {
    t.designate = kGroundTargets[0];
    t.update_targeting = kGroundTargets[1];
    t.draw_targeting = kGroundTargets[2];
  }
  t.seeker = kSeekers[id.seeker];
  t.in_flight = kHomings[id.homing];
  if (id.bomb_resets) {
    t.bomb_clear_targets = kBombResets[0];
    t.bomb_clear_target = kBombResets[1];
  }
  t.fire = kFirings[id.firing];
  t.jettison = id.jettison ? kJettison : nullptr;
  t.weight = s.weight;
  t.fuel = s.fuel;
  t.damage = l.damage;
  // The first matching bit decides. In 1/4096 ft the sizes are 512 ft for a bomb, 32 ft for an
  // air-to-ground missile and 2 ft for a fuel pod; guns, air-to-air missiles and row 9 match none
  // and keep 0.
  if (id.flags & WEAP_BOMB)
    t.blast_size = 0x200000;
  else if (id.flags & WEAP_AIR_TO_GROUND)
    t.blast_size = 0x20000;
  else if (id.flags & WEAP_FUEL_POD)
    t.blast_size = 0x2000;
  t.bomb_reach_step = s.bomb_reach_step;
  t.lifetime = l.lifetime;
  t.refire_interval = l.refire;
  t.range = l.range;
  // Derived and not listed in kLaunch: the range of 2280 in row 1 gives 4560 here.
  t.second_range = 2 * l.range;
  t.turn_limit = l.turn_limit;
  t.turn_growth = l.turn_growth;
  t.seeker_cone = l.seeker_cone;
  t.seeker_slew_step = s.slew_step;
  t.gimbal_limit = s.gimbal_limit;
  t.lock_tolerance = s.lock_tolerance;
  t.acceleration_step = l.acceleration_step;
  t.top_speed = l.top_speed;
  t.hit_value = l.hit_value;
  t.seeker_target_kinds = s.seeker_target_kinds;
  t.search_kinds = s.search_kinds;
  t.target_list_kinds = s.target_list_kinds;
  t.warning_kind = s.warning_kind;
  t.decoy_list = s.decoys;
  t.separation_time = l.separation_time;
  t.separation_accel = l.separation_accel;
  t.launch_sound = 33 + i;
  // Picked by index because the WEAP_GUN bit is too wide: rows 4 and 5 carry it as well, yet get
  // no sound gap and 0 in further_54.
  const bool cannon = i == 0 || i == 28;
  if (cannon) t.further[1] = t.further[2] = t.further[3] = 0x10000;
  t.sound_gap = i == 0 ? 20 : (i == 28 ? 40 : 0);
  t.further_54 = cannon ? 1 : (id.flags & WEAP_MISSILE) ? 100 : (id.flags & WEAP_BOMB) ? 10 : 0;
  t.default_count = t.default_initial_count = s.default_count;
  t.system_hits = l.system_hits;
  return t;
}

// The table, built once at start; the record after the last has no name (the model loader stops there).
struct Table {
  // One record more than there are types. It stays all zero, so its null name ends the walk in
  // weap_LoadTypeModels.
  _WEAPON_TYPE rows[WEAP_TYPES + 1];
  Table() : rows{} {
    for (int32_t i = 0; i < WEAP_TYPES; ++i) rows[i] = row(i);
  }
};
// Filled during static initialisation. The arrays row() reads hold only constants and are ready
// before that, but a static initialiser in another source file could still run before this table
// is filled.
Table g_table;

}  // namespace

const _WEAPON_TYPE* weap_Type(int32_t index) {
  // The upper bound leaves out the closing record, so index 39 answers null although its storage
  // exists.
  return index >= 0 && index < WEAP_TYPES ? &g_table.rows[index] : nullptr;
}

// Keeps a pointer to the table's own record, not a copy. A bad index replaces an earlier selection
// with null, so check weap_Launching before using it.
void weap_SelectTypeByIndex(int32_t index) { weap_Launching = weap_Type(index); }

void weap_ForgetRunState() {
  // Rewrites the records in place, so pointers handed out by weap_Type stay valid while their
  // model and slot go back to null and 0. The closing record is not touched and needs no rebuild.
  for (int32_t i = 0; i < WEAP_TYPES; ++i) g_table.rows[i] = row(i);
  weap_Launching = nullptr;
  weap_PlayerTypeIndex = -1;
}

int32_t weap_Category(int32_t index) {
  const _WEAPON_TYPE* t = weap_Type(index);
  // Row 9 has no flag bits and also ends up as WEAP_CAT_OTHER, so this answer alone does not tell
  // a bad index from a real type.
  if (!t) return WEAP_CAT_OTHER;
  const uint32_t f = t->flags;
  if (f & WEAP_GUN) return WEAP_CAT_GUN;
  if (f & WEAP_MISSILE) {
    // Only the short-range bit is tested, and a missile without it counts as long range. Row 17,
    // 0x03780CA4, has the missile bit 0x20 but neither 0x100 nor 0x40, so it answers
    // WEAP_CAT_LONG_GROUND.
    if (f & WEAP_AIR_TARGETS) return (f & WEAP_SHORT_RANGE) ? WEAP_CAT_SHORT_AIR : WEAP_CAT_LONG_AIR;
    return (f & WEAP_SHORT_RANGE) ? WEAP_CAT_SHORT_GROUND : WEAP_CAT_LONG_GROUND;
  }
  if (f & WEAP_BOMB) return WEAP_CAT_BOMB;
  if (f & WEAP_FUEL_POD) return WEAP_CAT_FUEL_POD;
  return WEAP_CAT_OTHER;
}

uint32_t weap_TypeFlags(int32_t index) {
  const _WEAPON_TYPE* t = weap_Type(index);
  return t ? t->flags : 0;
}

int32_t weap_TypeNameText(int32_t index) {
  const _WEAPON_TYPE* t = weap_Type(index);
  // Index 3 answers 1003, and its short name is 1103; 0 is outside both runs of numbers, so it can
  // only mean a bad index.
  return t ? t->long_name_text : 0;
}

int32_t weap_TypeShortNameText(int32_t index) {
  const _WEAPON_TYPE* t = weap_Type(index);
  return t ? t->short_name_text : 0;
}

int32_t weap_HitCount(int32_t index) {
  const _WEAPON_TYPE* t = weap_Type(index);
  // Every row lists at least 1, so 0 comes back only for a bad index.
  return t ? t->system_hits : 0;
}

void weap_LoadTypeModels() {
  // Goes in index order, which makes the slots follow the table's order. Rows naming the same pak
  // are each loaded in turn and each take a slot.
  for (_WEAPON_TYPE* t = g_table.rows; t->name; ++t) {
    if (t->flight_model) {
      // Made afresh and zeroed for every row, so a field the loader leaves unwritten reaches the
      // record as null or 0 and not as the previous row's model.
      _LEVEL_MODEL_PAIR pair{};
      level_LoadPak(&pair, t->flight_model);
      t->model = pair.model;
      t->model_slot = pair.slot;
    } else {
      // Row 9 is the one type that comes here; clearing it keeps nothing from an earlier level.
      t->model = nullptr;
      t->model_slot = 0;
    }
  }
}
