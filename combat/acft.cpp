// The built-in aircraft types and the ZEPHR class, with the description and loadout routines they carry.
#include "combat/acft.h"

#include <cstring>
#include <initializer_list>

#include "combat/stores/ord.h"
#include "combat/stores/ord_desc.h"
#include "flight/model/fm.h"
#include "flight/model/fm_class.h"
#include "flight/model/fm_zephr.h"
#include "shell/app_profile.h"
#include "shell/settings.h"

namespace {

// Describes the built-in aircraft types and the ZEPHR class and builds their weapon loads.
// acft_InstallBuiltIns publishes two null-ended lists in Plane, and the records reached through
// them carry the loadout routines as function pointers. Those routines fill player descriptions
// through small helpers: panel adds a store type, mounts places stores on stations, and along
// fills stations from a list. Deathmatch loads of VRX and ZEPHR take their missile counts from the
// host's settings, while the capture loads are fixed apart from one option. Stations other than 60
// come in pairs 11 apart, such as 61 and 72.
const int32_t kVrxMounts[] = {61, 72, 63, 74, 67, 78, 65, 76, 66, 77, -1};
// Stations in the order they are filled, alternating between the two of a pair so that an even
// number of missiles loads both; -1 ends the list.
const int32_t kZephrMounts[] = {61, 72, 62, 73, 68, 79, -1};
// Nine names, the count given in acft_TypeZephr; adding or removing one means changing that number
// too.
const char kZephrPylons[][PLANE_NAME] = {"zeppar_8.pak", "zeppar_7.pak", "zeppar_6.pak", "zeppar_5.pak", "zeppar_4.pak",
                                         "zeppar_3.pak", "zeppar_2.pak", "zeppar_1.pak", "zeppar_x.pak"};
constexpr int32_t kCenter = 60;

// The host's counts and option from the settings record.
int32_t short_range() { return settings_Current.dm_sw; }
int32_t medium_range() { return settings_Current.dm_am; }
bool ctf_option() { return settings_Current.ctf_share1 != 0; }

// The count is passed for both amounts of the panel. It stays 0 where stores are put on stations
// separately; the TLX loads, which use no stations, pass real counts.
void panel(_PLAYER_DESCRIPTION* d, int32_t type, int32_t count = 0) { ord_DescAddPanel(d, type, count, count, -1); }
void mounts(_PLAYER_DESCRIPTION* d, std::initializer_list<int32_t> stations, int32_t type, int32_t flag = 0) {
  for (int32_t s : stations) ord_DescAddMount(d, s, type, 1, flag);
}
// These six stations appear neither in kVrxMounts nor among the other stations the VRX loads use,
// so a rack never competes with a store.
void racks(_PLAYER_DESCRIPTION* d) {
  for (int32_t s : {62, 64, 68, 73, 75, 79}) ord_DescAddMountByPak(d, s, "rmount.pak", 0);
}

// Missiles added with their panels along a mount list; the list's end and the 24 mounts stop the stations.
void along(_PLAYER_DESCRIPTION* d, const int32_t*& cursor, int32_t count, int32_t type, int32_t flag) {
  // The cursor is a reference, so the next call goes on where this one stopped. A count of zero or
  // less adds nothing, and the cap keeps a huge host setting from looping for long.
  for (int32_t i = 0; i < count && i < PLANE_DESC_MOUNTS; ++i)
    cursor = ord_DescAddMountAndPanel(d, cursor, type, 1, flag);
}

void zephr_deathmatch(const _PLAYER_DESCRIPTION*, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION*) {
  // Short-range missiles are placed first and medium-range ones get what is left: with counts of 4
  // and 4, type 20 takes 61, 72, 62 and 73, and type 22 gets only 68 and 79.
  const int32_t* cursor = kZephrMounts;
  along(first, cursor, short_range(), 20, 0);
  along(first, cursor, medium_range(), 22, 0);
  panel(first, 11);
  mounts(first, {kCenter}, 11);
}

void zephr_capture(const _PLAYER_DESCRIPTION*, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second) {
  panel(first, 20);
  mounts(first, {61, 72, 62, 73}, 20);
  panel(first, 22);
  mounts(first, {68, 79}, 22);
  mounts(first, {kCenter}, 11);
  // The option affects only the second load: type 20 on stations 61 and 72 when set, type 26
  // otherwise.
  int32_t missile = ctf_option() ? 20 : 26;
  panel(second, missile);
  mounts(second, {61, 72}, missile);
  panel(second, 37);
  mounts(second, {62, 73}, 37);
  panel(second, 36);
  mounts(second, {68, 79}, 36);
  mounts(second, {kCenter}, 11);
}

void vrx_deathmatch(const _PLAYER_DESCRIPTION*, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION*) {
  // With host counts of 4 and 2, this puts type 1 on 61, 72, 63 and 74 and type 2 on 67 and 78,
  // the same stations as the first capture load.
  const int32_t* cursor = kVrxMounts;
  along(first, cursor, short_range(), 1, 1);
  along(first, cursor, medium_range(), 2, 1);
  racks(first);
  panel(first, 10);
  panel(first, 12);
  mounts(first, {kCenter}, 10);
  mounts(first, {71, 82}, 12, 1);
}

void vrx_capture(const _PLAYER_DESCRIPTION*, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second) {
  panel(first, 1);
  mounts(first, {61, 72, 63, 74}, 1);
  panel(first, 2);
  mounts(first, {67, 78}, 2);
  racks(first);
  panel(first, 10);
  panel(first, 12);
  mounts(first, {kCenter}, 10);
  mounts(first, {71, 82}, 12, 1);
  // Four missiles either way: two of type 1 and two of type 30 with the option, or four of type 30
  // without it.
  if (ctf_option()) {
    panel(second, 1);
    mounts(second, {61, 72}, 1);
    panel(second, 30);
    mounts(second, {67, 78}, 30);
  } else {
    panel(second, 30);
    mounts(second, {67, 65, 78, 76}, 30);
  }
  panel(second, 35);
  mounts(second, {71, 82}, 35);
  racks(second);
  mounts(second, {kCenter}, 10);
}

// The load consists of panels with counts and no stations, which fits the null mount list in
// acft_TypeTlx.
void tlx_deathmatch(const _PLAYER_DESCRIPTION*, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION*) {
  panel(first, 2, 2);
  panel(first, 1, 4);
}

void tlx_capture(const _PLAYER_DESCRIPTION* received, _PLAYER_DESCRIPTION* first, _PLAYER_DESCRIPTION* second) {
  // The first load is the deathmatch one, whose routine never touches its third argument, so
  // second is still as received when it is filled below.
  tlx_deathmatch(received, first, second);
  // Six missiles in both cases: two of type 2 and four of type 3, or six of type 3.
  if (ctf_option()) {
    panel(second, 2, 2);
    panel(second, 3, 4);
  } else {
    panel(second, 3, 6);
  }
}

}  // namespace

