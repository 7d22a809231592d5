// Stand-in: the aircraft type and class registries; the aircraft types and classes (W2-06) replace it.
// Aircraft types and classes: the registries, the current-class copy and the player's description.
#pragma once
#include <cstdint>

struct _PLANE_CLASS;
typedef void (*PLANE_DESCRIBE_ROUTINE)(const _PLANE_CLASS* plane_class);

// A flyable airframe (the fields start-up reads).
struct _PLANE_CLASS {
  _PLANE_CLASS* prev;
  _PLANE_CLASS* next;
  char name[16];
  PLANE_DESCRIBE_ROUTINE describe;  // fills the local PlayerDescription; may be null
};

// The wire record that names the aircraft and loadout a player brings (1340 bytes on the wire).
struct _LOADOUT_PANEL_DESC {
  int32_t weapon_type, count, initial_count, refire_interval;
};
struct _LOADOUT_MOUNT_DESC {
  int32_t part_index;
  char pak_name[16];
  int32_t weapon_type, count, count2;
  float fuel, fuel2, mass;
  int32_t flag;
};
struct _PLAYER_DESCRIPTION {
  char plane_class_name[16];
  char plane_pak_filename[16];
  char plane_alt_pak_filename[16];
  uint32_t reserved;
  int32_t num_ordnance_panels;
  int32_t num_ordnance_mounts;
  _LOADOUT_PANEL_DESC ordnance_panel_description[8];
  _LOADOUT_MOUNT_DESC ordnance_mount_description[24];
};
static_assert(sizeof(_PLAYER_DESCRIPTION) == 1340, "the description is 1340 bytes");
extern _PLAYER_DESCRIPTION PlayerDescription;

// The terrain point of the aircraft's sight ray.
struct _PLANE_SIGHT_HIT {
  int32_t x, y, z;
  int32_t found;  // 1 when the ray met the terrain
};

// The registries' globals.
struct _PLANE_GLOBALS {
  _PLANE_CLASS current_class;  // a copy of the selected class record
  int32_t initialised;         // the registries are linked
  _PLANE_SIGHT_HIT sight_hit;  // written by the aircraft's sight ray each frame
};
extern _PLANE_GLOBALS Plane;

void plane_RegistryInit();
void plane_RegistryShutdown();
// The first registered class of that exact name, or null.
const _PLANE_CLASS* plane_FindClass(const char* name);
