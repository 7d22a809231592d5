// The player description's 1340-byte wire form, written and read field by field.
#include <cstring>

#include "flight/model/plane.h"
#include "shell/bytes.h"

namespace {

// Writes and reads the description through helpers that take the cursor by reference and advance
// it past their field, so the order of the calls is the layout. Both directions must therefore
// list the fields in the same order. The sizes add up as 60 bytes of names and header words, 8
// panels of 16 bytes and 24 mounts of 48: 60 + 128 + 1152 = 1340. Encoding copies values as they
// stand, while decoding checks the counts, names and weapon types.
void put32(uint8_t*& p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
  p += 4;
}
void put_int(uint8_t*& p, int32_t v) { put32(p, static_cast<uint32_t>(v)); }
void put_float(uint8_t*& p, float v) {
  uint32_t bits;
  // Copies the bit pattern without conversion: 2.5 travels as 0x40200000.
  std::memcpy(&bits, &v, 4);
  put32(p, bits);
}
void put_name(uint8_t*& p, const char* name) {
  // Copies all 16 bytes, including whatever follows the terminator, so the source must be a full
  // field.
  std::memcpy(p, name, 16);
  p += 16;
}

uint32_t get32(const uint8_t*& p) {
  uint32_t v = bytes_U32(p);
  p += 4;
  return v;
}
int32_t get_int(const uint8_t*& p) { return static_cast<int32_t>(get32(p)); }
float get_float(const uint8_t*& p) {
  uint32_t bits = get32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
// A name from a peer ends within its field: the last byte is forced to NUL.
void get_name(const uint8_t*& p, char* name) {
  std::memcpy(name, p, 16);
  name[15] = 0;
  p += 16;
}

// With a limit of 8, -1 becomes 0 and 200 becomes 8.
int32_t clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

}  // namespace

void plane_EncodeDescription(const _PLAYER_DESCRIPTION& d, uint8_t out[PLANE_DESC_WIRE_SIZE]) {
  uint8_t* p = out;
  put_name(p, d.plane_class_name);
  put_name(p, d.plane_pak_filename);
  put_name(p, d.plane_alt_pak_filename);
  put32(p, d.reserved);
  put_int(p, d.num_ordnance_panels);
  put_int(p, d.num_ordnance_mounts);
  // Every panel and mount slot is written whatever the counts say, which keeps the size fixed.
  for (const _LOADOUT_PANEL_DESC& e : d.ordnance_panel_description) {
    put_int(p, e.weapon_type);
    put_int(p, e.count);
    put_int(p, e.initial_count);
    put_int(p, e.refire_interval);
  }
  for (const _LOADOUT_MOUNT_DESC& e : d.ordnance_mount_description) {
    put_int(p, e.part_index);
    put_name(p, e.pak_name);
    put_int(p, e.weapon_type);
    put_int(p, e.count);
    put_int(p, e.count2);
    put_float(p, e.fuel);
    put_float(p, e.fuel2);
    put_float(p, e.mass);
    put_int(p, e.flag);
  }
}

void plane_DecodeDescription(const uint8_t in[PLANE_DESC_WIRE_SIZE], _PLAYER_DESCRIPTION* d) {
  _PLAYER_DESCRIPTION r;
  // Slots that no accepted entry fills stay zero, and both counts start at 0 for the loops below.
  std::memset(&r, 0, sizeof r);
  const uint8_t* p = in;
  get_name(p, r.plane_class_name);
  get_name(p, r.plane_pak_filename);
  get_name(p, r.plane_alt_pak_filename);
  r.reserved = get32(p);
  int32_t panels = clamp(get_int(p), PLANE_DESC_PANELS);
  int32_t mounts = clamp(get_int(p), PLANE_DESC_MOUNTS);
  // All eight are read even when fewer count, so the mounts are always read from offset 188.
  _LOADOUT_PANEL_DESC panel_in[PLANE_DESC_PANELS];
  for (_LOADOUT_PANEL_DESC& e : panel_in) {
    e.weapon_type = get_int(p);
    e.count = get_int(p);
    e.initial_count = get_int(p);
    e.refire_interval = get_int(p);
  }
  _LOADOUT_MOUNT_DESC mount_in[PLANE_DESC_MOUNTS];
  for (_LOADOUT_MOUNT_DESC& e : mount_in) {
    e.part_index = get_int(p);
    get_name(p, e.pak_name);
    e.weapon_type = get_int(p);
    e.count = get_int(p);
    e.count2 = get_int(p);
    e.fuel = get_float(p);
    e.fuel2 = get_float(p);
    e.mass = get_float(p);
    e.flag = get_int(p);
  }
  // Entries that name no weapon of the table are dropped; an empty rack (-1) is a mount of its own.
  for (int32_t i = 0; i < panels; ++i)
    if (panel_in[i].weapon_type >= 0 && panel_in[i].weapon_type < PLANE_WEAPON_TYPES)
      r.ordnance_panel_description[r.num_ordnance_panels++] = panel_in[i];
  // As with the panels, the count doubles as the write index, so survivors close up over a dropped
  // entry.
  for (int32_t i = 0; i < mounts; ++i)
    if (mount_in[i].weapon_type >= -1 && mount_in[i].weapon_type < PLANE_WEAPON_TYPES)
      r.ordnance_mount_description[r.num_ordnance_mounts++] = mount_in[i];
  *d = r;
}