_PLANE_TYPE acft_TypeVrx = {PLANE_TYPE_VRX, "VRX",   "rmount.pak", "rail.pak", 1,  vrx_deathmatch,
                            vrx_capture,    nullptr, nullptr,      0,          -1, kVrxMounts,
                            nullptr,        0};
_PLANE_TYPE acft_TypeZephr = {PLANE_TYPE_ZEPHR, "ZEPHR", "zepmount.pak", "", 2,  zephr_deathmatch,
                              zephr_capture,    nullptr, nullptr,        0,  -1, kZephrMounts,
                              kZephrPylons,     9};
_PLANE_TYPE acft_TypeTlx = {PLANE_TYPE_TLX, "TLX",   "", "", 0,       tlx_deathmatch, tlx_capture,
                            nullptr,        nullptr, 0,  -1, nullptr, nullptr,        0};

// The initializer is positional, so the routines must keep the order of the class's slots; moving
// a line would put a routine in another slot. The record is not const because start-up writes the
// cockpit's routines and input bindings into it.
_PLANE_CLASS acft_ClassZephr = {
    "ZEPHR",
    {"zephr_b.pak", "zephr.pak", "zphvrtc.pak", "zphvrtcn.pak", "zphglass.pak", "zepmount.pak", ""},
    0x72ffe,
    acft_ZephrDescribe,
    FM_PLANE_INSTANCE_SIZE,
    {
        fm_ClassLoadModels,    // models
        fm_ClassInit,          // init
        ord_DestroyManager,    // shutdown: the ordnance manager goes with the instance
        fm_ClassReset,         // reset
        fm_FlightStep,         // flight step
        fm_DrawDebugAxes,      // debug axes
        nullptr,               // debug page
        fm_PosePartsSlot,      // pose parts
        nullptr,               // refuel
        fm_Repair,             // repair
        nullptr,               // flight data page
        fm_SetCanopy,          // canopy
        fm_ShowAutopilotMode,  // autopilot text
        nullptr,               // sight ray: none for this class
        fm_WeaponSelected,     // weapon selected
        nullptr,               // cockpit load: the cockpit's, filled by start-up
        nullptr,               // cockpit free: the same
        nullptr,               // cockpit reset
        nullptr,               // panels repaint
        nullptr,               // panel paint
        nullptr,               // navigation overlay
        nullptr,               // HUD: the cockpit's, filled by start-up
        nullptr,               // view switch
        nullptr,               // HUD-glass layer
        nullptr,               // map markers
        nullptr,               // map own symbol
    },
    {0x400, 61, 72},
    28,
    {-0x4000, -6000, 0x18000},
    {0, 0},
    {0x0d, 0x0f, 0x0b},
    nullptr,
    nullptr,
    0,
    -1,
    nullptr,  // the built-in input bindings: the cockpit's, filled by start-up
    {0.0f, 0.35f, 0.7f, 0.85f, 1.0f, 1.85f, 0.415f, 0.48f, 0.5125f, 0.545f, 0.61f, 0.675f, 0.74f, 0.805f, 0.8375f,
     0.87f, 0.935f},
    {-0.8f, 0.8f, -0.8f, 0.8f, -0.8f, 0.8f},
    &fm_ZephrParams,
};

namespace {
// The closing null ends the list, as no count is passed along. The pointers are constant but the
// records are not, so later changes to a record are seen through the list.
_PLANE_TYPE* const kBuiltInTypes[] = {&acft_TypeVrx, &acft_TypeZephr, &acft_TypeTlx, nullptr};
_PLANE_CLASS* const kBuiltInClasses[] = {&acft_ClassZephr, nullptr};
}  // namespace

void acft_InstallBuiltIns() {
  Plane.built_in_types = kBuiltInTypes;
  Plane.built_in_classes = kBuiltInClasses;
}

void acft_ZephrDescribeChoice(_PLAYER_DESCRIPTION* d, int32_t choice) {
  // Clears the whole description first, so no panel or mount of an earlier choice remains.
  std::memset(d, 0, sizeof *d);
  // The lengths include the closing zero, 5 + 1 here; a longer name needs a larger number.
  std::memcpy(d->plane_class_name, "ZEPHR", 6);
  std::memcpy(d->plane_pak_filename, "zephr_b.pak", 12);
  std::memcpy(d->plane_alt_pak_filename, "zephr.pak", 10);
  // With another choice the description names the aircraft but carries no panels or mounts.
  if (choice != 1 && choice != 2) return;
  ord_DescAddPanel(d, 28, 150, 150, -1);
  // Covers the four types kChoice can mount, whichever choice is taken; choice 1 mounts only 19
  // and 25.
  for (int32_t type : {19, 25, 36, 11}) ord_DescAddPanel(d, type, 0, 0, -1);
  // Each pair is a station and a store type. Choice 1 puts type 19 on 61, 62, 72 and 73 and type
  // 25 on 68 and 79; choice 2 mixes the four types.
  static const int32_t kChoice[2][6][2] = {{{72, 19}, {61, 19}, {73, 19}, {62, 19}, {79, 25}, {68, 25}},
                                           {{72, 19}, {61, 25}, {73, 36}, {62, 36}, {79, 11}, {68, 11}}};
  for (const auto& m : kChoice[choice - 1]) ord_DescAddMount(d, m[0], m[1], 1, 0);
}

// The class argument is unused: the result goes into the global PlayerDescription, replacing what
// it held, with the loadout number taken from the application's descriptor.
void acft_ZephrDescribe(const _PLANE_CLASS*) { acft_ZephrDescribeChoice(&PlayerDescription, app_Descriptor.loadout); }
